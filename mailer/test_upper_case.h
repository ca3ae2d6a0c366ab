// Windows-1250 upper-casing for the native tests of the grammar.
#pragma once

#include <string>
#include <string_view>

namespace mailer::testing {

// Maps byte by byte. 'a' to 'z' drop by 0x20, so 'a' (0x61) becomes 'A' (0x41). Bytes from 0xE0
// up, except two, also drop by 0x20. A few listed bytes drop by 0x10 or map singly, and all others
// stay.
inline std::string UpperCase1250(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) {
    const auto c = static_cast<unsigned char>(ch);
    unsigned char u = c;
    if (c >= 'a' && c <= 'z') u = c - 0x20;
    else if (c >= 0xE0 && c != 0xF7 && c != 0xFF) u = c - 0x20;
    else if (c == 0x9A || c == 0x9C || c == 0x9D || c == 0x9E || c == 0x9F) u = c - 0x10;
    else if (c == 0xB3) u = 0xA3;
    else if (c == 0xB9) u = 0xA5;
    else if (c == 0xBE) u = 0xBC;
    else if (c == 0xBF) u = 0xAF;
    ch = static_cast<char>(u);
  }
  return upper;
}

}  // namespace mailer::testing
