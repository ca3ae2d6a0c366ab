/*
 * Text helpers for the host double's files: byte-wise upper casing, backslash escaping and its
 * inverse, reading a whole file, and splitting content into lines and lines into TAB columns.
 * ReadHostFile's bytes go to HostFileLines, and each line to SplitHostColumns. Escaped text holds
 * no TAB, CR or LF, so a value can sit inside a column that those two split at these bytes.
 */
#include "testing/host/host_text.h"

#include <cstdio>
#include <memory>

namespace testing {

std::string HostUpper(const std::string& text) {
  std::string out = text;
  for (char& ch : out) {
    // The cast lets bytes above 0x7F compare as 0x80..0xFF rather than as negative values where
    // char is signed.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 0x20);
    } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
      c = static_cast<unsigned char>(c - 0x20);
    } else {
      switch (c) {
        // 0x9A becomes 0x8A; 0x9B is not listed, and any byte not matched here or above is copied
        // unchanged.
        case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F: c = static_cast<unsigned char>(c - 0x10); break;
        case 0xB3: c = 0xA3; break;
        case 0xB9: c = 0xA5; break;
        case 0xBE: c = 0xBC; break;
        case 0xBF: c = 0xAF; break;
        default: break;
      }
    }
    ch = static_cast<char>(c);
  }
  return out;
}

std::string EscapeHostText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // Doubling the backslash keeps the mapping reversible: a backslash followed by t becomes
      // three bytes, which UnescapeHostText reads back as backslash and t, not as a TAB.
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapeHostText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A trailing backslash has no escape letter after it, so the whole text is rejected rather
    // than returned partly decoded.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

std::optional<std::string> ReadHostFile(const std::string& path) {
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  // FileCloser closes the file on every return, the read-error one included; binary mode keeps CR
  // bytes for HostFileLines to strip.
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string content;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) content.append(buf, n);
  if (std::ferror(f.get())) return std::nullopt;
  return content;
}

std::vector<std::string> HostFileLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t lf = content.find('\n', start);
    std::string line = content.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    // Only one CR before the LF is dropped. Content "a\nb" gives two lines, "a\n" gives one, and
    // empty content gives none.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

std::vector<std::string> SplitHostColumns(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // Each TAB closes a column, so n TABs give n+1 columns; "a\t" gives "a" and an empty last
    // column.
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return parts;
}

}  // namespace testing
