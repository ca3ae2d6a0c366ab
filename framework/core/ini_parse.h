// The text of a profile (INI) file, read and changed the way the Windows
// profile functions do it. Pure functions over the file's bytes, so that the
// native INI class and the fuzz and differential tests share them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The value of `key` in the first section named `section`, both matched
// without regard to letter case: blanks around it trimmed and one pair of
// quotes (double or single) around the whole value dropped. None when the
// section or the key is missing, or when the key's first line has no '=';
// the first of duplicate keys counts. Lines end at LF (a CR before it is a
// blank); a section header runs from '[' to the last ']' of its line, and a
// line without ']' is no header. ';' marks no comment: a commented-out line
// is a key nobody asks for. Any bytes are accepted.
std::optional<std::string> FindProfileValue(std::string_view fileText, std::string_view section,
                                            std::string_view key);

// The default value as the profile functions hand it back: trailing blanks
// cut, then quotes around the whole of it dropped.
std::string ProfileDefault(std::string_view value);

// The file text with `key` of `section` set to `value`: the first such key
// line is replaced; a missing key is added at the end of the section's key
// lines; a missing section is appended with the key. Lines end in CR LF.
// REQUIRES: section and key hold no line break, no ']' (section) or '='
// (key); value holds no line break.
std::string SetProfileValue(std::string_view fileText, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace fw
