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

// Amounts kept as a count of ten-thousandths (currency and BCD values).
// The amount, rounded to nearest (ties to even) to the 64-bit mantissa: so
// close that ExtendedToCurrency gives the very count back.
TorvExtended80 CurrencyToExtended(std::int64_t tenThousandths);
// The value times 10000, rounded to the nearest integer (ties to even, as
// fw::DoubleToCurr), computed without a double's loss; false when it does not fit an
// int64 (NaN and infinities included).
bool ExtendedToCurrency(const TorvExtended80& value, std::int64_t& tenThousandths);
// The double nearest to the amount (ties to even).
double CurrencyToDouble(std::int64_t tenThousandths);

}  // namespace tables
