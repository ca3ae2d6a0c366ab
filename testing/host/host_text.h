// Text helpers of the host double: upper case by the Czech Windows rules
// (code page 1250, as the host compares its keys), and the escapes of its
// table and log files.
#pragma once

#include <optional>
#include <string>

namespace testing {

// 1250 text in upper case: a-z and the 1250 letters with an upper-case
// partner (š->Š, ť->Ť, ž->Ž, ź->Ź, ł->Ł, ą->Ą, ľ->Ľ, ż->Ż, à..þ->À..Þ
// except ÷); ß and ˙ stay.
std::string HostUpper(const std::string& text);

// Backslash, TAB, CR and LF as \\, \t, \r, \n.
std::string EscapeHostText(const std::string& text);
// The inverse; nothing on a lone backslash or an unknown escape.
std::optional<std::string> UnescapeHostText(const std::string& text);

}  // namespace testing
