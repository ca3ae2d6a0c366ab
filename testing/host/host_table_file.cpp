/*
 * Reads and writes the tab-separated table files. ReadHostTable checks the magic line, turns the
 * FIELDS line into name and type pairs, then turns each R line into a row of unescaped texts; the
 * first malformed piece rejects the whole file. A 0-byte file is not parsed and gets its fields
 * from DefaultHostFields. Integer values stay as decimal text in the rows and are only checked
 * with ParseHostInteger. WriteHostTable builds the whole text in memory and replaces the file in
 * one write.
 */
#include "testing/host/host_table_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "testing/host/host_text.h"

namespace testing {

namespace {

constexpr const char* kMagic = "BFTABLE 1";

// Closes the stream when a File is destroyed without being released; WriteHostTable releases it so
// that it can check fclose's own result.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// Both sides are upper-cased, so "title" finds Title; when two names differ only in case, the
// first one wins.
int HostTableData::FieldIndex(const std::string& name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (HostUpper(fields[i].name) == HostUpper(name)) return static_cast<int>(i);
  return -1;
}

std::vector<HostField> DefaultHostFields(const std::string& tableName) {
  using T = HostFieldType;
  std::string upper = HostUpper(tableName);
  if (upper == "PRNEXPLIST")
    return {{"ID", T::Integer},     {"IDPrint", T::Integer}, {"Title", T::Text},
            {"Remark", T::Text},    {"IDExport", T::Text},   {"IDPrnTempl", T::Integer}};
  if (upper == "PRNEXPIT")
    return {{"Section1", T::Integer}, {"Variable", T::Text}, {"TypeVar", T::Text}, {"Value", T::Text}};
  if (upper == "PRISTUP") return {{"Name", T::Text}};
  return {};
}

std::optional<int> ParseHostInteger(const std::string& text) {
  // The length cap keeps every accepted text within what strtoll can hold, so the range check
  // below sees the true value.
  if (text.empty() || text.size() > 12) return std::nullopt;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // A lone sign has no digits and is refused.
  if (i == text.size()) return std::nullopt;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  // For example "2147483648" parses to 2147483648 and is refused, while "-2147483648" is kept.
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<HostTableData> ReadHostTable(const std::string& path, const std::string& tableName) {
  std::optional<std::string> read = ReadHostFile(path);
  if (!read) return std::nullopt;
  const std::string& content = *read;

  HostTableData data;
  if (content.empty()) {
    data.fields = DefaultHostFields(tableName);
    return data;
  }
  const std::vector<std::string> lines = HostFileLines(content);
  if (lines.size() < 2 || lines[0] != kMagic) return std::nullopt;
  std::vector<std::string> head = SplitHostColumns(lines[1]);
  if (head.empty() || head[0] != "FIELDS") return std::nullopt;
  for (size_t i = 1; i < head.size(); ++i) {
    // rfind keeps any colon inside the name: "A:B:I" gives the name "A:B" with type I. A colon at
    // position 0 would leave an empty name.
    size_t colon = head[i].rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    std::string type = head[i].substr(colon + 1);
    if (type != "I" && type != "S") return std::nullopt;
    data.fields.push_back({head[i].substr(0, colon),
                           type == "I" ? HostFieldType::Integer : HostFieldType::Text});
  }
  for (size_t l = 2; l < lines.size(); ++l) {
    // Blank lines between records are skipped instead of being rejected.
    if (lines[l].empty()) continue;
    std::vector<std::string> parts = SplitHostColumns(lines[l]);
    // One value per field after the R marker: a table with two fields needs exactly three columns.
    if (parts[0] != "R" || parts.size() != data.fields.size() + 1) return std::nullopt;
    std::vector<std::string> row;
    for (size_t i = 1; i < parts.size(); ++i) {
      std::optional<std::string> value = UnescapeHostText(parts[i]);
      if (!value) return std::nullopt;
      // Only the check is done here; the text is stored as written, so "+5" or "007" is kept
      // unchanged.
      if (data.fields[i - 1].type == HostFieldType::Integer && !ParseHostInteger(*value))
        return std::nullopt;
      row.push_back(std::move(*value));
    }
    data.rows.push_back(std::move(row));
  }
  return data;
}

bool WriteHostTable(const std::string& path, const HostTableData& data) {
  std::string out = std::string(kMagic) + "\nFIELDS";
  for (const HostField& f : data.fields)
    out += "\t" + f.name + (f.type == HostFieldType::Integer ? ":I" : ":S");
  out += "\n";
  for (const auto& row : data.rows) {
    out += "R";
    for (const std::string& v : row) out += "\t" + EscapeHostText(v);
    out += "\n";
  }
  // "wb" truncates any existing file and writes the LF line ends byte for byte.
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
  // The File is released first so that the deleter does not close the stream a second time; an
  // fclose failure, such as a failed final flush, also gives false.
  return std::fclose(f.release()) == 0 && ok;
}

std::string HostTablePath(const std::string& dir, const std::string& tableName) {
  std::string path = dir;
  // A backslash is added only when dir does not already end in a separator. An empty dir gives the
  // bare "T.DAT".
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path + tableName + ".DAT";
}

}  // namespace testing
