/*
 * Resolves the ';'-separated master field names into fields_ whenever the link's activity or the
 * names change, then calls back only while the detail is active: OnMasterChange when the link is
 * active with fields, else OnMasterDisable.
 */
#include "framework/data/master_data_link.h"

#include <algorithm>

#include "framework/data/dataset.h"

namespace fw {

void TMasterDataLink::SetFieldNames(const std::string& names) {
  if (fieldNames_ == names) return;
  fieldNames_ = names;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  fields_.clear();
  if (Active() && DataSet()) {
    try {
      DataSet()->GetFieldList(fields_, fieldNames_);
    } catch (...) {
      fields_.clear();
      throw;
    }
  }
  if (detail_ && detail_->Active()) {
    if (Active() && !fields_.empty()) {
      if (OnMasterChange) OnMasterChange(*this);
    } else if (OnMasterDisable) {
      OnMasterDisable(*this);
    }
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (detail_ && detail_->Active()) detail_->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field) {
  if (!DataSource() || DataSource()->State() == dsSetKey) return;
  if (!detail_ || !detail_->Active() || fields_.empty()) return;
  // A null field means the whole record changed, while a named field counts only if it is one of
  // the linked fields.
  if (field && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) return;
  if (OnMasterChange) OnMasterChange(*this);
}

}  // namespace fw
