// TorvCustomDeltaHandler: walks the records of one table and calls one
// handler per record by what happened to it since the versions were last
// accepted. A descendant overrides the handlers to pass the changes on; in
// this class they do nothing.
#pragma once

#include "framework/core/component.h"
#include "tables/record.h"

namespace tables {

class TorvCustomMemTable;

class TorvCustomDeltaHandler : public fw::TComponent {
 public:
  explicit TorvCustomDeltaHandler(fw::TComponent* owner = nullptr) : fw::TComponent(owner) {}
  // Unlinks itself from its table.
  ~TorvCustomDeltaHandler() override;

  // The table linked through its DeltaHandler property, or none.
  TorvCustomMemTable* Table() const { return table_; }

  // During a handler call: the record in its current form, and its oldest
  // kept version (the record itself when it has no older one).
  TorvRecord* NewestVersion() const { return newest_; }
  TorvRecord* OldestVersion() const { return oldest_; }

  virtual void HandleInserted() {}
  virtual void HandleDeleted() {}
  virtual void HandleModified() {}
  virtual void HandleUnmodified() {}
  // Visits every stored record of the table's storage, in slot order,
  // under the storage's lock (released on every way out), and calls
  // HandleUnmodified, HandleModified, HandleInserted or HandleDeleted. A
  // record inserted and then deleted counts as unmodified, one inserted and
  // then changed as inserted. Raises "Delta handler is not assigned to any
  // memorytables." without a table.
  virtual void WalkChanges();

 protected:
  void Notification(fw::TComponent* component, fw::TOperation operation) override;

 private:
  friend class TorvCustomMemTable;
  TorvCustomMemTable* table_ = nullptr;
  TorvRecord* newest_ = nullptr;
  TorvRecord* oldest_ = nullptr;
};

}  // namespace tables
