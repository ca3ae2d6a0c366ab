// Ostrel's view of one of its host table components (bfPrnExpList,
// bfPrnExpIt, bfTable1): the host's operations with the host's result codes,
// values as fw::Variant so that the platform's variant rules decide every
// comparison, and the owner's Tag. On Windows a TBFTable stands behind it
// (bf_table_access.h); native tests put the host double's engine there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/variant.h"

namespace setup {

// Result codes of the host's operations that the run relies on.
constexpr std::int32_t kBfOk = 0;         // Open, Post, SetIndex succeeded
constexpr std::int32_t kBfNoNext = 1;     // Next: no further record
constexpr std::int32_t kBfSeekFound = 7;  // Seek, SeekKeys: key found

class THostTableAccess {
 public:
  THostTableAccess() = default;
  THostTableAccess(const THostTableAccess&) = delete;
  THostTableAccess& operator=(const THostTableAccess&) = delete;
  virtual ~THostTableAccess() = default;

  // Each operation may raise whatever the host component raises (a COM
  // error on Windows); the run lets such errors through.

  // Opens the table at path (full path without extension); kBfOk = opened.
  virtual std::int32_t Open(const std::string& path) = 0;
  virtual void Close() = 0;
  virtual std::int32_t RecordCount() = 0;
  // Moves to the last record of the current index.
  virtual void Last() = 0;
  // kBfNoNext when there is no further record; otherwise the cursor moved.
  virtual std::int32_t Next() = 0;
  // kBfOk = the current record was saved; the cursor stays on it.
  virtual std::int32_t Post() = 0;
  virtual void SetValue(const std::string& field, const fw::Variant& value) = 0;
  // The field of the current record as the host returns it.
  virtual fw::Variant Value(const std::string& field) = 0;
  // kBfSeekFound = found, the cursor on the first match of the current index.
  virtual std::int32_t Seek(const fw::Variant& key) = 0;
  // One key per index segment, passed to the host as an array of variants
  // from lower bound 0; kBfSeekFound = found.
  virtual std::int32_t SeekKeys(const std::vector<fw::Variant>& keys) = 0;
  // Starts a new empty current record.
  virtual void Append() = 0;
  // kBfOk = index name is now current.
  virtual std::int32_t SetIndex(const std::string& name) = 0;

  // The owner's flag: 1 while Ostrel holds the host table open, else 0.
  int Tag() const noexcept { return tag_; }
  void SetTag(int value) noexcept { tag_ = value; }

 private:
  int tag_ = 0;
};

}  // namespace setup
