/*
 * Keeps a delta handler and a memory table pointing at each other, and walks the table's records
 * to report their changes. SetDeltaHandler sets both pointers and registers free notification, so
 * whichever of the two is destroyed first has its partner's pointer cleared through Notification.
 * WalkChanges takes the storage lock and reduces each record's version chain to one status. It
 * stores the newest and oldest versions where the handler methods read them, then calls the
 * matching handler.
 */
#include "tables/delta_handler.h"

#include "framework/data/master_data_link.h"
#include "tables/mem_table.h"

namespace tables {

TorvCustomDeltaHandler::~TorvCustomDeltaHandler() {
  // Going through the table clears table_ and removes the free notification the table registered.
  if (table_ != nullptr) table_->SetDeltaHandler(nullptr);
}

void TorvCustomDeltaHandler::Notification(fw::TComponent* component, fw::TOperation operation) {
  if (operation == fw::TOperation::opRemove && component == table_) table_ = nullptr;
  fw::TComponent::Notification(component, operation);
}

void TorvCustomDeltaHandler::WalkChanges() {
  if (table_ == nullptr) throw EMemTableError("Delta handler is not assigned to any memorytables.");
  TorvCommon& storage = table_->Storage();
  TorvStorageLock lock(storage);
  // Resets the versions on every way out, a throwing handler included, so NewestVersion and
  // OldestVersion are null outside a handler call.
  struct Clear {
    TorvCustomDeltaHandler& h;
    ~Clear() { h.newest_ = h.oldest_ = nullptr; }
  } clear{*this};
  const int count = storage.RecordSlotCount();
  // The bound is checked at every step: a handler may empty the table.
  for (int i = 0; i < count && i < storage.RecordSlotCount(); ++i) {
    TorvRecord* record = storage.RecordInSlot(i);
    if (record == nullptr) continue;
    TorvRecord* oldest = record;
    while (oldest->PrevVersion != nullptr) oldest = oldest->PrevVersion;
    // Inserted then deleted gives 0, any other delete 3, an insert later changed 2, and anything
    // else keeps the record's own status; a status that no case matches calls no handler.
    int status = 0;
    if (record->UpdateStatus == kStatusDeleted)
      status = oldest->UpdateStatus == kStatusInserted ? 0 : 3;
    else
      status = oldest->UpdateStatus == kStatusInserted ? 2 : record->UpdateStatus;
    newest_ = record;
    oldest_ = oldest;
    switch (status) {
      case kStatusUnmodified: HandleUnmodified(); break;
      case kStatusModified: HandleModified(); break;
      case kStatusInserted: HandleInserted(); break;
      case kStatusDeleted: HandleDeleted(); break;
      default: break;
    }
  }
}

// ---- the table's side of the link ----------------------------------------------------------

void TorvCustomMemTable::SetDeltaHandler(TorvCustomDeltaHandler* handler) {
  if (handler == delta_handler_) return;
  if (delta_handler_ != nullptr) {
    delta_handler_->table_ = nullptr;
    RemoveFreeNotification(delta_handler_);
  }
  delta_handler_ = handler;
  if (handler != nullptr) {
    // A handler serves one table: a previous table's link to it is cut before this table takes it.
    if (handler->table_ != nullptr && handler->table_ != this) handler->table_->delta_handler_ = nullptr;
    handler->table_ = this;
    FreeNotification(handler);
  }
}

void TorvCustomMemTable::Notification(fw::TComponent* component, fw::TOperation operation) {
  if (operation == fw::TOperation::opRemove && component != nullptr) {
    if (component == delta_handler_) {
      delta_handler_->table_ = nullptr;
      delta_handler_ = nullptr;
    }
    // A destroyed data source is detached from the master link before the base class sees the
    // removal.
    if (master_link_ && component == master_link_->DataSource()) master_link_->SetDataSource(nullptr);
  }
  fw::TDataSet::Notification(component, operation);
}

}  // namespace tables
