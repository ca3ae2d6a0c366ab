// The 80-bit extended number of the binary table format, converted bit by
// bit (never through long double, whose size differs between compilers).
// Layout, little-endian: 64-bit mantissa with an explicit integer bit, then
// 15 bits of exponent (bias 16383) and the sign bit.
#pragma once

#include <array>
#include <cstdint>

namespace tables {

using TorvExtended80 = std::array<std::uint8_t, 10>;

// Exact: every double has an extended form (infinities and NaN included).
TorvExtended80 DoubleToExtended(double value);
// Rounded to nearest, ties to even; too large gives an infinity, too small
// zero or a subnormal. Unnormal and pseudo forms read as their value.
double ExtendedToDouble(const TorvExtended80& value);
// Exact for every 64-bit integer.
TorvExtended80 Int64ToExtended(std::int64_t value);
// The value truncated toward zero when it fits an int64; false otherwise
// (NaN, infinities, out of range).
bool ExtendedToInt64(const TorvExtended80& value, std::int64_t& out);

}  // namespace tables
