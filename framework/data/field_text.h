// Text <-> number rules the field classes share.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

// Parses a whole integer text: optional blanks before, an optional sign,
// decimal digits or a "$"/"0x" hexadecimal number, optional blanks after.
// False when the text is not such a number or does not fit in 64 bits.
bool TryTextToInt64(const std::string& text, int64_t& value);
// Parses a decimal number ("." or "," as the decimal separator, optional
// exponent). False when the text is not a number.
bool TryTextToFloat(const std::string& text, double& value);
// The shortest text that reads back as the same double, at most 15
// significant digits in general form ("1.5", "1E20").
std::string FloatToText(double value);

// Integer conversion of a text for the As... getters: raises EConvertError
// "'%s' is not a valid integer value".
int64_t TextToInt64OrRaise(const std::string& text);
// Raises EConvertError "'%s' is not a valid floating point value".
double TextToFloatOrRaise(const std::string& text);

}  // namespace fw
