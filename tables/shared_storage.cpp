#include "tables/shared_storage.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>

#include "framework/core/exceptions.h"
#include "tables/index_collection.h"
#include "tables/mem_table_error.h"
#include "tables/record_storage.h"
#include "tables/table_host.h"

namespace tables {

namespace {

constexpr const char* kInvalidArgument = "Invalid argument.";
constexpr const char* kTableMustBeClosed = "Table must be closed for this operation.";

// A table laid out past this many fields, or this many data bytes, is
// refused: nothing useful is that large, and the sizes stay far from
// overflow.
constexpr long long kMaxLaidOutFields = 1 << 20;
constexpr long long kMaxDataSize = INT_MAX / 4;

}  // namespace

bool IsStorableFieldType(fw::TFieldType t) {
  return (t >= fw::ftString && t <= fw::ftTypedBinary) || t == fw::ftFixedChar || t == fw::ftLargeint ||
         t == fw::ftADT || t == fw::ftArray;
}

bool IsBlobFieldType(fw::TFieldType type) {
  switch (type) {
    case fw::ftBlob: case fw::ftMemo: case fw::ftGraphic: case fw::ftFmtMemo:
    case fw::ftParadoxOle: case fw::ftDBaseOle: case fw::ftTypedBinary:
      return true;
    default:
      return false;
  }
}

int FieldStorageSize(fw::TFieldType type, int size) {
  switch (type) {
    case fw::ftString: case fw::ftFixedChar: return size + 1;
    case fw::ftSmallint: case fw::ftWord: case fw::ftBoolean: return 2;
    case fw::ftInteger: case fw::ftAutoInc: return 4;
    case fw::ftFloat: case fw::ftCurrency: case fw::ftDate: case fw::ftTime:
    case fw::ftDateTime: case fw::ftLargeint: return 8;
    case fw::ftBCD: return 34;
    case fw::ftBytes: return size;
    case fw::ftVarBytes: return size + 2;
    default: return 0;
  }
}

namespace {
std::atomic<std::uint32_t> next_serial{0};
std::atomic<std::uint64_t> next_contents_generation{1};
}  // namespace

TorvCommon::TorvCommon(TorvTableHost* owner)
    : owner_(owner),
      serial_(next_serial.fetch_add(1, std::memory_order_relaxed)),
      contents_generation_(next_contents_generation.fetch_add(1, std::memory_order_relaxed)) {}

TorvCommon::~TorvCommon() = default;

// ---- Lock --------------------------------------------------------------------

// The engine takes the lock at every level of a call, so most takes are
// re-entries by the thread that holds it: those only count, without
// touching the mutex.
void TorvCommon::Lock() {
  if (standalone_) return;
  const std::thread::id me = std::this_thread::get_id();
  if (lock_owner_.load(std::memory_order_relaxed) == me) {
    ++lock_depth_;
    return;
  }
  lock_.Enter();
  lock_owner_.store(me, std::memory_order_relaxed);
  lock_depth_ = 1;
}

void TorvCommon::Unlock() {
  if (standalone_) return;
  if (--lock_depth_ > 0) return;
  lock_owner_.store(std::thread::id(), std::memory_order_relaxed);
  lock_.Leave();
}

void TorvCommon::SetStandalone(bool flag) {
  const bool took = !standalone_;
  if (took) lock_.Enter();
  // Every place counts, empty or not: any of them may take a table.
  if (attach_list_.size() > 1) {
    if (took) lock_.Leave();
    throw EMemTableError("Children are attached to this table.");
  }
  standalone_ = flag;
  if (took) lock_.Leave();
}

// ---- Slots -------------------------------------------------------------------

void TorvCommon::AddRecordSlot(TorvRecord* record) {
  TorvStorageLock guard(*this);
  // Checked first, on both paths, so a refused record holds no slot.
  if (unique_counter_ >= kUniqueNumberLimit - 1)
    throw EMemTableError("Bookmark counter is out of range. Please close and reopen table.");
  ++change_count_;  // records a load puts here directly count as much as posted ones
  std::int32_t id;
  if (!free_slots_.empty()) {
    id = free_slots_.back();
    free_slots_.pop_back();
    records_[static_cast<std::size_t>(id)] = record;
  } else {
    records_.push_back(record);
    id = next_slot_++;
  }
  record->RecordID = id;
  record->UniqueNo = unique_counter_++;
  record->Stored = 1;
  if (enable_versioning_) record->UpdateStatus = kStatusInserted;
}

void TorvCommon::ReleaseRecordSlot(TorvRecord* record) {
  TorvStorageLock guard(*this);
  if (record == nullptr || record->RecordID < 0 ||
      static_cast<std::size_t>(record->RecordID) >= records_.size() ||
      records_[static_cast<std::size_t>(record->RecordID)] != record)
    throw EMemTableError(kInvalidArgument);
  free_slots_.push_back(record->RecordID);
  records_[static_cast<std::size_t>(record->RecordID)] = nullptr;
}

void TorvCommon::DeleteRecord(TorvRecord* record) {
  if (record == nullptr) return;
  ReleaseRecordSlot(record);
  ReleaseRecord(*this, record, true, true);
}

void TorvCommon::ClearRecords() {
  TorvStorageLock guard(*this);
  for (TorvRecord*& r : records_) {
    ReleaseRecord(*this, r, true, true);
    r = nullptr;
  }
  records_.clear();
  free_slots_.clear();
  next_slot_ = 0;
  deleted_count_ = 0;
  contents_generation_ = next_contents_generation.fetch_add(1, std::memory_order_relaxed);
  ++change_count_;
}

int TorvCommon::RecordSlotCount() {
  TorvStorageLock guard(*this);
  return static_cast<int>(records_.size());
}

TorvRecord* TorvCommon::RecordInSlot(int id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= records_.size()) return nullptr;
  return records_[static_cast<std::size_t>(id)];
}

TorvRecord* TorvCommon::RecordOfBookmark(const TorvBookmark& bookmark, bool withDeleted) const {
  TorvRecord* r = RecordInSlot(bookmark.RecordID);
  if (r == nullptr || r->UniqueNo != bookmark.UniqueNo) return nullptr;
  return withDeleted || r->UpdateStatus != kStatusDeleted ? r : nullptr;
}

TorvRecord* TorvCommon::StoredRecordOf(const TorvRecord* copy) const {
  if (copy == nullptr) return nullptr;
  return RecordOfBookmark(TorvBookmark{copy->RecordID, copy->UniqueNo}, copy->UpdateStatus == kStatusDeleted);
}

void TorvCommon::SetUniqueNumberCounter(std::int32_t n) {
  TorvStorageLock guard(*this);
  if (n < 0 || n >= kUniqueNumberLimit) throw EMemTableError(kInvalidArgument);
  unique_counter_ = n;
}

// ---- Layout ------------------------------------------------------------------

bool TorvCommon::IsOutOfRecordField(fw::TFieldType type, int size) const {
  if (IsBlobFieldType(type)) return true;
  const bool sized = type == fw::ftString || type == fw::ftBytes || type == fw::ftVarBytes ||
                     type == fw::ftFixedChar;
  return sized && size > 12 && performance_ != mtpfFast;
}

int TorvCommon::CountLaidOut(const TorvLayoutDef& def) const {
  long long n = 1;
  long long children = 0;
  for (const TorvLayoutDef& c : def.Children) children += CountLaidOut(c);
  n += def.DataType == fw::ftArray ? children * (def.Size > 0 ? def.Size : 0) : children;
  if (n > kMaxLaidOutFields) throw EMemTableError(kInvalidArgument);
  return static_cast<int>(n);
}

void TorvCommon::LayoutPass1(const TorvLayoutDef& def, int& index, int& running) {
  if (!IsStorableFieldType(def.DataType))
    throw EMemTableError("Fielddef " + def.Name + " (" + def.DisplayName + ")" +
                         fw::Format(" Datatype %d not supported.)", static_cast<int>(def.DataType)));
  const int i = index;
  std::uint8_t& flag = field_flags_[static_cast<std::size_t>(i)];
  if (def.DataField && IsOutOfRecordField(def.DataType, def.Size)) {
    flag |= kFieldOutOfRecord;
    if (owner_ != nullptr && !IsBlobFieldType(def.DataType)) owner_->SetupFieldHook(i + 1, flag);
  }
  if ((flag & kFieldOutOfRecord) != 0) {
    field_offsets_[static_cast<std::size_t>(i)] = -1;
  } else {
    field_offsets_[static_cast<std::size_t>(i)] = running;
    // A parent shares its offset with its first child and takes no bytes.
    if (def.Children.empty()) {
      long long next = static_cast<long long>(running) + FieldStorageSize(def.DataType, def.Size) + 1;
      if (def.Size < 0 || next > kMaxDataSize) throw EMemTableError(kInvalidArgument);
      running = static_cast<int>(next);
    }
  }
  ++index;
  const int repeats = def.DataType == fw::ftArray ? def.Size : 1;
  for (int r = 0; r < repeats; ++r)
    for (const TorvLayoutDef& c : def.Children) LayoutPass1(c, index, running);
}

void TorvCommon::LayoutPass2(const TorvLayoutDef& def, int& index) {
  const int i = index;
  std::uint8_t& flag = field_flags_[static_cast<std::size_t>(i)];
  if ((flag & kFieldOutOfRecord) != 0) {
    if (performance_ == mtpfSmall) flag |= kFieldCompressed;
    field_offsets_[static_cast<std::size_t>(i)] = out_of_record_start_ + out_of_record_count_ * kOutOfRecordSlotSize;
    out_of_record_fields_.push_back(i);
    ++out_of_record_count_;
  }
  ++index;
  const int repeats = def.DataType == fw::ftArray ? def.Size : 1;
  for (int r = 0; r < repeats; ++r)
    for (const TorvLayoutDef& c : def.Children) LayoutPass2(c, index);
}

void TorvCommon::ComputeRecordLayout(const std::vector<TorvLayoutDef>& defs, int calcAreaSize) {
  if (defs.empty()) throw EMemTableError("There must be at least one field");
  long long total = 0;
  for (const TorvLayoutDef& d : defs) {
    total += CountLaidOut(d);
    if (total > kMaxLaidOutFields) throw EMemTableError(kInvalidArgument);
  }
  if (calcAreaSize < 0 || calcAreaSize > kMaxDataSize) throw EMemTableError(kInvalidArgument);

  // Build the new layout aside, so a refused layout leaves the old one.
  std::vector<int> oldOffsets(static_cast<std::size_t>(total), 0);
  std::vector<std::uint8_t> oldFlags(static_cast<std::size_t>(total), 0);
  field_offsets_.swap(oldOffsets);
  field_flags_.swap(oldFlags);
  std::vector<int> oldOutOfRecord;
  out_of_record_fields_.swap(oldOutOfRecord);
  int index = 0;
  int running = 0;
  try {
    for (const TorvLayoutDef& d : defs) LayoutPass1(d, index, running);
  } catch (...) {
    field_offsets_.swap(oldOffsets);
    field_flags_.swap(oldFlags);
    out_of_record_fields_.swap(oldOutOfRecord);
    throw;
  }
  const long long bookmarkArea = static_cast<long long>(attach_max_count_) * kBookmarkEntrySize;
  const long long data = running + static_cast<long long>(calcAreaSize) + bookmarkArea +
                         total * kOutOfRecordSlotSize;
  if (data > kMaxDataSize) {
    field_offsets_.swap(oldOffsets);
    field_flags_.swap(oldFlags);
    out_of_record_fields_.swap(oldOutOfRecord);
    throw EMemTableError(kInvalidArgument);
  }
  field_count_ = static_cast<int>(total);
  bookmark_area_size_ = static_cast<int>(bookmarkArea);
  calc_start_ = running;
  calc_size_ = calcAreaSize;
  bookmark_start_ = calc_start_ + calc_size_;
  out_of_record_start_ = bookmark_start_ + bookmark_area_size_;
  out_of_record_count_ = 0;
  index = 0;
  for (const TorvLayoutDef& d : defs) LayoutPass2(d, index);
  out_of_record_size_ = out_of_record_count_ * kOutOfRecordSlotSize;
  fixed_size_ = out_of_record_start_;
  data_size_ = fixed_size_ + out_of_record_size_;
  record_size_ = data_size_ + static_cast<int>(sizeof(TorvRecord));
  data_modified_ = false;
  ClearModifiedFlags();
}

void TorvCommon::ClearModifiedFlags() {
  TorvStorageLock guard(*this);
  for (std::uint8_t& f : field_flags_) f &= static_cast<std::uint8_t>(~kFieldModified);
}

void TorvCommon::CompressFieldValue(fw::TFieldType type, const std::uint8_t* bytes, std::size_t& length) const {
  if ((type == fw::ftString || type == fw::ftFixedChar) && bytes != nullptr) {
    const void* zero = std::memchr(bytes, 0, length);
    if (zero != nullptr) length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes) + 1;
  }
}

void TorvCommon::DecompressFieldValue(fw::TFieldType, const std::uint8_t*, std::size_t&) const {}

// ---- Attach list -------------------------------------------------------------

void TorvCommon::SetAttachMaxCount(int n) {
  if (n == attach_max_count_) return;
  if (n < 1) throw EMemTableError(kInvalidArgument);
  if (IsAnyAttachedActive()) throw EMemTableError(kTableMustBeClosed);
  TorvStorageLock guard(*this);
  // A listed table keeps its position and writes its bookmark entry there:
  // the list never drops below the last listed table.
  for (std::size_t p = static_cast<std::size_t>(n); p < attach_list_.size(); ++p)
    if (attach_list_[p] != nullptr) throw EMemTableError(kInvalidArgument);
  attach_list_.resize(static_cast<std::size_t>(n), nullptr);
  attach_max_count_ = n;
}

void TorvCommon::AttachTable(TorvTableHost* table) {
  TorvStorageLock guard(*this);
  for (std::size_t p = 0; p < attach_list_.size(); ++p) {
    if (attach_list_[p] == nullptr) {
      attach_list_[p] = table;
      table->SetAttachPosition(static_cast<int>(p));
      return;
    }
  }
  if (IsAnyAttachedActive()) throw EMemTableError(kTableMustBeClosed);
  attach_list_.push_back(table);
  table->SetAttachPosition(static_cast<int>(attach_list_.size()) - 1);
  attach_max_count_ = static_cast<int>(attach_list_.size());
}

void TorvCommon::DetachTable(TorvTableHost* table) {
  TorvStorageLock guard(*this);
  for (TorvTableHost*& t : attach_list_)
    if (t == table) t = nullptr;
}

bool TorvCommon::IsAnyAttachedActive() {
  TorvStorageLock guard(*this);
  for (TorvTableHost* t : attach_list_)
    if (t != nullptr && t->IsActive()) return true;
  return false;
}

void TorvCommon::ForEveryAttachedTable(TorvTableHost* except, bool lastFirst,
                                       const std::function<void(TorvTableHost&)>& step) {
  TorvStorageLock guard(*this);
  // Every table takes the step, also those after one whose step raised;
  // the first error passes on after the last.
  std::exception_ptr failure;
  const std::size_t n = attach_list_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = lastFirst ? n - 1 - i : i;
    if (p >= attach_list_.size()) continue;
    TorvTableHost* t = attach_list_[p];
    if (t == nullptr || t == except) continue;
    try {
      step(*t);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TorvCommon::CloseAttachedTables(TorvTableHost* except) {
  ForEveryAttachedTable(except, true, [](TorvTableHost& t) { t.CloseTable(); });
}

void TorvCommon::RefreshAttachedTables(TorvTableHost* except) {
  // None may go on showing a record that is gone or changed.
  ForEveryAttachedTable(except, false, [](TorvTableHost& t) { t.RefreshIfBrowsing(); });
}

void TorvCommon::EmptyAttachedTables() {
  // The records go whatever a table's events raise on the way: no index
  // is left holding a freed record, and the first error passes on.
  try {
    ForEveryAttachedTable(nullptr, false, [](TorvTableHost& t) {
      try {
        // A closed table forgets the row order it kept for its next open.
        if (t.IsActive())
          t.EmptyCursorAndIndexes();
        else
          t.Indexes().EmptyAll();
      } catch (...) {
        t.Indexes().EmptyAll();
        throw;
      }
    });
  } catch (...) {
    ClearRecords();
    throw;
  }
  ClearRecords();
}

void TorvCommon::ForEachOpenTableToTheEnd(const std::function<void(TorvTableHost&)>& f) {
  ForEveryAttachedTable(nullptr, false, [&f](TorvTableHost& t) {
    if (t.IsActive()) f(t);
  });
}

void TorvCommon::RebuildAttachedIndexes() {
  // As ReBuildAll: no table is left with references to freed records.
  ForEachOpenTableToTheEnd([](TorvTableHost& t) { t.RebuildIndexes(); });
}

void TorvCommon::MarkAttachedIndexesDirty() {
  TorvStorageLock guard(*this);
  for (std::size_t p = 0; p < attach_list_.size(); ++p) {
    TorvTableHost* t = attach_list_[p];
    if (t != nullptr && t->IsActive()) t->Indexes().MarkAllDirty();
  }
}

void TorvCommon::UpdateAttachedIndexes(TorvTableHost* caller) {
  // One table's failure (which may close it) leaves the others to bring
  // theirs up to date. Only the caller's refresh posts its pending change.
  ForEachOpenTableToTheEnd([caller](TorvTableHost& t) {
    if (&t == caller)
      t.UpdateIndexes();
    else
      t.UpdateIndexesForOther();
  });
}

void TorvCommon::CheckUniqueInAttachedTables(const TorvRecord* values, const TorvRecord* stored) {
  TorvStorageLock guard(*this);
  // Every table places the record in its indexes, so every table's unique
  // indexes judge it, not only those of the table that posts.
  for (TorvTableHost* t : attach_list_)
    if (t != nullptr && t->IsActive()) t->Indexes().CheckUnique(values, stored);
}

void TorvCommon::ReflectInAttachedTables(TorvTableHost* table, int kind, int position, TorvRecord* stored,
                                         TorvRecord* values) {
  TorvStorageLock guard(*this);
  std::size_t p = 0;
  try {
    for (; p < attach_list_.size(); ++p) {
      TorvTableHost* t = attach_list_[p];
      if (t != nullptr && t->IsActive())
        t->Indexes().ReflectRecordChange(kind, stored, t == table ? position : -1, values);
    }
    ++change_count_;
  } catch (...) {
    // The failing table has taken back its own part; the tables before it
    // hold the change, while the records themselves are as before: their
    // part is taken back entry by entry, so every index is as it was.
    for (std::size_t q = 0; q < p; ++q) {
      TorvTableHost* t = attach_list_[q];
      if (t != nullptr && t->IsActive()) t->Indexes().TakeBackLastChange(kind, stored);
    }
    throw;
  }
  // The change stands: what an index held before it is of no further use
  // (and names a record the caller may now free).
  for (TorvTableHost* t : attach_list_)
    if (t != nullptr && t->IsActive()) t->Indexes().ForgetLastChange();
}

// ---- Settings ----------------------------------------------------------------

void TorvCommon::SetLocaleID(int n) {
  TorvStorageLock guard(*this);
  locale_id_ = n;
  sort_id_ = (n >> 16) & 15;
  language_id_ = n & 255;
  sub_language_id_ = (n & 65535) >> 10;
}

namespace {
int ComposeLocale(int sortId, int subLanguageId, int languageId) {
  return static_cast<int>((static_cast<unsigned>(sortId) << 16) |
                          (((static_cast<unsigned>(subLanguageId) << 10) | static_cast<unsigned>(languageId)) & 65535u));
}
}  // namespace

void TorvCommon::SetLanguageID(int n) {
  TorvStorageLock guard(*this);
  language_id_ = n;
  locale_id_ = ComposeLocale(sort_id_, sub_language_id_, language_id_);
}

void TorvCommon::SetSubLanguageID(int n) {
  TorvStorageLock guard(*this);
  sub_language_id_ = n;
  locale_id_ = ComposeLocale(sort_id_, sub_language_id_, language_id_);
}

void TorvCommon::SetSortID(int n) {
  TorvStorageLock guard(*this);
  sort_id_ = n;
  locale_id_ = ComposeLocale(sort_id_, sub_language_id_, language_id_);
}

void TorvCommon::SetAutoIncMinValue(std::int32_t n) {
  TorvStorageLock guard(*this);
  auto_inc_min_ = n;
  if (last_auto_inc_ < n) last_auto_inc_ = static_cast<std::int64_t>(n) - 1;
}

void TorvCommon::SetLastAutoIncValue(std::int64_t n) {
  TorvStorageLock guard(*this);
  last_auto_inc_ = n;
}

void TorvCommon::SetPerformance(TorvPerformance p) {
  TorvStorageLock guard(*this);
  performance_ = p;
}

void TorvCommon::SetVersioningMode(TorvVersioningMode m) {
  TorvStorageLock guard(*this);
  versioning_mode_ = m;
}

void TorvCommon::SetEnableVersioning(bool b) {
  TorvStorageLock guard(*this);
  enable_versioning_ = b;
}

void TorvCommon::SetDataModified(bool b) {
  TorvStorageLock guard(*this);
  data_modified_ = b;
}

void TorvCommon::SetDeletedCount(int n) {
  TorvStorageLock guard(*this);
  deleted_count_ = n;
}

// ---- Versions ----------------------------------------------------------------

int TorvCommon::TransactionLevel() {
  TorvStorageLock guard(*this);
  return transaction_level_;
}

void TorvCommon::IncTransactionLevel() {
  TorvStorageLock guard(*this);
  ++transaction_level_;
}

void TorvCommon::DecTransactionLevel() {
  TorvStorageLock guard(*this);
  if (transaction_level_ > 0) --transaction_level_;
}

void TorvCommon::UndoVersionLevel() {
  data_modified_ = false;
  const int level = transaction_level_;
  for (TorvRecord*& slot : records_) {
    while (slot != nullptr && LevelTakesBack(*slot)) {
      TorvRecord* record = slot;
      if (record->UpdateStatus == kStatusInserted) {
        slot = nullptr;
        ReleaseRecord(*this, record, true, true);
        break;
      }
      if (record->UpdateStatus == kStatusDeleted && deleted_count_ > 0) --deleted_count_;
      slot = record->PrevVersion;
      record->PrevVersion = nullptr;
      ReleaseRecord(*this, record, true, false);
    }
    // What the level cannot take back (a record added while versioning was
    // off) belongs to the level around it, as after an accept: left at this
    // level, the next level opened at this depth would count it as its own.
    if (slot != nullptr && slot->TransactionLevel == level) slot->TransactionLevel = level - 1;
    if (slot != nullptr && slot->UpdateStatus != kStatusUnmodified) data_modified_ = true;
  }
}

bool TorvCommon::LevelTakesBack(const TorvRecord& record) const {
  return record.TransactionLevel == transaction_level_ &&
         (record.UpdateStatus == kStatusModified || record.UpdateStatus == kStatusDeleted ||
          record.UpdateStatus == kStatusInserted);
}

void TorvCommon::AcceptVersionLevel() {
  const int level = transaction_level_;
  for (TorvRecord* record : records_) {
    if (record == nullptr) continue;
    TorvRecord* version = record->PrevVersion;
    // The level's versions in between go. The one a discard would stop at
    // stays, handed on to the level around: a record as it was added
    // without versioning, which the outer discard then keeps, and a record
    // as it was inserted, which marks it inserted for the delta until the
    // versions are accepted.
    while (version != nullptr && version->TransactionLevel == level && version->UpdateStatus != kStatusUnmodified &&
           version->UpdateStatus != kStatusInserted) {
      TorvRecord* older = version->PrevVersion;
      version->PrevVersion = nullptr;
      ReleaseRecord(*this, version, true, false);
      version = older;
    }
    if (version != nullptr && version->TransactionLevel == level) version->TransactionLevel = level - 1;
    record->PrevVersion = version;
    if (record->TransactionLevel == level) record->TransactionLevel = level - 1;
  }
}

}  // namespace tables
