// Key search: Locate moves to the first record whose key fields equal the
// given values; Lookup reads fields of that record without moving.
#include "framework/core/exceptions.h"
#include "tables/mem_table.h"
#include "tables/record_storage.h"

namespace tables {

namespace {

// Frees a key record on every way out of a search.
class KeyRecord {
 public:
  explicit KeyRecord(TorvCommon& storage) : storage_(storage), record_(AllocateRecord(storage)) {}
  ~KeyRecord() { ReleaseRecord(storage_, record_, true, false); }
  KeyRecord(const KeyRecord&) = delete;
  KeyRecord& operator=(const KeyRecord&) = delete;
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
  KeyRecord key(*storage_);
  // A key that no value of its field can equal matches no record.
  if (!StoreVariantsInFields(key.get(), keyFields, keyValues)) return -1;
  // The collection searches the index itself only when the key's order
  // options agree with the index's; any other key is scanned in order.
  int found = -1;
  indexes_->FindKey(list, key.get(), found, true, false);
  if (found >= current_index_->Count()) found = -1;
  return found;
}

// The found position is a place in the index that another thread's post
// shifts: the search and what is read or shown at that place share one hold
// of the storage's lock. The pending edit is posted before it is taken: the
// post's handlers are the application's code and may wait for its other
// threads, which may be searching the same storage.

bool TorvCustomMemTable::Locate(const std::string& keyFields, const fw::Variant& keyValues,
                                fw::TLocateOptions options) {
  DoBeforeScroll();
  BeginKeySearch(keyValues, true);
  {
    TorvStorageLock lock(*storage_);
    const int found = FindKeyRecord(keyFields, keyValues, options, false);
    SetFound(found >= 0);
    if (found < 0) return false;
    position_ = found;
    Resync(fw::rmExact | fw::rmCenter);
  }
  DoAfterScroll();
  return true;
}

fw::Variant TorvCustomMemTable::Lookup(const std::string& keyFields, const fw::Variant& keyValues,
                                       const std::string& resultFields) {
  BeginKeySearch(keyValues, true);
  TorvStorageLock lock(*storage_);
  const int found = FindKeyRecord(keyFields, keyValues, 0, false);
  SetFound(found >= 0);
  return FoundRecordValues(found, resultFields);
}

fw::Variant TorvCustomMemTable::LookupForField(const std::string& keyFields, const fw::Variant& keyValues,
                                               const std::string& resultFields) {
  TorvStorageLock lock(*storage_);
  return FoundRecordValues(FindKeyRecord(keyFields, keyValues, 0, false), resultFields);
}

fw::Variant TorvCustomMemTable::FoundRecordValues(int found, const std::string& resultFields) {
  if (found < 0) return fw::Variant::Null();
  TorvRecord* record = current_index_->Record(found);
  TorvRecord* saved = override_record_;
  try {
    GetCalcFields(reinterpret_cast<fw::TRecordBuffer>(record));
    override_record_ = record;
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
