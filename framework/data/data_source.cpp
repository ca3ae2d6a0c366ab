#include "framework/data/data_source.h"

#include <algorithm>

#include "framework/data/dataset.h"

namespace fw {

TDataSource::~TDataSource() {
  // News that still reaches the source from here on is for no one.
  *alive_ = false;
  // Every link lets go, also after one whose reaction raised (a detail's
  // event as it loses its master): each has let go before it reacts, and a
  // destructor cannot pass the error on. One freed by an earlier one's
  // reaction has let go already.
  const std::vector<TDataLink*> links = dataLinks_;
  for (TDataLink* l : links) {
    if (!Listed(l)) continue;
    try {
      l->SetDataSource(nullptr);
    } catch (...) {
    }
  }
  try {
    SetDataSet(nullptr);
  } catch (...) {
  }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_) {
    dataSet_->RemoveDataSource(this);
    RemoveFreeNotification(dataSet_);
  }
  dataSet_ = dataSet;
  if (dataSet_) {
    dataSet_->AddDataSource(this);
    FreeNotification(dataSet_);
  }
  lastState_ = State();
  NotifyLinks(deUpdateState, 0);
}

void TDataSource::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  lastState_ = State();
  NotifyLinks(deUpdateState, 0);
}

void TDataSource::DataSetGone() {
  if (!dataSet_) return;
  RemoveFreeNotification(dataSet_);
  dataSet_ = nullptr;
  lastState_ = dsInactive;
  NotifyLinksThen(deUpdateState, 0, [this] {
    if (OnStateChange) OnStateChange(*this);
  });
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == dataSet_) DataSetGone();
  TComponent::Notification(component, operation);
}

TDataSetState TDataSource::State() const {
  if (!dataSet_ || !enabled_) return dsInactive;
  return dataSet_->State();
}

void TDataSource::Edit() {
  if (autoEdit_ && dataSet_ && State() == dsBrowse) dataSet_->Edit();
}

void TDataSource::AddDataLink(TDataLink* link) {
  if (std::find(dataLinks_.begin(), dataLinks_.end(), link) == dataLinks_.end())
    dataLinks_.push_back(link);
  if (dataSet_ && dataSet_->Active()) dataSet_->UpdateBufferCount();
}

bool TDataSource::Listed(const TDataLink* link) const {
  return std::find(dataLinks_.begin(), dataLinks_.end(), link) != dataLinks_.end();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  dataLinks_.erase(std::remove(dataLinks_.begin(), dataLinks_.end(), link), dataLinks_.end());
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) {
    NotifyLinksThen(event, info, [this] { ReportState(); });
    return;
  }
  if (!enabled_) return;
  NotifyLinksThen(event, info, [this, event, info] { RunDataEvents(event, info); });
}

void TDataSource::NotifyLinksThen(TDataEvent event, std::intptr_t info, const std::function<void()>& ownSteps) {
  // What the source drives itself hears the news as its links do, also when
  // one of them raises (a detail whose refresh failed); the first error
  // passes on once all have heard it.
  // A link's reaction may free the source (its form closing): then nothing
  // of it runs any more.
  const std::shared_ptr<const bool> alive = alive_;
  const std::function<void()> steps[] = {[this, event, info] { NotifyLinks(event, info); },
                                         [&alive, &ownSteps] {
                                           if (*alive) ownSteps();
                                         }};
  ForEachToTheEnd(steps, [](const std::function<void()>& step) { step(); });
}

void TDataSource::ReportState() {
  const TDataSetState s = State();
  if (s == lastState_) return;
  lastState_ = s;
  if (OnStateChange) OnStateChange(*this);
}

void TDataSource::RunDataEvents(TDataEvent event, std::intptr_t info) {
  switch (event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(*this, reinterpret_cast<TField*>(info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    default:
      break;
  }
}

void TDataSource::NotifyLinks(TDataEvent event, std::intptr_t info) {
  // Every link hears the news although one raises (a detail whose refresh
  // failed): none goes on showing what no longer is. A link freed, or
  // this source freed, by an earlier one's reaction is told no more.
  const std::shared_ptr<const bool> alive = alive_;
  const std::vector<TDataLink*> links = dataLinks_;
  ForEachToTheEnd(links, [this, &alive, event, info](TDataLink* l) {
    if (!*alive || !Listed(l)) return;
    if (event == deUpdateState)
      l->UpdateState();
    else
      l->DataEvent(event, info);
  });
}

TDataLink::~TDataLink() {
  if (dataSource_) dataSource_->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (dataSource_ == source) return;
  if (dataSource_) dataSource_->RemoveDataLink(this);
  dataSource_ = source;
  if (dataSource_) dataSource_->AddDataLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetBufferCount(int value) {
  if (value < 1) value = 1;
  bufferCount_ = value;
  TDataSet* ds = DataSet();
  if (ds && ds->Active()) ds->UpdateBufferCount();
}

int TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  if (!active_ || !ds) return 0;
  return std::min(ds->recordCount_, bufferCount_);
}

int TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  return active_ && ds ? ds->activeRecord_ : 0;
}

void TDataLink::SetActiveRecord(int index) {
  TDataSet* ds = DataSet();
  if (!active_ || !ds || index < 0 || index >= ds->recordCount_) return;
  ds->activeRecord_ = index;
}

bool TDataLink::Edit() {
  if (dataSource_ && !editing_) dataSource_->Edit();
  return editing_;
}

void TDataLink::UpdateRecord() {
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::UpdateState() {
  bool nowActive = dataSource_ && dataSource_->State() != dsInactive;
  if (nowActive != active_) {
    active_ = nowActive;
    ActiveChanged();
  }
  bool nowEditing = dataSource_ && (dataSource_->State() == dsEdit || dataSource_->State() == dsInsert ||
                                    dataSource_->State() == dsSetKey);
  if (nowEditing != editing_) {
    editing_ = nowEditing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
      DataSetChanged();
      break;
    case deDataSetScroll:
      DataSetScrolled(static_cast<int>(info));
      break;
    case deLayoutChange:
      LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    default:
      break;
  }
}

}  // namespace fw
