// Key search: Locate moves to the first record whose key fields equal the
// given values; Lookup reads fields of that record without moving.
#include "framework/core/exceptions.h"
#include "tables/mem_table.h"
#include "tables/record_storage.h"

namespace tables {

namespace {

// Frees a search's own record (its key, a copy of the found record) with
// its blob buffers on every way out.
class OwnRecord {
 public:
  OwnRecord(TorvCommon& storage, TorvRecord* record) : storage_(storage), record_(record) {}
  ~OwnRecord() { ReleaseRecord(storage_, record_, true, false); }
  OwnRecord(const OwnRecord&) = delete;
  OwnRecord& operator=(const OwnRecord&) = delete;
  TorvRecord* get() const { return record_; }

 private:
  TorvCommon& storage_;
  TorvRecord* record_;
};

}  // namespace

void TorvCustomMemTable::BeginKeySearch(const fw::Variant& keyValues, bool toBrowse) {
  if (keyValues.IsArray() && keyValues.DimCount() > 1)
    throw EMemTableError("Values variant array has invalid dimension count");
  if (toBrowse) {
    CheckBrowseMode();
    CursorPosChanged();
  }
}

int TorvCustomMemTable::FindKeyRecord(const std::string& keyFields, const fw::Variant& keyValues,
                                      fw::TLocateOptions options, bool toBrowse) {
  BeginKeySearch(keyValues, toBrowse);
  TorvFieldList list;
  ParseFieldNames(*this, list, keyFields);
  int extra = 0;
  if ((options & fw::loCaseInsensitive) != 0) extra |= mtcoCaseInsensitive;
  if ((options & fw::loPartialKey) != 0) extra |= mtcoPartialKey;
  for (int i = 0; i < list.Count(); ++i) list.SetOptions(i, list.Options(i) | extra);
  // Another thread's post changes the field flags the key fill reads and
  // the index the search and its answer read: all of it in one hold.
  TorvStorageLock lock(*storage_);
  const OwnRecord key(*storage_, AllocateRecord(*storage_));
  // A key that no value of its field can equal matches no record.
  if (!StoreVariantsInFields(key.get(), keyFields, keyValues)) return -1;
  // The collection searches the index itself only when the key's order
  // options agree with the index's; any other key is scanned in order.
  int found = -1;
  indexes_->FindKey(list, key.get(), found, true, false);
  if (found >= current_index_->Count()) found = -1;
  return found;
}

// The answer is decided in one hold of the storage's lock: another thread's
// post shifts the index and may delete the record. The found record's
// calculated and lookup fields, OnCalcFields and the scroll events are the
// application's code, which may read other storages and wait for the
// application's own locks that its other threads hold while they search
// this storage: they run after the hold, on what identifies the record
// (Locate) or on a copy of it (Lookup). The pending edit is posted before
// the hold for the same reason.

bool TorvCustomMemTable::Locate(const std::string& keyFields, const fw::Variant& keyValues,
                                fw::TLocateOptions options) {
  DoBeforeScroll();
  BeginKeySearch(keyValues, true);
  for (;;) {
    Located found;
    {
      TorvStorageLock lock(*storage_);
      found.Place = FindKeyRecord(keyFields, keyValues, options, false);
      SetFound(found.Place >= 0);
      if (found.Place < 0) return false;
      const TorvRecord* record = current_index_->Record(found.Place);
      found.Record = TorvBookmark{record->RecordID, record->UniqueNo};
    }
    located_ = found;
    try {
      Resync(fw::rmExact | fw::rmCenter);
    } catch (...) {
      located_.reset();
      // When the record was deleted, or changed out of the selection,
      // after the search, the search runs again; any other failure passes on.
      bool shown;
      {
        TorvStorageLock lock(*storage_);
        TorvRecord* record = ReachableRecordOf(found.Record);
        shown = record != nullptr && PositionOf(record) >= 0 && IsRecordAccepted(record, false);
      }
      if (shown) throw;
      continue;
    }
    located_.reset();
    break;
  }
  DoAfterScroll();
  return true;
}

bool TorvCustomMemTable::TakeLocatedPlace() {
  if (!located_.has_value()) return true;
  const Located wanted = *located_;
  located_.reset();
  TorvRecord* record = ReachableRecordOf(wanted.Record);
  if (record == nullptr) return false;
  const bool unmoved = wanted.Place < current_index_->Count() && current_index_->Record(wanted.Place) == record;
  const int place = unmoved ? wanted.Place : PositionOf(record);
  if (place < 0) return false;
  position_ = place;
  return true;
}

fw::Variant TorvCustomMemTable::Lookup(const std::string& keyFields, const fw::Variant& keyValues,
                                       const std::string& resultFields) {
  BeginKeySearch(keyValues, true);
  const OwnRecord found(*storage_, CopyOfKeyRecord(keyFields, keyValues));
  SetFound(found.get() != nullptr);
  return FoundRecordValues(found.get(), resultFields);
}

fw::Variant TorvCustomMemTable::LookupForField(const std::string& keyFields, const fw::Variant& keyValues,
                                               const std::string& resultFields) {
  const OwnRecord found(*storage_, CopyOfKeyRecord(keyFields, keyValues));
  return FoundRecordValues(found.get(), resultFields);
}

TorvRecord* TorvCustomMemTable::CopyOfKeyRecord(const std::string& keyFields, const fw::Variant& keyValues) {
  TorvStorageLock lock(*storage_);
  const int found = FindKeyRecord(keyFields, keyValues, 0, false);
  // With its own blob buffers: the stored record may be freed meanwhile.
  return found < 0 ? nullptr : DuplicateRecord(*storage_, current_index_->Record(found), true);
}

fw::Variant TorvCustomMemTable::FoundRecordValues(TorvRecord* copy, const std::string& resultFields) {
  if (copy == nullptr) return fw::Variant::Null();
  GetCalcFields(reinterpret_cast<fw::TRecordBuffer>(copy));
  // Lookup fields of tables on other threads may read this table at the
  // same time: the record its fields read is switched in one hold.
  TorvStorageLock lock(*storage_);
  TorvRecord* saved = override_record_;
  try {
    override_record_ = copy;
    fw::Variant result = FieldValues(resultFields);
    override_record_ = saved;
    return result;
  } catch (...) {
    override_record_ = saved;
    throw;
  }
}

bool TorvCustomMemTable::IsSequenced() { return !Filtered(); }

}  // namespace tables
