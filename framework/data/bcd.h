// The platform's 34-byte BCD record, the native value of ftBCD fields, and
// its conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/format_settings.h"
#include "framework/core/number_text.h"

namespace fw {

// Precision digits in all (at most 64), packed two to a byte in Fraction,
// high nibble first, the integer digits before the fraction digits.
// SignSpecialPlaces: bit 7 the sign (1 negative), the low six bits the number
// of fraction digits (at most Precision).
struct TBcd {
  std::uint8_t Precision = 0;
  std::uint8_t SignSpecialPlaces = 0;
  std::uint8_t Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34, "the record is stored as 34 bytes");

// Reads blanks, an optional sign, digits with the settings' decimal
// separator. False when it is no number or needs more than 64 digits.
bool TryStrToBcd(std::string_view text, TBcd& value, const TFormatSettings& fs);
// Digits with the settings' decimal separator, no leading zeros before it
// and no trailing zeros after it ("0" for zero; false for a malformed record).
bool TryBcdToStr(const TBcd& value, std::string& text, const TFormatSettings& fs);
// The amount as currency (rounded to four places); false when it is out of
// the currency range or the record is malformed.
bool TryBcdToCurr(const TBcd& value, TCurrency& result);
// The amount with `places` fraction digits (0..4; fewer round half away
// from zero).
TBcd CurrToBcd(TCurrency value, int places = 4);

}  // namespace fw
