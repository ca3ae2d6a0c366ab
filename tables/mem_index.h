// TorvIndex: an ordered list of references to the stored records of a
// table's storage, ordered by a field list (or, for the row-order index, in
// the order the records were placed), with its searches, sort and reload.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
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
// still in good order.
struct TorvIndexEntry {
  TorvRecord* record = nullptr;
  std::uint64_t key = 0;

  TorvIndexEntry() = default;
  TorvIndexEntry(TorvRecord* r, std::uint64_t k = 0) : record(r), key(k) {}  // NOLINT: a reference as before
  operator TorvRecord*() const { return record; }                            // NOLINT: likewise
};

// An index's record references, in index order.
using TorvReferences = CountedList<TorvIndexEntry, 64>;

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
  // index places records (without a key: that order compares none).
  // Returns the place used.
  int InsertReference(int place, TorvRecord* record);
  // As Record; O(1) for a position in or just after the finger's leaf,
  // which is where a stepping cursor goes next.
  TorvRecord* Record(int i, TorvReferences::Finger& finger) const {
    if (i < 0 || i >= Count()) throw std::out_of_range("TorvIndex::Record");
    return references_.At(static_cast<std::size_t>(i), finger).record;
  }

  // Empties the references; the index is then out of date.
  void Clear();

  // Whether the record belongs in this index (OnFilterIndex; True without it).
  bool IndexAcceptsRecord(TorvRecord* record);

  // CompareRecordKeys over list; with tieBreak, equal keys are ordered by
  // record number and then record ID (negated when the first field is
  // descending).
  int CompareIndexRecords(const TorvFieldList& list, const TorvRecord* key, const TorvRecord* record,
                          bool tieBreak, bool partial);

  // Searches for key over list (null: the index's own). An up-to-date keyed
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

  // Fills the references from the storage's slots in slot order (the records
  // the index accepts); the index is out of date until sorted.
  void LoadIndexRecords();
  // Sorts a sortable index and, when unique, fails with "Duplicate index
  // value. Operation aborted." on two equal keys (records kept as deleted
  // are not counted); the references stay sorted either way.
  void SortIndex();
  // Sorts [low, high] (tie-break on) and marks the index up to date.
  void SortIndexEntries(int low, int high);
  // The rebuild: an open dataset's index is loaded and sorted; either way it
  // is up to date afterwards (also when empty, and the row-order index in
  // slot order). The dataset's position is kept inside the index.
  void ReloadIndex();

 private:
  TorvCommon& Storage() const;
  void QuickSort(std::vector<TorvIndexEntry>& refs, int low, int high, bool useKeys);
  bool IsAccepted(TorvRecord* record);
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
  TorvIndexOptions options_;
  bool up_to_date_ = false;  // the references are complete and in order
  bool sortable_;
  bool row_order_ = false;   // references follow placement; record searches go by ID
  bool internal_;
  int position_ = -1;        // position in the table's index collection
  int keys_locale_ = -1;     // the locale the entries' keys were made in
};

}  // namespace tables
