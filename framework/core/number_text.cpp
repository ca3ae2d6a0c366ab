/*
 * Converts between text and 32- and 64-bit integers, doubles, and TCurrency, a count of
 * ten-thousandths in a signed 64-bit integer. Integer text goes through ParseInteger, which yields
 * a sign and an unsigned magnitude; each caller then checks that magnitude against its own width.
 * The Try functions return false where the plain ones throw EConvertError. Float text is rewritten
 * into the form from_chars reads, using fs.DecimalSeparator. Currency and double convert through
 * the double's bits and integer division, so each conversion rounds only once.
 */
#include "framework/core/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/core/exceptions.h"

namespace fw {

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

namespace {

// Reads the magnitude as unsigned 64-bit so that the most negative value
// fits; false on any stray character or overflow. Hexadecimal after "$" or
// "0x" only when allowHex.
bool ParseInteger(std::string_view text, bool& negative, std::uint64_t& magnitude, bool* hex = nullptr,
                  bool allowHex = true) {
  // Only spaces are skipped, and only in front: " 12" parses, while "12 " fails at its space.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  negative = false;
  // A sign may come before "$" or "0x": "-$10" gives a negative number with magnitude 16.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (allowHex && i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (allowHex && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Nothing left after the sign or prefix fails, as for "", "-", "$" and "0x".
  if (i >= text.size()) return false;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    // value*base+digit stays within the maximum exactly when value <= (max-digit)/base. For
    // example, 1844674407370955161 followed by 5 gives the maximum, but followed by 6 it fails.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / static_cast<unsigned>(base))
      return false;
    value = value * static_cast<unsigned>(base) + digit;
  }
  magnitude = value;
  if (hex != nullptr) *hex = base == 16;
  return true;
}

// The largest magnitude a signed 64-bit number of that sign holds: one more
// below zero than above it.
std::uint64_t Int64MagnitudeLimit(bool negative) {
  // 9223372036854775808 for negative, 9223372036854775807 for positive.
  return negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
}

// REQUIRES: magnitude <= Int64MagnitudeLimit(negative).
std::int64_t SignedFromMagnitude(bool negative, std::uint64_t magnitude) {
  // The unsigned 0 - magnitude is the two's-complement pattern, and the conversion to signed is
  // modular in C++20. A magnitude of 2^63 with the minus sign therefore gives INT64_MIN.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// The parsed number as a signed 32-bit value, when it fits.
bool FitInt32(bool negative, std::uint64_t magnitude, std::int32_t& value) {
  // 2147483648 is accepted only with a minus sign.
  if (magnitude > (negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1)) return false;
  value = static_cast<std::int32_t>(SignedFromMagnitude(negative, magnitude));
  return true;
}

[[noreturn]] void NotAnInteger(std::string_view text) {
  throw EConvertError(Format("'%s' is not a valid integer value", std::string(text).c_str()));
}

}  // namespace

// Hexadecimal is range-checked like decimal here: "$FFFFFFFFFFFFFFFF" is above the positive limit
// and fails.
bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  bool negative;
  std::uint64_t magnitude;
  if (!ParseInteger(text, negative, magnitude)) return false;
  if (magnitude > Int64MagnitudeLimit(negative)) return false;
  value = SignedFromMagnitude(negative, magnitude);
  return true;
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  bool negative, hex;
  std::uint64_t magnitude;
  if (!ParseInteger(text, negative, magnitude, &hex)) return false;
  // "$80000000" gives INT32_MIN, while "-$1" goes through FitInt32 and gives -1. "$100000000"
  // fails in FitInt32.
  if (hex && !negative && magnitude <= 0xFFFFFFFFu) {
    // Eight hexadecimal digits are the 32-bit pattern: "$FFFFFFFF" is -1.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    return true;
  }
  return FitInt32(negative, magnitude, value);
}

// With hex off, "$10" fails at the '$' and "0x10" fails at the 'x'.
bool TryStrToIntDecimal(std::string_view text, std::int32_t& value) {
  bool negative;
  std::uint64_t magnitude;
  return ParseInteger(text, negative, magnitude, nullptr, false) && FitInt32(negative, magnitude, value);
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value;
  if (!TryStrToInt(text, value)) NotAnInteger(text);
  return value;
}

std::int32_t StrToIntDecimal(std::string_view text) {
  std::int32_t value;
  if (!TryStrToIntDecimal(text, value)) NotAnInteger(text);
  return value;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value;
  if (!TryStrToInt64(text, value)) NotAnInteger(text);
  return value;
}

// Any failure gives `fallback`, overflow included.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  std::int32_t value;
  return TryStrToInt(text, value) ? value : fallback;
}

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
  std::string t = Trim(text);
  // Rewrite into the form from_chars reads: '.' as the separator, no '+'.
  std::string plain;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') plain += '-';
    ++i;
  }
  bool digits = false, point = false;
  // One separator is taken, with digits on either side: ".5" and "5." read, "." alone fails at the
  // digits check, and "1.2.3" fails on leftover text.
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      digits = true;
    } else if (c == fs.DecimalSeparator && !point) {
      plain += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  // An exponent needs digits: "1e" and "1e+" fail, "1E-3" reads.
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      if (t[i] == '-') plain += '-';
      ++i;
    }
    bool expDigits = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      plain += t[i];
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  // Leftover text fails, so "1x", "INF" and "NAN" are refused.
  if (i != t.size()) return false;
  double parsed = 0;
  auto result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
  // Out-of-range text such as "1e999" fails here.
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

double StrToFloat(std::string_view text, const TFormatSettings& fs) {
  double value;
  if (!TryStrToFloat(text, value, fs))
    throw EConvertError(Format("'%s' is not a valid floating point value", std::string(text).c_str()));
  return value;
}

std::string FloatToStr(double value, const TFormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Negative zero also gives "0".
  if (value == 0) return "0";
  char buffer[64];
  // This keeps 15 significant digits without trailing zeros, and uses an exponent below 1E-4 or
  // from 1E15 up. For example, 1e20 prints as "1E+20" and becomes "1E20".
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string c(buffer);
  std::string out;
  size_t e = c.find('E');
  std::string mantissa = c.substr(0, e);
  for (char ch : mantissa) out += (ch == '.') ? fs.DecimalSeparator : ch;
  if (e != std::string::npos) {
    out += 'E';
    size_t i = e + 1;
    if (c[i] == '-') out += '-';
    if (c[i] == '+' || c[i] == '-') ++i;
    while (i + 1 < c.size() && c[i] == '0') ++i;
    out += c.substr(i);
  }
  return out;
}

// to_chars without a precision gives the shortest digits that read back as the same double. For
// example, 123.45 gives "1.2345e+02": the digits are "12345" and the exponent is 2.
std::string FloatToStrExact(double value, const TFormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // The shortest digits that read back as the value, as d.ddde[+-]x.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string c(buffer, result.ptr);
  const std::size_t e = c.find('e');
  const bool negative = c[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i)
    if (c[i] != '.') digits += c[i];
  const int exponent = std::stoi(c.substr(e + 1));
  std::string out = negative ? "-" : "";
  // Fixed notation where FloatToStr uses it, scientific beyond.
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      out += '0';
      out += fs.DecimalSeparator;
      // Exponent -3 with digits "25" gives two zeros after the separator: "0.0025".
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      // Digits fewer than the whole part are padded: "15" with exponent 3 becomes "1500".
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole);
        out += fs.DecimalSeparator;
        out += digits.substr(whole);
      }
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += fs.DecimalSeparator;
    out += digits.substr(1);
  }
  out += 'E';
  // The exponent is written without a '+' or leading zeros, as in "1E20" and "1E-5".
  out += std::to_string(exponent);
  return out;
}

std::string CurrToStr(TCurrency value, const TFormatSettings& fs) {
  const bool negative = value.Value < 0;
  // 0 - value in unsigned arithmetic also covers INT64_MIN, whose magnitude has no positive int64.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value.Value) : static_cast<std::uint64_t>(value.Value);
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / 10000);
  std::uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    char digits[8];
    // The fraction is below 10000, so four padded digits always fit. 12345 units give "1.2345",
    // and 15000 give "1.5" once trailing zeros go.
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
    std::string f(digits);
    while (!f.empty() && f.back() == '0') f.pop_back();
    out += fs.DecimalSeparator;
    out += f;
  }
  return out;
}

bool TryStrToCurr(std::string_view text, TCurrency& value, const TFormatSettings& fs) {
  std::string t = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::uint64_t units = 0;  // ten-thousandths
  bool digits = false;
  const std::uint64_t limit = Int64MagnitudeLimit(negative);
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    digits = true;
    // This bound lets any integer part through that may still fit, such as 922337203685477, and
    // stops before units*10 could wrap. Whether the whole amount fits is decided against `limit`
    // below.
    if (units > (limit / 10 - 9) / 10000) return false;
    units = units * 10 + static_cast<unsigned>(t[i] - '0');
  }
  units *= 10000;
  if (i < t.size() && t[i] == fs.DecimalSeparator) {
    ++i;
    // The first four fraction digits fill the ten-thousandths and the fifth rounds half up; later
    // digits are ignored. For example, "1.23456" gives 12346 and "0.000049" gives 0.
    std::uint64_t scale = 1000;
    bool roundUp = false;
    bool first = true;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      digits = true;
      if (scale > 0) {
        units += static_cast<unsigned>(t[i] - '0') * scale;
        scale /= 10;
      } else if (first) {
        roundUp = t[i] >= '5';
        first = false;
      }
    }
    if (roundUp) ++units;
  }
  // Rounding up may push the amount past `limit`, and it is caught here. "-" alone fails, while
  // "5." and ".5" read.
  if (!digits || i != t.size() || units > limit) return false;
  value.Value = SignedFromMagnitude(negative, units);
  return true;
}

TCurrency DoubleToCurr(double value) {
  if (std::isnan(value)) throw EInvalidOp();
  if (std::isinf(value)) throw EOverflow();
  // The double is mantissa * 2^exponent exactly; times 10000 = 625 * 2^4 it
  // stays exact in 64 bits (a 53-bit mantissa times 625 is below 2^63), so
  // only the final rounding to a whole ten-thousandth remains.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0) mantissa |= std::uint64_t{1} << 52;
  // Subnormals use exponent 1 with no hidden bit. The extra 4 is the 16 of 10000 = 625*16. For
  // example, 1.5 gives mantissa 3*2^51 and exponent -48, so (3*2^51*625) >> 48 = 15000.
  const int exponent = (biased == 0 ? 1 : biased) - 1075 + 4;
  const std::uint64_t scaled = mantissa * 625;
  const std::uint64_t limit = Int64MagnitudeLimit(negative);
  std::uint64_t magnitude;
  if (exponent >= 0) {
    // A nonzero amount shifted 63 or more places cannot fit, and otherwise scaled <= limit >>
    // exponent keeps the shift within `limit`.
    if (scaled != 0 && (exponent >= 63 || scaled > (limit >> exponent))) throw EOverflow();
    magnitude = scaled << exponent;
  } else if (exponent <= -64) {
    // scaled is below 2^63, so a shift of 64 or more leaves less than half a unit, which rounds to
    // 0.
    magnitude = 0;  // below a quarter of a ten-thousandth
  } else {
    const int drop = -exponent;
    magnitude = scaled >> drop;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    // Ties go to the even amount, as the processor rounds by default.
    if (rest > half || (rest == half && (magnitude & 1) != 0)) ++magnitude;
    if (magnitude > limit) throw EOverflow();
  }
  return TCurrency{SignedFromMagnitude(negative, magnitude)};
}

// Any EMathError thrown on the way back counts as no round trip.
bool CurrHasOwnDouble(TCurrency value) {
  try {
    return DoubleToCurr(CurrToDouble(value)) == value;
  } catch (const EMathError&) {
    return false;
  }
}

// Computes magnitude/divisor as mantissa*2^exponent, with the mantissa `bits` wide and rounded to
// nearest even. A zero magnitude never ends the loop. A quotient already wider than `bits` is left
// as it is. For example, 15000/10000 gives 3*2^51 with exponent -52, which is 1.5.
void DivideToBinary(std::uint64_t magnitude, std::uint32_t divisor, int bits, std::uint64_t& mantissa,
                    int& exponent) {
  std::uint64_t m = magnitude / divisor;
  std::uint64_t rem = magnitude % divisor;
  int e = 0;
  while (std::bit_width(m) < static_cast<unsigned>(bits)) {
    rem *= 2;
    m *= 2;
    if (rem >= divisor) {
      rem -= divisor;
      m |= 1;
    }
    --e;
  }
  if (2 * rem > divisor || (2 * rem == divisor && (m & 1) != 0)) {
    // Rounding up an all-ones mantissa carries into a new bit, so it becomes the top bit alone
    // with the exponent raised by one, keeping its width.
    const std::uint64_t top = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    if (m == top) {
      m = std::uint64_t{1} << (bits - 1);
      ++e;
    } else {
      ++m;
    }
  }
  mantissa = m;
  exponent = e;
}

double CurrToDouble(TCurrency value) {
  // Zero returns here because DivideToBinary never finishes on a zero magnitude.
  if (value.Value == 0) return 0.0;
  const bool negative = value.Value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value.Value) : static_cast<std::uint64_t>(value.Value);
  // Integer division to a 53-bit mantissa: a plain division of doubles would
  // round twice for amounts beyond 2^53 and, with the x87's wider registers,
  // for smaller ones too.
  std::uint64_t mantissa;
  int exponent;
  DivideToBinary(magnitude, 10000, 53, mantissa, exponent);
  // The mantissa fits in 53 bits, so the conversion to double and the ldexp are both exact.
  const double result = std::ldexp(static_cast<double>(mantissa), exponent);
  return negative ? -result : result;
}

}  // namespace fw
