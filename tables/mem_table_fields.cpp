// Field data: which record a field access addresses, reading and writing one
// field's value, storing Variant values into key records, and the record
// buffers the dataset base asks for.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "framework/core/date_time.h"
#include "framework/core/exceptions.h"
#include "tables/blob_stream.h"
#include "tables/mem_table.h"
#include "tables/record_storage.h"

namespace tables {

bool TorvCustomMemTable::IsOutOfRecord(const TorvFieldRef& ref) const {
  return ref.FieldNo > 0 && ref.FieldNo <= storage_->FieldCount() &&
         (storage_->FieldFlags(ref.FieldNo - 1) & kFieldOutOfRecord) != 0;
}

TorvRecord* TorvCustomMemTable::RecordForState() {
  TorvStorageLock lock(*storage_);
  if (override_record_ != nullptr) return override_record_;
  switch (State()) {
    case fw::dsBrowse:
      return BufferedRecordCount() == 0 ? nullptr : Rec(ActiveBuffer());
    case fw::dsEdit:
    case fw::dsInsert:
    case fw::dsNewValue:
    case fw::dsCurValue:
    case fw::dsBlockRead:
      return Rec(ActiveBuffer());
    case fw::dsSetKey:
      return key_record_;
    case fw::dsCalcFields:
      return Rec(CalcBuffer());
    case fw::dsFilter:
      return filter_record_;
    case fw::dsOldValue: {
      TorvRecord* active = Rec(ActiveBuffer());
      if (active == nullptr || active->RecordID < 0) return active;
      return storage_->StoredRecordOf(active);
    }
    default:
      return nullptr;
  }
}

fw::TUpdateStatus TorvCustomMemTable::UpdateStatus() {
  if (!cursor_open_) return fw::TDataSet::UpdateStatus();
  TorvRecord* r = RecordForState();
  if (r == nullptr) return fw::TDataSet::UpdateStatus();
  return static_cast<fw::TUpdateStatus>(r->UpdateStatus);
}

bool TorvCustomMemTable::ReadFieldValue(fw::TField* field, void* buffer) {
  if (!cursor_open_ || field == nullptr) return false;
  TorvStorageLock lock(*storage_);
  TorvRecord* record = RecordForState();
  if (record == nullptr) return false;
  const TorvFieldRef ref = RefOf(*field);
  if (ref.FieldNo > storage_->FieldCount()) return false;
  if (ref.FieldNo <= 0 && ref.CalcOffset + 1 > storage_->CalcSize()) return false;
  const std::uint8_t* place = FieldDataPtr(*storage_, record, ref);
  if (place == nullptr || place[0] == 0) return false;
  // Never more than either side holds: the field's buffer and the stored value.
  const std::size_t want = static_cast<std::size_t>(std::max(field->DataSize(), 0));
  const std::size_t stored = static_cast<std::size_t>(FieldStorageSize(ref.DataType, ref.Size));
  if (!IsOutOfRecord(ref)) {
    if (buffer != nullptr) {
      const std::size_t n = std::min(want, stored);
      std::memcpy(buffer, place + 1, n);
      if (want > n) std::memset(static_cast<char*>(buffer) + n, 0, want - n);
    }
    return true;
  }
  TorvBlobBuffer blob = GetBlobRef(place);
  if (blob == nullptr && record->RecordID >= 0) {
    if (TorvRecord* s = storage_->StoredRecordOf(record))
      blob = GetBlobRef(FieldDataPtr(*storage_, s, ref));
  }
  if (blob == nullptr && record->RecordID < 0 && buffer != nullptr) throw EMemTableError("Invalid record ");
  // A copy whose stored record is gone (its slot empty or reused) has no
  // value left to show.
  if (blob == nullptr && record->RecordID >= 0) return false;
  if (IsBlobFieldType(ref.DataType) || buffer == nullptr || blob == nullptr) return true;
  std::string bytes(reinterpret_cast<const char*>(BlobBufferData(blob)), BlobBufferLength(blob));
  if ((storage_->FieldFlags(ref.FieldNo - 1) & kFieldCompressed) != 0) {
    if (OnDecompressField) {
      OnDecompressField(*this, *field, bytes);
    } else {
      std::size_t length = bytes.size();
      storage_->DecompressFieldValue(ref.DataType, reinterpret_cast<const std::uint8_t*>(bytes.data()), length);
      bytes.resize(std::min(length, bytes.size()));
    }
  }
  const std::size_t n = std::min({want, stored, bytes.size()});
  std::memcpy(buffer, bytes.data(), n);
  if (want > n) std::memset(static_cast<char*>(buffer) + n, 0, want - n);
  return true;
}

void TorvCustomMemTable::WriteFieldValue(fw::TField* field, const void* buffer) {
  if (!cursor_open_ || field == nullptr) return;
  TorvStorageLock lock(*storage_);
  const fw::TDataSetState state = State();
  switch (state) {
    case fw::dsEdit: case fw::dsInsert: case fw::dsSetKey: case fw::dsCalcFields:
    case fw::dsFilter: case fw::dsNewValue: case fw::dsInternalCalc:
      break;
    default:
      fw::DatabaseError("Dataset is not in edit mode.", this);
  }
  TorvRecord* record = RecordForState();
  if (record == nullptr) return;
  const TorvFieldRef ref = RefOf(*field);
  if (ref.FieldNo > storage_->FieldCount()) return;
  if (ref.FieldNo <= 0 && ref.CalcOffset + 1 > storage_->CalcSize()) return;
  std::uint8_t* place = FieldDataPtr(*storage_, record, ref);
  if (place == nullptr) return;
  if (!loading_records_) {
    // The table's own ReadOnly guards the user's edits; calculated values
    // and filters still fill their records.
    const bool editing = state == fw::dsEdit || state == fw::dsInsert;
    const bool computing = state == fw::dsSetKey || state == fw::dsCalcFields || state == fw::dsFilter ||
                           state == fw::dsInternalCalc;
    if ((read_only_ && editing) || (field->ReadOnly() && field->FieldKind() == fw::fkData && !computing))
      throw fw::EDatabaseError(fw::Format("Field %s is read only", field->DisplayName().c_str()));
  }
  // Validation first: a rejected value leaves the record as it was.
  if (field->FieldKind() == fw::fkData || field->FieldKind() == fw::fkCalculated ||
      field->FieldKind() == fw::fkLookup)
    field->Validate(buffer);

  const std::size_t stored = static_cast<std::size_t>(FieldStorageSize(ref.DataType, ref.Size));
  const std::size_t given = static_cast<std::size_t>(std::max(field->DataSize(), 0));
  if (IsOutOfRecord(ref)) {
    TorvBlobBuffer fresh = nullptr;
    if (buffer != nullptr) {
      std::string bytes(static_cast<const char*>(buffer), std::min(stored, given));
      if ((storage_->FieldFlags(ref.FieldNo - 1) & kFieldCompressed) != 0) {
        if (OnCompressField) {
          OnCompressField(*this, *field, bytes);
        } else {
          std::size_t length = bytes.size();
          storage_->CompressFieldValue(ref.DataType, reinterpret_cast<const std::uint8_t*>(bytes.data()), length);
          bytes.resize(std::min(length, bytes.size()));
        }
      }
      fresh = BlobBufferFromData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    // Built first, swapped in last: a failing handler changes nothing.
    BlobBufferFree(GetBlobRef(place));
    SetBlobRef(place, fresh);
    place[0] = buffer != nullptr ? 1 : 0;
  } else {
    if (buffer != nullptr) {
      const std::size_t n = std::min(stored, given);
      std::memcpy(place + 1, buffer, n);
      if (stored > n) std::memset(place + 1 + n, 0, stored - n);
    }
    place[0] = buffer != nullptr ? 1 : 0;
  }
  if (ref.FieldNo >= 1)
    storage_->SetFieldFlags(ref.FieldNo - 1, storage_->FieldFlags(ref.FieldNo - 1) | kFieldModified);
  if (state != fw::dsCalcFields && state != fw::dsFilter && state != fw::dsNewValue)
    DataEvent(fw::deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

namespace {

// An integer that must fit the field's range; anything else is refused
// rather than wrapped, so a search never matches a different value.
std::int64_t CheckedRange(std::int64_t v, std::int64_t low, std::int64_t high, const fw::TField& field) {
  if (v < low || v > high)
    throw fw::EConvertError(fw::Format("%s is not a valid value for field %s", std::to_string(v).c_str(),
                                       field.DisplayName().c_str()));
  return v;
}

}  // namespace

void TorvCustomMemTable::StoreVariantInField(TorvRecord* record, fw::TField& field, const fw::Variant& value) {
  const fw::Variant v = value;
  const TorvFieldRef ref = RefOf(field);
  TorvStorageLock lock(*storage_);
  std::uint8_t* place = FieldDataPtr(*storage_, record, ref);
  if (place == nullptr) return;
  const std::size_t size = static_cast<std::size_t>(FieldStorageSize(ref.DataType, ref.Size));
  std::string bytes(size, '\0');
  bool present = !(v.IsEmpty() || v.IsNull());
  if (present) {
    auto put = [&](const void* p, std::size_t n) { std::memcpy(bytes.data(), p, std::min(n, size)); };
    const fw::TFormatSettings& fs = FormatSettings();
    switch (ref.DataType) {
      case fw::ftString:
      case fw::ftFixedChar: {
        const std::string text = v.AsString(fs);
        put(text.data(), std::min(text.size(), static_cast<std::size_t>(std::max(ref.Size, 0))));
        break;
      }
      case fw::ftSmallint: {
        const auto n = static_cast<std::int16_t>(CheckedRange(v.AsInt64(fs), INT16_MIN, INT16_MAX, field));
        put(&n, sizeof n);
        break;
      }
      case fw::ftWord: {
        const auto n = static_cast<std::uint16_t>(CheckedRange(v.AsInt64(fs), 0, UINT16_MAX, field));
        put(&n, sizeof n);
        break;
      }
      case fw::ftInteger:
      case fw::ftAutoInc: {
        const auto n = static_cast<std::int32_t>(CheckedRange(v.AsInt64(fs), INT32_MIN, INT32_MAX, field));
        put(&n, sizeof n);
        break;
      }
      case fw::ftBoolean: {
        const std::int16_t n = v.AsBoolean(fs) ? 1 : 0;
        put(&n, sizeof n);
        break;
      }
      case fw::ftFloat:
      case fw::ftCurrency: {
        const double d = v.AsDouble(fs);
        put(&d, sizeof d);
        break;
      }
      case fw::ftDate:
      case fw::ftTime: {
        const fw::TTimeStamp ts = fw::DateTimeToTimeStamp(v.AsDateTime(fs));
        const std::int32_t n = ref.DataType == fw::ftDate ? ts.Date : ts.Time;
        put(&n, sizeof n);
        break;
      }
      case fw::ftDateTime: {
        fw::TDateTime dt;
        switch (v.VarType()) {
          case fw::varSmallint: case fw::varInteger: case fw::varSingle: case fw::varDouble:
          case fw::varDate: case fw::varShortInt: case fw::varByte: case fw::varWord:
          case fw::varLongWord: case fw::varInt64:
            dt = v.AsDateTime(fs);
            break;
          default:
            dt = fw::StrToDateTime(v.AsString(fs), fs);
            break;
        }
        const double ms = fw::TimeStampToMSecs(fw::DateTimeToTimeStamp(dt));
        put(&ms, sizeof ms);
        break;
      }
      case fw::ftLargeint: {
        // Exact for every 64-bit value, not through a real number.
        const std::int64_t n = v.AsInt64(fs);
        put(&n, sizeof n);
        break;
      }
      default:
        // Other types store nothing: the field only counts as not null.
        break;
    }
  }
  if (IsOutOfRecord(ref)) {
    TorvBlobBuffer fresh = present ? BlobBufferFromData(bytes.data(), static_cast<std::uint32_t>(bytes.size())) : nullptr;
    BlobBufferFree(GetBlobRef(place));
    SetBlobRef(place, fresh);
  } else {
    std::memcpy(place + 1, bytes.data(), size);
  }
  place[0] = present ? 1 : 0;
  if (ref.FieldNo >= 1 && ref.FieldNo <= storage_->FieldCount())
    storage_->SetFieldFlags(ref.FieldNo - 1, storage_->FieldFlags(ref.FieldNo - 1) | kFieldModified);
}

void TorvCustomMemTable::StoreVariantsInFields(TorvRecord* record, const std::string& fieldNames,
                                               const fw::Variant& values) {
  TorvFieldList list;
  ParseFieldNames(*this, list, fieldNames);
  if (values.IsArray() && values.DimCount() > 1)
    throw EMemTableError("Values variant array has invalid dimension count");
  if (list.Count() == 0) throw EMemTableError("There must be at least one field");
  if (!values.IsArray() && list.Count() > 1) throw EMemTableError("More fields than values");
  if (values.IsArray() && values.HighBound() - values.LowBound() + 1 < list.Count())
    throw EMemTableError("More fields than values");
  // Convert everything aside first, so a failing value leaves the record.
  TorvRecord* scratch = AllocateRecord(*storage_);
  try {
    for (int i = 0; i < list.Count(); ++i) {
      fw::TField* f = list.Fields(i).Field;
      if (f == nullptr) continue;
      StoreVariantInField(scratch, *f, values.IsArray() ? values[values.LowBound() + i] : values);
    }
    for (int i = 0; i < list.Count(); ++i) {
      fw::TField* f = list.Fields(i).Field;
      if (f == nullptr) continue;
      const TorvFieldRef ref = RefOf(*f);
      std::uint8_t* to = FieldDataPtr(*storage_, record, ref);
      std::uint8_t* from = FieldDataPtr(*storage_, scratch, ref);
      if (IsOutOfRecord(ref)) {
        BlobBufferFree(GetBlobRef(to));
        SetBlobRef(to, GetBlobRef(from));
        SetBlobRef(from, nullptr);
        to[0] = from[0];
      } else {
        std::memcpy(to, from, static_cast<std::size_t>(FieldStorageSize(ref.DataType, ref.Size)) + 1);
      }
    }
  } catch (...) {
    ReleaseRecord(*storage_, scratch, true, false);
    throw;
  }
  ReleaseRecord(*storage_, scratch, true, false);
}

// ---- record buffers ----------------------------------------------------------------

int TorvCustomMemTable::GetRecordSize() { return storage_->RecordSize(); }

fw::TRecordBuffer TorvCustomMemTable::AllocRecordBuffer() {
  return reinterpret_cast<fw::TRecordBuffer>(AllocateRecord(*storage_));
}

void TorvCustomMemTable::FreeRecordBuffer(fw::TRecordBuffer& buffer) {
  if (buffer == nullptr) return;
  for (TorvBlobStream* s : streams_)
    if (s->Buffer() == Rec(buffer)) s->Detach();
  // A buffer's own values (an unposted memo) belong to it alone.
  ReleaseRecord(*storage_, Rec(buffer), true, false);
  buffer = nullptr;
}

void TorvCustomMemTable::ClearCalcFields(fw::TRecordBuffer buffer) {
  if (buffer == nullptr || storage_->CalcSize() <= 0) return;
  std::memset(Rec(buffer)->Data + storage_->CalcStart(), 0, static_cast<std::size_t>(storage_->CalcSize()));
}

void TorvCustomMemTable::CloseBlob(fw::TField* field) {
  if (field == nullptr || !IsBlobFieldType(field->DataType()) || ActiveBuffer() == nullptr) return;
  const int count = current_index_ != nullptr ? current_index_->Count() : 0;
  if (position_ >= 0 && position_ < count && (!Active() || State() == fw::dsEdit)) return;
  const TorvFieldRef ref = RefOf(*field);
  if (ref.FieldNo <= 0 || ref.FieldNo > storage_->FieldCount()) return;
  std::uint8_t* place = FieldDataPtr(*storage_, Rec(ActiveBuffer()), ref);
  // The buffer's own value is dropped with it; the stored value stays.
  BlobBufferFree(GetBlobRef(place));
  SetBlobRef(place, nullptr);
  place[0] = 0;
}

}  // namespace tables
