// Text helpers of the host double: upper case by the Czech Windows rules
// (code page 1250, as the host compares its keys), and the reading, lines,
// columns and escapes of its table and log files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing {

// 1250 text in upper case: a-z and the 1250 letters with an upper-case
// partner (š->Š, ť->Ť, ž->Ž, ź->Ź, ł->Ł, ą->Ą, ľ->Ľ, ż->Ż, à..þ->À..Þ
// except ÷); ß and ˙ stay.
std::string HostUpper(const std::string& text);

// Backslash, TAB, CR and LF as \\, \t, \r, \n.
std::string EscapeHostText(const std::string& text);
// The inverse; nothing on a lone backslash or an unknown escape.
std::optional<std::string> UnescapeHostText(const std::string& text);

// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadHostFile(const std::string& path);
// The lines of a file's content, split at LF with a CR before it dropped;
// no line after a final LF.
std::vector<std::string> HostFileLines(const std::string& content);
// The line's columns between TABs; an empty line is one empty column.
std::vector<std::string> SplitHostColumns(const std::string& line);

}  // namespace testing
