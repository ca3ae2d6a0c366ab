// The table's life: construction with its defaults, destruction, form
// loading, properties, opening and closing, and the index selection.
#include "tables/mem_table.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "framework/core/exceptions.h"
#include "framework/data/blob_field.h"
#include "framework/data/boolean_field.h"
#include "framework/data/date_time_fields.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "framework/core/streams.h"
#include "framework/data/master_data_link.h"
#include "tables/blob_stream.h"
#include "tables/persistence.h"
#include "tables/delta_handler.h"
#include "tables/filter_expression.h"
#include "tables/record_storage.h"

namespace tables {

namespace {

constexpr const char* kTableMustBeClosed = "Table must be closed for this operation.";

constexpr TorvMemTableSaveFlags Flags(std::initializer_list<TorvMemTableSaveFlag> list) {
  TorvMemTableSaveFlags f = 0;
  for (TorvMemTableSaveFlag x : list) f |= SaveFlag(x);
  return f;
}

}  // namespace

TorvCustomMemTable::TorvCustomMemTable(fw::TComponent* owner)
    : fw::TDataSet(owner),
      storage_(std::make_shared<TorvCommon>(this)),
      indexes_(std::make_unique<TorvIndexes>(*this)),
      persistent_save_options_(
          Flags({mtfSaveData, mtfSaveNonVisible, mtfSaveIgnoreRange, mtfSaveIgnoreMasterDetail})),
      comma_text_options_(Flags({mtfSaveData})),
      all_data_options_(Flags({mtfSaveData, mtfSaveNonVisible, mtfSaveBlobs, mtfSaveFiltered,
                               mtfSaveIgnoreRange, mtfSaveIgnoreMasterDetail, mtfSaveDeltas})),
      progress_flags_(ProgressCode(mtpcLoad) | ProgressCode(mtpcSave) | ProgressCode(mtpcCopy)) {
  storage_->AttachTable(this);
  current_index_ = &indexes_->CreateRowOrderIndex();
  MasterLink();
}

TorvCustomMemTable::~TorvCustomMemTable() {
  // A persistent table freed while open is saved: the close below runs
  // with the table already inactive.
  try {
    if (Active()) {
      if (State() == fw::dsEdit || State() == fw::dsInsert) Cancel();
      WritePersistentFile(*this);
    }
  } catch (...) {
    // A destructor cannot report; the old file stays as it was.
  }
  Destroying();
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; the records are dropped below either way.
  }
  for (TorvBlobStream* s : streams_) s->TableGone();
  streams_.clear();
  FreeScratchRecords();
  SetDeltaHandler(nullptr);
  // Tables still attached get storages of their own before this one goes.
  DetachChildren();
  storage_->DetachTable(this);
  if (IsStorageOwner()) storage_->ClearRecords();
}

void TorvCustomMemTable::Loaded() {
  if (design_activation_) {
    fw::TDataSet::Loaded();
    return;
  }
  activation_blocked_ = true;
  try {
    fw::TDataSet::Loaded();
  } catch (...) {
    activation_blocked_ = false;
    throw;
  }
  activation_blocked_ = false;
}

void TorvCustomMemTable::SetActive(bool value) {
  if (value && activation_blocked_) return;
  fw::TDataSet::SetActive(value);
}

// ---- properties ----------------------------------------------------------------

void TorvCustomMemTable::SetAttachMaxCount(int n) {
  if (n == storage_->AttachMaxCount()) return;
  // A smaller list must still hold this table's own entry.
  if (n <= attach_position_) throw EMemTableError("Invalid argument.");
  storage_->SetAttachMaxCount(n);
}

void TorvCustomMemTable::SetAutoIncMinValue(int n) {
  TorvStorageLock lock(*storage_);
  storage_->SetAutoIncMinValue(n);
}

void TorvCustomMemTable::SetEnableIndexes(bool v) {
  enable_indexes_ = v;
  if (!v || !cursor_open_) return;
  // Indexes that missed changes while switched off are brought back. The
  // current one keeps the cursor on its record, whose place may differ
  // now, and the records shown are fetched again with their new numbers.
  bool currentLoaded = false;
  ReloadOrCloseOverEqualKeys([&] {
    TorvStorageLock lock(*storage_);
    for (int i = 0; i < indexes_->Count(); ++i) {
      TorvIndex* index = indexes_->Items(i);
      if (index->UpToDate()) continue;
      currentLoaded = currentLoaded || index == current_index_;
      index->ReloadIndex();
    }
  });
  if (currentLoaded) RefreshIfBrowsing();
}

void TorvCustomMemTable::ReloadOrCloseOverEqualKeys(const std::function<void()>& reload) {
  try {
    reload();
  } catch (...) {
    CloseOverEqualKeys();
    throw;
  }
}

void TorvCustomMemTable::CloseOverEqualKeys() {
  // The owner stays: its close would discard the records themselves.
  if (IsStorageOwner() || !enable_indexes_ || !cursor_open_) return;
  bool equal = false;
  try {
    TorvStorageLock lock(*storage_);
    for (int i = 0; i < indexes_->Count() && !equal; ++i) {
      TorvIndex& index = *indexes_->Items(i);
      equal = (index.Options() & fw::ixUnique) != 0 && (index.Options() & fw::ixNonMaintained) == 0 &&
              index.UpToDate() && index.HoldsEqualKeys();
    }
  } catch (...) {
    equal = true;  // an index that cannot be compared is no better
  }
  if (!equal) return;
  // During the open the persistent file is not read yet (or its read is
  // what failed): the close writes nothing over it, and has nothing of the
  // user's to lose by that, since the open never ended.
  if (in_after_open_) persistent_saved_ = true;
  try {
    Close();
  } catch (...) {
    // The update's failure is the one the caller needs to see.
  }
}

void TorvCustomMemTable::SetPerformance(TorvPerformance p) {
  // Only the layout reads it, when the owner next opens: records laid out
  // now keep their layout until then.
  storage_->SetPerformance(p);
}

void TorvCustomMemTable::SetStandalone(bool v) {
  if (v == storage_->Standalone()) return;
  if (cursor_open_) throw EMemTableError(kTableMustBeClosed);
  if (attached_to_ != nullptr) throw EMemTableError("Table is attached to another table.");
  storage_->SetStandalone(v);
}

void TorvCustomMemTable::SetEnableVersioning(bool v) { storage_->SetEnableVersioning(v); }
void TorvCustomMemTable::SetVersioningMode(TorvVersioningMode v) { storage_->SetVersioningMode(v); }
void TorvCustomMemTable::SetLanguageID(int v) { storage_->SetLanguageID(v); }
void TorvCustomMemTable::SetSortID(int v) { storage_->SetSortID(v); }
void TorvCustomMemTable::SetSubLanguageID(int v) { storage_->SetSubLanguageID(v); }
void TorvCustomMemTable::SetLocaleID(int v) { storage_->SetLocaleID(v); }
void TorvCustomMemTable::SetDataModified(bool v) { storage_->SetDataModified(v); }

void TorvCustomMemTable::SetStatusFilter(TorvUpdateStatusSet v) {
  const bool showedDeleted = ShowsDeletedRecords();
  // A pending edit is posted under the selection it was made in; a refused
  // post leaves the selection, and so what the indexes hold, as it was.
  if (Active()) CheckBrowseMode();
  const TorvUpdateStatusSet old = status_filter_;
  status_filter_ = v;
  if (!Active()) return;
  if (showedDeleted != ShowsDeletedRecords()) {
    // Records kept as deleted enter the indexes or leave them; an index
    // that refuses leaves the selection, and what every index holds, as
    // they were.
    try {
      indexes_->ReloadAllOrNone();
    } catch (...) {
      status_filter_ = old;
      throw;
    }
  }
  First();
}

void TorvCustomMemTable::SetFiltered(bool value) {
  fw::TDataSet::SetFiltered(value);
  if (value && cursor_open_ && !filter_expr_ && !Filter().empty()) BuildFilter();
  if (Active()) First();
}

void TorvCustomMemTable::SetFilterText(const std::string& value) {
  // Parsed first: a text that does not parse leaves the filter as it was.
  std::unique_ptr<TorvFilterExpression> parsed;
  if (cursor_open_) parsed = TorvFilterExpression::Build(*this, value);
  fw::TDataSet::SetFilterText(value);
  filter_expr_ = std::move(parsed);
  if (Active() && Filtered()) First();
}

void TorvCustomMemTable::SetIndexDefs(const fw::TIndexDefs& defs) { index_defs_.Assign(defs); }

void TorvCustomMemTable::ReportProgress(int percentage, TorvProgressCode code) {
  if (OnProgress && (progress_flags_ & ProgressCode(code)) != 0) OnProgress(*this, percentage, code);
}

// ---- indexes ------------------------------------------------------------------------

std::vector<TorvIndexDefInfo> TorvCustomMemTable::IndexDefInfos() const {
  std::vector<TorvIndexDefInfo> infos;
  for (int i = 0; i < index_defs_.Count(); ++i) {
    const fw::TIndexDef& d = index_defs_[i];
    infos.push_back(TorvIndexDefInfo{d.Name(), d.Fields(), d.Options()});
  }
  return infos;
}

void TorvCustomMemTable::UpdateIndexes() {
  if (UpdateIndexesFromDefs() && Active()) Refresh();
}

// A refresh would post the pending change; the post finds its record by
// identity, wherever the reload put it.
void TorvCustomMemTable::UpdateIndexesForOther() {
  if (UpdateIndexesFromDefs()) RefreshIfBrowsing();
}

bool TorvCustomMemTable::UpdateIndexesFromDefs() {
  TorvIndexes::UpdateResult result;
  ReloadOrCloseOverEqualKeys([&] {
    TorvStorageLock lock(*storage_);
    result = indexes_->UpdateFromDefs(IndexDefInfos());
  });
  if (result.currentRemoved) {
    index_field_names_.clear();
    index_name_.clear();
    if (position_ >= current_index_->Count()) position_ = current_index_->Count() - 1;
  }
  return result.refreshDue;
}

void TorvCustomMemTable::RebuildIndexes() {
  ReloadOrCloseOverEqualKeys([this] { indexes_->ReBuildAll(); });
}

void TorvCustomMemTable::SwitchToIndex(TorvIndex* index) {
  if (index == nullptr) index = indexes_->RowOrderIndex();
  if (index == current_index_) return;
  TorvRecord* remembered = nullptr;
  if (Active()) {
    CheckBrowseMode();
    remembered = CurrentStoredRecord();
  }
  if (index->Internal()) {
    index_field_names_.clear();
    index_name_.clear();
  } else {
    index_field_names_ = index->FieldNames();
    index_name_ = index->Name();
  }
  current_index_ = index;
  if (!index->UpToDate() && cursor_open_) index->ReloadIndex();
  if (position_ >= index->Count()) position_ = index->Count() - 1;
  if (!Active()) return;
  const int place = remembered != nullptr ? PositionOf(remembered) : -1;
  if (place >= 0 && IsRecordAccepted(index->Record(place), false)) {
    position_ = place;
    CursorPosChanged();
    Resync(fw::rmExact | fw::rmCenter);
  } else {
    First();
  }
}

void TorvCustomMemTable::SetIndexFieldNames(const std::string& names) {
  if (!cursor_open_) {
    index_field_names_ = names;
    return;
  }
  if (names.empty()) {
    SwitchToIndex(nullptr);
    return;
  }
  if (TorvIndex* index = indexes_->FindByFieldNames(names)) SwitchToIndex(index);
}

void TorvCustomMemTable::SetIndexName(const std::string& name) {
  if (!cursor_open_) {
    index_name_ = name;
    return;
  }
  if (name.empty()) {
    SwitchToIndex(nullptr);
    return;
  }
  if (TorvIndex* index = indexes_->FindByName(name)) SwitchToIndex(index);
}

bool TorvCustomMemTable::GetIsIndexField(fw::TField* field) {
  if (field == nullptr || current_index_ == nullptr) return false;
  const TorvFieldList& list = current_index_->FieldList();
  for (int i = 0; i < list.Count(); ++i)
    if (list.Fields(i).Field == field) return true;
  return false;
}

// ---- opening and closing -----------------------------------------------------------

void TorvCustomMemTable::InternalInitFieldDefs() {
  if (attached_to_ != nullptr) {
    CopyOwnerFieldDefs();
  } else if (!DefaultFields()) {
    fw::TFieldDefs& defs = FieldDefs();
    defs.Clear();
    for (int i = 0; i < FieldCount(); ++i) {
      fw::TField& f = Fields(i);
      if (f.FieldKind() != fw::fkData) continue;
      defs.Add(f.FieldName(), f.DataType(), f.Size(), f.Required());
    }
  }
  FindAutoIncField();
}

namespace {

TorvLayoutDef LayoutDefOf(const fw::TFieldDef& def, const fw::TDataSet& table) {
  TorvLayoutDef d;
  d.Name = def.Name();
  d.DisplayName = def.Name();
  d.DataType = def.DataType();
  d.Size = def.Size();
  for (int i = 0; i < table.FieldCount(); ++i) {
    fw::TField& f = table.Fields(i);
    if (f.FieldNo() == def.FieldNo() && f.FieldNo() > 0) {
      d.DisplayName = f.DisplayName();
      d.DataField = f.FieldKind() == fw::fkData;
      break;
    }
  }
  if (def.HasChildDefs()) {
    fw::TFieldDefs& children = const_cast<fw::TFieldDef&>(def).ChildDefs();
    for (int i = 0; i < children.Count(); ++i) d.Children.push_back(LayoutDefOf(children[i], table));
  }
  return d;
}

}  // namespace

void TorvCustomMemTable::OpenStorage() {
  OpenOwnerFirst();
  TorvStorageLock lock(*storage_);
  InternalInitFieldDefs();
  if (DefaultFields()) {
    if (FieldDefs().Count() == 0) throw EMemTableError("There must be at least one field");
    CreateFields();
  }
  SetBookmarkSize(static_cast<int>(sizeof(TorvTableBookmark)));
  BindFields(true);
  std::vector<TorvLayoutDef> defs;
  for (int i = 0; i < FieldDefs().Count(); ++i) defs.push_back(LayoutDefOf(FieldDefs()[i], *this));
  // Only the owner lays records out; the others read that layout.
  if (IsStorageOwner())
    storage_->ComputeRecordLayout(defs, CalcFieldsSize());
  else if (CalcFieldsSize() > storage_->CalcSize())
    throw EMemTableError("Calculated fields of an attached table must fit those of the table it is attached to.");
  cursor_open_ = true;
  position_ = -1;
  position_after_post_ = -1;
  try {
    indexes_->Clear();
    for (const TorvIndexDefInfo& def : IndexDefInfos()) indexes_->AddFromDef(def);
  } catch (...) {
    cursor_open_ = false;
    indexes_->Clear();
    throw;
  }
  current_index_ = indexes_->RowOrderIndex();
  FindAutoIncField();
  ParseLinkFields();
  before_close_done_ = false;
}

void TorvCustomMemTable::DoAfterOpen() {
  if (in_after_open_) return;
  in_after_open_ = true;
  try {
    {
      TorvStorageLock lock(*storage_);
      indexes_->MarkAllDirty();
    }
    UpdateIndexes();
    if (!index_field_names_.empty())
      SetIndexFieldNames(std::string(index_field_names_));
    else if (!index_name_.empty())
      SetIndexName(std::string(index_name_));
    // An attached table loads into records it shares: those there before
    // are not its to discard.
    std::vector<TorvRecord*> before;
    if (!IsStorageOwner() && Persistent()) before = StoredRecords();
    try {
      LoadHeldFormData(*this);
      ReadPersistentFile(*this);
    } catch (...) {
      // Open with the form's records or part of its file, the table would
      // at its close either write them over the whole file or drop what was
      // added since: it closes, discarding what it loaded, and the file
      // stays as it is.
      // The load's error is the one to report. The storage then holds none
      // of the file, which the next open reads again.
      persistent_hold_ = TorvPersistentHold{};
      try {
        if (!IsStorageOwner()) DeleteRecordsBut(before);
      } catch (...) {
      }
      try {
        CloseWithoutEvents();
      } catch (...) {
      }
      throw;
    }
    if (!Filter().empty()) BuildFilter();
    fw::TDataSet::DoAfterOpen();
  } catch (...) {
    in_after_open_ = false;
    throw;
  }
  in_after_open_ = false;
}

std::vector<TorvCustomMemTable*> TorvCustomMemTable::OtherOpenTables() const {
  std::vector<TorvCustomMemTable*> open;
  for (TorvTableHost* host : storage_->AttachedTables()) {
    auto* other = dynamic_cast<TorvCustomMemTable*>(host);
    if (other != nullptr && other != this && other->Active()) open.push_back(other);
  }
  return open;
}

void TorvCustomMemTable::RefuseDiscardingAttachedChanges() {
  if (!IsStorageOwner()) return;
  // Each persistent one runs its own before-close step now (a pending edit
  // cancelled, its BeforeClose event, its file saved): one that raises, a
  // save that fails or refuses over a partial load, stops the owner's close
  // while every record is still there. The other tables' events keep to the
  // close itself, which discards the records whatever an event raises.
  try {
    for (TorvCustomMemTable* other : OtherOpenTables())
      if (other->Persistent() && !other->PersistentFile().empty()) other->BeforeCloseStep();
  } catch (...) {
    ReopenAttachedCloseSteps();
    throw;
  }
}

void TorvCustomMemTable::ReopenAttachedCloseSteps() {
  // The tables stay open: their next close runs its before-close step again.
  for (TorvCustomMemTable* other : OtherOpenTables()) {
    other->persistent_written_ = other->persistent_saved_;
    other->persistent_saved_ = false;
    other->before_close_done_ = false;
  }
}

void TorvCustomMemTable::BeforeCloseStep() {
  if (State() == fw::dsEdit || State() == fw::dsInsert) Cancel();
  if (!before_close_done_ && !IsDestroying()) fw::TDataSet::DoBeforeClose();
  // Freed, the owner takes the records with it whatever happens.
  if (!IsDestroying()) RefuseDiscardingAttachedChanges();
  try {
    WritePersistentFile(*this);
  } catch (...) {
    if (IsStorageOwner() && !IsDestroying()) ReopenAttachedCloseSteps();
    throw;
  }
  before_close_done_ = true;
}

std::vector<TorvRecord*> TorvCustomMemTable::StoredRecords() const {
  TorvStorageLock lock(*storage_);
  std::vector<TorvRecord*> records;
  for (int id = 0; id < storage_->RecordSlotCount(); ++id)
    if (TorvRecord* r = storage_->RecordInSlot(id)) records.push_back(r);
  std::sort(records.begin(), records.end());
  return records;
}

void TorvCustomMemTable::DeleteRecordsBut(const std::vector<TorvRecord*>& kept) {
  TorvStorageLock lock(*storage_);
  for (TorvRecord* r : StoredRecords()) {
    if (std::binary_search(kept.begin(), kept.end(), r)) continue;
    try {
      storage_->ReflectInAttachedTables(this, kChangeDelete, -1, r, r);
    } catch (...) {
      continue;  // every index still holds it: it stays
    }
    storage_->DeleteRecord(r);
  }
  storage_->RefreshAttachedTables(this);
}

void TorvCustomMemTable::DoBeforeClose() { BeforeCloseStep(); }

void TorvCustomMemTable::CloseWithoutEvents() {
  if (!Active()) return;
  const bool editing = State() == fw::dsEdit || State() == fw::dsInsert;
  before_close_done_ = true;
  if (editing) {
    DetachStreams();
    storage_->ClearModifiedFlags();
  }
  fw::TDataSet::CloseWithoutEvents();
}

void TorvCustomMemTable::CloseTable() {
  try {
    Close();
  } catch (...) {
    if (Active()) {
      try {
        CloseWithoutEvents();
      } catch (...) {
        // The event's error is the one to report.
      }
    }
    throw;
  }
}

void TorvCustomMemTable::CloseStorage() {
  // A failed open closes too, but nothing was open to announce closing.
  if (!before_close_done_ && cursor_open_) BeforeCloseStep();
  DetachStreams();
  std::exception_ptr failure;
  {
    TorvStorageLock lock(*storage_);
    // Other tables on the storage close first, while they still see their
    // records; only the owner's close discards them, whatever the others'
    // events raised.
    if (IsStorageOwner()) {
      try {
        storage_->CloseAttachedTables(this);
      } catch (...) {
        failure = std::current_exception();
      }
      try {
        ClearAllRecords();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    indexes_->Clear();
    current_index_ = indexes_->RowOrderIndex();
  }
  cursor_open_ = false;
  position_ = -1;
  BindFields(false);
  FreeScratchRecords();
  if (failure) std::rethrow_exception(failure);
}

void TorvCustomMemTable::ClearAllRecords() {
  // The records go whatever OnProgress raises; its first error passes on.
  std::exception_ptr failure;
  try {
    ReportProgress(0, mtpcEmpty);
  } catch (...) {
    failure = std::current_exception();
  }
  DisableControls();
  try {
    storage_->EmptyAttachedTables();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  EnableControls();
  try {
    ReportProgress(100, mtpcEmpty);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

void TorvCustomMemTable::EmptyCursorAndIndexes() {
  if (State() == fw::dsEdit || State() == fw::dsInsert) Cancel();
  CursorPosChanged();
  indexes_->EmptyAll();
  current_index_ = indexes_->RowOrderIndex();
  position_ = -1;
  if (Active()) DataEvent(fw::deDataSetChange, 0);
}

void TorvCustomMemTable::RefreshIfBrowsing() {
  if (!Active() || State() != fw::dsBrowse) return;
  // Another table's change may have shifted the records under the cursor,
  // or loaded the current index afresh: the record shown is found again by
  // its identity, at its place now.
  CursorPosChanged();
  Refresh();
}

void TorvCustomMemTable::ResetFields() {
  // An attached table's fields mirror its owner's layout; replacing them
  // would close the owner and free every record it shares.
  if (attached_to_ != nullptr) throw EMemTableError("Table is attached to another table.");
  RefuseDiscardingAttachedChanges();
  storage_->CloseAttachedTables(nullptr);
  Close();
  DestroyFields();
}

void TorvCustomMemTable::FreeScratchRecords() {
  if (key_record_ != nullptr) {
    ReleaseRecord(*storage_, key_record_, true, false);
    key_record_ = nullptr;
  }
  filter_record_ = nullptr;
  override_record_ = nullptr;
  FreeMasterKeyRecord();
}

void TorvCustomMemTable::SetBlockReadSize(int value) {
  if (value == BlockReadSize()) return;
  if (value > 0 || value < -1) {
    fw::TDataSet::SetBlockReadSize(value);
    return;
  }
  fw::TDataSet::SetBlockReadSize(0);
  if (Active()) {
    CursorPosChanged();
    Resync(0);
  }
}

// ---- hooks for the engine core ----------------------------------------------------

bool TorvCustomMemTable::SetupFieldHook(int fieldNo, std::uint8_t& flags) {
  if (!OnSetupField) return false;
  for (int i = 0; i < FieldCount(); ++i) {
    if (Fields(i).FieldNo() == fieldNo) {
      OnSetupField(*this, Fields(i), flags);
      return true;
    }
  }
  return false;
}

bool TorvCustomMemTable::CompareFieldsHook(const std::uint8_t* keyValue, const std::uint8_t* otherValue,
                                           fw::TFieldType type, int options, bool& fullCompare, int& result) {
  if (!OnCompareFields) return false;
  OnCompareFields(*this, keyValue, otherValue, type, options, fullCompare, result);
  return true;
}

bool TorvCustomMemTable::DecompressFieldHook(const TorvFieldRef& field, const std::uint8_t* data,
                                             std::size_t size, std::vector<std::uint8_t>& out) {
  if (!OnDecompressField || field.Field == nullptr) return false;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  OnDecompressField(*this, *field.Field, bytes);
  out.assign(bytes.begin(), bytes.end());
  return true;
}

TorvFieldRef TorvCustomMemTable::RefOf(fw::TField& field, bool withName) const {
  TorvFieldRef r;
  r.Field = &field;
  r.FieldNo = field.FieldNo();
  r.DataType = field.DataType();
  r.Size = field.Size();
  r.CalcOffset = field.Offset();
  switch (field.FieldKind()) {
    case fw::fkData: r.Role = TorvFieldRole::Data; break;
    case fw::fkCalculated: r.Role = TorvFieldRole::Calculated; break;
    default: r.Role = TorvFieldRole::Other; break;
  }
  // The definition's type decides the stored form (an integer field may
  // hold an auto-increment column).
  if (r.FieldNo > 0) {
    fw::TFieldDefs& defs = const_cast<TorvCustomMemTable*>(this)->FieldDefs();
    const fw::TFieldDef* d = nullptr;
    if (r.FieldNo <= defs.Count() && defs[r.FieldNo - 1].FieldNo() == r.FieldNo)
      d = &defs[r.FieldNo - 1];
    else
      d = defs.Find(field.FieldName());
    if (d != nullptr) {
      r.DataType = d->DataType();
      r.Size = d->Size();
    }
  }
  if (withName) r.DisplayName = field.DisplayName();
  return r;
}

TorvFieldRef TorvCustomMemTable::FindFieldRef(const std::string& name) { return RefOf(FieldByName(name)); }

void TorvCustomMemTable::RecalcRecord(TorvRecord* record) {
  if (record == nullptr) return;
  GetCalcFields(reinterpret_cast<fw::TRecordBuffer>(record));
}

bool TorvCustomMemTable::FilterIndexHook(TorvIndex& index, TorvRecord* record, bool& accept) {
  if (!OnFilterIndex) return false;
  TorvRecord* saved = override_record_;
  override_record_ = record;
  try {
    accept = true;
    OnFilterIndex(*this, index, accept);
  } catch (...) {
    override_record_ = saved;
    throw;
  }
  override_record_ = saved;
  return true;
}

// ---- blob stream registry ---------------------------------------------------------------

void TorvCustomMemTable::RegisterStream(TorvBlobStream* stream) { streams_.push_back(stream); }

void TorvCustomMemTable::UnregisterStream(TorvBlobStream* stream) {
  streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

void TorvCustomMemTable::DetachStreams() {
  // They stay listed: the table still has to tell them when it goes away.
  for (TorvBlobStream* s : streams_) s->Detach();
}

void TorvCustomMemTable::CopyFieldProperties(fw::TField* source, fw::TField* target) {
  if (source == nullptr || target == nullptr || source == target) return;
  target->SetEditMask(source->EditMask());
  target->SetDisplayWidth(source->DisplayWidth());
  target->SetDisplayLabel(source->DisplayLabel());
  target->SetRequired(source->Required());
  target->SetReadOnly(source->ReadOnly());
  target->SetVisible(source->Visible());
  target->SetDefaultExpression(source->DefaultExpression());
  target->SetAlignment(source->Alignment());
  target->SetProviderFlags(source->ProviderFlags());
  // The type tests look at the source's class; a target of another class
  // keeps its own.
  if (auto* from = dynamic_cast<fw::TNumericField*>(source)) {
    if (auto* to = dynamic_cast<fw::TNumericField*>(target)) {
      to->SetDisplayFormat(from->DisplayFormat());
      to->SetEditFormat(from->EditFormat());
    }
  }
  if (auto* from = dynamic_cast<fw::TIntegerField*>(source)) {
    if (auto* to = dynamic_cast<fw::TIntegerField*>(target)) {
      to->SetMaxValue(from->MaxValue());
      to->SetMinValue(from->MinValue());
    }
  }
  if (auto* from = dynamic_cast<fw::TDateTimeField*>(source)) {
    if (auto* to = dynamic_cast<fw::TDateTimeField*>(target)) to->SetDisplayFormat(from->DisplayFormat());
  }
  if (auto* from = dynamic_cast<fw::TBooleanField*>(source)) {
    if (auto* to = dynamic_cast<fw::TBooleanField*>(target)) to->SetDisplayValues(from->DisplayValues());
  }
  if (auto* from = dynamic_cast<fw::TStringField*>(source)) {
    if (auto* to = dynamic_cast<fw::TStringField*>(target)) to->SetTransliterate(from->Transliterate());
  }
  if (auto* from = dynamic_cast<fw::TFloatField*>(source)) {
    if (auto* to = dynamic_cast<fw::TFloatField*>(target)) {
      to->SetMaxValue(from->MaxValue());
      to->SetMinValue(from->MinValue());
      to->SetPrecision(from->Precision());
      to->SetCurrency(from->Currency());
    }
  }
  if (auto* from = dynamic_cast<fw::TBCDField*>(source)) {
    if (auto* to = dynamic_cast<fw::TBCDField*>(target)) {
      to->SetMaxValue(from->MaxValue());
      to->SetMinValue(from->MinValue());
      to->SetCurrency(from->Currency());
    }
  }
  if (auto* from = dynamic_cast<fw::TBlobField*>(source)) {
    if (auto* to = dynamic_cast<fw::TBlobField*>(target)) {
      to->SetBlobType(from->BlobType());
      to->SetTransliterate(from->Transliterate());
    }
  }
  if (OnSetupFieldProperties) OnSetupFieldProperties(*this, *target);
}

}  // namespace tables
