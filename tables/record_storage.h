// The record primitives. A record is one heap block: the TorvRecord header,
// then the data block laid out by the storage (TorvCommon):
//   1. in-record fields in layout order: a null-flag byte (0 null) followed by
//      FieldStorageSize bytes;
//   2. the calculated area (CalcSize bytes) for fields with FieldNo <= 0;
//   3. the bookmark area: AttachMaxCount entries of kBookmarkEntrySize bytes;
//   4. out-of-record fields: kOutOfRecordSlotSize bytes each (null flag and a
//      blob buffer reference).
// A stored record owns its blob buffers; a cursor buffer or key record may
// leave a reference empty with its null flag set, and then its value is the
// one of the stored record in the slot its record ID names.
// Values sit unaligned behind their null byte: read them with memcpy.
#pragma once

#include <cstdint>

#include "tables/field_ref.h"
#include "tables/record.h"
#include "tables/shared_storage.h"

namespace tables {

// A new record of the storage's record size, cleared by InitRecord.
TorvRecord* AllocateRecord(const TorvCommon& storage);
// Header to -1 / 0 / empty, stored flag 0, data block zero-filled.
void InitRecord(const TorvCommon& storage, TorvRecord* record);
// Frees every out-of-record buffer of the record (null flags to 0).
void FreeRecordBlobs(const TorvCommon& storage, TorvRecord* record);
// Frees the record (null accepted); with freeBlobs its buffers; with
// freeVersions and a stored record, its chain of older versions (with blobs
// as asked). The chain is walked, not recursed, so any length is fine.
void ReleaseRecord(const TorvCommon& storage, TorvRecord* record, bool freeBlobs, bool freeVersions);
// Copies the header (not the stored flag), the fixed part of the data block
// and the null flags of the out-of-record fields; the target's buffer
// references are left as they are.
void CopyRecord(const TorvCommon& storage, const TorvRecord* source, TorvRecord* target);
// Replaces the target's buffer of out-of-record field i (layout index) by a
// duplicate of the source's, or empties it when the source has none.
void CopyBlobField(const TorvCommon& storage, const TorvRecord* source, TorvRecord* target, int i);
// CopyBlobField for every out-of-record field.
void CopyRecordBlobs(const TorvCommon& storage, const TorvRecord* source, TorvRecord* target);
// A new record copied from source, with duplicated buffers when withBlobs.
TorvRecord* DuplicateRecord(const TorvCommon& storage, const TorvRecord* source, bool withBlobs);
// Moves the source's set buffers to the target (freeing what the target
// held), clears the target's values that are null in the source, then
// CopyRecord.
void MoveRecordContents(const TorvCommon& storage, TorvRecord* source, TorvRecord* target);

// Address of the field's null-flag byte in the record, or null for a null
// record. Data fields (FieldNo > 0) by their layout offset; the others in the
// calculated area at their own offset.
std::uint8_t* FieldDataPtr(const TorvCommon& storage, TorvRecord* record, const TorvFieldRef& field);
const std::uint8_t* FieldDataPtr(const TorvCommon& storage, const TorvRecord* record,
                                 const TorvFieldRef& field);
// Address of the null-flag byte of the field with layout index i.
std::uint8_t* FieldDataPtrByIndex(const TorvCommon& storage, TorvRecord* record, int i);

// The record's bookmark entry for an attach-list position.
TorvBookmark GetBookmarkEntry(const TorvCommon& storage, const TorvRecord* record, int position);
std::uint8_t GetBookmarkFlag(const TorvCommon& storage, const TorvRecord* record, int position);
void SetBookmarkEntry(const TorvCommon& storage, TorvRecord* record, int position, TorvBookmark bookmark);
void SetBookmarkFlag(const TorvCommon& storage, TorvRecord* record, int position, std::uint8_t flag);

}  // namespace tables
