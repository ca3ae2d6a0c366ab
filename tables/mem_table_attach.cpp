// Tables sharing one storage: attaching and detaching, the field components
// an attached table takes over, the refresh of the other tables after a
// change, and the transaction levels over the storage's record versions.
#include <exception>
#include <vector>

#include "framework/data/field_factory.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/mem_table.h"
#include "tables/record_storage.h"

namespace tables {

void TorvCustomMemTable::SetAttachedTo(TorvCustomMemTable* value) {
  if (value == attached_to_) return;
  if (value == this) throw EMemTableError("Cant attach memorytable to it self.");
  // Everything that can be refused is refused before the table closes, so
  // a refused attach leaves table and records as they were.
  if (value != nullptr && value->attached_to_ != nullptr)
    throw EMemTableError("Cant attach to another table which itself is an attachment.");
  if (value != nullptr && IsStorageOwner()) {
    for (TorvTableHost* t : storage_->AttachedTables())
      if (t != nullptr && t != this) throw EMemTableError("Children are attached to this table.");
  }
  Close();
  if (attached_to_ != nullptr) LeaveStorage();
  if (value == nullptr) return;

  std::shared_ptr<TorvCommon> own = storage_;
  own->DetachTable(this);
  storage_ = value->storage_;
  try {
    storage_->AttachTable(this);
  } catch (...) {
    storage_ = own;
    storage_->AttachTable(this);
    throw;
  }
  own.reset();
  attached_to_ = value;
  {
    TorvStorageLock lock(*storage_);
    indexes_->EmptyAll();
    indexes_->Clear();
    current_index_ = indexes_->RowOrderIndex();
  }
  position_ = -1;
  CopyOwnerFieldDefs();
  const bool hadFields = FieldCount() > 0;
  for (int i = 0; i < value->FieldCount(); ++i) {
    fw::TField& source = value->Fields(i);
    if (FindField(source.FieldName()) != nullptr) continue;
    if (fw::TField* made = CreateFieldLike(source)) {
      CopyFieldProperties(&source, made);
      made->SetVisible(!hadFields);
    }
  }
}

void TorvCustomMemTable::LeaveStorage() {
  storage_->DetachTable(this);
  attached_to_ = nullptr;
  storage_ = std::make_shared<TorvCommon>(this);
  storage_->AttachTable(this);
  indexes_->EmptyAll();
  indexes_->Clear();
  current_index_ = indexes_->RowOrderIndex();
  position_ = -1;
}

void TorvCustomMemTable::DetachChildren() {
  if (!IsStorageOwner()) return;
  const std::vector<TorvTableHost*> tables = storage_->AttachedTables();
  for (TorvTableHost* t : tables) {
    auto* child = dynamic_cast<TorvCustomMemTable*>(t);
    if (child == nullptr || child == this) continue;
    try {
      child->SetAttachedTo(nullptr);
    } catch (...) {
      // Closing the child failed; it still leaves the storage, since the
      // storage goes with its owner.
      child->LeaveStorage();
    }
  }
}

void TorvCustomMemTable::OpenOwnerFirst() {
  if (attached_to_ != nullptr && !attached_to_->Active()) attached_to_->Open();
}

void TorvCustomMemTable::CopyOwnerFieldDefs() {
  if (attached_to_ == nullptr) return;
  if (!attached_to_->Active()) attached_to_->InternalInitFieldDefs();
  FieldDefs().Assign(attached_to_->FieldDefs());
}

fw::TField* TorvCustomMemTable::CreateFieldLike(const fw::TField& source) {
  const fw::TFieldType type = source.DataType();
  std::unique_ptr<fw::TField> field;
  if (type == fw::ftWideString || type == fw::ftGuid) {
    field = std::make_unique<fw::TStringField>();
  } else if (IsStorableFieldType(type)) {
    // A counterpart of the source field's own class.
    field = fw::CreateFieldForType(type);
  }
  if (!field) return nullptr;
  if (source.Size() > 0) field->SetSize(source.Size());
  field->SetFieldKind(source.FieldKind());
  field->SetFieldName(source.FieldName());
  field->SetKeyFields(source.KeyFields());
  field->SetLookupDataSet(source.LookupDataSet());
  field->SetLookupResultField(source.LookupResultField());
  field->SetLookupKeyFields(source.LookupKeyFields());
  if (auto* from = dynamic_cast<const fw::TBCDField*>(&source))
    if (auto* to = dynamic_cast<fw::TBCDField*>(field.get())) to->SetPrecision(from->Precision());
  return &AddField(std::move(field));
}

// ---- refresh after changes ------------------------------------------------------------

void TorvCustomMemTable::ShowStoredChangeElsewhere() {
  if (attached_auto_refresh_) storage_->RefreshAttachedTables(this);
}

void TorvCustomMemTable::DoAfterPost() {
  if (auto_reposition_ && position_after_post_ >= 0) {
    position_ = position_after_post_;
    position_after_post_ = -1;
    CursorPosChanged();
    Resync(0);
  }
  fw::TDataSet::DoAfterPost();
}



// ---- transactions -------------------------------------------------------------------------

void TorvCustomMemTable::TransactionBegin() {
  if (!cursor_open_) return;
  if (!storage_->EnableVersioning() || storage_->VersioningMode() != mtvmAllSinceCheckPoint)
    throw EMemTableError("Transactioning requires multiversion versioning.");
  storage_->IncTransactionLevel();
}

namespace {

// After a level closes every open table on the storage sees the records as
// they are now: records may have gone, so none may keep the old references.
// The level has ended whatever a rebuild says (a table closed over equal
// keys, maybe this one): the tables still open are refreshed, then the
// failure passes on.
void ReloadAfterLevel(TorvCommon& storage, TorvCustomMemTable& table) {
  std::exception_ptr failure;
  try {
    storage.RebuildAttachedIndexes();
  } catch (...) {
    failure = std::current_exception();
  }
  storage.RefreshAttachedTables(&table);
  if (table.Active()) table.Refresh();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void TorvCustomMemTable::TransactionAccept() {
  TorvStorageLock lock(*storage_);
  if (!cursor_open_ || storage_->TransactionLevel() <= 0) return;
  storage_->AcceptVersionLevel();
  storage_->DecTransactionLevel();
  ReloadAfterLevel(*storage_, *this);
}

bool TorvCustomMemTable::EditTakenBack() {
  TorvRecord* buffer = Rec(ActiveBuffer());
  if (buffer == nullptr) return false;
  const TorvRecord* stored = storage_->RecordOfBookmark(GetBookmarkEntry(*storage_, buffer, attach_position_), true);
  return stored != nullptr && storage_->LevelTakesBack(*stored);
}

void TorvCustomMemTable::TransactionDiscard() {
  TorvStorageLock lock(*storage_);
  if (!cursor_open_ || storage_->TransactionLevel() <= 0) return;
  CheckCanModify();
  // This table goes back to browsing; another table's pending edit of a
  // record the discard takes back would be posted over the version it
  // restores. Other pending work has nothing undone under it: a new record
  // has no version yet, and an edit of a record the level did not change,
  // or added without versioning, finds that record as it was.
  for (TorvTableHost* t : storage_->AttachedTables()) {
    auto* table = dynamic_cast<TorvCustomMemTable*>(t);
    if (table == nullptr || !table->Active()) continue;
    if (table == this ? table->State() == fw::dsEdit || table->State() == fw::dsInsert
                      : table->State() == fw::dsEdit && table->EditTakenBack())
      table->Cancel();
  }
  storage_->UndoVersionLevel();
  storage_->DecTransactionLevel();
  ReloadAfterLevel(*storage_, *this);
}

}  // namespace tables
