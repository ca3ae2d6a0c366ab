// Field data: which record a field access addresses, reading and writing one
// field's value, storing Variant values into key records, and the record
// buffers the dataset base asks for.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "framework/core/date_time.h"
#include "framework/core/exceptions.h"
#include "framework/core/number_text.h"
#include "framework/core/text_trim.h"
#include "framework/data/bcd.h"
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
  const TorvFieldRef ref = RefOf(*field, false);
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
  if ((storage_->FieldFlags(ref.FieldNo - 1) & kFieldCompressed) == 0) {
    // Stored as it reads: straight into the field's buffer, no copy between.
    const std::size_t n = std::min({want, stored, static_cast<std::size_t>(BlobBufferLength(blob))});
    std::memcpy(buffer, BlobBufferData(blob), n);
    if (want > n) std::memset(static_cast<char*>(buffer) + n, 0, want - n);
    return true;
  }
  std::string bytes(reinterpret_cast<const char*>(BlobBufferData(blob)), BlobBufferLength(blob));
  if (OnDecompressField) {
    OnDecompressField(*this, *field, bytes);
  } else {
    std::size_t length = bytes.size();
    storage_->DecompressFieldValue(ref.DataType, reinterpret_cast<const std::uint8_t*>(bytes.data()), length);
    bytes.resize(std::min(length, bytes.size()));
  }
  const std::size_t n = std::min({want, stored, bytes.size()});
  std::memcpy(buffer, bytes.data(), n);
  if (want > n) std::memset(static_cast<char*>(buffer) + n, 0, want - n);
  return true;
}

bool TorvCustomMemTable::WriteAllowed(const fw::TField& field, fw::TDataSetState state,
                                      const TorvRecord* record) const {
  const bool computed = field.FieldKind() != fw::fkData;
  // Computing the calculated fields fills them, in a buffer or in a stored
  // record, also in a read-only table. A data field written then would
  // show in a fetched buffer what is not stored, or slip into a pending
  // edit unasked.
  if (state == fw::dsCalcFields || state == fw::dsInternalCalc) return computed;
  // A stored record, such as the one under test in the filter state,
  // changes only through a post: its unique check, indexes and versions.
  if (record->Stored != 0 || state == fw::dsFilter) return false;
  // A search key is never stored.
  if (state == fw::dsSetKey) return true;
  // A lookup value follows its key fields alone.
  return !read_only_ && !field.ReadOnly() && field.FieldKind() != fw::fkLookup;
}

void TorvCustomMemTable::WriteFieldValue(fw::TField* field, const void* buffer) {
  if (!cursor_open_ || field == nullptr) return;
  std::optional<TorvStorageLock> lock(std::in_place, *storage_);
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
  const TorvFieldRef ref = RefOf(*field, false);
  if (ref.FieldNo > storage_->FieldCount()) return;
  if (ref.FieldNo <= 0 && ref.CalcOffset + 1 > storage_->CalcSize()) return;
  std::uint8_t* place = FieldDataPtr(*storage_, record, ref);
  if (place == nullptr) return;
  if (!IsOwnWrite(*field) && !WriteAllowed(*field, state, record))
    throw fw::EDatabaseError(fw::Format("Field %s is read only", field->DisplayName().c_str()));
  // Validation first: a rejected value leaves the record as it was.
  if (field->FieldKind() == fw::fkData || field->FieldKind() == fw::fkCalculated ||
      field->FieldKind() == fw::fkLookup)
    field->Validate(buffer);

  const std::size_t stored = static_cast<std::size_t>(FieldStorageSize(ref.DataType, ref.Size));
  const std::size_t given = static_cast<std::size_t>(std::max(field->DataSize(), 0));
  if (IsOutOfRecord(ref)) {
    TorvBlobBuffer fresh = nullptr;
    if (buffer != nullptr && (storage_->FieldFlags(ref.FieldNo - 1) & kFieldCompressed) == 0) {
      // Stored as given: straight from the field's buffer, no copy between.
      fresh = BlobBufferFromData(buffer, static_cast<std::uint32_t>(std::min(stored, given)));
    } else if (buffer != nullptr) {
      std::string bytes(static_cast<const char*>(buffer), std::min(stored, given));
      if (OnCompressField) {
        OnCompressField(*this, *field, bytes);
      } else {
        std::size_t length = bytes.size();
        storage_->CompressFieldValue(ref.DataType, reinterpret_cast<const std::uint8_t*>(bytes.data()), length);
        bytes.resize(std::min(length, bytes.size()));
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
  // The change's event, the calculated and lookup fields it computes and
  // the controls it tells are the application's code, which may wait for
  // locks that other threads hold while they search this storage.
  lock.reset();
  if (state != fw::dsCalcFields && state != fw::dsFilter && state != fw::dsNewValue)
    DataEvent(fw::deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

namespace {

// A value outside the field's range: no value the field holds can equal it.
[[noreturn]] void OutOfRange(const fw::Variant& v, const fw::TField& field) {
  throw fw::EConvertError(
      fw::Format("%s is not a valid value for field %s", v.AsString().c_str(), field.DisplayName().c_str()));
}

// The Variant as a whole number (platform rounding), or nothing when it
// lies beyond 64 bits.
std::optional<std::int64_t> WholeNumber(const fw::Variant& v, const fw::TFormatSettings& fs) {
  try {
    return v.AsInt64(fs);
  } catch (const fw::EVariantOverflowError&) {
    return std::nullopt;
  }
}

// The Variant as a real number truncated toward zero; integers and texts of
// integers are taken exactly. Nothing when it lies beyond 64 bits.
std::optional<std::int64_t> TruncatedNumber(const fw::Variant& v, const fw::TFormatSettings& fs) {
  std::int64_t exact = 0;
  switch (v.VarType()) {
    case fw::varCurrency:
      return v.AsCurrency(fs).Value / 10000;
    case fw::varSingle:
    case fw::varDouble:
    case fw::varDate:
      break;
    case fw::varString:
      if (fw::TryStrToInt64(fw::Trim(v.AsString(fs)), exact)) return exact;
      break;
    default:
      return WholeNumber(v, fs);
  }
  const double d = std::trunc(v.AsDouble(fs));
  // 2^63: the first value beyond the range, exact as a double.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(d >= -kLimit && d < kLimit)) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

}  // namespace

bool TorvCustomMemTable::StoreVariantInField(TorvRecord* record, fw::TField& field, const fw::Variant& value,
                                             bool asKey) {
  const fw::Variant v = value;
  const TorvFieldRef ref = RefOf(field, false);
  TorvStorageLock lock(*storage_);
  std::uint8_t* place = FieldDataPtr(*storage_, record, ref);
  if (place == nullptr) return true;
  const std::size_t size = static_cast<std::size_t>(FieldStorageSize(ref.DataType, ref.Size));
  std::string bytes(size, '\0');
  bool present = !(v.IsEmpty() || v.IsNull());
  if (present) {
    auto put = [&](const void* p, std::size_t n) { std::memcpy(bytes.data(), p, std::min(n, size)); };
    // An integer must fit the field: refused rather than wrapped, so a key
    // never matches a different value; a key simply matches nothing.
    bool outside = false;
    auto fitted = [&](std::optional<std::int64_t> n, std::int64_t low, std::int64_t high) {
      if (n && *n >= low && *n <= high) return *n;
      if (!asKey) OutOfRange(v, field);
      outside = true;
      return std::int64_t{0};
    };
    // A date beyond the calendar as a key matches nothing.
    auto stamp = [&](fw::TDateTime dt) {
      if (!asKey) return fw::DateTimeToTimeStamp(dt);
      try {
        return fw::DateTimeToTimeStamp(dt);
      } catch (const fw::EConvertError&) {
        outside = true;
        fw::TTimeStamp first;  // any valid stamp: nothing is stored
        first.Date = 1;
        first.Time = 0;
        return first;
      }
    };
    const fw::TFormatSettings& fs = FormatSettings();
    switch (ref.DataType) {
      case fw::ftString:
      case fw::ftFixedChar: {
        const std::string text = v.AsString(fs);
        const std::size_t capacity = static_cast<std::size_t>(std::max(ref.Size, 0));
        // The field never holds a longer text, so such a key equals nothing.
        if (asKey && text.size() > capacity) outside = true;
        put(text.data(), std::min(text.size(), capacity));
        break;
      }
      case fw::ftSmallint: {
        const auto n = static_cast<std::int16_t>(fitted(WholeNumber(v, fs), INT16_MIN, INT16_MAX));
        put(&n, sizeof n);
        break;
      }
      case fw::ftWord: {
        const auto n = static_cast<std::uint16_t>(fitted(WholeNumber(v, fs), 0, UINT16_MAX));
        put(&n, sizeof n);
        break;
      }
      case fw::ftInteger:
      case fw::ftAutoInc: {
        const auto n = static_cast<std::int32_t>(fitted(WholeNumber(v, fs), INT32_MIN, INT32_MAX));
        put(&n, sizeof n);
        break;
      }
      case fw::ftBoolean: {
        const std::int16_t n = v.AsBoolean(fs) ? 1 : 0;
        put(&n, sizeof n);
        break;
      }
      case fw::ftFloat: {
        const double d = v.AsDouble(fs);
        put(&d, sizeof d);
        break;
      }
      case fw::ftCurrency: {
        // The field keeps the double of the amount nearest what it was
        // given, and so does a key; one with no amount matches nothing.
        double d = v.AsDouble(fs);
        try {
          d = fw::CurrToDouble(fw::DoubleToCurr(d));
        } catch (const fw::EMathError&) {
          outside = true;
        }
        // So does an amount the field could not hold.
        if (v.VarType() == fw::varCurrency && !fw::CurrHasOwnDouble(v.AsCurrency())) outside = true;
        put(&d, sizeof d);
        break;
      }
      case fw::ftDate:
      case fw::ftTime: {
        const fw::TTimeStamp ts = stamp(v.AsDateTime(fs));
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
        const double ms = fw::TimeStampToMSecs(stamp(dt));
        put(&ms, sizeof ms);
        break;
      }
      case fw::ftLargeint: {
        // Truncated toward zero, and exact for every 64-bit integer.
        const std::int64_t n = fitted(TruncatedNumber(v, fs), INT64_MIN, INT64_MAX);
        put(&n, sizeof n);
        break;
      }
      case fw::ftBCD: {
        // Amounts compare as 4-place currency: that is all a key needs.
        fw::TCurrency c{};
        if (asKey) {
          try {
            c = v.AsCurrency(fs);
          } catch (const fw::EVariantOverflowError&) {
            outside = true;
          }
        } else {
          c = v.AsCurrency(fs);
        }
        const fw::TBcd bcd = fw::CurrToBcd(c, 4);
        put(&bcd, sizeof bcd);
        break;
      }
      default:
        // Other types store nothing: the field only counts as not null.
        break;
    }
    if (outside) return false;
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
  return true;
}

bool TorvCustomMemTable::StoreVariantsInFields(TorvRecord* record, const std::string& fieldNames,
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
      if (!StoreVariantInField(scratch, *f, values.IsArray() ? values[values.LowBound() + i] : values, true)) {
        ReleaseRecord(*storage_, scratch, true, false);
        return false;
      }
    }
    for (int i = 0; i < list.Count(); ++i) {
      fw::TField* f = list.Fields(i).Field;
      if (f == nullptr) continue;
      const TorvFieldRef ref = RefOf(*f, false);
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
  return true;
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
  const TorvFieldRef ref = RefOf(*field, false);
  if (ref.FieldNo <= 0 || ref.FieldNo > storage_->FieldCount()) return;
  std::uint8_t* place = FieldDataPtr(*storage_, Rec(ActiveBuffer()), ref);
  // The buffer's own value is dropped with it; the stored value stays.
  BlobBufferFree(GetBlobRef(place));
  SetBlobRef(place, nullptr);
  place[0] = 0;
}

}  // namespace tables
