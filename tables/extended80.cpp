#include "tables/extended80.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "framework/core/number_text.h"

namespace tables {

namespace {

constexpr int kBias80 = 16383;
constexpr int kBias64 = 1023;

TorvExtended80 Pack(bool negative, int exponent, std::uint64_t mantissa) {
  TorvExtended80 out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  const unsigned se = (negative ? 0x8000u : 0u) | (static_cast<unsigned>(exponent) & 0x7FFFu);
  out[8] = static_cast<std::uint8_t>(se & 0xFF);
  out[9] = static_cast<std::uint8_t>(se >> 8);
  return out;
}

void Unpack(const TorvExtended80& v, bool& negative, int& exponent, std::uint64_t& mantissa) {
  mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<std::uint64_t>(v[i]) << (8 * i);
  const unsigned se = static_cast<unsigned>(v[8]) | (static_cast<unsigned>(v[9]) << 8);
  negative = (se & 0x8000u) != 0;
  exponent = static_cast<int>(se & 0x7FFFu);
}

constexpr std::uint32_t kCurrencyScale = 10000;

std::uint64_t Magnitude(std::int64_t value) {
  return value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
}

// An unsigned 128-bit number as two halves, for a mantissa times 10000.
struct U128 {
  std::uint64_t hi = 0, lo = 0;
};

U128 MultiplyBy(std::uint64_t a, std::uint32_t b) {
  const std::uint64_t low = (a & 0xFFFFFFFFu) * b;
  const std::uint64_t high = (a >> 32) * b;  // < 2^64 since b < 2^32
  U128 r;
  r.lo = low + (high << 32);
  r.hi = (high >> 32) + (r.lo < low ? 1 : 0);
  return r;
}

// Bits [shift, shift + 64) of x.
std::uint64_t BitsFrom(const U128& x, int shift) {
  if (shift >= 128) return 0;
  if (shift >= 64) return x.hi >> (shift - 64);
  if (shift == 0) return x.lo;
  return (x.lo >> shift) | (x.hi << (64 - shift));
}

// Bit i of x.
bool BitOf(const U128& x, int i) {
  if (i < 0 || i >= 128) return false;
  return ((i >= 64 ? x.hi >> (i - 64) : x.lo >> i) & 1) != 0;
}

// Whether any of bits [0, count) of x is set.
bool AnyBitBelow(const U128& x, int count) {
  if (count <= 0) return false;
  if (count >= 128) return x.hi != 0 || x.lo != 0;
  if (count >= 64) return x.lo != 0 || (count > 64 && (x.hi << (128 - count)) != 0);
  return (x.lo << (64 - count)) != 0;
}

// The signed 64-bit number of a sign and magnitude; false where it does not
// fit (the negative side holds one more).
bool SignedFrom(bool negative, std::uint64_t magnitude, std::int64_t& out) {
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(INT64_MAX);
  if (magnitude > limit) return false;
  out = negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace

TorvExtended80 DoubleToExtended(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int e = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t frac = bits & ((std::uint64_t{1} << 52) - 1);
  if (e == 0x7FF) return Pack(negative, 0x7FFF, (std::uint64_t{1} << 63) | (frac << 11));
  if (e == 0) {
    if (frac == 0) return Pack(negative, 0, 0);
    // Subnormal: normalise, the extended range holds it as a normal number.
    const int shift = std::countl_zero(frac);  // frac < 2^52, so shift >= 12
    // value = frac * 2^-1074 = (frac << shift) * 2^(-1074 - shift), the
    // shifted mantissa having its top bit at 63.
    const std::uint64_t mantissa = frac << shift;
    return Pack(negative, 63 - 1074 - shift + kBias80, mantissa);
  }
  return Pack(negative, e - kBias64 + kBias80, (std::uint64_t{1} << 63) | (frac << 11));
}

double ExtendedToDouble(const TorvExtended80& value) {
  bool negative;
  int exponent;
  std::uint64_t mantissa;
  Unpack(value, negative, exponent, mantissa);
  const double sign = negative ? -1.0 : 1.0;
  if (exponent == 0x7FFF) {
    if ((mantissa << 1) == 0) return sign * HUGE_VAL;
    return std::nan("");
  }
  if (mantissa == 0) return negative ? -0.0 : 0.0;
  // value = mantissa * 2^(exponent - 16383 - 63) (denormals: exponent 0 counts as 1).
  const int e = (exponent == 0 ? 1 : exponent) - kBias80 - 63;
  // Round the 64-bit mantissa to 53 bits (ties to even) before scaling, so
  // that std::ldexp scales an exactly representable double. Values landing
  // in the double's subnormal range are rounded a second time by ldexp;
  // that double rounding is the one imprecision left.
  const int lead = 63 - std::countl_zero(mantissa);
  std::uint64_t m = mantissa;
  int scale = e;
  if (lead > 52) {
    const int drop = lead - 52;
    const std::uint64_t rest = m & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    m >>= drop;
    if (rest > half || (rest == half && (m & 1) != 0)) ++m;
    scale += drop;
  }
  return sign * std::ldexp(static_cast<double>(m), scale);
}

TorvExtended80 Int64ToExtended(std::int64_t value) {
  if (value == 0) return Pack(false, 0, 0);
  const bool negative = value < 0;
  const std::uint64_t magnitude = negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  const int shift = std::countl_zero(magnitude);
  return Pack(negative, kBias80 + 63 - shift, magnitude << shift);
}

bool ExtendedToInt64(const TorvExtended80& value, std::int64_t& out) {
  bool negative;
  int exponent;
  std::uint64_t mantissa;
  Unpack(value, negative, exponent, mantissa);
  if (exponent == 0x7FFF) return false;
  const int e = exponent - kBias80;  // value = mantissa * 2^(e - 63)
  if (mantissa == 0 || e < 0) {
    out = 0;
    return true;
  }
  if (e > 63) return false;
  return SignedFrom(negative, e == 63 ? mantissa : mantissa >> (63 - e), out);
}

TorvExtended80 CurrencyToExtended(std::int64_t tenThousandths) {
  if (tenThousandths == 0) return Pack(false, 0, 0);
  std::uint64_t mantissa;
  int e;
  fw::DivideToBinary(Magnitude(tenThousandths), kCurrencyScale, 64, mantissa, e);
  // value = mantissa * 2^e, the mantissa's top bit at 63.
  return Pack(tenThousandths < 0, e + 63 + kBias80, mantissa);
}

bool ExtendedToCurrency(const TorvExtended80& value, std::int64_t& tenThousandths) {
  bool negative;
  int exponent;
  std::uint64_t mantissa;
  Unpack(value, negative, exponent, mantissa);
  if (exponent == 0x7FFF) return false;
  if (mantissa == 0) {
    tenThousandths = 0;
    return true;
  }
  // value * 10000 = (mantissa * 10000) * 2^-shift (denormals: exponent 0 counts as 1).
  const int shift = kBias80 + 63 - (exponent == 0 ? 1 : exponent);
  const U128 scaled = MultiplyBy(mantissa, kCurrencyScale);  // below 2^78
  std::uint64_t magnitude;
  if (shift <= 0) {
    if (scaled.hi != 0 || shift < -63 || std::bit_width(scaled.lo) + static_cast<unsigned>(-shift) > 64) return false;
    magnitude = scaled.lo << -shift;
  } else {
    if (shift < 64 && (scaled.hi >> shift) != 0) return false;
    magnitude = BitsFrom(scaled, shift);
    // Ties go to the even amount, as a currency field rounds its double:
    // a value saved from the field loads as the amount the field showed.
    if (BitOf(scaled, shift - 1) && (AnyBitBelow(scaled, shift - 1) || (magnitude & 1) != 0)) {
      if (magnitude == ~std::uint64_t{0}) return false;
      ++magnitude;
    }
  }
  return SignedFrom(negative, magnitude, tenThousandths);
}

double CurrencyToDouble(std::int64_t tenThousandths) { return fw::CurrToDouble(fw::TCurrency{tenThousandths}); }

}  // namespace tables
