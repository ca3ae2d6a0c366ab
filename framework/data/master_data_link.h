// TMasterDataLink: the link a detail dataset keeps to its master's data
// source. It resolves the master's fields named in FieldNames and calls back
// when the master's current record changes or the link goes inactive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/data/data_source.h"

namespace fw {

class TMasterDataLink : public TDataLink {
 public:
  // detail: the dataset that owns the link.
  explicit TMasterDataLink(TDataSet* detail) : detail_(detail) {}

  TDataSet* Detail() const { return detail_; }
  // Master field names separated by ";". Setting it re-resolves the fields
  // (field-not-found error for an unknown name) and calls back as when the
  // link becomes active.
  const std::string& FieldNames() const { return fieldNames_; }
  void SetFieldNames(const std::string& names);
  // The master's fields named by FieldNames, resolved while active.
  const std::vector<TField*>& Fields() const { return fields_; }

  // The master moved to another record, or a master field in Fields changed.
  std::function<void(TMasterDataLink&)> OnMasterChange;
  // The link went inactive or has no fields.
  std::function<void(TMasterDataLink&)> OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* field) override;

 private:
  TDataSet* detail_;
  std::string fieldNames_;
  std::vector<TField*> fields_;
};

}  // namespace fw
