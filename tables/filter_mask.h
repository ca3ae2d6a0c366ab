// The mask match of the filter's like operator: * any run of characters,
// ? one character, [abc] [a-c] [!a-c] sets; letters compare in ASCII upper
// case. Matching takes time proportional to text times mask at worst.
#pragma once

#include <string_view>

#include "framework/core/exceptions.h"

namespace tables {

// The platform's mask error: "'<mask>' is an invalid mask at (<position>)".
class EMaskException : public fw::Exception {
 public:
  using fw::Exception::Exception;
};

// Whether text matches mask. A set without its closing ] or a range without
// its first character raises EMaskException (position 1-based), whatever
// the text.
bool MatchesMask(std::string_view text, std::string_view mask);

}  // namespace tables
