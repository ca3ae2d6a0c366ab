// The text of a profile (INI) file, read and changed the way the Windows
// profile functions do it. Pure functions over the file's bytes, so that the
// native INI class and the fuzz and differential tests share them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The value of `key` in the first section named `section`, both matched
// without regard to letter case: blanks around it trimmed, cut at a NUL byte,
// and one pair of quotes (double or single) around what is left dropped.
// None when the section or the key is missing, or when the key's first line
// has no '='; the first of duplicate keys counts. Every CR and every LF ends
// a line; blanks are space, tab, CR, LF, VT, FF and Ctrl-Z. A section header
// runs from '[' to the last ']' of its line, and a line without ']' is no
// header; names too end at a NUL byte. ';' marks no comment: a
// commented-out line is a key nobody asks for. A file that begins with the
// UTF-8 or a UTF-16 byte-order mark is text of that form, its values handed
// back in 1250. Any bytes are accepted.
std::optional<std::string> FindProfileValue(std::string_view fileText, std::string_view section,
                                            std::string_view key);

// The default value as the profile functions hand it back: trailing blanks
// cut, then quotes around the whole of it dropped.
std::string ProfileDefault(std::string_view value);

// The file text with `key` of `section` set to `value` (1250), the lines
// found as FindProfileValue finds them: the first such key line is replaced;
// a missing key is added at the end of the section's key lines; a missing
// section is appended with the key. New lines end in CR LF; a file that
// begins with a UTF-8 or UTF-16 byte-order mark keeps its form and every
// character it held.
// REQUIRES: section and key hold no line break, no ']' (section) or '='
// (key); value holds no line break.
std::string SetProfileValue(std::string_view fileText, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace fw
