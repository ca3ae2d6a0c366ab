#include "framework/core/ini_parse.h"

#include <algorithm>
#include <vector>

#include "framework/core/char_tables.h"

namespace fw {
namespace {

bool IsProfileBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsProfileBlank(s[b])) ++b;
  while (e > b && IsProfileBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

struct Line {
  size_t start, end;  // the line without its LF
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) lf = text.size();
    lines.push_back({start, lf});
    start = lf + 1;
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
  return TrimBlanks(trimmed.substr(1, close - 1));
}

std::string_view KeyOf(std::string_view trimmed) {
  return TrimBlanks(trimmed.substr(0, trimmed.find('=')));
}

// One pair of quotes, double or single, around the whole text is dropped.
std::string StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view fileText, std::string_view section,
                                            std::string_view key) {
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
    return StripQuotes(TrimBlanks(t.substr(eq + 1)));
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
  const std::vector<Line> lines = SplitLines(fileText);
  const std::string newLine = std::string(key) + "=" + std::string(value) + "\r\n";
  bool inSection = false;
  size_t insertAt = std::string_view::npos;  // after the section's last key line
  for (const Line& line : lines) {
    const std::string_view raw = fileText.substr(line.start, line.end - line.start);
    const std::string_view t = TrimBlanks(raw);
    if (t.empty()) continue;
    if (std::optional<std::string_view> name = SectionName(t)) {
      if (inSection) break;
      inSection = AnsiSameText(*name, TrimBlanks(section));
      if (inSection) insertAt = std::min(line.end + 1, fileText.size());
      continue;
    }
    if (!inSection) continue;
    insertAt = std::min(line.end + 1, fileText.size());
    if (AnsiSameText(KeyOf(t), TrimBlanks(key))) {
      std::string out(fileText.substr(0, line.start));
      out += newLine;
      out += fileText.substr(std::min(line.end + 1, fileText.size()));
      return out;
    }
  }
  std::string out(fileText);
  if (insertAt != std::string_view::npos) {
    // A last line without its break gets one before the new key.
    std::string prefix(fileText.substr(0, insertAt));
    if (!prefix.empty() && prefix.back() != '\n') prefix += "\r\n";
    return prefix + newLine + std::string(fileText.substr(insertAt));
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  out += "[" + std::string(section) + "]\r\n" + newLine;
  return out;
}

}  // namespace fw
