// TorvIndex: an ordered list of references to the stored records of a
// table's storage, ordered by a field list (or, for the row-order index, in
// the order the records were placed), with its searches, sort and reload.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/data/index_defs.h"
#include "tables/counted_list.h"
#include "tables/field_list.h"
#include "tables/record.h"

namespace tables {

class TorvCommon;
class TorvTableHost;

// Index option bits: the platform's TIndexOptions (ixUnique, ixDescending,
// ixCaseInsensitive and ixNonMaintained matter here).
using TorvIndexOptions = fw::TIndexOptions;

// One reference of an index: the record, and beside it a key of the
// record's first key field (RecordKeyPrefix), so that most comparisons of a
// search or a sort read no record. A key of 0 is no key: such an entry is
// always compared by its record, so a reference put in without a key is
// still in good order. The row-order index, which compares no keys, keeps
// the record's identity there instead (RowIdentity): a reload finds the
// record's place by it after a discard has replaced or freed the record.
struct TorvIndexEntry {
  TorvRecord* record = nullptr;
  std::uint64_t key = 0;

  TorvIndexEntry() = default;
  TorvIndexEntry(TorvRecord* r, std::uint64_t k = 0) : record(r), key(k) {}  // NOLINT: a reference as before
  operator TorvRecord*() const { return record; }                            // NOLINT: likewise
};

// An index's record references, in index order.
using TorvReferences = CountedList<TorvIndexEntry, 64>;

// What an index holds, as a whole that can be taken out and put back: a
// change that fails after loading an index afresh puts its old contents
// back, so the index holds what it held before.
struct TorvIndexContents {
  TorvReferences references;
  // Row-order index only: see TorvIndex::hidden_.
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> hidden;
  int keysLocale = -1;
  bool upToDate = false;
};

// A stored record's identity in the row order: its unique number and slot,
// never 0 (0 stands for the end of the order). Unique numbers are not
// reused while the storage lives, so an identity names one record only.
std::uint64_t RowIdentity(const TorvRecord* record);

// Name of every table's row-order index.
inline constexpr const char* kRowOrderIndexName = "__MT__ROWORDER";

class TorvIndex {
 public:
  // An index of dataset ordered by fieldNames (field list text). It is up to
  // date when the storage holds no records. ixDescending and
  // ixCaseInsensitive become field options of every listed field.
  // Raises what ParseFieldNames raises.
  TorvIndex(std::string name, TorvTableHost& dataset, std::string fieldNames, TorvIndexOptions options,
            bool sortable, bool internal);
  virtual ~TorvIndex();
  TorvIndex(const TorvIndex&) = delete;
  TorvIndex& operator=(const TorvIndex&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& FieldNames() const { return field_names_; }
  const TorvFieldList& FieldList() const { return field_list_; }
  // The fields and options the references are ordered by, and that decide
  // whether two records' keys are equal (a unique index, a key change):
  // FieldList without the options that only shape a search (partial key,
  // ignore null key).
  const TorvFieldList& OrderList() const { return order_list_; }
  TorvIndexOptions Options() const { return options_; }
  TorvTableHost& DataSet() const { return dataset_; }
  bool UpToDate() const { return up_to_date_; }
  void SetUpToDate(bool value) { up_to_date_ = value; }
  bool Sortable() const { return sortable_; }
  bool RowOrder() const { return row_order_; }
  void SetRowOrder(bool value) { row_order_ = value; }
  bool Internal() const { return internal_; }
  int Position() const { return position_; }
  void SetPosition(int value) { position_ = value; }

  // The references, in index order; changing or reading one at any
  // position is O(log n). Callers that change them hold the storage's lock
  // and keep the up-to-date flag honest.
  int Count() const { return static_cast<int>(references_.size()); }
  TorvRecord* Record(int i) const { return references_.at(static_cast<std::size_t>(i)).record; }
  TorvReferences& References() { return references_; }
  // Puts record in at place, clamped to the references, as the row-order
  // index places records: right before the record at place, after the
  // records hidden before that one. Returns the place used.
  int InsertReference(int place, TorvRecord* record);
  // Takes the reference at position out. In the row-order index a record
  // that stays in the storage (kept as deleted) keeps its place among the
  // others for the next reload; so do the records hidden before it.
  void RemoveReference(int position, bool keepPlace);
  // Puts record back at position, where RemoveReference took it out, the
  // last change of this index; a keyed index's reference comes back without
  // a key, which is always in order.
  void RestoreReference(int position, TorvRecord* record);
  // As Record; O(1) for a position in or just after the finger's leaf,
  // which is where a stepping cursor goes next.
  TorvRecord* Record(int i, TorvReferences::Finger& finger) const {
    if (i < 0 || i >= Count()) throw std::out_of_range("TorvIndex::Record");
    return references_.At(static_cast<std::size_t>(i), finger).record;
  }

  // Empties the references; the index is then out of date. The row-order
  // index remembers the order, so that the next load (a table that reopens
  // on a storage others kept filled) puts the records back in it.
  void Clear();
  // Clear, and the row-order index forgets the order too: for a storage
  // that is emptied or left.
  void ForgetOrder();

  // Whether the record belongs in this index (OnFilterIndex; True without it).
  bool IndexAcceptsRecord(TorvRecord* record);
  // Whether the index holds the record: accepted, and not kept as deleted
  // unless the table's status selection shows such records.
  bool HoldsRecord(TorvRecord* record);

  // CompareRecordKeys over list; with tieBreak, equal keys are ordered by
  // record number and then record ID (negated when the first field is
  // descending).
  int CompareIndexRecords(const TorvFieldList& list, const TorvRecord* key, const TorvRecord* record,
                          bool tieBreak, bool partial);

  // Searches for key over list (null: its OrderList). An up-to-date keyed
  // index of more than 20 references is searched by bisection, which gives
  // the first equal key or, with a non-zero result, the insertion position;
  // otherwise a linear scan gives the first match or -1. With acceptedOnly,
  // only records the dataset's selection accepts match. Returns the last
  // comparison's result (0 on a match; 0 for an empty index).
  int FindInIndex(const TorvFieldList* list, const TorvRecord* key, bool partial, bool acceptedOnly, int& found);
  // Bisection over [low, high]. REQUIRES: the range is sorted by list.
  int BisectIndex(const TorvFieldList& list, int low, int high, const TorvRecord* key, bool partial,
                  bool acceptedOnly, int& position);
  // Linear scan over [low, high]; with partial it also stops, as found, at
  // the first key that sorts after the key.
  int ScanIndex(const TorvFieldList& list, int low, int high, const TorvRecord* key, bool partial,
                bool acceptedOnly, int& found);
  // Puts stored in where a record with values' key belongs: before the
  // first reference whose whole key does not sort below it (so before its
  // equals; a cut, partial, comparison would misplace keys that are
  // prefixes of others). Returns the place. REQUIRES: the references are in
  // order.
  int InsertInOrder(TorvRecord* stored, const TorvRecord* values);
  // Position of the record with the same record ID as record, or -1.
  int FindRecordInIndex(const TorvRecord* record, bool acceptedOnly, int& found);
  // Position of the record with this record ID, or -1.
  int FindRecordByID(int recordID, int& found);

  // Fills the references with the stored records the index holds, but
  // leaveOut; the index is out of date until sorted. The row-order index
  // keeps its order: records keep their places, a record that is back (a
  // discard undid its delete) returns to the place it had, records that are
  // gone leave, and records it never placed come last, in the order they
  // were added. All or nothing: a failing OnFilterIndex leaves the index as
  // it was. What the index held before goes to replaced when given.
  void LoadIndexRecords(const TorvRecord* leaveOut = nullptr, TorvIndexContents* replaced = nullptr);
  // Exchanges what the index holds with contents, up-to-date flag
  // included: O(1).
  void SwapContents(TorvIndexContents& contents);
  // Sorts a sortable index and, when unique, fails with "Duplicate index
  // value. Operation aborted." on two equal keys (records kept as deleted
  // are not counted); the references stay sorted either way.
  void SortIndex();
  // Whether two neighbouring references, neither kept as deleted, have equal
  // keys. REQUIRES: the references are in order.
  bool HoldsEqualKeys();
  // Sorts [low, high] (tie-break on) and marks the index up to date.
  void SortIndexEntries(int low, int high);
  // Sorts references just loaded: SortIndex while the dataset's indexes
  // are enabled. Switched off, they judge no keys: the references are
  // sorted without the unique check, and the answer is whether the index
  // is up to date, which a unique index holding equal keys is not (so
  // that switching indexes on reloads it and meets them).
  bool SortLoaded();
  // The rebuild: an open dataset's index is loaded and sorted (SortLoaded);
  // it is up to date afterwards (also when empty, and the row-order index
  // in its kept order) unless SortLoaded says otherwise. A failing load
  // leaves the index empty and out of date, since records may have been
  // freed since it was last loaded; a failing sort (a duplicate) leaves it
  // loaded. When it is the dataset's current index, the dataset's position
  // stays on the record it stood on, at its new place (inside the index
  // when the record is gone).
  void ReloadIndex();
  // The record the dataset's position stands on while this is its current
  // index, else null. Compared, never read, after a reload: it may be
  // freed by then.
  const TorvRecord* RecordUnderCursor() const;
  // After a reload of the dataset's current index: the position goes to
  // shown's new place, or stays inside the index when shown is gone.
  void FollowCursor(const TorvRecord* shown);

 private:
  // Sorts the whole index (progress mtpcSort) and answers whether it is
  // unique and holds equal keys.
  bool SortFindingEqualKeys();
  TorvCommon& Storage() const;
  void QuickSort(std::vector<TorvIndexEntry>& refs, int low, int high, bool useKeys);
  bool IsAccepted(TorvRecord* record);
  // The row order's identities: the references with the records hidden
  // among them.
  std::vector<std::uint64_t> RowSequence();
  // Hides identity right before the one that follows it (0: the end).
  void HideBefore(std::uint64_t follower, std::uint64_t identity);
  // The entry key of record over the index's own fields; 0 for the row order.
  std::uint64_t EntryKey(const TorvRecord* record);
  // Whether searches over list may go by the entries' keys: the keys were
  // made in the storage's present locale, no handler compares, and list
  // orders its first field as the index does.
  bool KeysServe(const TorvFieldList& list) const;
  // CompareIndexRecords of key (whose entry key is keyKey) with entry,
  // decided by the keys when they differ and useKeys.
  int CompareWithEntry(const TorvFieldList& list, const TorvRecord* key, std::uint64_t keyKey,
                       const TorvIndexEntry& entry, bool useKeys, bool tieBreak);

  std::string name_;
  TorvReferences references_;  // stored records in index order; not owned
  TorvTableHost& dataset_;
  std::string field_names_;
  TorvFieldList field_list_;
  TorvFieldList order_list_;  // see OrderList
  TorvIndexOptions options_;
  bool up_to_date_ = false;  // the references are complete and in order
  bool sortable_;
  bool row_order_ = false;   // references follow placement; record searches go by ID
  bool internal_;
  int position_ = -1;        // position in the table's index collection
  int keys_locale_ = -1;     // the locale the entries' keys were made in
  // Row-order index only: the records that keep a place in the row order
  // without a reference (kept as deleted, or every record while the table
  // is closed), as runs each standing right before the identity it is filed
  // under (0: the end). A run is stored last first; a hidden identity may
  // have a run of its own before it.
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> hidden_;
};

}  // namespace tables
