/*
 * Keeps one table's rows in memory with a cursor over a sorted view. order_ holds row numbers
 * sorted by the index segments (field numbers chosen by SetIndex), and pos_ is a position in
 * order_, not a row number. Open reads the .DAT file and puts the cursor on the first record;
 * every operation except Open and Close throws HostTableError unless the table is open. Edits go
 * to buffer_, begun by Append or by the first SetValue, and only Post moves them into data_ and
 * the file. Last, Next, SetIndex and Seek drop a pending edit.
 */
#include "testing/host/host_table.h"

#include <algorithm>
#include <optional>

#include "testing/host/host_text.h"

namespace testing {

namespace {

std::string BaseName(const std::string& path) {
  // A colon also separates, so "C:T" gives "T"; a path that ends in a separator gives an empty
  // name.
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The stored text of value in a field of type t; nothing when it does not fit.
std::optional<std::string> StoredText(const HostValue& value, HostFieldType t) {
  // An empty value stores "0" in an integer field and "" in a text field.
  if (std::holds_alternative<std::monostate>(value))
    return t == HostFieldType::Integer ? std::string("0") : std::string();
  if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
  const std::string& s = std::get<std::string>(value);
  if (t == HostFieldType::Text) return s;
  // Text goes into an integer field only when ParseHostInteger accepts it, and it is stored as
  // std::to_string of the parsed number.
  std::optional<int> n = ParseHostInteger(s);
  if (!n) return std::nullopt;
  return std::to_string(*n);
}

}  // namespace

std::int32_t HostTable::Open(const std::string& pathWithoutExtension) {
  // Closing first means a failed Open leaves the table closed, not on the previous file.
  Close();
  std::string name = BaseName(pathWithoutExtension);
  std::string file = pathWithoutExtension + ".DAT";
  // Existence is checked apart from parsing, so a missing file gives kOpenMissing and a file that
  // ReadHostTable rejects gives kOpenBadFile.
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    std::fclose(f);
  } else {
    return kOpenMissing;
  }
  std::optional<HostTableData> data = ReadHostTable(file, name);
  if (!data) return kOpenBadFile;
  data_ = std::move(*data);
  file_ = file;
  name_ = name;
  open_ = true;
  // A fresh open has no segments, so Compare always returns 0 and the stable sort keeps file
  // order.
  segments_.clear();
  Reorder();
  pos_ = order_.empty() ? kNone : 0;
  return kHostDone;
}

void HostTable::Close() noexcept {
  open_ = false;
  file_.clear();
  name_.clear();
  data_ = HostTableData();
  segments_.clear();
  order_.clear();
  pos_ = kNone;
  editing_ = appending_ = false;
  buffer_.clear();
}

void HostTable::RequireOpen() const {
  if (!open_) throw HostTableError("Table is not open");
}

int HostTable::FieldOrThrow(const std::string& field) const {
  int i = data_.FieldIndex(field);
  if (i < 0) throw HostTableError("Field '" + field + "' not found in " + name_);
  return i;
}

int HostTable::Compare(const std::vector<std::string>& a, const std::vector<std::string>& b,
                       size_t segments) const {
  // Only the first segments index fields count; a smaller count compares by a key prefix, which is
  // how Seek uses fewer keys.
  for (size_t s = 0; s < segments && s < segments_.size(); ++s) {
    int f = segments_[s];
    if (data_.fields[f].type == HostFieldType::Integer) {
      // Integer fields compare numerically, with unparsable text taken as 0; text fields compare
      // without regard to case, so "abc" equals "ABC".
      long long x = ParseHostInteger(a[f]).value_or(0), y = ParseHostInteger(b[f]).value_or(0);
      if (x != y) return x < y ? -1 : 1;
    } else {
      int c = HostUpper(a[f]).compare(HostUpper(b[f]));
      if (c != 0) return c < 0 ? -1 : 1;
    }
  }
  return 0;
}

void HostTable::Reorder() {
  order_.resize(data_.rows.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // The sort is stable, so rows with equal keys stay in file order.
  std::stable_sort(order_.begin(), order_.end(), [this](size_t x, size_t y) {
    return Compare(data_.rows[x], data_.rows[y], segments_.size()) < 0;
  });
}

std::int32_t HostTable::RecordCount() const {
  RequireOpen();
  return static_cast<std::int32_t>(data_.rows.size());
}

std::int32_t HostTable::Last() {
  RequireOpen();
  editing_ = appending_ = false;
  if (order_.empty()) {
    pos_ = kNone;
    return kNoNext;
  }
  pos_ = order_.size() - 1;
  return kHostDone;
}

std::int32_t HostTable::Next() {
  RequireOpen();
  editing_ = appending_ = false;
  // At the last record, or with no current record, pos_ stays as it is and kNoNext is returned.
  if (pos_ == kNone || pos_ + 1 >= order_.size()) return kNoNext;
  ++pos_;
  return kHostDone;
}

void HostTable::Append() {
  RequireOpen();
  buffer_.clear();
  // An appended record starts as "0" in integer fields and empty text elsewhere; it is not in
  // data_ until Post.
  for (const HostField& f : data_.fields)
    buffer_.push_back(f.type == HostFieldType::Integer ? "0" : "");
  editing_ = appending_ = true;
}

void HostTable::SetValue(const std::string& field, const HostValue& value) {
  RequireOpen();
  int f = FieldOrThrow(field);
  std::optional<std::string> text = StoredText(value, data_.fields[f].type);
  if (!text) throw HostTableError("Value does not convert to an integer for field '" + field + "'");
  // The first change to an existing record copies that record into buffer_; later changes edit the
  // same copy.
  if (!editing_) {
    if (pos_ == kNone) throw HostTableError("No current record");
    buffer_ = data_.rows[order_[pos_]];
    editing_ = true;
  }
  buffer_[f] = *text;
}

HostValue HostTable::Value(const std::string& field) const {
  RequireOpen();
  int f = FieldOrThrow(field);
  const std::vector<std::string>* row = nullptr;
  // Reads see the pending edit, so a value set before Post reads back.
  if (editing_) {
    row = &buffer_;
  } else if (pos_ != kNone) {
    row = &data_.rows[order_[pos_]];
  } else {
    return std::monostate();
  }
  if (data_.fields[f].type == HostFieldType::Integer)
    return static_cast<std::int32_t>(ParseHostInteger((*row)[f]).value_or(0));
  return (*row)[f];
}

std::int32_t HostTable::Post() {
  RequireOpen();
  // Without an edit, Post only checks that there is a current record.
  if (!editing_) {
    if (pos_ == kNone) throw HostTableError("No current record");
    return kHostDone;
  }
  // The snapshot restores data_ if the write fails; buffer_ and the editing flags stay set, so
  // Post can be called again.
  HostTableData saved = data_;
  size_t row;
  if (appending_) {
    data_.rows.push_back(buffer_);
    row = data_.rows.size() - 1;
  } else {
    row = order_[pos_];
    data_.rows[row] = buffer_;
  }
  if (!WriteHostTable(file_, data_)) {
    data_ = std::move(saved);
    return kPostWriteFailed;
  }
  editing_ = appending_ = false;
  Reorder();
  // The cursor follows the saved row to its new sorted place; for example, an appended row that
  // sorts first ends at pos_ 0.
  pos_ = static_cast<size_t>(std::find(order_.begin(), order_.end(), row) - order_.begin());
  return kHostDone;
}

std::int32_t HostTable::SetIndex(const std::string& name) {
  RequireOpen();
  std::vector<int> segments;
  // An empty name clears the segments, giving file order. Otherwise the name lists fields joined
  // by '+', so "A+B" sorts by A and then by B. An unknown field returns kIndexUnknown and keeps
  // the old index and cursor.
  if (!name.empty()) {
    size_t start = 0;
    for (;;) {
      size_t plus = name.find('+', start);
      int f = data_.FieldIndex(name.substr(start, plus == std::string::npos ? std::string::npos
                                                                            : plus - start));
      if (f < 0) return kIndexUnknown;
      segments.push_back(f);
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
  }
  // Keeps the row number, not the position, so the cursor stays on the same record after
  // re-sorting.
  size_t current = pos_ == kNone ? kNone : order_[pos_];
  editing_ = appending_ = false;
  segments_ = std::move(segments);
  Reorder();
  pos_ = current == kNone
             ? kNone
             : static_cast<size_t>(std::find(order_.begin(), order_.end(), current) - order_.begin());
  return kHostDone;
}

std::int32_t HostTable::Seek(const std::vector<HostValue>& keys, bool firstSegmentOnly) {
  RequireOpen();
  editing_ = appending_ = false;
  // Keys beyond the index's segments are ignored; with firstSegmentOnly, at most the first key is
  // used.
  size_t n = std::min(keys.size(), segments_.size());
  if (firstSegmentOnly) n = std::min<size_t>(n, 1);
  // The search key as a record, so that it compares like the stored ones.
  std::vector<std::string> probe(data_.fields.size());
  for (size_t s = 0; s < n; ++s) {
    int f = segments_[s];
    std::optional<std::string> text = StoredText(keys[s], data_.fields[f].type);
    // A key that cannot be stored in its field's type finds nothing and clears the cursor.
    if (!text) {
      pos_ = kNone;
      return kSeekNotFound;
    }
    probe[f] = *text;
  }
  // This finds the first record not below the key on n segments. With rows 3 and 7, key 5 lands on
  // 7 and returns kSeekNotFound.
  auto it = std::lower_bound(order_.begin(), order_.end(), probe, [&](size_t row, const auto& key) {
    return Compare(data_.rows[row], key, n) < 0;
  });
  pos_ = it == order_.end() ? kNone : static_cast<size_t>(it - order_.begin());
  // Under firstSegmentOnly, extra keys always report not found, with the cursor still placed by
  // the first key.
  if (firstSegmentOnly && keys.size() > 1) return kSeekNotFound;
  // When n is zero (no index or no keys), the cursor goes to the first record but the result is
  // never found.
  if (pos_ != kNone && n > 0 && Compare(data_.rows[*it], probe, n) == 0) return kSeekFound;
  return kSeekNotFound;
}

}  // namespace testing
