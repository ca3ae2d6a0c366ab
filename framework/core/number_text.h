// Numbers to text and back, under explicit format settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/format_settings.h"
#include "framework/core/text_trim.h"

namespace fw {

std::string IntToStr(std::int64_t value);

// Reads an integer: leading blanks, an optional sign, decimal digits or a
// hexadecimal number after "$" or "0x"; nothing may follow. False (and the
// value untouched) when the text is not such a number or it does not fit.
// For 32 bits an unsigned hexadecimal number up to FFFFFFFF is taken as the
// bit pattern, so "$FFFFFFFF" reads as -1.
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
// The same; raises EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
// Decimal only: leading blanks, an optional sign and decimal digits that fit
// 32 bits; "$10" and "0x10" are no such number. The raising form raises as
// StrToInt does.
bool TryStrToIntDecimal(std::string_view text, std::int32_t& value);
std::int32_t StrToIntDecimal(std::string_view text);

// Reads a real number: blanks around it, an optional sign, digits with the
// settings' decimal separator, an optional exponent ("E", sign, digits).
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs);
// The same; raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(std::string_view text, const TFormatSettings& fs);

// The shortest of fixed or scientific notation with 15 significant digits,
// as the platform writes reals: "0.1", "1E15", "1.5E-5", "-2,5" (with ','
// as the decimal separator); "NAN", "INF", "-INF" for the special values.
std::string FloatToStr(double value, const TFormatSettings& fs);
// The same notation with as many significant digits as the value needs to
// read back as the very same double (at most 17): "0.30000000000000004",
// "1.7976931348623157E308". Zero keeps its sign ("-0").
std::string FloatToStrExact(double value, const TFormatSettings& fs);

// Currency: a 64-bit count of ten-thousandths.
struct TCurrency {
  std::int64_t Value = 0;  // the amount times 10000
  friend bool operator==(TCurrency a, TCurrency b) { return a.Value == b.Value; }
};
// The ends of the range: -922337203685477.5808 and 922337203685477.5807.
inline constexpr TCurrency kMinCurrency{INT64_MIN};
inline constexpr TCurrency kMaxCurrency{INT64_MAX};
// The amount with at most four decimals, trailing zeros dropped: "12.5".
std::string CurrToStr(TCurrency value, const TFormatSettings& fs);
// Reads an amount exactly (digits beyond the fourth decimal round half away
// from zero); false when it is no number or out of range.
bool TryStrToCurr(std::string_view text, TCurrency& value, const TFormatSettings& fs);
// The amount nearest to the double's exact value (ties to the even amount);
// raises EOverflow when it does not fit (infinities included) and EInvalidOp
// for NaN.
TCurrency DoubleToCurr(double value);
// The double nearest to the amount (ties to even).
double CurrToDouble(TCurrency value);
// Whether the amount's double is nearer to it than to any other amount, so
// that DoubleToCurr gives it back: beyond 2^53 ten-thousandths not every
// amount has a double of its own, and the very ends have none in range.
bool CurrHasOwnDouble(TCurrency value);

// magnitude / divisor as mantissa * 2^exponent, the mantissa having exactly
// `bits` significant bits, rounded to nearest with ties to even; long
// division bit by bit, so no 128-bit type is needed on 32-bit targets.
// REQUIRES: magnitude > 0; divisor > 0; magnitude / divisor < 2^bits;
// bits <= 64.
void DivideToBinary(std::uint64_t magnitude, std::uint32_t divisor, int bits, std::uint64_t& mantissa,
                    int& exponent);

}  // namespace fw
