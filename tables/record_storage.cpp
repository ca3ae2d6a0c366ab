/*
 * Blob buffers are malloc'd blocks whose first 4 bytes hold the payload length in little-endian
 * order, followed by the payload. A record is a single operator-new block: the TorvRecord header,
 * then the data block, which is DataSize bytes laid out by the storage. Records are copied field
 * by field. Out-of-record buffers are duplicated, moved or freed so that each buffer has one
 * owner. ReleaseRecord frees a stored record's chain of older versions with a loop instead of
 * recursion.
 */
#include "tables/record_storage.h"

#include <cstdlib>
#include <stdexcept>
#include <new>

namespace tables {

// ---- Blob buffers -----------------------------------------------------------

namespace {

// Writes the length byte by byte, so the prefix is little-endian on any host; for example, n = 3
// is stored as 03 00 00 00.
void StoreLength(std::uint8_t* block, std::uint32_t n) {
  block[0] = static_cast<std::uint8_t>(n);
  block[1] = static_cast<std::uint8_t>(n >> 8);
  block[2] = static_cast<std::uint8_t>(n >> 16);
  block[3] = static_cast<std::uint8_t>(n >> 24);
}

std::uint8_t* AllocBlock(std::uint32_t n) {
  // The size is widened to size_t before adding the prefix, so a length near UINT32_MAX cannot
  // wrap around to a tiny allocation. A malloc failure is turned into bad_alloc, the same error
  // operator new gives.
  auto* block = static_cast<std::uint8_t*>(std::malloc(std::size_t{n} + 4));
  if (block == nullptr) throw std::bad_alloc();
  StoreLength(block, n);
  return block;
}

}  // namespace

TorvBlobBuffer BlobBufferAlloc(std::uint32_t n) {
  std::uint8_t* block = AllocBlock(n);
  std::memset(block + 4, 0, n);
  return block;
}

TorvBlobBuffer BlobBufferFromData(const void* data, std::uint32_t n) {
  std::uint8_t* block = AllocBlock(n);
  // The n > 0 guard lets data be null for an empty payload; memcpy from a null pointer is
  // undefined even for zero bytes.
  if (n > 0) std::memcpy(block + 4, data, n);
  return block;
}

TorvBlobBuffer BlobBufferCopy(const std::uint8_t* buffer) {
  if (buffer == nullptr) return nullptr;
  // The copy's length is the one read from the source's prefix, so the two buffers are equal byte
  // for byte.
  return BlobBufferFromData(buffer + 4, BlobBufferLength(buffer));
}

std::uint8_t* BlobBufferData(std::uint8_t* buffer) { return buffer == nullptr ? nullptr : buffer + 4; }
const std::uint8_t* BlobBufferData(const std::uint8_t* buffer) {
  return buffer == nullptr ? nullptr : buffer + 4;
}

std::uint32_t BlobBufferLength(const std::uint8_t* buffer) {
  if (buffer == nullptr) return 0;
  return std::uint32_t{buffer[0]} | std::uint32_t{buffer[1]} << 8 | std::uint32_t{buffer[2]} << 16 |
         std::uint32_t{buffer[3]} << 24;
}

// free accepts nullptr, so the empty reference needs no check here.
void BlobBufferFree(std::uint8_t* buffer) { std::free(buffer); }

// ---- Records ----------------------------------------------------------------

namespace {

// For an out-of-record field, FieldOffset points into the out-of-record area; byte 0 of the slot
// is the null flag and the buffer reference follows it.
std::uint8_t* OutOfRecordSlot(const TorvCommon& storage, const TorvRecord* record, int i) {
  return record->Data + storage.FieldOffset(i);
}

}  // namespace

TorvRecord* AllocateRecord(const TorvCommon& storage) {
  // The header and the data block share one allocation; Data is set to the first byte after the
  // header, so it needs no separate free.
  void* block = ::operator new(sizeof(TorvRecord) + static_cast<std::size_t>(storage.DataSize()));
  // Placement new starts the header's lifetime. ReleaseRecord pairs it with an explicit destructor
  // call and operator delete.
  auto* record = new (block) TorvRecord;
  record->Data = reinterpret_cast<std::uint8_t*>(record + 1);
  InitRecord(storage, record);
  return record;
}

void InitRecord(const TorvCommon& storage, TorvRecord* record) {
  record->RecNo = -1;
  record->RecordID = -1;
  record->UniqueNo = -1;
  record->TransactionLevel = -1;
  record->UpdateStatus = kStatusUnmodified;
  record->PrevVersion = nullptr;
  // Stored starts at 0, so ReleaseRecord does not follow PrevVersion until a caller marks the
  // record as stored.
  record->Stored = 0;
  std::memset(record->Data, 0, static_cast<std::size_t>(storage.DataSize()));
}

void FreeRecordBlobs(const TorvCommon& storage, TorvRecord* record) {
  for (int i : storage.OutOfRecordFields()) {
    std::uint8_t* slot = OutOfRecordSlot(storage, record, i);
    TorvBlobBuffer b = GetBlobRef(slot);
    // A slot whose flag is set but whose reference is empty keeps its flag; only slots that
    // actually held a buffer are reset to null.
    if (b != nullptr) {
      BlobBufferFree(b);
      SetBlobRef(slot, nullptr);
      slot[0] = 0;
    }
  }
}

void ReleaseRecord(const TorvCommon& storage, TorvRecord* record, bool freeBlobs, bool freeVersions) {
  while (record != nullptr) {
    TorvRecord* older = nullptr;
    // Only a stored record owns its PrevVersion chain. A cursor copy made by CopyRecord or
    // DuplicateRecord carries the same pointer with Stored 0, so following it would free versions
    // that a stored record still owns.
    if (freeVersions && record->Stored != 0) {
      older = record->PrevVersion;
      record->PrevVersion = nullptr;
    }
    if (freeBlobs) FreeRecordBlobs(storage, record);
    record->~TorvRecord();
    ::operator delete(record);
    record = older;
    // After the head, every version in the chain is freed too. Each one's own Stored flag decides
    // whether the walk continues past it.
    freeVersions = true;
  }
}

void CopyRecord(const TorvCommon& storage, const TorvRecord* source, TorvRecord* target) {
  target->RecNo = source->RecNo;
  target->RecordID = source->RecordID;
  target->UniqueNo = source->UniqueNo;
  target->UpdateStatus = source->UpdateStatus;
  // PrevVersion is copied but Stored is not, so the target shares the source's chain without
  // owning it.
  target->PrevVersion = source->PrevVersion;
  target->TransactionLevel = source->TransactionLevel;
  // When source and target are the same record, the copy is skipped, because memcpy on overlapping
  // memory is undefined. FixedSize covers the in-record fields, the calculated area and the
  // bookmark area.
  if (source->Data != target->Data)
    std::memcpy(target->Data, source->Data, static_cast<std::size_t>(storage.FixedSize()));
  for (int i : storage.OutOfRecordFields())
    OutOfRecordSlot(storage, target, i)[0] = OutOfRecordSlot(storage, source, i)[0];
}

void CopyBlobField(const TorvCommon& storage, const TorvRecord* source, TorvRecord* target, int i) {
  std::uint8_t* to = OutOfRecordSlot(storage, target, i);
  const std::uint8_t* from = OutOfRecordSlot(storage, source, i);
  // For the same record, the step below would free the very buffer it is about to duplicate.
  if (to == from) return;
  BlobBufferFree(GetBlobRef(to));
  SetBlobRef(to, nullptr);
  // The target is emptied before the copy is made, so if BlobBufferCopy throws, the target is left
  // null and holds no dangling reference.
  to[0] = 0;
  if (TorvBlobBuffer b = GetBlobRef(from); b != nullptr) {
    SetBlobRef(to, BlobBufferCopy(b));
    to[0] = 1;
  }
}

void CopyRecordBlobs(const TorvCommon& storage, const TorvRecord* source, TorvRecord* target) {
  for (int i : storage.OutOfRecordFields()) CopyBlobField(storage, source, target, i);
}

TorvRecord* DuplicateRecord(const TorvCommon& storage, const TorvRecord* source, bool withBlobs) {
  TorvRecord* copy = AllocateRecord(storage);
  // AllocateRecord zeroed the copy's buffer references and CopyRecord copies only the null flags,
  // so the copy has the source's flags with empty references.
  CopyRecord(storage, source, copy);
  if (withBlobs) {
    try {
      CopyRecordBlobs(storage, source, copy);
    } catch (...) {
      // Buffers already duplicated are freed; versions are not, because the copy's PrevVersion is
      // the source's chain.
      ReleaseRecord(storage, copy, true, false);
      throw;
    }
  } else {
    // The copy holds no buffers of its own: its set null flags name the
    // source's values through the record ID.
  }
  return copy;
}

void MoveRecordContents(const TorvCommon& storage, TorvRecord* source, TorvRecord* target) {
  if (source == target) return;
  for (int i : storage.OutOfRecordFields()) {
    std::uint8_t* from = OutOfRecordSlot(storage, source, i);
    std::uint8_t* to = OutOfRecordSlot(storage, target, i);
    // There are three cases. A source buffer moves to the target and the source reference is
    // emptied, though its flag stays set. A null source empties the target. A set flag without a
    // buffer leaves the target's own buffer in place.
    TorvBlobBuffer b = GetBlobRef(from);
    if (b != nullptr) {
      // The target's previous buffer is freed before it is overwritten; otherwise it would leak.
      BlobBufferFree(GetBlobRef(to));
      SetBlobRef(to, b);
      SetBlobRef(from, nullptr);
    } else if (from[0] == 0) {
      BlobBufferFree(GetBlobRef(to));
      SetBlobRef(to, nullptr);
      to[0] = 0;
    }
  }
  // CopyRecord runs last, so it copies the source's null flags onto slots that have already been
  // arranged. A moved or kept value therefore ends with flag 1.
  CopyRecord(storage, source, target);
}

std::uint8_t* FieldDataPtrByIndex(const TorvCommon& storage, TorvRecord* record, int i) {
  if (record == nullptr) return nullptr;
  return record->Data + storage.FieldOffset(i);
}

const std::uint8_t* FieldDataPtr(const TorvCommon& storage, const TorvRecord* record,
                                 const TorvFieldRef& field) {
  if (record == nullptr) return nullptr;
  // Data fields are numbered from 1, so FieldNo 1 maps to layout index 0. Calculated fields are
  // found by their own offset from CalcStart.
  if (field.FieldNo > 0) return record->Data + storage.FieldOffset(field.FieldNo - 1);
  return record->Data + storage.CalcStart() + field.CalcOffset;
}

std::uint8_t* FieldDataPtr(const TorvCommon& storage, TorvRecord* record, const TorvFieldRef& field) {
  return const_cast<std::uint8_t*>(FieldDataPtr(storage, static_cast<const TorvRecord*>(record), field));
}

namespace {

std::uint8_t* BookmarkEntry(const TorvCommon& storage, const TorvRecord* record, int position) {
  // There is one entry per attach-list place: BookmarkAreaSize / 12. With a single place, position
  // 1 throws.
  if (position < 0 || position >= storage.BookmarkAreaSize() / kBookmarkEntrySize)
    throw std::out_of_range("bookmark position");
  return record->Data + storage.BookmarkStart() + position * kBookmarkEntrySize;
}

}  // namespace

TorvBookmark GetBookmarkEntry(const TorvCommon& storage, const TorvRecord* record, int position) {
  const std::uint8_t* e = BookmarkEntry(storage, record, position);
  TorvBookmark b;
  // Bytes 0–3 hold the RecordID and bytes 4–7 the UniqueNo, in host order; byte 8 is the flag. The
  // rest of the 12-byte entry is not read here.
  std::memcpy(&b.RecordID, e, 4);
  std::memcpy(&b.UniqueNo, e + 4, 4);
  return b;
}

std::uint8_t GetBookmarkFlag(const TorvCommon& storage, const TorvRecord* record, int position) {
  return BookmarkEntry(storage, record, position)[8];
}

void SetBookmarkEntry(const TorvCommon& storage, TorvRecord* record, int position, TorvBookmark bookmark) {
  std::uint8_t* e = BookmarkEntry(storage, record, position);
  // Only the 8 bookmark bytes are written; the flag byte is left untouched.
  std::memcpy(e, &bookmark.RecordID, 4);
  std::memcpy(e + 4, &bookmark.UniqueNo, 4);
}

void SetBookmarkFlag(const TorvCommon& storage, TorvRecord* record, int position, std::uint8_t flag) {
  BookmarkEntry(storage, record, position)[8] = flag;
}

}  // namespace tables
