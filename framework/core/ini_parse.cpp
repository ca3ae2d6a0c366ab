#include "framework/core/ini_parse.h"

#include <algorithm>
#include <vector>

#include "framework/core/char_tables.h"
#include "framework/core/text_1250.h"

namespace fw {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Ctrl-Z, the old end-of-file mark, counts as a blank too.
bool IsProfileBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsProfileBlank(s[b])) ++b;
  while (e > b && IsProfileBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Names and values are C strings to the profile functions: a NUL ends them.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

struct Line {
  size_t start, end;  // the line without its break
  size_t next;        // where the next line starts
};

// Every CR and every LF ends a line; CR LF is one break.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    size_t next = end;
    if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({start, end, next});
    start = next;
  }
  return lines;
}

// The name of a section header line (trimmed, between '[' and ']'), or none
// when the line is no header.
std::optional<std::string_view> SectionName(std::string_view trimmed) {
  if (trimmed.empty() || trimmed[0] != '[') return std::nullopt;
  // The name runs to the last ']' on the line.
  const size_t close = trimmed.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return UpToNul(TrimBlanks(trimmed.substr(1, close - 1)));
}

std::string_view KeyOf(std::string_view trimmed) {
  return UpToNul(TrimBlanks(trimmed.substr(0, trimmed.find('='))));
}

// One pair of quotes, double or single, around the whole text is dropped.
std::string StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

bool HasUtf8Bom(std::string_view fileText) { return fileText.substr(0, kUtf8Bom.size()) == kUtf8Bom; }

// A file that begins with a UTF-16 byte-order mark, and in which order.
enum class TUtf16Mark { None, LittleEndian, BigEndian };

TUtf16Mark Utf16MarkOf(std::string_view fileText) {
  if (fileText.substr(0, 2) == "\xFF\xFE") return TUtf16Mark::LittleEndian;
  if (fileText.substr(0, 2) == "\xFE\xFF") return TUtf16Mark::BigEndian;
  return TUtf16Mark::None;
}

// The UTF-16 text after the mark; an odd last byte is no character.
std::u16string Utf16Units(std::string_view fileText, TUtf16Mark mark) {
  std::u16string units;
  for (size_t i = 2; i + 1 < fileText.size(); i += 2) {
    const auto first = static_cast<unsigned char>(fileText[i]);
    const auto second = static_cast<unsigned char>(fileText[i + 1]);
    units += static_cast<char16_t>(mark == TUtf16Mark::LittleEndian ? first | second << 8 : first << 8 | second);
  }
  return units;
}

// The UTF-16 text as file bytes after its mark.
std::string Utf16File(std::u16string_view units, TUtf16Mark mark) {
  std::string bytes = mark == TUtf16Mark::LittleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t u : units) {
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    bytes += mark == TUtf16Mark::LittleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view fileText, std::string_view section,
                                            std::string_view key) {
  // A file marked as UTF-8 or UTF-16 is read as text, handed back in 1250.
  if (HasUtf8Bom(fileText)) {
    return FindProfileValue(Cp1250FromUtf8(fileText.substr(kUtf8Bom.size())), section, key);
  }
  if (const TUtf16Mark mark = Utf16MarkOf(fileText); mark != TUtf16Mark::None) {
    return FindProfileValue(Cp1250FromWide(Utf16Units(fileText, mark)), section, key);
  }
  const std::string_view wantedSection = TrimBlanks(section);
  const std::string_view wantedKey = TrimBlanks(key);
  bool inSection = false;
  bool sectionSeen = false;
  for (const Line& line : SplitLines(fileText)) {
    const std::string_view t = TrimBlanks(fileText.substr(line.start, line.end - line.start));
    if (t.empty()) continue;
    if (std::optional<std::string_view> name = SectionName(t)) {
      if (inSection) return std::nullopt;  // only the first section of the name counts
      inSection = !sectionSeen && AnsiSameText(*name, wantedSection);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    const size_t eq = t.find('=');
    if (!AnsiSameText(KeyOf(t), wantedKey)) continue;
    // A key line without '=' has no value: the caller's default stands, and
    // later lines of the same key are not looked at.
    if (eq == std::string_view::npos) return std::nullopt;
    return StripQuotes(UpToNul(TrimBlanks(t.substr(eq + 1))));
  }
  return std::nullopt;
}

std::string ProfileDefault(std::string_view value) {
  size_t n = value.size();
  while (n > 0 && value[n - 1] == ' ') --n;
  return StripQuotes(value.substr(0, n));
}

std::string SetProfileValue(std::string_view fileText, std::string_view section, std::string_view key,
                            std::string_view value) {
  // A file marked as UTF-16 is changed as UTF-8 text, which keeps every
  // character, and stays UTF-16.
  if (const TUtf16Mark mark = Utf16MarkOf(fileText); mark != TUtf16Mark::None) {
    const std::string asUtf8 = SetProfileValue(std::string(kUtf8Bom) + Utf8FromUtf16(Utf16Units(fileText, mark)),
                                               section, key, value);
    return Utf16File(Utf16FromUtf8(std::string_view(asUtf8).substr(kUtf8Bom.size())), mark);
  }
  // A file marked as UTF-8 stays UTF-8: its names are compared as 1250 text
  // and the new line is written in UTF-8.
  const bool utf8 = HasUtf8Bom(fileText);
  const std::string bom(utf8 ? kUtf8Bom : std::string_view());
  const std::string_view body = fileText.substr(bom.size());
  const auto nameText = [utf8](std::string_view name) { return utf8 ? Cp1250FromUtf8(name) : std::string(name); };
  const auto fileForm = [utf8](std::string_view text) { return utf8 ? Utf8From1250(text) : std::string(text); };

  const std::string newLine = fileForm(std::string(key) + "=" + std::string(value)) + "\r\n";
  bool inSection = false;
  size_t insertAt = std::string_view::npos;  // after the section's last key line
  for (const Line& line : SplitLines(body)) {
    const std::string_view t = TrimBlanks(body.substr(line.start, line.end - line.start));
    if (t.empty()) continue;
    if (std::optional<std::string_view> name = SectionName(t)) {
      if (inSection) break;
      inSection = AnsiSameText(nameText(*name), TrimBlanks(section));
      if (inSection) insertAt = line.next;
      continue;
    }
    if (!inSection) continue;
    insertAt = line.next;
    if (AnsiSameText(nameText(KeyOf(t)), TrimBlanks(key))) {
      return bom + std::string(body.substr(0, line.start)) + newLine + std::string(body.substr(line.next));
    }
  }
  const auto withBreak = [](std::string text) {
    // A last line without its break gets one before anything is added.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    return text;
  };
  if (insertAt != std::string_view::npos) {
    return bom + withBreak(std::string(body.substr(0, insertAt))) + newLine + std::string(body.substr(insertAt));
  }
  return bom + withBreak(std::string(body)) + fileForm("[" + std::string(section) + "]") + "\r\n" + newLine;
}

}  // namespace fw
