// The table as the engine core sees it. The table component implements this;
// the storage, the comparisons and the indexes reach their table only through
// it, so they can be built and tested without the dataset machinery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/field_ref.h"
#include "tables/record.h"

namespace tables {

class TorvCommon;
class TorvIndex;
class TorvIndexes;

// Progress codes of the engine's long operations (bit = 1 shl ordinal).
enum TorvProgressCode {
  mtpcLoad, mtpcSave, mtpcEmpty, mtpcPack, mtpcCheckPoint,
  mtpcSearch, mtpcCopy, mtpcUpdate, mtpcSort,
};

class TorvTableHost {
 public:
  virtual ~TorvTableHost() = default;

  // ---- Storage side -------------------------------------------------------
  // The storage the table works on: its own, or the one it is attached to.
  virtual TorvCommon& Storage() = 0;
  // Whether the table is open.
  virtual bool IsActive() const = 0;
  // The table's position in its storage's attach list (its bookmark entry).
  virtual int AttachPosition() const = 0;
  virtual void SetAttachPosition(int position) = 0;
  // Closes the table (the storage closes its other tables before a change).
  virtual void CloseTable() = 0;
  // Refreshes the table when it is open and browsing.
  virtual void RefreshIfBrowsing() = 0;
  // Empties the table's cursor and indexes before the storage is cleared.
  virtual void EmptyCursorAndIndexes() = 0;
  // The table's index collection.
  virtual TorvIndexes& Indexes() = 0;
  // Brings the table's indexes in line with its index definitions.
  virtual void UpdateIndexes() = 0;
  // Reloads every index of the table from the storage (ReBuildAll).
  virtual void RebuildIndexes() = 0;
  // As UpdateIndexes, for a change another table made: a pending change of
  // this table stays pending.
  virtual void UpdateIndexesForOther() { UpdateIndexes(); }

  // OnSetupField for the field with layout number fieldNo (1-based); returns
  // false when no handler is assigned. The handler may change flags.
  virtual bool SetupFieldHook(int fieldNo, std::uint8_t& flags) {
    (void)fieldNo; (void)flags;
    return false;
  }
  // OnCompareFields; returns false when no handler is assigned, else has set
  // result and fullCompare.
  virtual bool CompareFieldsHook(const std::uint8_t* keyValue, const std::uint8_t* otherValue,
                                 fw::TFieldType type, int options, bool& fullCompare, int& result) {
    (void)keyValue; (void)otherValue; (void)type; (void)options; (void)fullCompare; (void)result;
    return false;
  }
  // Whether an OnCompareFields handler is assigned: index entries then keep
  // no keys of their own, so that every comparison reaches it.
  virtual bool HasCompareFieldsHook() const = 0;
  // OnDecompressField; returns false when no handler is assigned, else has
  // put the comparable bytes into out.
  virtual bool DecompressFieldHook(const TorvFieldRef& field, const std::uint8_t* data,
                                   std::size_t size, std::vector<std::uint8_t>& out) {
    (void)field; (void)data; (void)size; (void)out;
    return false;
  }

  // ---- Index side ---------------------------------------------------------
  // The field of the table named name (found as the dataset finds fields);
  // raises the dataset's field-not-found error when there is none.
  virtual TorvFieldRef FindFieldRef(const std::string& name) = 0;
  // The published RecalcOnIndex property.
  virtual bool RecalcOnIndex() const = 0;
  virtual void SetRecalcOnIndex(bool value) = 0;
  // Clears and recomputes the calculated fields of a stored record.
  virtual void RecalcRecord(TorvRecord* record) { (void)record; }
  // OnFilterIndex with the record as the override record (restored also on
  // failure); returns false when no handler is assigned.
  virtual bool FilterIndexHook(TorvIndex& index, TorvRecord* record, bool& accept) {
    (void)index; (void)record; (void)accept;
    return false;
  }
  // Record acceptance: whether a selection (filter, range, master link,
  // status filter) is in force, and whether it accepts the record.
  virtual bool IsSelectionInForce() { return false; }
  virtual bool IsRecordAccepted(TorvRecord* record) { (void)record; return true; }
  // Whether the table's status selection shows records kept as deleted:
  // only then do its indexes hold them.
  virtual bool ShowsDeletedRecords() const { return false; }
  // Reports progress of a long operation.
  virtual void ReportProgress(int percentage, TorvProgressCode code) { (void)percentage; (void)code; }
  // The current index (null before the row-order index exists) and setting
  // it without any cursor work (the collection uses this when it frees the
  // current index).
  virtual TorvIndex* CurrentIndex() const = 0;
  virtual void SetCurrentIndex(TorvIndex* index) = 0;
  // The cursor position in the current index (0-based, -1 for none).
  virtual int CurrentPosition() const = 0;
  virtual void SetCurrentPosition(int position) = 0;
  // The position a post or delete leaves for AutoReposition.
  virtual void SetPositionAfterPost(int position) = 0;
  // The EnableIndexes property.
  virtual bool EnableIndexes() const = 0;
};

}  // namespace tables
