/*
 * Implements a test table host that owns one storage and its index collection, built from a list
 * of field specs. Data fields become layout definitions numbered from 1; every other field gets an
 * offset in the calculated area. Open attaches the table, lays out records and rebuilds indexes
 * from the stored index definitions. Record buffers are copies the table owns and releases through
 * the storage. PostNew, PostEdit and Delete keep one order: check uniqueness, reflect the change
 * into every attached table's indexes, then change the stored record.
 */
#include "tables/test_table_host.h"

#include <cstring>
#include <stdexcept>

#include "framework/core/exceptions.h"

namespace tables::testing {

FakeTable::FakeTable(std::vector<FieldSpec> fields, TorvPerformance performance)
    : storage_(this), indexes_(*this) {
  storage_.SetPerformance(performance);
  int fieldNo = 0;
  for (const FieldSpec& f : fields) {
    TorvFieldRef ref;
    ref.DataType = f.Type;
    ref.Size = f.Size;
    ref.Role = f.Role;
    ref.DisplayName = f.Name;
    if (f.Role == TorvFieldRole::Data) {
      ref.FieldNo = ++fieldNo;
      defs_.push_back(TorvLayoutDef{f.Name, f.Name, f.Type, f.Size, true, {}});
    } else {
      ref.FieldNo = -1;
      // Each calculated field takes its storage size plus a null byte, so two calculated fields of
      // sizes 4 and 8 get offsets 0 and 5 and a calculated area of 14.
      ref.CalcOffset = calc_size_;
      calc_size_ += FieldStorageSize(f.Type, f.Size) + 1;
    }
    fields_.push_back(ref);
  }
  // The row-order index is made here, so CurrentIndex is never null, even before Open.
  current_ = &indexes_.CreateRowOrderIndex();
}

FakeTable::~FakeTable() {
  buffers_.clear();
  // The storage's destructor frees no records, so the table empties the storage itself, after the
  // buffers are released while the storage still stands.
  storage_.ClearRecords();
}

void FakeTable::Open() {
  // Only a table without a position attaches, so reopening keeps its place in the attach list.
  if (attach_position_ < 0) storage_.AttachTable(this);
  // Laying out requires an empty storage, so this runs before any record is posted.
  storage_.ComputeRecordLayout(defs_, calc_size_);
  active_ = true;
  for (const TorvIndexDefInfo& def : index_defs_) indexes_.AddFromDef(def);
  indexes_.ReBuildAll();
}

bool FakeTable::SetupFieldHook(int fieldNo, std::uint8_t& flags) {
  return onSetupField && onSetupField(fieldNo, flags);
}

bool FakeTable::CompareFieldsHook(const std::uint8_t* key, const std::uint8_t* other, fw::TFieldType type,
                                  int options, bool& fullCompare, int& result) {
  return onCompareFields && onCompareFields(key, other, type, options, fullCompare, result);
}

TorvFieldRef FakeTable::FindFieldRef(const std::string& name) {
  for (const TorvFieldRef& f : fields_)
    if (f.DisplayName == name) return f;
  throw fw::EDatabaseError(fw::Format("Field '%s' not found", name.c_str()));
}

bool FakeTable::FilterIndexHook(TorvIndex&, TorvRecord* record, bool& accept) {
  if (!onFilterIndex) return false;
  accept = onFilterIndex(record);
  return true;
}

const TorvFieldRef& FakeTable::Field(const std::string& name) const {
  for (const TorvFieldRef& f : fields_)
    if (f.DisplayName == name) return f;
  throw std::invalid_argument(name);
}

void FakeTable::BufferDeleter::operator()(TorvRecord* r) const {
  ReleaseRecord(table->storage_, r, true, false);
}

TorvRecord* FakeTable::NewBuffer() {
  buffers_.emplace_back(AllocateRecord(storage_), BufferDeleter{this});
  return buffers_.back().get();
}

namespace {

bool OutOfRecord(const TorvCommon& storage, const TorvFieldRef& f) {
  // FieldNo is 1-based and flags are 0-based; calculated fields (FieldNo -1) never count as out of
  // record.
  return f.FieldNo > 0 && (storage.FieldFlags(f.FieldNo - 1) & kFieldOutOfRecord) != 0;
}

}  // namespace

void FakeTable::SetText(TorvRecord* r, const std::string& field, const std::string& text) {
  const TorvFieldRef& f = Field(field);
  std::uint8_t* p = FieldDataPtr(storage_, r, f);
  // Non-blob text is cut to the field size; blob text is kept whole.
  const std::string value = IsBlobFieldType(f.DataType) ? text : text.substr(0, static_cast<std::size_t>(f.Size));
  if (OutOfRecord(storage_, f)) {
    BlobBufferFree(GetBlobRef(p));
    // The length counts the terminating zero, as the storage's own compression does.
    SetBlobRef(p, BlobBufferFromData(value.c_str(), static_cast<std::uint32_t>(value.size() + 1)));
  } else {
    // Clearing Size+1 bytes leaves the text zero-terminated with no bytes left over from an older
    // value.
    std::memset(p + 1, 0, static_cast<std::size_t>(f.Size) + 1);
    std::memcpy(p + 1, value.data(), value.size());
  }
  p[0] = 1;
}

void FakeTable::SetInt(TorvRecord* r, const std::string& field, std::int32_t value) {
  std::uint8_t* p = FieldDataPtr(storage_, r, Field(field));
  std::memcpy(p + 1, &value, sizeof value);
  p[0] = 1;
}

void FakeTable::SetFloat(TorvRecord* r, const std::string& field, double value) {
  std::uint8_t* p = FieldDataPtr(storage_, r, Field(field));
  std::memcpy(p + 1, &value, sizeof value);
  p[0] = 1;
}

void FakeTable::SetNull(TorvRecord* r, const std::string& field) {
  const TorvFieldRef& f = Field(field);
  std::uint8_t* p = FieldDataPtr(storage_, r, f);
  if (OutOfRecord(storage_, f)) {
    BlobBufferFree(GetBlobRef(p));
    SetBlobRef(p, nullptr);
  }
  p[0] = 0;
}

std::optional<std::string> FakeTable::Text(const TorvRecord* r, const std::string& field) const {
  const TorvFieldRef& f = Field(field);
  const std::uint8_t* p = FieldDataPtr(storage_, r, f);
  if (p[0] == 0) return std::nullopt;
  if (OutOfRecord(storage_, f)) {
    TorvBlobBuffer b = GetBlobRef(p);
    // A copy may hold no blob of its own, so the value is read from the stored record the copy was
    // taken from.
    if (b == nullptr) b = GetBlobRef(FieldDataPtr(storage_, storage_.StoredRecordOf(r), f));
    return std::string(reinterpret_cast<const char*>(BlobBufferData(b)));
  }
  return std::string(reinterpret_cast<const char*>(p + 1));
}

std::optional<std::int32_t> FakeTable::Int(const TorvRecord* r, const std::string& field) const {
  const std::uint8_t* p = FieldDataPtr(storage_, r, Field(field));
  if (p[0] == 0) return std::nullopt;
  std::int32_t v;
  std::memcpy(&v, p + 1, sizeof v);
  return v;
}

TorvRecord* FakeTable::PostNew(TorvRecord* buffer, int hint) {
  // A duplicate key fails here, before anything is allocated.
  storage_.CheckUniqueInAttachedTables(buffer, nullptr);
  TorvRecord* record = DuplicateRecord(storage_, buffer, true);
  try {
    storage_.AddRecordSlot(record);
  } catch (...) {
    // When no slot can be given, the copy is freed and the storage is left unchanged.
    ReleaseRecord(storage_, record, true, false);
    throw;
  }
  record->TransactionLevel = storage_.TransactionLevel();
  try {
    storage_.ReflectInAttachedTables(this, kChangeInsert, hint, record, record);
  } catch (...) {
    // When reflecting fails, the record leaves its slot and every attached table's indexes are
    // rebuilt without it.
    storage_.DeleteRecord(record);
    storage_.RebuildAttachedIndexes();
    throw;
  }
  return record;
}

TorvRecord* FakeTable::EditBuffer(TorvRecord* stored) {
  TorvRecord* buffer = NewBuffer();
  CopyRecord(storage_, stored, buffer);
  return buffer;
}

void FakeTable::PostEdit(TorvRecord* stored, TorvRecord* buffer, int position) {
  storage_.CheckUniqueInAttachedTables(buffer, stored);
  // Indexes see the old values in stored and the new ones in buffer before the contents move.
  storage_.ReflectInAttachedTables(this, kChangeModify, position, stored, buffer);
  MoveRecordContents(storage_, buffer, stored);
  // The record is marked stored after the move, whatever flag the buffer carried.
  stored->Stored = 1;
}

void FakeTable::Delete(TorvRecord* stored, int position) {
  // The indexes drop the record before it is freed, so none is left holding it.
  storage_.ReflectInAttachedTables(this, kChangeDelete, position, stored, stored);
  storage_.DeleteRecord(stored);
}

}  // namespace tables::testing
