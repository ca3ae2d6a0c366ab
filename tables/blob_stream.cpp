#include "tables/blob_stream.h"

#include <cstring>
#include <string>

#include "framework/core/exceptions.h"
#include "framework/data/dataset.h"
#include "tables/mem_table.h"
#include "tables/record_storage.h"

namespace tables {

std::unique_ptr<fw::TStream> TorvCustomMemTable::CreateBlobStream(fw::TField* field, fw::TBlobStreamMode mode) {
  auto* blob = dynamic_cast<fw::TBlobField*>(field);
  if (blob == nullptr) throw fw::EDatabaseError("Invalid class typecast");
  return std::make_unique<TorvBlobStream>(*blob, mode);
}

TorvBlobStream::TorvBlobStream(fw::TBlobField& field, fw::TBlobStreamMode mode)
    : field_(field), table_(dynamic_cast<TorvCustomMemTable*>(field.DataSet())), mode_(mode) {
  if (table_ == nullptr) throw fw::EDatabaseError("Invalid class typecast");
  Load();
  // Every stream, of every mode, is known to the table, so that one freed
  // after the table is gone does not reach back into it. A constructor that
  // raised left nothing to register.
  table_->RegisterStream(this);
}

void TorvBlobStream::Load() {
  TorvCustomMemTable& table = *table_;
  fw::TBlobField& field = field_;
  const fw::TBlobStreamMode mode = mode_;
  TorvCommon& storage = table.Storage();
  TorvStorageLock lock(storage);
  if (mode != fw::bmRead) {
    if (!table.IsOwnWrite(field) && field.ReadOnly())
      throw fw::EDatabaseError(fw::Format("Field %s is read only", field.DisplayName().c_str()));
    if (table.State() != fw::dsEdit && table.State() != fw::dsInsert)
      fw::DatabaseError("Dataset is not in edit mode.", &table);
  }
  if (!table.IsCursorOpen()) return;
  TorvRecord* record = table.RecordForState();
  // The rules of a field write: a stream writes no stored record, and
  // nothing into a table made read-only meanwhile.
  if (mode != fw::bmRead && record != nullptr && !table.IsOwnWrite(field) &&
      !table.WriteAllowed(field, table.State(), record))
    throw fw::EDatabaseError(fw::Format("Field %s is read only", field.DisplayName().c_str()));
  ref_ = table.RefOf(field);
  if (record == nullptr || ref_.FieldNo <= 0 || ref_.FieldNo > storage.FieldCount()) return;
  std::uint8_t* place = FieldDataPtr(storage, record, ref_);
  if (mode == fw::bmWrite) {
    BlobBufferFree(GetBlobRef(place));
    SetBlobRef(place, nullptr);
    place[0] = 0;
    modified_ = true;
  } else {
    TorvBlobBuffer source = GetBlobRef(place);
    if (source == nullptr && place[0] != 0 && record->RecordID >= 0) {
      if (TorvRecord* stored = storage.StoredRecordOf(record))
        source = GetBlobRef(FieldDataPtr(storage, stored, ref_));
    }
    if (source != nullptr) {
      const std::uint32_t n = BlobBufferLength(source);
      if (table.OnDecompressBlobStream) {
        fw::TMemoryStream compressed;
        compressed.SetSize(n);
        if (n > 0) std::memcpy(compressed.Memory(), BlobBufferData(source), n);
        table.OnDecompressBlobStream(compressed, *this);
        // The handler fills the stream through Write; loading the value is
        // no change of it.
        modified_ = false;
      } else {
        Assign(BlobBufferData(source), n);
      }
      SetPosition(0);
    }
  }
  // Only buffers are written back into; a stored record read under a
  // filter or lookup is never changed through a stream.
  if (mode != fw::bmRead) buffer_ = record;
  if (mode == fw::bmWrite) MarkEditChanged();
}

std::int32_t TorvBlobStream::Write(const void* buffer, std::int32_t count) {
  const std::int32_t written = fw::TMemoryStream::Write(buffer, count);
  if (mode_ != fw::bmRead) {
    modified_ = true;
    MarkEditChanged();
  }
  return written;
}

// Emptying the value and writing change the edit as a field write does,
// whether the stream is freed before the post or cut loose by it: the post
// then keeps the record's previous version.
void TorvBlobStream::MarkEditChanged() {
  if (buffer_ == nullptr) return;
  table_->SetModified(true);
  TorvCommon& storage = table_->Storage();
  if (ref_.FieldNo >= 1)
    storage.SetFieldFlags(ref_.FieldNo - 1, storage.FieldFlags(ref_.FieldNo - 1) | kFieldModified);
}

void TorvBlobStream::StoreBack() {
  TorvCustomMemTable& table = *table_;
  TorvCommon& storage = table.Storage();
  // The new value is made first and swapped in last: a failing handler
  // leaves the field's value as it was.
  TorvBlobBuffer fresh = nullptr;
  if (table.OnCompressBlobStream) {
    fw::TMemoryStream compressed;
    table.OnCompressBlobStream(*this, compressed);
    if (compressed.Size() > 0)
      fresh = BlobBufferFromData(compressed.Memory(), static_cast<std::uint32_t>(compressed.Size()));
  } else if (Size() > 0) {
    fresh = BlobBufferFromData(Memory(), static_cast<std::uint32_t>(Size()));
  }
  std::uint8_t* place = FieldDataPtr(storage, buffer_, ref_);
  BlobBufferFree(GetBlobRef(place));
  SetBlobRef(place, fresh);
  place[0] = fresh != nullptr ? 1 : 0;
  field_.SetModified(true);
  table.DataEvent(fw::deFieldChange, reinterpret_cast<std::intptr_t>(&field_));
}

TorvBlobStream::~TorvBlobStream() {
  if (table_ == nullptr) return;
  table_->UnregisterStream(this);
  if (!modified_ || buffer_ == nullptr) return;
  try {
    StoreBack();
  } catch (...) {
    try {
      table_->InternalHandleException();
    } catch (...) {
      // Nothing may leave a destructor.
    }
  }
}

}  // namespace tables
