/*
 * Converts between text and the packed BCD record, and between the record and currency by way of
 * text in fixed format settings. TryStrToBcd strips blanks, leading integer zeros and trailing
 * fraction zeros before it packs the digits. TryBcdToStr unpacks and trims the same way, so a
 * record built from text reads back as that text without its redundant zeros.
 */
#include "framework/data/bcd.h"

#include <cstdlib>

namespace fw {

bool TryStrToBcd(std::string_view text, TBcd& value, const TFormatSettings& fs) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string integer, fraction;
  bool separator = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      (separator ? fraction : integer).push_back(c);
    } else if (c == fs.DecimalSeparator && !separator) {
      separator = true;
    } else {
      return false;
    }
  }
  // An empty text, a lone sign or a lone separator has no digits and is no number.
  if (integer.empty() && fraction.empty()) return false;
  size_t lead = integer.find_first_not_of('0');
  integer = lead == std::string::npos ? std::string() : integer.substr(lead);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (integer.empty() && fraction.empty()) integer = "0";
  // Example: "  -0012.500 " leaves integer "12" and fraction "5", so the digits are "125",
  // Precision is 3, places is 1, the sign bit is set and the bytes are 0x12, 0x50.
  std::string digits = integer + fraction;
  // Places must fit the low six bits of SignSpecialPlaces, hence 63 fraction digits at most.
  if (digits.size() > 64 || fraction.size() > 63) return false;
  TBcd out;
  out.Precision = static_cast<std::uint8_t>(digits.size());
  // "-0" and "-0.00" get no sign bit, so zero is stored in one form only.
  bool zero = digits.find_first_not_of('0') == std::string::npos;
  out.SignSpecialPlaces =
      static_cast<std::uint8_t>(fraction.size() | (negative && !zero ? 0x80 : 0));
  for (size_t d = 0; d < digits.size(); ++d) {
    std::uint8_t v = static_cast<std::uint8_t>(digits[d] - '0');
    // An even digit goes in the high nibble and an odd one in the low nibble; out starts zeroed,
    // so OR sets each nibble once.
    out.Fraction[d / 2] |= static_cast<std::uint8_t>(d % 2 == 0 ? v << 4 : v);
  }
  value = out;
  return true;
}

bool TryBcdToStr(const TBcd& value, std::string& text, const TFormatSettings& fs) {
  int precision = value.Precision, places = value.SignSpecialPlaces & 0x3F;
  if (precision > 64 || places > precision) return false;
  std::string digits;
  for (int d = 0; d < precision; ++d) {
    std::uint8_t b = value.Fraction[d / 2];
    int v = d % 2 == 0 ? b >> 4 : b & 0x0F;
    // A nibble of 10 to 15 is no decimal digit, so the record is taken as malformed.
    if (v > 9) return false;
    digits.push_back(static_cast<char>('0' + v));
  }
  std::string integer = digits.substr(0, static_cast<size_t>(precision - places));
  std::string fraction = digits.substr(static_cast<size_t>(precision - places));
  size_t lead = integer.find_first_not_of('0');
  integer = lead == std::string::npos ? "0" : integer.substr(lead);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  bool zero = integer == "0" && fraction.empty();
  text = ((value.SignSpecialPlaces & 0x80) && !zero ? "-" : "") + integer;
  if (!fraction.empty()) text += fs.DecimalSeparator + fraction;
  return true;
}

bool TryBcdToCurr(const TBcd& value, TCurrency& result) {
  // Both steps use the fixed settings, so the separator written is the one read back.
  std::string text;
  return TryBcdToStr(value, text, FixedFormatSettings()) &&
         TryStrToCurr(text, result, FixedFormatSettings());
}

TBcd CurrToBcd(TCurrency value, int places) {
  if (places < 0) places = 0;
  if (places > 4) places = 4;
  int64_t scale = 1;
  for (int i = places; i < 4; ++i) scale *= 10;
  int64_t v = value.Value;
  // Round half away from zero to the wanted places.
  int64_t q = v / scale, r = v % scale;
  // With places 2 the scale is 100: Value 12350 gives q 123 and r 50, and 2*50 >= 100 makes q 124,
  // so the text is "1.24"; -12350 gives -124 the same way.
  if (2 * (r < 0 ? -r : r) >= scale) q += v < 0 ? -1 : 1;
  bool negative = q < 0;
  // Negating in unsigned arithmetic keeps the lowest int64 value from overflowing.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
  std::string digits = std::to_string(magnitude);
  while (static_cast<int>(digits.size()) <= places) digits.insert(0, "0");
  std::string text = (negative ? "-" : "") + digits.substr(0, digits.size() - static_cast<size_t>(places));
  if (places > 0) text += "." + digits.substr(digits.size() - static_cast<size_t>(places));
  TBcd out;
  TryStrToBcd(text, out, FixedFormatSettings());
  return out;
}

}  // namespace fw
