// Master/detail links (the detail sees only the records whose key fields
// hold the master's current values), what a new record gets before the
// user sees it, and the last auto-increment value.
#include <algorithm>
#include <climits>

#include "framework/data/data_source.h"
#include "framework/data/master_data_link.h"
#include "tables/mem_table.h"
#include "tables/record_storage.h"
#include "tables/value_compare.h"

namespace tables {

namespace {

constexpr const char* kSelfReference = "Selfreferencing master/detail relations not allowed.";

}  // namespace

fw::TMasterDataLink& TorvCustomMemTable::MasterLink() {
  if (!master_link_) {
    master_link_ = std::make_unique<fw::TMasterDataLink>(this);
    master_link_->OnMasterChange = [this](fw::TMasterDataLink&) { MasterChanged(); };
    master_link_->OnMasterDisable = [this](fw::TMasterDataLink&) { MasterDisabled(); };
  }
  return *master_link_;
}

fw::TDataSource* TorvCustomMemTable::MasterSource() const {
  return master_link_ ? master_link_->DataSource() : nullptr;
}

fw::TDataSource* TorvCustomMemTable::GetDataSource() { return MasterSource(); }

void TorvCustomMemTable::SetMasterSource(fw::TDataSource* source) {
  if (source != nullptr && IsLinkedTo(source)) fw::DatabaseError(kSelfReference, this);
  MasterLink().SetDataSource(source);
}

std::string TorvCustomMemTable::GetMasterFields() const {
  return master_link_ ? master_link_->FieldNames() : std::string();
}

void TorvCustomMemTable::SetMasterFields(const std::string& names) {
  master_fields_ = names;
  MasterLink().SetFieldNames(names);
}

void TorvCustomMemTable::SetDetailFields(const std::string& names) {
  detail_fields_ = names;
  if (cursor_open_) ParseLinkFields();
}

// The detail keys when there are any, else the current index's fields.
static const TorvFieldList& LinkKeyFields(const TorvFieldList& detail, const TorvIndex* index) {
  static const TorvFieldList none;
  if (detail.Count() > 0) return detail;
  return index != nullptr ? index->FieldList() : none;
}

void TorvCustomMemTable::ParseLinkFields() {
  detail_key_fields_.Clear();
  if (!detail_fields_.empty()) ParseFieldNames(*this, detail_key_fields_, detail_fields_);
  // A detail opened under an open master starts out on the master's record.
  if (master_link_ && master_link_->Active() && !master_link_->Fields().empty()) {
    const TorvFieldList& keys = LinkKeyFields(detail_key_fields_, current_index_);
    const int n = std::min(static_cast<int>(master_link_->Fields().size()), keys.Count());
    if (n == 0) return;
    StoreMasterKeys(keys, n);
  }
}

void TorvCustomMemTable::StoreMasterKeys(const TorvFieldList& keys, int n) {
  if (master_key_record_ == nullptr) {
    master_key_record_ = AllocateRecord(*storage_);
    tables::InitRecord(*storage_, master_key_record_);
  }
  // A master value that the detail's field cannot hold equals no detail
  // record: the detail then shows none, rather than an error or the record
  // of a wrapped value.
  master_key_unmatched_ = false;
  for (int i = 0; i < n; ++i)
    if (!StoreVariantInField(master_key_record_, *keys.Fields(i).Field, master_link_->Fields()[i]->Value(), true))
      master_key_unmatched_ = true;
}

bool TorvCustomMemTable::MasterDetailInForce() {
  if (!master_detail_on_ || !master_link_ || master_link_->DataSource() == nullptr) return false;
  if (master_link_->FieldNames().empty()) return false;
  return LinkKeyFields(detail_key_fields_, current_index_).Count() > 0;
}

bool TorvCustomMemTable::MasterDetailAccepts(TorvRecord* record) {
  if (master_key_record_ == nullptr) return true;
  if (master_key_unmatched_) return false;
  const TorvFieldList& keys = LinkKeyFields(detail_key_fields_, current_index_);
  const int n = static_cast<int>(master_link_->Fields().size());
  const int count = n == 0 || n >= keys.Count() ? 0 : n;
  return CompareRecordKeys(*storage_, keys, count, master_key_record_, record, false, false) == 0;
}

void TorvCustomMemTable::FreeMasterKeyRecord() {
  if (master_key_record_ == nullptr) return;
  ReleaseRecord(*storage_, master_key_record_, true, false);
  master_key_record_ = nullptr;
  master_key_unmatched_ = false;
}

void TorvCustomMemTable::MasterChanged() {
  if (master_link_->Fields().empty()) return;
  const TorvFieldList& keys = LinkKeyFields(detail_key_fields_, current_index_);
  if (keys.Count() == 0) return;
  const int n = std::min(static_cast<int>(master_link_->Fields().size()), keys.Count());
  StoreMasterKeys(keys, n);
  CheckBrowseMode();
  First();
}

void TorvCustomMemTable::MasterDisabled() {
  if (Active()) First();
}

// ---- new records and auto-increment ---------------------------------------------------

void TorvCustomMemTable::SetOwnValue(fw::TField& field, const fw::Variant& value) {
  // The table's own write, not the user's: a read-only field takes it. Its
  // OnValidate and OnChange handlers still write under the usual rules.
  fw::TField* const saved = own_write_field_;
  own_write_field_ = &field;
  try {
    field.SetValue(value);
  } catch (...) {
    own_write_field_ = saved;
    throw;
  }
  own_write_field_ = saved;
}

void TorvCustomMemTable::DoOnNewRecord() {
  if (master_link_ && master_link_->Active() && !master_link_->Fields().empty()) {
    const TorvFieldList& keys = LinkKeyFields(detail_key_fields_, current_index_);
    const int n = std::min(static_cast<int>(master_link_->Fields().size()), keys.Count());
    for (int i = 0; i < n; ++i) SetOwnValue(*keys.Fields(i).Field, master_link_->Fields()[i]->Value());
  }
  for (int i = 0; i < FieldCount(); ++i) {
    fw::TField& f = Fields(i);
    if (!f.DefaultExpression().empty()) SetOwnValue(f, fw::Variant(f.DefaultExpression()));
  }
  fw::TDataSet::DoOnNewRecord();
  if (auto_inc_field_ != nullptr && !auto_inc_from_data_) {
    const std::int64_t next = storage_->LastAutoIncValue() + 1;
    if (next > INT_MAX) throw EMemTableError("Auto-increment value out of range.");
    StoreVariantInField(RecordForState(), *auto_inc_field_, fw::Variant(static_cast<int>(next)));
    auto_inc_drawn_ = static_cast<std::int32_t>(next);
  } else {
    auto_inc_drawn_.reset();
  }
}

void TorvCustomMemTable::DoBeforePost() {
  fw::TDataSet::DoBeforePost();
  if (auto_inc_field_ == nullptr || auto_inc_field_->IsNull()) return;
  std::int32_t value = auto_inc_field_->AsInteger();
  TorvStorageLock lock(*storage_);
  // Another table on the storage may have posted the value drawn for this
  // new record meanwhile: an automatic value is drawn again.
  if (State() == fw::dsInsert && auto_inc_drawn_ && value == *auto_inc_drawn_ &&
      value <= storage_->LastAutoIncValue()) {
    const std::int64_t next = storage_->LastAutoIncValue() + 1;
    if (next > INT_MAX) throw EMemTableError("Auto-increment value out of range.");
    value = static_cast<std::int32_t>(next);
    StoreVariantInField(RecordForState(), *auto_inc_field_, fw::Variant(value));
  }
  auto_inc_drawn_.reset();
  if (value > storage_->LastAutoIncValue()) storage_->SetLastAutoIncValue(value);
}

void TorvCustomMemTable::FindAutoIncField() {
  auto_inc_field_ = nullptr;
  {
    // A storage that still holds records keeps its counter: restarting it
    // would hand out values those records already have.
    TorvStorageLock lock(*storage_);
    if (storage_->RecordSlotCount() == 0) {
      storage_->SetLastAutoIncValue(static_cast<std::int64_t>(storage_->AutoIncMinValue()) - 1);
    }
  }
  for (int i = 0; i < FieldCount(); ++i) {
    if (Fields(i).DataType() == fw::ftAutoInc) {
      auto_inc_field_ = &Fields(i);
      break;
    }
  }
}

}  // namespace tables
