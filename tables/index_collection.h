// TorvIndexes: a table's indexes, always holding the row-order index, and
// the reflection of every record change into them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tables/mem_index.h"

namespace tables {

class TorvTableHost;

// Change kinds for ReflectRecordChange.
enum TorvRecordChange { kChangeInsert = 0, kChangeModify = 1, kChangeDelete = 2 };

// An index definition as the collection reads it.
struct TorvIndexDefInfo {
  std::string Name;
  std::string Fields;
  TorvIndexOptions Options = 0;
};

class TorvIndexes {
 public:
  explicit TorvIndexes(TorvTableHost& table);
  virtual ~TorvIndexes();
  TorvIndexes(const TorvIndexes&) = delete;
  TorvIndexes& operator=(const TorvIndexes&) = delete;

  // Makes the row-order index ("__MT__ROWORDER", no fields, internal, row
  // order) and adds it. The table calls this once, when it is made.
  TorvIndex& CreateRowOrderIndex();
  TorvIndex* RowOrderIndex() const { return row_order_; }

  // Empties every index and frees all but the row-order index; a freed index
  // that was current is replaced by the row-order index as current.
  void Clear();
  int Count() const { return static_cast<int>(list_.size()); }
  TorvIndex* Items(int i) const { return list_.at(static_cast<std::size_t>(i)).get(); }
  // The first index whose name (or field list text) equals the text with the
  // letters a-z compared without case; null when none.
  TorvIndex* FindByName(const std::string& name) const;
  TorvIndex* FindByFieldNames(const std::string& fieldNames) const;
  // Takes the index, appends it and sets its position.
  TorvIndex& Add(std::unique_ptr<TorvIndex> index);
  // An index from a definition; empty field names fail with "Missing Name or
  // FieldNames in IndexDef!".
  TorvIndex& AddFromDef(const TorvIndexDefInfo& def);
  // Frees the index at position i (not the row-order index); the current
  // index falls back to the row-order index.
  void Remove(int i);
  // Empties every index; the row-order index forgets its order, for a
  // storage that is emptied or left.
  void EmptyAll();
  void ReBuildAll();
  // Loads every index afresh, or none: when one refuses (its filter, a
  // comparison, a duplicate key), every index holds what it held before
  // and the failure passes on. The table's position stays on its record.
  // REQUIRES: no record the indexes hold has been freed since they were
  // loaded (ReBuildAll serves after a level ends).
  void ReloadAllOrNone();
  void MarkAllDirty();

  // The key search behind Locate and Lookup: the current index's own search
  // when list names its key fields in order, else a linear scan of the
  // current index. Returns the last comparison (0 on a match) and sets
  // found to the match's position or -1.
  int FindKey(const TorvFieldList& list, const TorvRecord* key, int& found, bool acceptedOnly, bool partial);

  // Before a post: fails with "Duplicate index value. Operation aborted."
  // when a maintained unique index holds another record (not stored, not
  // kept as deleted) whose key equals the new values.
  void CheckUnique(const TorvRecord* values, const TorvRecord* stored);

  // Reflects a record change into every index of the table (see
  // TorvCommon::ReflectInAttachedTables for the arguments). Indexes that are
  // not maintained, or while EnableIndexes is False (other than deletes),
  // become out of date; an index that is out of date is reloaded rather than
  // patched. A key change whose stored record is missing from an index fails
  // with "Could'nt perform operation since key fields changed." before any
  // other index changes (that index is reloaded). Any other failure takes
  // back what was done, so the indexes are as they were.
  void ReflectRecordChange(int kind, TorvRecord* stored, int position, TorvRecord* values);
  // Takes back what the last ReflectRecordChange did, when a later table
  // fails the same change: each index holds its references as before, in
  // the same order; an index loaded afresh for the change holds what it
  // held before and is out of date again. A failing ReflectRecordChange
  // takes back its own part before it raises.
  void TakeBackLastChange(int kind, TorvRecord* stored);
  // Lets go of what a take back of the last change would need: the change
  // stands on every table.
  void ForgetLastChange();

  // Brings the list in line with defs: removes indexes no definition names
  // (not the row-order index), adds missing ones, reloads those out of date.
  // Returns whether the current index was removed (the table then clears
  // IndexFieldNames) or reloaded, so that the table refreshes.
  struct UpdateResult {
    bool currentRemoved = false;
    bool refreshDue = false;
  };
  UpdateResult UpdateFromDefs(const std::vector<TorvIndexDefInfo>& defs);

 private:
  // What ReflectRecordChange does to one index.
  enum class Plan { Skip, Reload, Patch, Empty };
  struct Step {
    Plan plan = Plan::Skip;
    int place = -1;      // change: where the stored record sits now
    bool moves = false;  // change: the key moved in this index
  };
  // The changes of ReflectRecordChange once every place is found.
  void ApplyChange(int kind, TorvRecord* stored, int position, TorvRecord* values, const Step* steps);

  // One index's part in the last change: a reference put in at `to` (from
  // -1), moved from `from` to `to`, or taken out at `from` (to -1); both -1
  // for an index reloaded for the change.
  struct Patched {
    TorvIndex* index;
    int from;
    int to;
  };

  TorvTableHost& table_;
  std::vector<std::unique_ptr<TorvIndex>> list_;  // creation order; owned
  TorvIndex* row_order_ = nullptr;
  std::vector<Patched> patched_;  // the last change's, until the next
  // What each index loaded afresh or emptied for the last change held
  // before, in the order of their entries in patched_.
  std::vector<TorvIndexContents> replaced_;
};

// Whether two names are equal with the letters a-z compared without case
// (other characters as they are).
bool SameTextAsciiCase(const std::string& a, const std::string& b);

}  // namespace tables
