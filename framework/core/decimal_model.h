// Test-only models of the currency conversions, built on the standard
// library's correctly rounded decimal forms rather than on the conversions
// they check.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/number_text.h"

namespace fw::testing_support {

// The amount nearest the double: its exact decimal form cut to four places
// (ties to even); nothing when that lies outside the currency range.
inline std::optional<std::int64_t> ModelAmount(double value) {
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  TCurrency amount;
  if (!TryStrToCurr(std::string(buffer, written.ptr), amount, FixedFormatSettings())) return std::nullopt;
  return amount.Value;
}

// The double nearest the amount: its text read by the standard library.
inline double ModelDouble(std::int64_t amount) {
  const std::string text = CurrToStr(TCurrency{amount}, FixedFormatSettings());
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace fw::testing_support
