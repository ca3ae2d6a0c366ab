// What the text and binary table formats share: type and kind names, the
// field selection of the save flags, and the table state both switch while
// they run (TorvFormatAccess reaches the table's private state for them).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/format_settings.h"
#include "framework/core/streams.h"
#include "framework/data/field_type.h"
#include "framework/data/index_defs.h"
#include "tables/mem_table.h"

namespace tables {

// The type's name in files ("String", "Integer", ...); "" beyond the list.
const char* TorvFieldTypeName(fw::TFieldType type);
// The type named exactly (case counts) when the engine stores it.
bool TorvStoredFieldType(const std::string& name, fw::TFieldType& type);
// "Data", "Calculated", "Lookup", "InternalCalc", "Aggregate".
const char* TorvFieldKindName(fw::TFieldKind kind);
// The kind named exactly; fkData when none is.
fw::TFieldKind TorvFieldKindOf(const std::string& name);

// String, Memo, FmtMemo, FixedChar: escaped in text files.
bool IsCsvTextType(fw::TFieldType type);
// Bytes, VarBytes and the binary blob types: encoded in text files.
bool IsCsvBinaryType(fw::TFieldType type);

// Per field of the table in field order: whether the flags write it.
// `binary` lets mtfSaveDeltas write data fields too.
std::vector<bool> SelectWrittenFields(const fw::TDataSet& table, TorvMemTableSaveFlags flags, bool binary);

// Whether every field the index definition names has a definition in the
// file being written (`defined`: per field of the table in field order). A
// reader refuses an index on a field the file does not define, and with it
// the whole load, so the writers leave such an index out.
bool IndexFieldsDefined(const fw::TDataSet& table, const fw::TIndexDef& def, const std::vector<bool>& defined);

// Deletes the table's index definitions it cannot build on its fields now
// (one naming a field the table no longer has, or one no key can hold).
void DropUnbuildableIndexDefinitions(TorvCustomMemTable& table);

// Checks a field definition read from a file against the layout's limits
// before anything is built from it; raises EMemTableError when it is beyond
// them. fieldCount counts the definitions read so far, this one included.
void CheckFieldDefinition(const std::string& name, fw::TFieldType type, int size, int fieldCount);

// A field made for a definition read from a file; EMemTableError
// "Unknown field type (%s)" style errors are the caller's.
std::unique_ptr<fw::TField> CreateLoadedField(fw::TFieldType type, int size);

// The table's private state the formats switch, and the steps they share.
class TorvFormatAccess {
 public:
  static TorvRecord*& OverrideRecord(TorvCustomMemTable& t) { return t.override_record_; }
  static bool& MasterDetailOn(TorvCustomMemTable& t) { return t.master_detail_on_; }
  static bool& RangeSet(TorvCustomMemTable& t) { return t.range_set_; }
  static TorvUpdateStatusSet& StatusFilter(TorvCustomMemTable& t) { return t.status_filter_; }
  static bool& LoadedCompletely(TorvCustomMemTable& t) { return t.loaded_completely_; }
  static int& LoadedCount(TorvCustomMemTable& t) { return t.loaded_count_; }
  static bool& PersistentSaved(TorvCustomMemTable& t) { return t.persistent_saved_; }
  static bool& PersistentWritten(TorvCustomMemTable& t) { return t.persistent_written_; }
  static bool& PersistentLoadFailed(TorvCustomMemTable& t) { return t.persistent_load_failed_; }
  static TorvPersistentHold& PersistentHold(TorvCustomMemTable& t) { return t.persistent_hold_; }
  static TorvPersistentTarget& PersistentTarget(TorvCustomMemTable& t) { return t.persistent_target_; }
  static std::unique_ptr<fw::TStream>& FormData(TorvCustomMemTable& t) { return t.form_data_; }
  static TorvIndex* CurrentIndex(TorvCustomMemTable& t) { return t.current_index_; }
  static fw::TDataSetState SetTempState(TorvCustomMemTable& t, fw::TDataSetState s) { return t.SetTempState(s); }
  static void RestoreState(TorvCustomMemTable& t, fw::TDataSetState s) { t.RestoreState(s); }
  // Sets Filtered without the cursor moves the table's own setter makes.
  static void SetFilteredQuietly(TorvCustomMemTable& t, bool v) { t.fw::TDataSet::SetFiltered(v); }
  static void ResetFields(TorvCustomMemTable& t) { t.ResetFields(); }
};

// The writers' surroundings: browse mode, the filter, master/detail and
// range switched off as the flags ask, progress 0, the storage's lock and
// suspended controls. The destructor undoes everything and reports 100.
class TorvSaveScope {
 public:
  TorvSaveScope(TorvCustomMemTable& table, TorvMemTableSaveFlags flags);
  ~TorvSaveScope();
  TorvSaveScope(const TorvSaveScope&) = delete;
  TorvSaveScope& operator=(const TorvSaveScope&) = delete;

 private:
  TorvCustomMemTable& table_;
  bool filtered_;
  bool masterDetail_;
  bool range_;
  bool locked_ = false;
  bool controls_ = false;
};

// Gives the table another update-status selection while it lives, without
// the index and cursor work of SetStatusFilter: for walks that test each
// record's acceptance themselves.
class TorvStatusSelectionScope {
 public:
  TorvStatusSelectionScope(TorvCustomMemTable& table, TorvUpdateStatusSet selection);
  ~TorvStatusSelectionScope();
  TorvStatusSelectionScope(const TorvStatusSelectionScope&) = delete;
  TorvStatusSelectionScope& operator=(const TorvStatusSelectionScope&) = delete;

 private:
  TorvUpdateStatusSet& filter_;
  TorvUpdateStatusSet saved_;
};

// Reports progress 0 of a load. A handler that raises keeps its error in
// `failure`: the load then reads nothing, and still undoes all it set for
// the load (the loading mark above all, which lets values in past the
// read-only rules) before it reports the error.
void ReportLoadStart(TorvCustomMemTable& table, std::exception_ptr& failure);

// The stream a reader takes: `stream` itself, or, when the table has an
// OnDecompressLoad handler, what the handler makes of it, held in `plain`
// and read from its start. `plain` must outlive the returned stream's use.
fw::TStream& DecompressedLoadStream(TorvCustomMemTable& table, fw::TStream& stream,
                                    std::unique_ptr<fw::TMemoryStream>& plain);

// The end of a load: gives the table back its EnableIndexes setting and,
// while it is open, rebuilds the attached indexes of its storage. When that
// fails, the table's index definitions it cannot build (fields it lacks or
// cannot index) are dropped and the rebuild runs again, so every index holds
// the records the load kept. A failure is kept in `failure` unless that
// already holds an earlier one, so the load ends its other steps before it
// reports the first failure.
void RestoreIndexesAfterLoad(TorvCustomMemTable& table, bool enableIndexes, std::exception_ptr& failure);

// Calls f(record) for every record of the table's current index that the
// writers take: computed, accepted, and let through by OnSaveRecord. While
// f runs the fields read from that record. With `deletions`, the records
// kept as deleted for versioning, which no index holds, follow in storage
// order, under the same test except that their status does not hide them
// (a status selection of the table's own still decides).
void ForEachSavedRecord(TorvCustomMemTable& table, bool deletions, const std::function<void(TorvRecord*)>& f);

}  // namespace tables
