// The table engine of the host double: one open table of the format in
// host_table_file.h, with a current index, a cursor and an edit buffer.
// Portable, so that its behaviour is tested natively; the COM object in
// bf_table_object.cpp only converts VARIANTs and forwards.
//
// Behaviour (what the host is relied on for, with our choices where the
// host's own is unknown):
// - Open(path): the file path + ".DAT"; 0 opened, kOpenMissing when there is
//   no such file, kOpenBadFile when it does not read as a table. An open
//   table is closed first. After Open the index is the physical order and
//   the cursor is on the first record (none on an empty table).
// - Index names are field names joined by "+" ("ID", "IDPrint+ID",
//   "Section1+Variable"; letter case ignored); the empty name is the
//   physical order. Integer segments order numerically, text segments by
//   their upper case (HostUpper) byte by byte (so Š, 0x8A, sorts after Z);
//   equal keys keep physical order.
// - Seek/SeekKeys compare the first n segments with n keys (keys converted to
//   each segment's type; a key that does not convert is never found). Found:
//   kSeekFound, cursor on the first match. Not found: kSeekNotFound, cursor on
//   the first record with a greater key, or on none when there is none.
// - Next: kNoNext when there is no further record (the cursor stays);
//   otherwise 0. Last: cursor on the last record; kNoNext on an empty table.
// - Append starts an empty record (integers 0, texts empty) in the edit
//   buffer; SetValue changes the buffer (a copy of the current record on the
//   first change); Post stores the buffer, saves the file and keeps the
//   cursor on the record. Moving the cursor or changing the index drops an
//   unposted buffer.
// - Value of a field with no current record and no buffer is null.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "testing/host/host_table_file.h"

namespace testing {

// A field value: null, integer or 1250 text.
using HostValue = std::variant<std::monostate, std::int32_t, std::string>;

// A call the table refuses (no table open, unknown field, value of the wrong
// kind, no current record to post). The COM object turns it into a failing
// HRESULT with this text.
class HostTableError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr std::int32_t kHostDone = 0;
constexpr std::int32_t kNoNext = 1;
constexpr std::int32_t kOpenRefused = 1;   // open fault switched on
constexpr std::int32_t kOpenMissing = 2;
constexpr std::int32_t kOpenBadFile = 3;
constexpr std::int32_t kSeekNotFound = 4;
constexpr std::int32_t kSeekFound = 7;
constexpr std::int32_t kPostRefused = 1;   // post fault switched on
constexpr std::int32_t kPostWriteFailed = 8;
constexpr std::int32_t kIndexUnknown = 1;

class HostTable {
 public:
  HostTable() = default;
  HostTable(const HostTable&) = delete;
  HostTable& operator=(const HostTable&) = delete;

  std::int32_t Open(const std::string& pathWithoutExtension);
  void Close() noexcept;
  bool IsOpen() const noexcept { return open_; }
  // Base name of the open table's path ("PrnExpList"); empty when closed.
  const std::string& TableName() const noexcept { return name_; }

  // The rest REQUIRE an open table and raise HostTableError otherwise.
  std::int32_t RecordCount() const;
  std::int32_t Last();
  std::int32_t Next();
  // Saves the edit buffer; kHostDone also when nothing was changed.
  // Raises HostTableError when there is neither a buffer nor a current record.
  std::int32_t Post();
  void Append();
  // Raises HostTableError for an unknown field or a value that does not
  // convert to the field's type (text to integer: strict decimal).
  void SetValue(const std::string& field, const HostValue& value);
  HostValue Value(const std::string& field) const;
  std::int32_t SetIndex(const std::string& name);
  // firstSegmentOnly: compare only the first key (and position on its first
  // record) but still report kSeekNotFound; the double's "seek misses" fault.
  std::int32_t Seek(const std::vector<HostValue>& keys, bool firstSegmentOnly = false);

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  void RequireOpen() const;
  void Reorder();  // sorts order_ by segments_
  int Compare(const std::vector<std::string>& a, const std::vector<std::string>& b,
              size_t segments) const;
  int FieldOrThrow(const std::string& field) const;

  bool open_ = false;
  std::string file_;               // path of the .DAT file
  std::string name_;               // table name (base name of the path)
  HostTableData data_;
  std::vector<int> segments_;      // field indexes of the current index
  std::vector<size_t> order_;      // row numbers in index order
  size_t pos_ = kNone;             // position in order_ of the current record
  bool editing_ = false;           // buffer_ holds unposted changes
  bool appending_ = false;         // buffer_ is a new record
  std::vector<std::string> buffer_;
};

}  // namespace testing
