// The stored record and the length-prefixed blob buffer: the two heap blocks
// that hold a table's data. Their sizes come from the storage's layout
// (shared_storage.h); the operations on whole records are in
// record_storage.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tables {

// A blob buffer: one heap block holding a 32-bit little-endian length n
// followed by n bytes. nullptr is the empty reference.
using TorvBlobBuffer = std::uint8_t*;

// A zero-filled buffer of n bytes.
TorvBlobBuffer BlobBufferAlloc(std::uint32_t n);
// A buffer holding a copy of n bytes at data. REQUIRES: data readable for n bytes.
TorvBlobBuffer BlobBufferFromData(const void* data, std::uint32_t n);
// A duplicate of buffer; empty for an empty reference.
TorvBlobBuffer BlobBufferCopy(const std::uint8_t* buffer);
// The buffer's bytes (nullptr for an empty reference).
std::uint8_t* BlobBufferData(std::uint8_t* buffer);
const std::uint8_t* BlobBufferData(const std::uint8_t* buffer);
// The buffer's length; 0 for an empty reference.
std::uint32_t BlobBufferLength(const std::uint8_t* buffer);
// Frees the buffer; accepts an empty reference.
void BlobBufferFree(std::uint8_t* buffer);

// Update status of a stored record version.
enum TorvUpdateStatus : std::uint8_t {
  kStatusUnmodified = 0,
  kStatusModified = 1,
  kStatusInserted = 2,
  kStatusDeleted = 3,
};

// The header of a record; the data block follows it in the same heap block.
// Allocated and freed only through AllocateRecord/ReleaseRecord.
struct TorvRecord {
  std::int32_t RecNo;             // position in the current index of a cursor buffer; -1 when cleared
  std::int32_t RecordID;          // slot in the storage; -1 until given
  std::int32_t UniqueNo;          // never reused while the storage lives; -1 until given
  std::uint8_t Stored;            // 1: lives in the storage and owns its chain of older versions
  std::int32_t TransactionLevel;  // level at which this version was stored; -1 when cleared
  std::uint8_t UpdateStatus;      // TorvUpdateStatus
  TorvRecord* PrevVersion;        // next older version (versioning); null when none
  std::uint8_t* Data;             // the data block, right behind the header
};

// Out-of-record slot: a null-flag byte, then a blob buffer reference stored
// unaligned (read and write it through these helpers only).
inline constexpr int kOutOfRecordSlotSize = 1 + static_cast<int>(sizeof(TorvBlobBuffer));

inline TorvBlobBuffer GetBlobRef(const std::uint8_t* slot) {
  TorvBlobBuffer b;
  std::memcpy(&b, slot + 1, sizeof b);
  return b;
}
inline void SetBlobRef(std::uint8_t* slot, TorvBlobBuffer b) { std::memcpy(slot + 1, &b, sizeof b); }

// A bookmark names a stored record by its slot and unique number, so it can
// be checked against the storage without touching the record. Nothing stores
// bookmarks in files.
struct TorvBookmark {
  std::int32_t RecordID = -1;
  std::int32_t UniqueNo = -1;
  friend bool operator==(const TorvBookmark&, const TorvBookmark&) = default;
};

// A bookmark as a table hands it out: the record and the storage it is a
// record of. A table may move to another storage (detached, or attached
// elsewhere), where another record may hold the same slot and number.
struct TorvTableBookmark {
  TorvBookmark Record;
  std::uint32_t Storage = 0;  // TorvCommon::Serial() of the storage
};

// One entry of a record's bookmark area, one per attach-list position: the
// stored record a cursor buffer was fetched from, then a 1-byte flag.
inline constexpr int kBookmarkEntrySize = 12;

}  // namespace tables
