// Trimming of 8-bit text.
#pragma once

#include <string>
#include <string_view>

namespace fw {

// Text without leading and trailing blanks and control characters (every
// byte up to the space); TrimLeft and TrimRight do one side only.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

}  // namespace fw
