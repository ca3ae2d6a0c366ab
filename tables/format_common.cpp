/*
 * Shared pieces of the text and binary table formats: the file names of field types and kinds, the
 * fields a save writes, limits checked on loaded definitions, state switches around a save, and
 * the index repair that ends a load. TorvSaveScope saves and switches the table's filter,
 * master/detail and range flags, locks the storage and suspends controls, and its destructor
 * undoes all of it. ForEachSavedRecord points the table's override record at each record it hands
 * on, so field reads during the callback see that record, and clears it at the end.
 */
#include "tables/format_common.h"

#include <unordered_set>

#include "framework/core/exceptions.h"
#include "framework/data/field_factory.h"
#include "tables/field_list.h"
#include "tables/mem_index.h"
#include "tables/shared_storage.h"

namespace tables {

namespace {

// Each name's position is the TFieldType's numeric value, so the order must follow that enum; both
// type functions index by it.
constexpr const char* kTypeNames[] = {
    "Unknown",  "String",     "SmallInt", "Integer",     "Word",        "Boolean",    "Float",   "Currency",
    "BCD",      "Date",       "Time",     "DateTime",    "Bytes",       "VarBytes",   "AutoInc", "Blob",
    "Memo",     "Graphic",    "FmtMemo",  "ParadoxOle",  "dBaseOle",    "TypedBinary", "Cursor", "FixedChar",
    "WideString", "LargeInt", "ADT",      "Array",       "Reference",   "DataSet",    "OraBlob", "OraClob",
    "Variant",  "Interface",  "Dispatch", "Guid",        "SQLTimeStamp", "FMTBcdField"};
// There are 38 names; values from 38 up have no name.
constexpr int kTypeCount = static_cast<int>(sizeof kTypeNames / sizeof kTypeNames[0]);

// Indexed by TFieldKind; the two kind functions use 5, this array's length.
constexpr const char* kKindNames[] = {"Data", "Calculated", "Lookup", "InternalCalc", "Aggregate"};

// The layout's limits: a 16-bit record and 256 field slots.
constexpr int kMaxFieldSize = 65535;
// Compared with a count that includes the current definition, so the 257th raises.
constexpr int kMaxFieldDefs = 256;

}  // namespace

const char* TorvFieldTypeName(fw::TFieldType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < kTypeCount ? kTypeNames[i] : "";
}

bool TorvStoredFieldType(const std::string& name, fw::TFieldType& type) {
  for (int i = 0; i < kTypeCount; ++i) {
    // The match is exact and case-sensitive; a known name of a type that is not stored returns
    // false and leaves type untouched.
    if (name == kTypeNames[i] && IsStorableFieldType(static_cast<fw::TFieldType>(i))) {
      type = static_cast<fw::TFieldType>(i);
      return true;
    }
  }
  return false;
}

const char* TorvFieldKindName(fw::TFieldKind kind) {
  const int i = static_cast<int>(kind);
  return i >= 0 && i < 5 ? kKindNames[i] : "Data";
}

fw::TFieldKind TorvFieldKindOf(const std::string& name) {
  for (int i = 0; i < 5; ++i)
    if (name == kKindNames[i]) return static_cast<fw::TFieldKind>(i);
  // An unknown kind name loads as a data field.
  return fw::fkData;
}

bool IsCsvTextType(fw::TFieldType t) {
  return t == fw::ftString || t == fw::ftMemo || t == fw::ftFmtMemo || t == fw::ftFixedChar;
}

bool IsCsvBinaryType(fw::TFieldType t) {
  return t == fw::ftBytes || t == fw::ftVarBytes || t == fw::ftBlob || t == fw::ftGraphic ||
         t == fw::ftParadoxOle || t == fw::ftDBaseOle || t == fw::ftTypedBinary;
}

std::vector<bool> SelectWrittenFields(const fw::TDataSet& table, TorvMemTableSaveFlags flags, bool binary) {
  auto has = [flags](TorvMemTableSaveFlag f) { return (flags & SaveFlag(f)) != 0; };
  std::vector<bool> written(static_cast<std::size_t>(table.FieldCount()), false);
  for (int i = 0; i < table.FieldCount(); ++i) {
    const fw::TField& f = table.Fields(i);
    bool w = false;
    // A blob without mtfSaveBlobs stays unwritten. With it, w is already true, so a data,
    // calculated or lookup blob is written even without its kind's flag; only other kinds and the
    // visibility check clear it.
    if (IsBlobFieldType(f.DataType())) {
      if (!has(mtfSaveBlobs)) continue;
      w = true;
    }
    switch (f.FieldKind()) {
      case fw::fkData:
        // Only the binary format lets mtfSaveDeltas write data fields.
        if (has(mtfSaveData) || (binary && has(mtfSaveDeltas))) w = true;
        break;
      case fw::fkCalculated:
        if (has(mtfSaveCalculated)) w = true;
        break;
      case fw::fkLookup:
        if (has(mtfSaveLookup)) w = true;
        break;
      // InternalCalc, Aggregate and other kinds are never written.
      default:
        w = false;
    }
    // Visibility is checked last and overrides every flag above.
    if (!f.Visible() && !has(mtfSaveNonVisible)) w = false;
    written[static_cast<std::size_t>(i)] = w;
  }
  return written;
}

bool IndexFieldsDefined(const fw::TDataSet& table, const fw::TIndexDef& def, const std::vector<bool>& defined) {
  // Every named field must be found and marked defined; "Title;Hidden:D" fails when Hidden is not
  // written.
  for (const TorvFieldListItem& item : SplitFieldNames(def.Fields())) {
    const fw::TField* f = table.FindField(item.Name);
    if (f == nullptr) return false;
    const int i = f->Index();
    if (i < 0 || static_cast<std::size_t>(i) >= defined.size() || !defined[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}

void CheckFieldDefinition(const std::string& name, fw::TFieldType type, int size, int fieldCount) {
  (void)type;
  if (fieldCount > kMaxFieldDefs)
    throw EMemTableError(fw::Format("Too many field definitions (more than %d)", kMaxFieldDefs));
  if (size < 0 || size > kMaxFieldSize)
    throw EMemTableError(fw::Format("Invalid size %d of field %s", size, name.c_str()));
}

std::unique_ptr<fw::TField> CreateLoadedField(fw::TFieldType type, int size) {
  std::unique_ptr<fw::TField> f = fw::CreateFieldForType(type);
  // No field exists for the type: null is returned and the error is left to the caller.
  if (!f) return f;
  switch (type) {
    case fw::ftString: case fw::ftFixedChar: case fw::ftBytes: case fw::ftVarBytes:
      // Size 0 keeps the field's default size.
      if (size > 0) f->SetSize(size);
      break;
    case fw::ftBCD:
      // Its size counts decimals: 0 is a size of its own, not "unsized".
      f->SetSize(size);
      break;
    default:
      break;
  }
  return f;
}

// ---- save scope ---------------------------------------------------------------------

TorvSaveScope::TorvSaveScope(TorvCustomMemTable& table, TorvMemTableSaveFlags flags)
    : table_(table),
      filtered_(table.Filtered()),
      masterDetail_(TorvFormatAccess::MasterDetailOn(table)),
      range_(TorvFormatAccess::RangeSet(table)) {
  // These switches come after the old values were taken in the initializer list, which the
  // destructor restores.
  if ((flags & SaveFlag(mtfSaveFiltered)) != 0) TorvFormatAccess::SetFilteredQuietly(table, false);
  if ((flags & SaveFlag(mtfSaveIgnoreMasterDetail)) != 0) TorvFormatAccess::MasterDetailOn(table) = false;
  if ((flags & SaveFlag(mtfSaveIgnoreRange)) != 0) TorvFormatAccess::RangeSet(table) = false;
  table.ReportProgress(0, mtpcSave);
  table.Storage().Lock();
  locked_ = true;
  table.DisableControls();
  controls_ = true;
}

TorvSaveScope::~TorvSaveScope() {
  // Clear the override first so fields read the table's own current record again.
  TorvFormatAccess::OverrideRecord(table_) = nullptr;
  TorvFormatAccess::MasterDetailOn(table_) = masterDetail_;
  TorvFormatAccess::RangeSet(table_) = range_;
  TorvFormatAccess::SetFilteredQuietly(table_, filtered_);
  if (locked_) table_.Storage().Unlock();
  if (controls_) table_.EnableControls();
  // A destructor must not raise, so a failing progress handler is swallowed.
  try {
    table_.ReportProgress(100, mtpcSave);
  } catch (...) {
    // A failing progress handler cannot be reported from here.
  }
}

TorvStatusSelectionScope::TorvStatusSelectionScope(TorvCustomMemTable& table, TorvUpdateStatusSet selection)
    : filter_(TorvFormatAccess::StatusFilter(table)), saved_(filter_) {
  filter_ = selection;
}

TorvStatusSelectionScope::~TorvStatusSelectionScope() { filter_ = saved_; }

fw::TStream& DecompressedLoadStream(TorvCustomMemTable& table, fw::TStream& stream,
                                    std::unique_ptr<fw::TMemoryStream>& plain) {
  // Without a handler the given stream is used and plain stays empty.
  if (!table.OnDecompressLoad) return stream;
  plain = std::make_unique<fw::TMemoryStream>();
  table.OnDecompressLoad(stream, *plain);
  // Rewound so the reader starts at the first decompressed byte.
  plain->SetPosition(0);
  return *plain;
}

namespace {

// Whether the table can build an index from the definition: it names
// fields, each one of the table's that may be part of a key.
bool Buildable(TorvCustomMemTable& table, const fw::TIndexDef& def) {
  const std::vector<TorvFieldListItem> items = SplitFieldNames(def.Fields());
  // A definition naming no fields is not buildable.
  if (items.empty()) return false;
  for (const TorvFieldListItem& item : items)
    if (table.FindField(item.Name) == nullptr || !IsIndexableField(table.FindFieldRef(item.Name))) return false;
  return true;
}

void UpdateIndexesAfterLoad(TorvCustomMemTable& table, bool enableIndexes) {
  table.SetEnableIndexes(enableIndexes);
  if (table.Active()) {
    // The lock spans both marking and rebuilding; a closed table only gets its EnableIndexes
    // setting.
    TorvStorageLock lock(table.Storage());
    table.Storage().MarkAttachedIndexesDirty();
    table.Storage().UpdateAttachedIndexes(&table);
  }
}

}  // namespace

void DropUnbuildableIndexDefinitions(TorvCustomMemTable& table) {
  fw::TIndexDefs& defs = table.IndexDefs();
  // Walks backwards, so a Delete does not shift entries still to be checked.
  for (int i = defs.Count() - 1; i >= 0; --i)
    if (!Buildable(table, defs[i])) defs.Delete(i);
}

void ReportLoadStart(TorvCustomMemTable& table, std::exception_ptr& failure) {
  try {
    table.ReportProgress(0, mtpcLoad);
  } catch (...) {
    // The failure is kept, not raised, so the load can undo its settings first.
    failure = std::current_exception();
  }
}

void RestoreIndexesAfterLoad(TorvCustomMemTable& table, bool enableIndexes, std::exception_ptr& failure) {
  try {
    UpdateIndexesAfterLoad(table, enableIndexes);
  } catch (...) {
    if (!failure) failure = std::current_exception();
    // A definition the table cannot build (a file's, naming no field of
    // it) stops every index after it from being brought up to date, and
    // the records the load kept would be out of reach: it goes, and the
    // indexes are built without it.
    DropUnbuildableIndexDefinitions(table);
    try {
      UpdateIndexesAfterLoad(table, enableIndexes);
    } catch (...) {
      // The first failure is the one to report.
    }
  }
}

namespace {

// Computes the record, asks the table's acceptance and OnSaveRecord, and
// hands it to f when both let it through.
void SaveIfTaken(TorvCustomMemTable& table, TorvRecord* record, const std::function<void(TorvRecord*)>& f) {
  // Set before RecalcRecord so computed fields, the acceptance test and f all read this record; it
  // stays set after return.
  TorvFormatAccess::OverrideRecord(table) = record;
  table.RecalcRecord(record);
  if (!table.IsRecordAccepted(record, false)) return;
  bool accept = true;
  // The handler may set accept to false to leave the record out.
  if (table.OnSaveRecord) table.OnSaveRecord(table, accept);
  if (accept) f(record);
}

// The status selection that lets deleted records pass as well, unless the
// table selects by status itself.
TorvUpdateStatusSet WithDeletions(TorvCustomMemTable& table) {
  const TorvUpdateStatusSet own = TorvFormatAccess::StatusFilter(table);
  // Zero means the table selects nothing by status itself; any other value is its own selection
  // and wins.
  if (own != 0) return own;
  return static_cast<TorvUpdateStatusSet>((1u << kStatusUnmodified) | (1u << kStatusModified) |
                                          (1u << kStatusInserted) | (1u << kStatusDeleted));
}

}  // namespace

void ForEachSavedRecord(TorvCustomMemTable& table, bool deletions, const std::function<void(TorvRecord*)>& f) {
  TorvIndex* index = TorvFormatAccess::CurrentIndex(table);
  if (index == nullptr) return;
  // A stale index is reloaded before its count is read.
  if (!index->UpToDate()) index->ReloadIndex();
  const int count = index->Count();
  // Deleted records the index holds (a status selection with deletions
  // shows them there) are not visited twice.
  std::unordered_set<const TorvRecord*> deletedSeen;
  for (int i = 0; i < count; ++i) {
    // Every 100 records, percent is i*100/count, computed in long long so large counts do not
    // overflow; i = 300 of 1000 gives 30.
    if (i % 100 == 0) table.ReportProgress(static_cast<int>(static_cast<long long>(i) * 100 / count), mtpcSave);
    TorvRecord* record = index->Record(i);
    // Deleted records already in the index are remembered so the storage pass skips them.
    if (deletions && record->UpdateStatus == kStatusDeleted) deletedSeen.insert(record);
    SaveIfTaken(table, record, f);
  }
  if (deletions) {
    TorvCommon& storage = table.Storage();
    // The selection now admits deleted records for IsRecordAccepted, and goes back when the block
    // ends.
    TorvStatusSelectionScope shown(table, WithDeletions(table));
    const int slots = storage.RecordSlotCount();
    for (int id = 0; id < slots; ++id) {
      TorvRecord* record = storage.RecordInSlot(id);
      // Empty slots, live records and records visited above are skipped.
      if (record == nullptr || record->UpdateStatus != kStatusDeleted || deletedSeen.count(record) != 0) continue;
      SaveIfTaken(table, record, f);
    }
  }
  // Clear the override so fields read the cursor's record again; the early return above leaves it
  // as it was.
  TorvFormatAccess::OverrideRecord(table) = nullptr;
}

}  // namespace tables
