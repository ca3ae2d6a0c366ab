// TorvCustomMemTable: the in-memory table as a dataset. The dataset base
// drives it through the overridden operations below; programs use only the
// base's public operations (Open, Close, Append, Post, FieldByName, First,
// Next, Eof, RecordCount, RecNo, Locate) and the properties of this class.
//
// A table owns one shared record storage (TorvCommon) and one index
// collection with the row-order index "__MT__ROWORDER". Closing a table that
// owns its storage discards every record: programs empty a table by closing
// and reopening it.
//
// Bookmarks are the stored record's slot and unique number and the
// storage's serial (12 bytes): a bookmark of a deleted record, or of a
// record of another storage, is recognised as such without touching it.
//
// The engine core (storage, indexes, comparisons) calls back into the table
// through its ...Hook members (the TorvTableHost interface). Attached tables,
// master/detail links, filter expressions, the file formats, persistence and
// the delta handler each live in files of their own; at the default property
// values they do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/variant.h"
#include "framework/data/dataset.h"
#include "framework/data/index_defs.h"
#include "tables/field_list.h"
#include "tables/index_collection.h"
#include "tables/mem_index.h"
#include "tables/mem_table_error.h"
#include "tables/record.h"
#include "tables/shared_storage.h"
#include "tables/table_host.h"

namespace fw {
class TStream;
class TDataSource;
class TMasterDataLink;
}

namespace tables {

class TorvBlobStream;
class TorvCustomDeltaHandler;
class TorvFilterExpression;

// Save flags of the formats (bit = 1 shl ordinal).
enum TorvMemTableSaveFlag {
  mtfSaveData, mtfSaveCalculated, mtfSaveLookup, mtfSaveNonVisible, mtfSaveBlobs, mtfSaveDef,
  mtfSaveIndexDef, mtfSkipRest, mtfSaveFiltered, mtfSaveInLocalFormat, mtfSaveIgnoreRange,
  mtfSaveIgnoreMasterDetail, mtfSaveDeltas, mtfSaveDontFilterDeltas, mtfSaveAppend, mtfSaveFieldKind,
  mtfSaveNoHeader,
};
using TorvMemTableSaveFlags = unsigned;
constexpr TorvMemTableSaveFlags SaveFlag(TorvMemTableSaveFlag f) { return 1u << f; }

enum TorvMemTablePersistentSaveFormat { mtsfBinary, mtsfCSV };

// TorvMemTableCompareOption bits are the mtco* values of field_list.h.
using TorvMemTableCompareOptions = int;

using TorvProgressCodes = unsigned;
constexpr TorvProgressCodes ProgressCode(TorvProgressCode c) { return 1u << c; }

// Update-status selection: bit n selects update status n.
using TorvUpdateStatusSet = std::uint8_t;

// Events. A handler is called only when assigned.
using TorvOnProgress = std::function<void(fw::TDataSet& DataSet, int Percentage, TorvProgressCode Code)>;
using TorvOnCompress = std::function<void(fw::TStream& UnCompressedStream, fw::TStream& CompressedStream)>;
using TorvOnDeCompress = std::function<void(fw::TStream& CompressedStream, fw::TStream& DeCompressedStream)>;
// A field value of an out-of-record field on its way into (compress) or out
// of (decompress) the storage; the handler may replace the bytes.
using TorvOnCompressField = std::function<void(fw::TDataSet& DataSet, fw::TField& Field, std::string& Bytes)>;
using TorvOnDecompressField = std::function<void(fw::TDataSet& DataSet, fw::TField& Field, std::string& Bytes)>;
using TorvOnSaveLoadRecord = std::function<void(fw::TDataSet& DataSet, bool& Accept)>;
using TorvOnSaveLoadField = std::function<void(fw::TDataSet& DataSet, int FieldNo, fw::TField& Field)>;
// Storage types passed to OnSave and OnLoad.
enum TorvMemTableStorageType { mtstTextFile = 3, mtstBinaryFile = 4 };
using TorvOnSaveLoad = std::function<void(fw::TDataSet& DataSet, TorvMemTableStorageType StorageType, fw::TStream& Stream)>;
using TorvOnSetupField = std::function<void(fw::TDataSet& DataSet, fw::TField& Field, std::uint8_t& FieldFlags)>;
using TorvOnSetupFieldProperties = std::function<void(fw::TDataSet& DataSet, fw::TField& Field)>;
using TorvOnFilterIndex = std::function<void(fw::TDataSet& DataSet, TorvIndex& Index, bool& Accept)>;
// Compares two stored values itself; leaving FullCompare True and setting
// Result replaces the engine's comparison.
using TorvOnCompareFields =
    std::function<void(fw::TDataSet& DataSet, const void* KeyField, const void* AField, fw::TFieldType FieldType,
                       int Options, bool& FullCompare, int& Result)>;

// What a table's storage holds of its persistent file, from the last time
// the table read or wrote it: the file's records stay in a storage that other
// tables keep open, where the next open must not read them a second time.
struct TorvPersistentHold {
  std::string File;                 // the file read or written (fw::FileIdentity); "" when none
  std::uint64_t Generation = 0;     // the storage's contents then (TorvCommon::ContentsGeneration)
  std::uint64_t Changes = 0;        // its change count then (TorvCommon::ChangeCount)
  bool Whole = false;               // the storage held the whole file then
  bool Others = false;              // the storage held records before the file's were read into it
};

// The file PersistentFile reached when the table opened: a relative name
// means that file until the table closes, wherever the current folder goes.
struct TorvPersistentTarget {
  std::string Name;      // PersistentFile then; "" when none was reached
  std::string Path;      // the absolute name it reached (fw::ExpandFileName)
  std::string Identity;  // that file whatever name reaches it (fw::FileIdentity)
};

// The unit's version text.
inline constexpr const char* kMemTableVersion = "2.53c";

class TorvCustomMemTable : public fw::TDataSet, public TorvTableHost {
 public:
  // A closed table with every default: its own storage (attach position 0,
  // AttachMaxCount 1), the row-order index as its only index.
  explicit TorvCustomMemTable(fw::TComponent* owner = nullptr);
  // Closes the table (discarding its records) and frees storage and indexes.
  ~TorvCustomMemTable() override;

  // ---- component ----------------------------------------------------------
  // With DesignActivation False an Active value stored on the form is not
  // applied: the table stays closed.
  void Loaded() override;
  // A request to open while the form loads with DesignActivation False does
  // nothing; every other request goes to the dataset base.
  void SetActive(bool value) override;

  // ---- properties -----------------------------------------------------------
  bool DesignActivation() const { return design_activation_; }
  void SetDesignActivation(bool v) { design_activation_ = v; }
  bool AttachedAutoRefresh() const { return attached_auto_refresh_; }
  void SetAttachedAutoRefresh(bool v) { attached_auto_refresh_ = v; }
  int AttachMaxCount() const { return storage_->AttachMaxCount(); }
  // "Invalid argument." below 1; "Table must be closed for this operation."
  // while a table on the storage is open; an unchanged value does nothing.
  void SetAttachMaxCount(int n);
  int AutoIncMinValue() const { return storage_->AutoIncMinValue(); }
  // The next automatic value is at least n.
  void SetAutoIncMinValue(int n);
  bool EnableIndexes() const override { return enable_indexes_; }
  // Switching them on reloads the indexes that missed changes; a failure
  // closes the table as UpdateIndexes does.
  void SetEnableIndexes(bool v);
  bool AutoReposition() const { return auto_reposition_; }
  void SetAutoReposition(bool v) { auto_reposition_ = v; }
  const std::string& IndexFieldNames() const { return index_field_names_; }
  // Makes the existing index on exactly these fields current or, for an
  // empty text, the row-order index; the cursor stays on its record. Fields
  // no index covers change nothing (no index is made for them). A closed
  // table only keeps the text until it opens.
  void SetIndexFieldNames(const std::string& names);
  const std::string& IndexName() const { return index_name_; }
  // Makes the named index current; an empty name or the row-order index's
  // name selects row order.
  void SetIndexName(const std::string& name);
  fw::TIndexDefs& IndexDefs() { return index_defs_; }
  // Copies the definitions into the table's own collection.
  void SetIndexDefs(const fw::TIndexDefs& defs);
  // Makes index current (none: the row-order index), keeping the cursor on
  // its record when the new index holds it and the selection accepts it,
  // else moving to the first record.
  void SwitchToIndex(TorvIndex* index);
  // Removes indexes IndexDefs no longer names, adds the new ones and reloads
  // those out of date. A table that does not own its storage, with indexes
  // enabled, closes when this leaves one of its maintained unique indexes
  // holding equal keys (records that came while it was closed, its indexes
  // were off, or by a load): it would judge every later change by that
  // index.
  void UpdateIndexes() override;
  // Reloads every index; a failure closes the table as UpdateIndexes does
  // (the end of a level may bring back equal keys that came while its
  // indexes were off).
  void RebuildIndexes() override;
  void UpdateIndexesForOther() override;
  bool RecalcOnIndex() const override { return recalc_on_index_; }
  void SetRecalcOnIndex(bool v) override { recalc_on_index_ = v; }
  bool RecalcOnFetch() const { return recalc_on_fetch_; }
  void SetRecalcOnFetch(bool v) { recalc_on_fetch_ = v; }
  const std::string& SortFields() const { return sort_fields_; }
  void SetSortFields(const std::string& v) { sort_fields_ = v; }
  TorvMemTableCompareOptions SortOptions() const { return sort_options_; }
  void SetSortOptions(TorvMemTableCompareOptions v) { sort_options_ = v; }
  // A ReadOnly table refuses every change of its records (see TDataSet's
  // changing operations and TransactionDiscard) and every field write; it
  // still loads from a file, a stream or the form's data.
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v) { read_only_ = v; }
  TorvPerformance Performance() const { return storage_->Performance(); }
  // Also while open: the record layout takes it up at the owner's next open.
  void SetPerformance(TorvPerformance p);
  bool Standalone() const { return storage_->Standalone(); }
  // "Table must be closed for this operation." while open; "Table is
  // attached to another table." when attached; "Children are attached to
  // this table." when the attach list has more than one place (AttachMaxCount
  // above 1); an unchanged value does nothing.
  void SetStandalone(bool v);
  const std::string& PersistentFile() const { return persistent_file_; }
  void SetPersistentFile(const std::string& v) { persistent_file_ = v; }
  TorvMemTableSaveFlags AllDataOptions() const { return all_data_options_; }
  void SetAllDataOptions(TorvMemTableSaveFlags v) { all_data_options_ = v; }
  bool StoreDataOnForm() const { return store_data_on_form_; }
  void SetStoreDataOnForm(bool v) { store_data_on_form_ = v; }
  TorvMemTableSaveFlags CommaTextOptions() const { return comma_text_options_; }
  void SetCommaTextOptions(TorvMemTableSaveFlags v) { comma_text_options_ = v; }
  char CSVQuote() const { return csv_quote_; }
  void SetCSVQuote(char v) { csv_quote_ = v; }
  char CSVFieldDelimiter() const { return csv_field_delimiter_; }
  void SetCSVFieldDelimiter(char v) { csv_field_delimiter_ = v; }
  char CSVRecordDelimiter() const { return csv_record_delimiter_; }
  void SetCSVRecordDelimiter(char v) { csv_record_delimiter_ = v; }
  const std::string& CSVTrueString() const { return csv_true_string_; }
  void SetCSVTrueString(const std::string& v) { csv_true_string_ = v; }
  const std::string& CSVFalseString() const { return csv_false_string_; }
  void SetCSVFalseString(const std::string& v) { csv_false_string_ = v; }
  bool Persistent() const { return persistent_; }
  void SetPersistent(bool v) { persistent_ = v; }
  TorvMemTableSaveFlags PersistentSaveOptions() const { return persistent_save_options_; }
  void SetPersistentSaveOptions(TorvMemTableSaveFlags v) { persistent_save_options_ = v; }
  TorvMemTablePersistentSaveFormat PersistentSaveFormat() const { return persistent_save_format_; }
  void SetPersistentSaveFormat(TorvMemTablePersistentSaveFormat v) { persistent_save_format_ = v; }
  bool PersistentBackup() const { return persistent_backup_; }
  void SetPersistentBackup(bool v) { persistent_backup_ = v; }
  const std::string& PersistentBackupExt() const { return persistent_backup_ext_; }
  void SetPersistentBackupExt(const std::string& v) { persistent_backup_ext_ = v; }
  TorvProgressCodes ProgressFlags() const { return progress_flags_; }
  void SetProgressFlags(TorvProgressCodes v) { progress_flags_ = v; }
  int LoadLimit() const { return load_limit_; }
  void SetLoadLimit(int v) { load_limit_ = v; }
  bool LoadedCompletely() const { return loaded_completely_; }
  bool EnableVersioning() const { return storage_->EnableVersioning(); }
  void SetEnableVersioning(bool v);
  TorvVersioningMode VersioningMode() const { return storage_->VersioningMode(); }
  void SetVersioningMode(TorvVersioningMode v);
  const std::string& MasterFields() const { return master_fields_; }
  const std::string& DetailFields() const { return detail_fields_; }
  // Always the unit's version text; what is written is kept and never read.
  std::string Version() const { return kMemTableVersion; }
  void SetVersion(const std::string& v) { version_written_ = v; }
  int LanguageID() const { return storage_->LanguageID(); }
  void SetLanguageID(int v);
  int SortID() const { return storage_->SortID(); }
  void SetSortID(int v);
  int SubLanguageID() const { return storage_->SubLanguageID(); }
  void SetSubLanguageID(int v);
  int LocaleID() const { return storage_->LocaleID(); }
  void SetLocaleID(int v);
  // Storage's data-modified flag and transaction level.
  bool DataModified() const { return storage_->DataModified(); }
  void SetDataModified(bool v);
  int GetTransactionLevel() { return storage_->TransactionLevel(); }
  TorvIndexes& GetIndexes() { return *indexes_; }
  // Set by the format readers while they fill records: read-only fields
  // and streams accept values then.
  bool LoadingRecords() const { return loading_records_; }
  void SetLoadingRecords(bool v) { loading_records_ = v; }
  // Update-status selection (empty: every record not kept as deleted).
  // Records kept as deleted are in the indexes only while it selects them:
  // a change of that reloads the indexes. An open table moves to its first
  // record.
  TorvUpdateStatusSet StatusFilter() const { return status_filter_; }
  void SetStatusFilter(TorvUpdateStatusSet v);

  // Switching the filter on or off, or changing its text, moves an open
  // table to its first record. The text is parsed (see filter_expr_parser.h)
  // when it is set on an open table, when the table opens, and when Filtered
  // goes on without a parsed filter; a text that does not parse raises and
  // leaves Filter as it was. A blank text leaves OnFilterRecord alone to
  // decide.
  void SetFiltered(bool value) override;
  void SetFilterText(const std::string& value) override;

  // ---- attached tables and transactions (mem_table_attach.cpp) -------------
  // The table whose storage this one shares, or none.
  TorvCustomMemTable* AttachedTo() const { return attached_to_; }
  // Closes this table and makes it share value's storage (none: a storage
  // of its own again), taking value's field definitions and a field
  // component like each of value's that it lacks. Raises, before anything
  // changes, "Cant attach memorytable to it self.", "Cant attach to another
  // table which itself is an attachment." and, for a table others are
  // attached to, "Children are attached to this table."; "Table must be
  // closed for this operation." when the attach list must grow while a
  // table on it is open (this table is then left with a storage of its own).
  void SetAttachedTo(TorvCustomMemTable* value);
  // A field component for this table with the source's class, size, kind,
  // name and lookup settings, or none for a type the storage cannot hold.
  // REQUIRES: this table is closed.
  fw::TField* CreateFieldLike(const fw::TField& source);
  // Opens a transaction level; nothing on a closed table. Raises
  // "Transactioning requires multiversion versioning." unless versioning
  // keeps every version (mtvmAllSinceCheckPoint).
  void TransactionBegin();
  // Keeps / undoes the changes of the current level and closes it; nothing
  // on a closed table or at level 0. A ReadOnly table undoes nothing: the
  // discard raises "Cannot modify a read-only dataset" and the level stays. Every open table on the storage
  // reloads its indexes and refreshes. A discard cancels this table's
  // pending change and another table's pending edit of a record the level
  // changed; other tables' pending new records and edits stay pending.
  // Records read from a file are in no level, so no discard takes back a
  // load. A close leaves the open levels open: what it writes to a
  // persistent file is read back at the next open outside every level.
  void TransactionAccept();
  void TransactionDiscard();

  // ---- master/detail (mem_table_master.cpp) -----------------------------------
  fw::TDataSource* MasterSource() const;
  // Raises "Selfreferencing master/detail relations not allowed." (the
  // dataset error) when source already leads back to this table.
  void SetMasterSource(fw::TDataSource* source);
  std::string GetMasterFields() const;
  void SetMasterFields(const std::string& names);
  void SetDetailFields(const std::string& names);
  fw::TDataSource* GetDataSource() override;
  // The master link (owned by the table).
  fw::TMasterDataLink& MasterLink();
  // The first ftAutoInc field component becomes the auto-increment field;
  // the last automatic value restarts below AutoIncMinValue when the storage
  // holds no records.
  void FindAutoIncField();
  fw::TField* AutoIncField() const { return auto_inc_field_; }
  // Set by a format reader whose data brings its own auto-increment values.
  bool AutoIncFromData() const { return auto_inc_from_data_; }
  void SetAutoIncFromData(bool v) { auto_inc_from_data_ = v; }

  // ---- delta handler (delta_handler.cpp) ----------------------------------------
  TorvCustomDeltaHandler* DeltaHandler() const { return delta_handler_; }
  // Links the handler (none: unlinks); the one linked before forgets the table.
  void SetDeltaHandler(TorvCustomDeltaHandler* handler);

  // ---- events ---------------------------------------------------------------
  TorvOnProgress OnProgress;
  TorvOnCompress OnCompressBlobStream;
  TorvOnDeCompress OnDecompressBlobStream;
  TorvOnSetupField OnSetupField;
  TorvOnSetupFieldProperties OnSetupFieldProperties;
  TorvOnCompressField OnCompressField;
  TorvOnDecompressField OnDecompressField;
  TorvOnFilterIndex OnFilterIndex;
  TorvOnCompareFields OnCompareFields;
  // The file formats (text_format.h, binary_format.h, persistence.h).
  TorvOnSaveLoadRecord OnSaveRecord;
  TorvOnSaveLoadRecord OnLoadRecord;
  TorvOnSaveLoadField OnSaveField;
  TorvOnSaveLoadField OnLoadField;
  TorvOnCompress OnCompressSave;
  TorvOnDeCompress OnDecompressLoad;
  TorvOnSaveLoad OnSave;
  TorvOnSaveLoad OnLoad;

  // Calls OnProgress when assigned and the code is in ProgressFlags.
  void ReportProgress(int percentage, TorvProgressCode code) override;

  // ---- record-level operations the programs reach through the base --------
  // Records the cursor can visit; the closed-dataset error when closed.
  int GetRecordCount() override;
  // Straight from the current index: no record is copied.
  std::vector<std::string> VisibleBookmarks() override;
  // Position of the active record in the current index plus 1, or -1 (closed,
  // empty, or a record being added).
  int GetRecNo() override;
  // Moves to the record at that number of the current index (1-based) when
  // it exists and the selection accepts it; otherwise nothing happens.
  void SetRecNo(int value) override;
  bool BookmarkValid(const void* bookmark) override;
  // Orders two bookmarks by their records' positions in the current order;
  // an absent bookmark sorts after a present one.
  int CompareBookmarks(const void* a, const void* b) override;
  using fw::TDataSet::BookmarkValid;
  using fw::TDataSet::CompareBookmarks;

  // Finds the first record (in the current index, among the records the
  // selection accepts) whose key fields equal keyValues, and makes it
  // current. keyFields is a field list text ("Name;City:C"); keyValues one
  // value or a one-dimensional array. BeforeScroll always runs, AfterScroll
  // only when found. Raises "Values variant array has invalid dimension
  // count", "More fields than values", "There must be at least one field",
  // "Can't index on field %s" and the field-not-found error.
  bool Locate(const std::string& keyFields, const fw::Variant& keyValues, fw::TLocateOptions options) override;
  // The values of resultFields (one value, or an array for names separated
  // by ";") of the first record matching the keys case-sensitively, or Null;
  // the cursor does not move.
  fw::Variant Lookup(const std::string& keyFields, const fw::Variant& keyValues,
                     const std::string& resultFields) override;
  // True unless Filtered is True.
  bool IsSequenced() override;
  // True when the field is one of the current index's key fields.
  bool GetIsIndexField(fw::TField* field) override;
  // A stream over a blob field's value in the active record (mode read,
  // write or read-write); freeing a written stream stores its data into the
  // record buffer. Raises the invalid type-cast error for other fields.
  std::unique_ptr<fw::TStream> CreateBlobStream(fw::TField* field, fw::TBlobStreamMode mode) override;
  bool ReadFieldValue(fw::TField* field, void* buffer) override;
  // "Field %s is read only" for a write of a data field while calculated
  // fields are computed, of any other write into a stored record or while
  // a record is under test, and in edit or insert of a read-only field, a
  // lookup field or any field of a ReadOnly table; the format readers, and
  // the table itself setting a new record's values, are exempt.
  // Calculated fields are computed also in a ReadOnly table.
  void WriteFieldValue(fw::TField* field, const void* buffer) override;
  fw::TUpdateStatus UpdateStatus() override;

  // ---- engine operations ----------------------------------------------------
  // Position in the current index of the first record matching the keys,
  // or -1 (see Locate for the arguments and errors).
  // Without toBrowse the table stays in its state and its cursor is left
  // as it is: a search that only reads.
  int FindKeyRecord(const std::string& keyFields, const fw::Variant& keyValues, fw::TLocateOptions options,
                    bool toBrowse = true);
  // Stores value, converted to the field's type, into record. Text is cut to
  // the field's size; an integer outside the field's range raises
  // EConvertError; a real number for a Largeint is truncated toward zero.
  // With asKey the value is a search key: when no value the field can hold
  // equals it (an integer beyond the field's range, a text longer than the
  // field, a date beyond the calendar) nothing is stored and the answer is
  // false. REQUIRES: an open table and a record of its layout.
  bool StoreVariantInField(TorvRecord* record, fw::TField& field, const fw::Variant& value, bool asKey = false);
  // Stores one search key value, or the elements of a one-dimensional array,
  // into the fields named. Checks everything before it changes the record;
  // false, with the record unchanged, when a value can equal no value of
  // its field.
  bool StoreVariantsInFields(TorvRecord* record, const std::string& fieldNames, const fw::Variant& values);
  // Whether an update-status selection, deleted versions, a filter, a
  // master/detail link or a range is in force.
  bool IsSelectionInForce() override;
  // Whether the selection accepts the record; with force the filter applies
  // also while Filtered is False.
  bool IsRecordAccepted(TorvRecord* record, bool force);
  bool IsRecordAccepted(TorvRecord* record) override { return IsRecordAccepted(record, false); }
  // Whether the status selection holds deleted records.
  bool ShowsDeletedRecords() const override { return (status_filter_ & (1u << kStatusDeleted)) != 0; }
  // Copies display and validation properties between two field components.
  void CopyFieldProperties(fw::TField* source, fw::TField* target);
  // Closes every table on the storage and destroys the field components;
  // refused ("Table is attached to another table.") on an attached table
  // before anything closes, and so is what the owner's close refuses (see
  // RefuseDiscardingAttachedChanges).
  void ResetFields();
  // The stored record under the cursor, or none: also none when the record
  // was deleted since the buffer was fetched (see ReachableRecordOf).
  TorvRecord* CurrentStoredRecord() const;
  // The stored record a bookmark names that this table's cursor may stand
  // on: a record kept as deleted only while the status selection shows
  // deleted records.
  TorvRecord* ReachableRecordOf(const TorvBookmark& bookmark) const;
  // The same for a bookmark the table handed out (a TorvTableBookmark):
  // none for one taken from another storage.
  TorvRecord* ReachableRecordOf(const void* handed) const;

  // ---- TorvTableHost --------------------------------------------------------
  TorvCommon& Storage() override { return *storage_; }
  bool IsActive() const override { return cursor_open_; }
  int AttachPosition() const override { return attach_position_; }
  void SetAttachPosition(int position) override { attach_position_ = position; }
  // Closes the table as its storage's owner closes, whatever its events
  // do; their error passes on once it is closed.
  void CloseTable() override;
  void RefreshIfBrowsing() override;
  void EmptyCursorAndIndexes() override;
  TorvIndexes& Indexes() override { return *indexes_; }
  bool SetupFieldHook(int fieldNo, std::uint8_t& flags) override;
  bool HasCompareFieldsHook() const override { return static_cast<bool>(OnCompareFields); }
  bool CompareFieldsHook(const std::uint8_t* keyValue, const std::uint8_t* otherValue, fw::TFieldType type,
                         int options, bool& fullCompare, int& result) override;
  bool DecompressFieldHook(const TorvFieldRef& field, const std::uint8_t* data, std::size_t size,
                           std::vector<std::uint8_t>& out) override;
  TorvFieldRef FindFieldRef(const std::string& name) override;
  void RecalcRecord(TorvRecord* record) override;
  bool FilterIndexHook(TorvIndex& index, TorvRecord* record, bool& accept) override;
  TorvIndex* CurrentIndex() const override { return current_index_; }
  void SetCurrentIndex(TorvIndex* index) override { current_index_ = index; }
  int CurrentPosition() const override { return position_; }
  void SetCurrentPosition(int position) override { position_ = position; }
  void SetPositionAfterPost(int position) override { position_after_post_ = position; }

 protected:
  // Lookup without bringing the table to browse mode and without setting
  // Found: a lookup field of another table reads this one, nothing more.
  fw::Variant LookupForField(const std::string& keyFields, const fw::Variant& keyValues,
                             const std::string& resultFields) override;
  // ---- dataset operations ---------------------------------------------------
  void CloseBlob(fw::TField* field) override;
  void DoAfterOpen() override;
  void DoBeforeClose() override;
  // No before-close step (no events, no persistent save); a pending edit
  // is dropped.
  void CloseWithoutEvents() override;
  void DoBeforeInsert() override;
  bool FindRecord(bool restart, bool goForward) override;
  // Not while ReadOnly, except for the format readers' own filling.
  bool GetCanModify() override { return !read_only_ || loading_records_; }
  void CancelEditState() override;
  void SetBlockReadSize(int value) override;
  fw::TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(fw::TRecordBuffer& buffer) override;
  void GetBookmarkData(fw::TRecordBuffer buffer, void* data) override;
  fw::TBookmarkFlag GetBookmarkFlag(fw::TRecordBuffer buffer) override;
  int GetRecordSize() override;
  void InternalAddRecord(fw::TRecordBuffer buffer, bool append) override;
  void InternalDelete() override;
  void InternalFirst() override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalInitRecord(fw::TRecordBuffer buffer) override;
  void InternalLast() override;
  void PostEditBuffer() override;
  void SetBookmarkFlag(fw::TRecordBuffer buffer, fw::TBookmarkFlag flag) override;
  void SetBookmarkData(fw::TRecordBuffer buffer, const void* data) override;
  fw::TGetResult FetchRecord(fw::TRecordBuffer buffer, fw::TGetMode mode, bool doCheck) override;
  void CloseStorage() override;
  void InternalInitFieldDefs() override;
  void OpenStorage() override;
  bool IsCursorOpen() const override { return cursor_open_; }
  void ClearCalcFields(fw::TRecordBuffer buffer) override;
  // Attached tables refresh after a post or delete; a new record gets its
  // master keys, default expressions and automatic value; a post moves the
  // last automatic value on.
  void DoAfterPost() override;
  // The other tables on the storage refresh when AttachedAutoRefresh is on.
  void ShowStoredChangeElsewhere() override;
  void DoOnNewRecord() override;
  void DoBeforePost() override;
  void Notification(fw::TComponent* component, fw::TOperation operation) override;
  // Master link callbacks.
  void MasterChanged();
  void MasterDisabled();

  // The record field access addresses in the current state, or none.
  TorvRecord* RecordForState();
  // The field's reference for the engine (layout number, type, role).
  // Without withName its DisplayName stays empty: reading and writing a
  // value needs no name, and every field access comes through here.
  TorvFieldRef RefOf(fw::TField& field, bool withName = true) const;

 private:
  friend class TorvBlobStream;
  friend class TorvOverrideRecord;
  friend class TorvFormatAccess;  // the file formats and persistence

  static TorvRecord* Rec(fw::TRecordBuffer buffer) { return reinterpret_cast<TorvRecord*>(buffer); }
  // Stores buffer as a new record (unique check, slot, every index) and
  // returns it; hint is the 1-based number to insert before, -1 to append.
  // A failure leaves storage and indexes as they were.
  TorvRecord* StoreNewRecord(TorvRecord* buffer, int hint);
  // Gives the edit buffer the header its post stores: that of stored (its
  // record number aside), with version (when one was made) before its chain.
  void TakeStoredHeader(TorvRecord* buffer, const TorvRecord* stored, TorvRecord* version);
  // The index update of UpdateIndexes without its refresh; true when one is due.
  bool UpdateIndexesFromDefs();
  // The 1-based number a new record in buffer is inserted before, -1 to append.
  int InsertHint(TorvRecord* buffer);
  // Whether a discard of the open level takes back the stored record the
  // active buffer edits (false when it is gone).
  bool EditTakenBack();
  bool NextVisible(bool force);
  bool PriorVisible(bool force);
  // Position of a stored record in the current index, or -1.
  int PositionOf(TorvRecord* stored);
  void ClearAllRecords();
  // After a failed index update: closes a table that does not own its
  // storage when one of its maintained unique indexes, with indexes
  // enabled, holds equal keys. Raises nothing.
  void CloseOverEqualKeys();
  // Runs reload, an update of indexes; when it raises, closes as
  // CloseOverEqualKeys does, then passes the error on.
  void ReloadOrCloseOverEqualKeys(const std::function<void()>& reload);
  // The owner's close discards the storage's records: each open attached
  // persistent table runs its before-close step first (a pending edit
  // cancelled, its BeforeClose event, its persistent file written), and one
  // whose step raises (its event, a save that failed, a change after a
  // partial persistent load) refuses the owner's close with its error,
  // before anything closes; the tables then run the step again at their
  // next close. Does nothing for a table that does not own its storage.
  void RefuseDiscardingAttachedChanges();
  // The open tables on the storage other than this one.
  std::vector<TorvCustomMemTable*> OtherOpenTables() const;
  // After a refused close of the owner: the attached tables' next close
  // runs their before-close step again.
  void ReopenAttachedCloseSteps();
  // The records in the storage's slots, in address order.
  std::vector<TorvRecord*> StoredRecords() const;
  // Deletes every stored record not in kept (sorted) from the storage and
  // every index, and refreshes the other tables on the storage.
  void DeleteRecordsBut(const std::vector<TorvRecord*>& kept);
  void BeforeCloseStep();
  bool IsOutOfRecord(const TorvFieldRef& ref) const;
  // Whether a write of field into record, the record the state addresses,
  // keeps to the read-only rules (the format readers and the table's own
  // writes of new-record values are exempt).
  bool WriteAllowed(const fw::TField& field, fw::TDataSetState state, const TorvRecord* record) const;
  // Whether a write of field is the table's own (a format reader filling
  // records, or a new record's default or master key): the read-only rules
  // do not apply to it.
  bool IsOwnWrite(const fw::TField& field) const { return loading_records_ || &field == own_write_field_; }
  void RegisterStream(TorvBlobStream* stream);
  void UnregisterStream(TorvBlobStream* stream);
  // Cuts every live blob stream loose from its record buffer.
  void DetachStreams();
  void FreeScratchRecords();
  std::vector<TorvIndexDefInfo> IndexDefInfos() const;
  // Attached tables, master/detail, filter expression (their own files).
  void LeaveStorage();
  void DetachChildren();
  bool IsStorageOwner() const { return attached_to_ == nullptr; }
  void OpenOwnerFirst();
  void CopyOwnerFieldDefs();
  void ParseLinkFields();
  bool MasterDetailInForce();
  bool MasterDetailAccepts(TorvRecord* record);
  void BuildFilter();
  void FreeFilter();
  bool RecordMatchesFilter(TorvRecord* record);
  void FreeMasterKeyRecord();
  // A search's steps before its key is read: the key values' shape checked,
  // then with toBrowse the browse mode (a pending edit posted, its handlers
  // run) and the cursor marked as changed.
  void BeginKeySearch(const fw::Variant& keyValues, bool toBrowse);
  // A copy, with its own blob buffers, of the first record matching the
  // keys (as FindKeyRecord without toBrowse finds it), or null.
  TorvRecord* CopyOfKeyRecord(const std::string& keyFields, const fw::Variant& keyValues);
  // The values of resultFields of a found record's copy (null: Null), its
  // calculated fields computed in the copy.
  fw::Variant FoundRecordValues(TorvRecord* copy, const std::string& resultFields);
  // For the fetch of the current record: the record Locate found, at its
  // place now, becomes current; false when it is gone (deleted, its slot
  // reused, out of the current index). True when Locate names none.
  // REQUIRES: the storage's lock held.
  bool TakeLocatedPlace();
  // Writes a new record's value as the table's own write (see WriteAllowed).
  void SetOwnValue(fw::TField& field, const fw::Variant& value);
  // Fills the master key record with the first n master values, for keys.
  void StoreMasterKeys(const TorvFieldList& keys, int n);

  int attach_position_ = 0;                  // this table's entry in the storage's attach list
  std::shared_ptr<TorvCommon> storage_;      // shared with the tables attached to it
  std::unique_ptr<TorvIndexes> indexes_;     // owned; holds the row-order index
  TorvRecord* filter_record_ = nullptr;      // record under test in the filter state; not owned
  TorvRecord* key_record_ = nullptr;         // set-key state's record; owned
  TorvRecord* override_record_ = nullptr;    // when set, the record field access addresses; not owned
  // The record a Locate found, for the fetch that shows it: by identity,
  // with its place then as a hint.
  struct Located {
    TorvBookmark Record;
    int Place = -1;
  };
  std::optional<Located> located_;
  bool loading_records_ = false;             // a format reader fills records: read-only checks off
  fw::TField* own_write_field_ = nullptr;    // the field the table itself writes a new record's value into
  fw::TIndexDefs index_defs_;
  TorvIndex* current_index_ = nullptr;       // owned by indexes_
  bool enable_indexes_ = true;
  bool design_activation_ = true;
  bool activation_blocked_ = false;          // Loaded runs with DesignActivation False
  bool master_detail_on_ = true;
  bool cursor_open_ = false;
  int position_ = -1;                        // cursor in the current index; -1 before first, count after last
  TorvReferences::Finger cursor_finger_;     // where the cursor last read the current index
  int position_after_post_ = -1;             // where the last post landed in the current index
  int rec_no_before_insert_ = -1;            // RecNo when the pending insert began
  bool before_close_done_ = false;
  bool in_after_open_ = false;
  int load_limit_ = -1;
  int loaded_count_ = -1;
  bool loaded_completely_ = false;
  TorvUpdateStatusSet status_filter_ = 0;
  char csv_quote_ = '"';
  char csv_field_delimiter_ = ',';
  char csv_record_delimiter_ = ',';
  std::string csv_true_string_ = "True";
  std::string csv_false_string_ = "False";
  bool attached_auto_refresh_ = true;
  bool recalc_on_fetch_ = true;
  bool read_only_ = false;
  bool persistent_ = false;
  std::string persistent_file_;
  TorvMemTableSaveFlags persistent_save_options_;
  TorvMemTablePersistentSaveFormat persistent_save_format_ = mtsfBinary;
  bool persistent_backup_ = false;
  std::string persistent_backup_ext_;
  TorvMemTableSaveFlags comma_text_options_;
  TorvMemTableSaveFlags all_data_options_;
  bool store_data_on_form_ = false;
  std::string version_written_;
  bool recalc_on_index_ = false;
  std::string index_field_names_, detail_fields_, index_name_, sort_fields_, master_fields_;
  bool auto_reposition_ = false;
  bool range_set_ = false;                   // no operation sets a range; the save flags may clear it
  TorvMemTableCompareOptions sort_options_ = 0;
  TorvProgressCodes progress_flags_;
  std::vector<TorvBlobStream*> streams_;     // live blob streams over this table's buffers
  TorvCustomMemTable* attached_to_ = nullptr;
  std::unique_ptr<fw::TMasterDataLink> master_link_;
  TorvFieldList detail_key_fields_;
  TorvRecord* master_key_record_ = nullptr;  // the master's key values; owned
  bool master_key_unmatched_ = false;        // a master value no key field can hold: no record matches
  fw::TField* auto_inc_field_ = nullptr;
  bool auto_inc_from_data_ = false;
  std::optional<std::int32_t> auto_inc_drawn_;  // the automatic value the pending new record got
  TorvCustomDeltaHandler* delta_handler_ = nullptr;
  std::unique_ptr<TorvFilterExpression> filter_expr_;  // the parsed Filter, or none
  bool persistent_saved_ = false;            // the persistent file was written during this close
  bool persistent_written_ = false;          // ... during the owner's close, which was then refused
  bool persistent_load_failed_ = false;      // the last persistent load failed: no write may replace the file
  TorvPersistentHold persistent_hold_;       // what the storage holds of the persistent file
  TorvPersistentTarget persistent_target_;   // the persistent file as the open found it
  std::unique_ptr<fw::TStream> form_data_;   // the form's "Data" property, loaded at the next open
};

// The published table. It adds nothing to TorvCustomMemTable.
class TorvMemTable : public TorvCustomMemTable {
 public:
  using TorvCustomMemTable::TorvCustomMemTable;
};

}  // namespace tables
