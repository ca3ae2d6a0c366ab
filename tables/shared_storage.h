// TorvCommon: the record storage that one table owns and that the tables
// attached to it share. It holds the record slots, the record layout, the
// storage-wide settings, the attach list and the per-level record versions.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/critical_section.h"
#include "framework/data/field_type.h"
#include "tables/record.h"

namespace tables {

class TorvTableHost;

enum TorvPerformance { mtpfFast, mtpfBalanced, mtpfSmall };
enum TorvVersioningMode { mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint };

// Field-flag bits, one flag byte per laid-out field.
inline constexpr std::uint8_t kFieldOutOfRecord = 1;
inline constexpr std::uint8_t kFieldCompressed = 2;
inline constexpr std::uint8_t kFieldModified = 4;

// The unique-number counter never reaches this value.
inline constexpr std::int32_t kUniqueNumberLimit = 2147483600;

// One field definition as the layout reads it. The table builds these from
// its FieldDefs; children belong to ftADT (laid out once) and ftArray (laid
// out Size times) definitions.
struct TorvLayoutDef {
  std::string Name;
  std::string DisplayName;
  fw::TFieldType DataType = fw::ftUnknown;
  int Size = 0;
  bool DataField = true;  // the table's field with this number is a data field (fkData)
  std::vector<TorvLayoutDef> Children;
};

// Whether type is one of the blob types, whose values always live out of
// the record.
bool IsBlobFieldType(fw::TFieldType type);

// Whether the storage holds values of the type: the types a layout, a
// table file and an attached table's fields may have.
bool IsStorableFieldType(fw::TFieldType type);

// Bytes a value of the type takes in a record, without its null-flag byte.
int FieldStorageSize(fw::TFieldType type, int size);

class TorvCommon {
 public:
  // A storage for owner (whose events the layout and comparisons use; may be
  // null in engine-only use). Counters zero, LocaleID 1024, AttachMaxCount 1.
  explicit TorvCommon(TorvTableHost* owner);
  // Records still in the list are not freed: the owner empties the storage
  // (EmptyAttachedTables or ClearRecords) before it lets go of it.
  virtual ~TorvCommon();
  TorvCommon(const TorvCommon&) = delete;
  TorvCommon& operator=(const TorvCommon&) = delete;

  TorvTableHost* Owner() const { return owner_; }
  // Tells this storage from every other made in the process (until 2^32
  // storages have been made).
  std::uint32_t Serial() const { return serial_; }
  // Names what the storage holds: a new value, never given to any storage
  // before, each time it is emptied (ClearRecords). While it stays, the
  // records a table left here are still here.
  std::uint64_t ContentsGeneration() const { return contents_generation_; }
  // Goes up with every record a table inserts, changes or deletes here,
  // every record a load adds and every emptying.
  std::uint64_t ChangeCount() const { return change_count_; }

  // ---- Lock ---------------------------------------------------------------
  // Re-entrant; does nothing while Standalone is True.
  void Lock();
  void Unlock();
  bool Standalone() const { return standalone_; }
  // Fails with "Children are attached to this table." when the attach list
  // has more than one entry. The lock taken at the start is the one released.
  void SetStandalone(bool flag);

  // ---- Slots --------------------------------------------------------------
  // Gives record a slot (a freed one, most recently freed first, else a new
  // one) and the next unique number; marks it stored; under versioning its
  // update status becomes inserted. Fails with "Bookmark counter is out of
  // range. Please close and reopen table." before anything changes when the
  // counter has no number left; as no clear sets the counter back, that
  // holds for the rest of the storage's life.
  // REQUIRES: record has no slot yet.
  void AddRecordSlot(TorvRecord* record);
  // Frees the record's slot for reuse. Fails with "Invalid argument." when
  // the record does not hold a slot of this storage (never frees twice).
  void ReleaseRecordSlot(TorvRecord* record);
  // ReleaseRecordSlot, then the record is released with blobs and versions.
  // Accepts null.
  void DeleteRecord(TorvRecord* record);
  // Releases every record with blobs and versions; slots, free list and
  // deleted count start again from 0. The unique-number counter goes on:
  // a bookmark taken before must not name a record that later takes its
  // slot, so no number is given twice while the storage lives.
  void ClearRecords();
  // Length of the slot list, empty slots included.
  int RecordSlotCount();
  // The record in slot id, or null when id is out of range or the slot is empty.
  TorvRecord* RecordInSlot(int id) const;
  // The stored record a bookmark names, or null when its slot is empty or
  // holds another record now (unique numbers differ). A record kept under
  // versioning as deleted keeps its slot and number but is gone all the
  // same, unless withDeleted: only a table that shows deleted records may
  // still stand on one.
  TorvRecord* RecordOfBookmark(const TorvBookmark& bookmark, bool withDeleted = false) const;
  // The stored record a copy (a cursor buffer) was taken from, whose values
  // kept out of the record the copy reads: null when the copy names no slot,
  // its slot is empty or holds another record now, or its record was
  // deleted since the copy was taken (a copy taken from a record already
  // deleted still reads it).
  TorvRecord* StoredRecordOf(const TorvRecord* copy) const;
  // Seeds the unique-number counter (used when restoring a storage).
  // REQUIRES: 0 <= n < kUniqueNumberLimit.
  void SetUniqueNumberCounter(std::int32_t n);
  std::int32_t UniqueNumberCounter() const { return unique_counter_; }

  // ---- Layout -------------------------------------------------------------
  // Lays out defs (see the record format in record_storage.h) with a
  // calculated area of calcAreaSize bytes. Fails with "There must be at least
  // one field" for no definitions and "Fielddef <name> (<display name>)
  // Datatype %d not supported.)" for a type the storage cannot hold.
  // Flags start cleared. REQUIRES: no records in the storage.
  void ComputeRecordLayout(const std::vector<TorvLayoutDef>& defs, int calcAreaSize);
  // Clears the modified bit of every field flag.
  void ClearModifiedFlags();
  // Whether a field of this type and size lives out of the record under the
  // current Performance.
  bool IsOutOfRecordField(fw::TFieldType type, int size) const;

  int FieldCount() const { return field_count_; }
  // Offset of the null byte of field i (0-based layout index) in the data block.
  int FieldOffset(int i) const { return field_offsets_.at(i); }
  std::uint8_t FieldFlags(int i) const { return field_flags_.at(i); }
  void SetFieldFlags(int i, std::uint8_t flags) { field_flags_.at(i) = flags; }
  // Index of each out-of-record field's flag, in layout order.
  const std::vector<int>& OutOfRecordFields() const { return out_of_record_fields_; }

  int BookmarkAreaSize() const { return bookmark_area_size_; }
  int FixedSize() const { return fixed_size_; }
  int RecordSize() const { return record_size_; }
  int DataSize() const { return data_size_; }
  int CalcSize() const { return calc_size_; }
  int CalcStart() const { return calc_start_; }
  int BookmarkStart() const { return bookmark_start_; }
  int OutOfRecordStart() const { return out_of_record_start_; }
  int OutOfRecordCount() const { return out_of_record_count_; }
  int OutOfRecordSize() const { return out_of_record_size_; }

  // The storage's own value compression: the bytes stay as they are; a text
  // value's length becomes its text length plus the terminating zero.
  void CompressFieldValue(fw::TFieldType type, const std::uint8_t* bytes, std::size_t& length) const;
  void DecompressFieldValue(fw::TFieldType type, const std::uint8_t* bytes, std::size_t& length) const;

  // ---- Attach list --------------------------------------------------------
  int AttachMaxCount() const { return attach_max_count_; }
  // n < 1, or below the position of a listed table: "Invalid argument."; a
  // listed table open: "Table must be closed for this operation."; an
  // unchanged value does nothing.
  void SetAttachMaxCount(int n);
  // Puts table at the first empty position, else appends it (failing with
  // "Table must be closed for this operation." when a listed table is open).
  void AttachTable(TorvTableHost* table);
  void DetachTable(TorvTableHost* table);
  bool IsAnyAttachedActive();
  // The attach list (empty entries are null).
  const std::vector<TorvTableHost*>& AttachedTables() const { return attach_list_; }
  void CloseAttachedTables(TorvTableHost* except);
  void RefreshAttachedTables(TorvTableHost* except);
  void EmptyAttachedTables();
  // Each open listed table rebuilds (RebuildIndexes) or updates (UpdateIndexes)
  // its indexes; every table has its turn, and the first failure passes on.
  void RebuildAttachedIndexes();
  void MarkAttachedIndexesDirty();
  // Updates the indexes of every open listed table (UpdateIndexes for the
  // caller, UpdateIndexesForOther for the rest): the caller's own pending
  // change is posted by its refresh; the other tables' stay pending.
  void UpdateAttachedIndexes(TorvTableHost* caller);
  // Before a record is added or its values change through any table: fails
  // with "Duplicate index value. Operation aborted." when a maintained
  // unique index of an open listed table with indexes enabled would then
  // hold two equal keys (TorvIndexes::CheckUnique; stored is the record
  // being changed, null for a new one). Nothing changes either way.
  void CheckUniqueInAttachedTables(const TorvRecord* values, const TorvRecord* stored);
  // Reflects a record change (0 insert, 1 change, 2 delete) into the indexes
  // of every open listed table; table passes position, the others -1. For a
  // change, stored holds the old values and values the new ones; for an
  // insert both are the new stored record. When any table fails, every open
  // table's indexes are put back in line with the unchanged records before
  // the failure passes on, so none is left half-updated or holding a record
  // the caller then frees.
  void ReflectInAttachedTables(TorvTableHost* table, int kind, int position, TorvRecord* stored,
                               TorvRecord* values);

  // ---- Settings -----------------------------------------------------------
  int LocaleID() const { return locale_id_; }
  int LanguageID() const { return language_id_; }
  int SubLanguageID() const { return sub_language_id_; }
  int SortID() const { return sort_id_; }
  void SetLocaleID(int n);
  void SetLanguageID(int n);
  void SetSubLanguageID(int n);
  void SetSortID(int n);

  std::int32_t AutoIncMinValue() const { return auto_inc_min_; }
  // The last automatic value handed out or posted; one below
  // AutoIncMinValue before the first, which for the smallest Integer lies
  // below the Integer range, hence 64 bits.
  std::int64_t LastAutoIncValue() const { return last_auto_inc_; }
  void SetAutoIncMinValue(std::int32_t n);
  void SetLastAutoIncValue(std::int64_t n);

  TorvPerformance Performance() const { return performance_; }
  void SetPerformance(TorvPerformance p);
  TorvVersioningMode VersioningMode() const { return versioning_mode_; }
  void SetVersioningMode(TorvVersioningMode m);
  bool EnableVersioning() const { return enable_versioning_; }
  void SetEnableVersioning(bool b);
  bool DataModified() const { return data_modified_; }
  void SetDataModified(bool b);

  // Records kept as deleted under versioning (or read as deleted).
  int DeletedCount() const { return deleted_count_; }
  void SetDeletedCount(int n);

  // ---- Versions -----------------------------------------------------------
  int TransactionLevel();
  void IncTransactionLevel();
  void DecTransactionLevel();
  // Rolls back the current level: modified and deleted records go back to
  // their previous version, records inserted at this level are freed.
  void UndoVersionLevel();
  // Commits the current level: this level's older versions are dropped,
  // but for a record's first version as it was added or inserted in it,
  // and the versions kept move one level down.
  void AcceptVersionLevel();
  // Whether undoing the current level changes this record (a record in a
  // slot): a version the level made, not one it only holds.
  bool LevelTakesBack(const TorvRecord& record) const;

 private:
  // Runs f for every open listed table, each in turn although an earlier
  // one fails; then the first failure passes on.
  void ForEachOpenTableToTheEnd(const std::function<void(TorvTableHost&)>& f);
  // Runs step for every listed table but except, last listed first when
  // asked, each in turn although an earlier one fails; then the first
  // failure passes on.
  void ForEveryAttachedTable(TorvTableHost* except, bool lastFirst,
                             const std::function<void(TorvTableHost&)>& step);
  void LayoutPass1(const TorvLayoutDef& def, int& index, int& running);
  void LayoutPass2(const TorvLayoutDef& def, int& index);
  int CountLaidOut(const TorvLayoutDef& def) const;

  fw::TCriticalSection lock_;  // re-entrant: callers holding it call in again
  std::atomic<std::thread::id> lock_owner_{};  // the thread in Lock, or none
  int lock_depth_ = 0;                         // Lock calls of the owner not yet undone
  bool standalone_ = false;
  std::vector<TorvRecord*> records_;  // by record ID; null for a freed slot
  TorvTableHost* owner_;
  std::uint32_t serial_;
  std::uint64_t contents_generation_;
  std::uint64_t change_count_ = 0;
  int field_count_ = 0;
  std::vector<int> field_offsets_;           // per layout index: null byte offset in the data block
  std::vector<std::uint8_t> field_flags_;    // per layout index: kField* bits
  std::vector<int> out_of_record_fields_;    // layout indexes of out-of-record fields
  int language_id_ = 0;
  int sub_language_id_ = 1;
  int sort_id_ = 0;
  int locale_id_ = 1024;
  int bookmark_area_size_ = 0;
  int fixed_size_ = 0;        // areas 1-3: what a record copy moves as one block
  int record_size_ = 0;       // header + data block
  int data_size_ = 0;
  int calc_size_ = 0;
  int out_of_record_size_ = 0;
  int calc_start_ = 0;
  int bookmark_start_ = 0;
  int out_of_record_start_ = 0;
  int out_of_record_count_ = 0;
  bool data_modified_ = false;
  std::int32_t auto_inc_min_ = 0;
  std::int64_t last_auto_inc_ = 0;
  int deleted_count_ = 0;
  std::int32_t unique_counter_ = 0;  // next unique number
  std::int32_t next_slot_ = 0;       // record ID of the next appended slot
  TorvPerformance performance_ = mtpfFast;
  int attach_max_count_ = 1;
  std::vector<TorvTableHost*> attach_list_;  // position = attach-list position
  std::vector<int> free_slots_;              // freed record IDs, reused last-in first-out
  TorvVersioningMode versioning_mode_ = mtvm1SinceCheckPoint;
  bool enable_versioning_ = false;
  int transaction_level_ = 0;
};

// Holds the storage's lock for a scope.
class TorvStorageLock {
 public:
  explicit TorvStorageLock(TorvCommon& storage) : storage_(storage) { storage_.Lock(); }
  ~TorvStorageLock() { storage_.Unlock(); }
  TorvStorageLock(const TorvStorageLock&) = delete;
  TorvStorageLock& operator=(const TorvStorageLock&) = delete;

 private:
  TorvCommon& storage_;
};

}  // namespace tables
