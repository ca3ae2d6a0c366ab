// TDataSource connects a dataset to the objects that show or follow it
// (grids, master links); TDataLink is one such follower. The dataset tells
// each source of every data event; a source tells its links.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/component.h"
#include "framework/data/data_types.h"

namespace fw {

class TDataSet;
class TDataLink;
class TField;

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* owner = nullptr) : TComponent(owner) {}
  // A source without owner showing dataSet.
  explicit TDataSource(TDataSet* dataSet) : TComponent(nullptr) { SetDataSet(dataSet); }
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;
  // Leaves the dataset and detaches every link; what a link raises as it
  // is detached (a detail losing its master) is dropped.
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Asks to be told when the dataset is freed, and forgets it then.
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // The dataset's state, dsInactive without a dataset or while disabled.
  TDataSetState State() const;
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool v) { autoEdit_ = v; }
  // Puts the dataset in edit state when AutoEdit allows it.
  void Edit();

  std::function<void(TDataSource& sender)> OnStateChange;
  // field is the changed field, or none for a record change.
  std::function<void(TDataSource& sender, TField* field)> OnDataChange;
  std::function<void(TDataSource& sender)> OnUpdateData;

  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);
  const std::vector<TDataLink*>& DataLinks() const { return dataLinks_; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TDataSet;
  // Tells the links, then runs the source's own events, also when a link
  // raises; the first error passes on.
  void DataEvent(TDataEvent event, std::intptr_t info);
  void NotifyLinks(TDataEvent event, std::intptr_t info);
  // NotifyLinks, then ownSteps also when a link raises; the first error
  // passes on.
  void NotifyLinksThen(TDataEvent event, std::intptr_t info, const std::function<void()>& ownSteps);
  // Remembers the state and runs OnStateChange when it changed.
  void ReportState();
  // OnDataChange or OnUpdateData for the event.
  void RunDataEvents(TDataEvent event, std::intptr_t info);
  // The dataset is being freed: forget it and tell the links.
  void DataSetGone();
  // Whether the link is still one of this source's links.
  bool Listed(const TDataLink* link) const;
  TDataSet* dataSet_ = nullptr;
  // False once the source is being freed; a step that outlives it (a
  // link's reaction freed it) reads this instead of the source.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool enabled_ = true;
  bool autoEdit_ = true;
  TDataSetState lastState_ = dsInactive;
  std::vector<TDataLink*> dataLinks_;
};

// A follower of one data source. Descendants override the hooks.
class TDataLink {
 public:
  TDataLink() = default;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;
  virtual ~TDataLink();

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  // True while the source's dataset is open.
  bool Active() const { return active_; }
  // Number of records this link wants to see at once (grids ask for more).
  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int value);
  // The records the dataset's buffer window holds (at most BufferCount),
  // and which of them is active. A control that paints several records
  // makes each active in turn and then restores the old index.
  int RecordCount() const;
  int ActiveRecord() const;
  // REQUIRES: the link is active; 0 <= index < RecordCount().
  void SetActiveRecord(int index);
  bool Editing() const { return editing_; }
  bool Edit();
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* /*field*/) {}
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, std::intptr_t info);
  void UpdateState();
  TDataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool updating_ = false;
  int bufferCount_ = 1;
};

}  // namespace fw
