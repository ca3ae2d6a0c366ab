// The cursor over the current index: fetching, counting, record numbers,
// record acceptance, posting, adding and deleting records, and bookmarks.
#include <algorithm>
#include <cstring>
#include <optional>

#include "framework/core/exceptions.h"
#include "tables/blob_stream.h"
#include "tables/mem_table.h"
#include "tables/record_storage.h"

namespace tables {

// ---- positions --------------------------------------------------------------------

int TorvCustomMemTable::PositionOf(TorvRecord* stored) {
  TorvIndex* index = current_index_;
  if (stored == nullptr || index == nullptr) return -1;
  const int count = index->Count();
  for (int hint : {position_, position_after_post_})
    if (hint >= 0 && hint < count && index->Record(hint, cursor_finger_) == stored) return hint;
  TorvStorageLock lock(*storage_);
  int found = -1;
  index->FindRecordInIndex(stored, false, found);
  if (found >= 0 && found < count && index->Record(found) == stored) return found;
  // The slot may have been reused by another record: identity decides.
  auto& refs = index->References();
  auto it = std::find(refs.begin(), refs.end(), stored);
  return it == refs.end() ? -1 : static_cast<int>(it - refs.begin());
}

TorvRecord* TorvCustomMemTable::CurrentStoredRecord() const {
  if (!cursor_open_ || BufferedRecordCount() == 0) return nullptr;
  TorvRecord* active = Rec(ActiveBuffer());
  if (active == nullptr) return nullptr;
  return ReachableRecordOf(GetBookmarkEntry(*storage_, active, attach_position_));
}

TorvRecord* TorvCustomMemTable::ReachableRecordOf(const TorvBookmark& bookmark) const {
  return storage_->RecordOfBookmark(bookmark, ShowsDeletedRecords());
}

TorvRecord* TorvCustomMemTable::ReachableRecordOf(const void* handed) const {
  TorvTableBookmark b;
  std::memcpy(&b, handed, sizeof b);
  return b.Storage == storage_->Serial() ? ReachableRecordOf(b.Record) : nullptr;
}

// ---- acceptance ----------------------------------------------------------------------

bool TorvCustomMemTable::IsSelectionInForce() {
  TorvStorageLock lock(*storage_);
  if (status_filter_ != 0) return true;
  if (storage_->DeletedCount() > 0 && (status_filter_ & (1u << kStatusDeleted)) == 0) return true;
  if (Filtered() && (OnFilterRecord || filter_expr_)) return true;
  if (MasterDetailInForce()) return true;
  return range_set_;
}

bool TorvCustomMemTable::IsRecordAccepted(TorvRecord* record, bool force) {
  if (record == nullptr) return false;
  if (!force && !IsSelectionInForce()) return true;
  if (status_filter_ != 0) {
    if (record->UpdateStatus > 7 || (status_filter_ & (1u << record->UpdateStatus)) == 0) return false;
  } else if (record->UpdateStatus == kStatusDeleted) {
    return false;
  }
  const fw::TDataSetState old = SetTempState(fw::dsFilter);
  TorvRecord* savedFilter = filter_record_;
  filter_record_ = record;
  bool accepted = true;
  try {
    if (recalc_on_index_) RecalcRecord(record);
    if (MasterDetailInForce() && !MasterDetailAccepts(record)) accepted = false;
    if (accepted && (force || Filtered())) {
      if (OnFilterRecord) {
        bool accept = true;
        OnFilterRecord(*this, accept);
        accepted = accept;
      }
      if (accepted && filter_expr_) accepted = RecordMatchesFilter(record);
    }
  } catch (...) {
    filter_record_ = savedFilter;
    RestoreState(old);
    throw;
  }
  filter_record_ = savedFilter;
  RestoreState(old);
  return accepted;
}

// ---- cursor ------------------------------------------------------------------------------

void TorvCustomMemTable::InternalFirst() { position_ = -1; }

void TorvCustomMemTable::InternalLast() { position_ = current_index_->Count(); }

bool TorvCustomMemTable::NextVisible(bool force) {
  TorvIndex* index = current_index_;
  while (position_ < index->Count() - 1) {
    ++position_;
    if (IsRecordAccepted(index->Record(position_, cursor_finger_), force)) return true;
  }
  return false;
}

bool TorvCustomMemTable::PriorVisible(bool force) {
  TorvIndex* index = current_index_;
  if (position_ > index->Count()) position_ = index->Count();
  while (position_ >= 1) {
    --position_;
    if (IsRecordAccepted(index->Record(position_, cursor_finger_), force)) return true;
  }
  return false;
}

fw::TGetResult TorvCustomMemTable::FetchRecord(fw::TRecordBuffer buffer, fw::TGetMode mode, bool) {
  // The record a Locate found is chosen and copied in one hold of the
  // storage's lock, as the search found it; its calculated fields are
  // computed after the hold, as they are the application's code.
  std::optional<TorvStorageLock> hold;
  if (located_.has_value()) hold.emplace(*storage_);
  TorvIndex* index = current_index_;
  fw::TGetResult result = fw::grOK;
  switch (mode) {
    case fw::gmNext:
      if (!NextVisible(false)) result = fw::grEOF;
      break;
    case fw::gmPrior:
      if (!PriorVisible(false)) result = fw::grBOF;
      break;
    default:
      if (!TakeLocatedPlace() || position_ >= index->Count() || position_ < 0 ||
          !IsRecordAccepted(index->Record(position_, cursor_finger_), false))
        result = fw::grError;
      break;
  }
  if (result != fw::grOK) return result;
  TorvRecord* target = Rec(buffer);
  TorvRecord* stored = index->Record(position_, cursor_finger_);
  for (TorvBlobStream* s : streams_)
    if (s->Buffer() == target) s->Detach();
  FreeRecordBlobs(*storage_, target);
  tables::InitRecord(*storage_, target);
  CopyRecord(*storage_, stored, target);
  target->RecNo = position_;
  target->Stored = 0;
  SetBookmarkEntry(*storage_, target, attach_position_, TorvBookmark{stored->RecordID, stored->UniqueNo});
  tables::SetBookmarkFlag(*storage_, target, attach_position_, static_cast<std::uint8_t>(fw::bfCurrent));
  hold.reset();
  if (recalc_on_fetch_) GetCalcFields(buffer);
  return fw::grOK;
}

bool TorvCustomMemTable::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  UpdateCursorPos();
  CursorPosChanged();
  const int saved = position_;
  bool found;
  if (goForward) {
    if (restart) position_ = -1;
    found = NextVisible(true);
  } else {
    if (restart) position_ = current_index_->Count();
    found = PriorVisible(true);
  }
  if (!found) {
    position_ = saved;
    return false;
  }
  Resync(fw::rmExact | fw::rmCenter);
  SetFound(true);
  DoAfterScroll();
  return true;
}

// ---- counting and numbering --------------------------------------------------------------

int TorvCustomMemTable::GetRecordCount() {
  CheckActive();
  if (!IsSelectionInForce()) return current_index_->Count();
  int count = 0;
  TorvIndex* index = current_index_;
  for (int i = 0; i < index->Count(); ++i)
    if (IsRecordAccepted(index->Record(i), false)) ++count;
  return count;
}

std::vector<std::string> TorvCustomMemTable::VisibleBookmarks() {
  CheckActive();
  std::vector<std::string> bookmarks;
  const bool everyRecord = !IsSelectionInForce();
  bookmarks.reserve(static_cast<size_t>(current_index_->Count()));
  for (const auto& entry : current_index_->References()) {
    if (!everyRecord && !IsRecordAccepted(entry.record, false)) continue;
    const TorvTableBookmark b{TorvBookmark{entry.record->RecordID, entry.record->UniqueNo}, storage_->Serial()};
    bookmarks.emplace_back(reinterpret_cast<const char*>(&b), sizeof b);
  }
  return bookmarks;
}

int TorvCustomMemTable::GetRecNo() {
  if (!Active() || ActiveBuffer() == nullptr || BufferedRecordCount() == 0) return -1;
  const int n = Rec(ActiveBuffer())->RecNo;
  return n < 0 ? -1 : n + 1;
}

void TorvCustomMemTable::SetRecNo(int value) {
  CheckActive();
  // The current number is no move: a pending edit stays pending.
  if (value <= 0 || value > current_index_->Count() || value == GetRecNo()) return;
  CheckBrowseMode();
  if (value > current_index_->Count() || value == GetRecNo()) return;
  // Straight to the record: counting visible records would land elsewhere
  // while a selection hides some of them.
  if (!IsRecordAccepted(current_index_->Record(value - 1), false)) return;
  DoBeforeScroll();
  position_ = value - 1;
  CursorPosChanged();
  Resync(fw::rmExact | fw::rmCenter);
  DoAfterScroll();
}

// ---- new records, posting, deleting ---------------------------------------------------------

void TorvCustomMemTable::DoBeforeInsert() {
  rec_no_before_insert_ = GetRecNo();
  fw::TDataSet::DoBeforeInsert();
}

void TorvCustomMemTable::InternalInitRecord(fw::TRecordBuffer buffer) {
  TorvRecord* r = Rec(buffer);
  FreeRecordBlobs(*storage_, r);
  tables::InitRecord(*storage_, r);
}

void TorvCustomMemTable::CancelEditState() {
  DetachStreams();
  storage_->ClearModifiedFlags();
}

namespace {

// A new stored record must own every value it shows: a set flag without a
// value of its own (possible only in a buffer) becomes null.
void DropUnownedValues(const TorvCommon& storage, TorvRecord* record) {
  for (int i : storage.OutOfRecordFields()) {
    std::uint8_t* slot = record->Data + storage.FieldOffset(i);
    if (slot[0] != 0 && GetBlobRef(slot) == nullptr) slot[0] = 0;
  }
}

}  // namespace

TorvRecord* TorvCustomMemTable::StoreNewRecord(TorvRecord* buffer, int hint) {
  storage_->CheckUniqueInAttachedTables(buffer, nullptr);
  TorvRecord* record = DuplicateRecord(*storage_, buffer, true);
  // A new record starts its own history, whatever header the buffer held.
  record->PrevVersion = nullptr;
  record->UpdateStatus = kStatusUnmodified;
  DropUnownedValues(*storage_, record);
  try {
    storage_->AddRecordSlot(record);
  } catch (...) {
    ReleaseRecord(*storage_, record, true, false);
    throw;
  }
  // Records read from a file belong to no open level: a discard keeps or
  // drops a load as a whole, and a load keeps what the file held.
  record->TransactionLevel = loading_records_ ? 0 : storage_->TransactionLevel();
  record->Stored = 1;
  position_after_post_ = -1;
  try {
    storage_->ReflectInAttachedTables(this, kChangeInsert, hint, record, record);
  } catch (...) {
    // Every index that took the record has given it up again: the record
    // leaves its slot, and nothing else of the failed post remains.
    storage_->DeleteRecord(record);
    throw;
  }
  return record;
}

// The buffer's header is as it was when the record was fetched: another
// table may have changed the record since, and the end of a level may have
// freed the versions it names. The stored record keeps its own identity,
// status, level and chain of versions; only a version this post makes goes
// before the chain, and with it the current level and the modified status.
// Without a version the level stays, so no discard undoes what an earlier
// level committed.
void TorvCustomMemTable::TakeStoredHeader(TorvRecord* buffer, const TorvRecord* stored, TorvRecord* version) {
  buffer->RecordID = stored->RecordID;
  buffer->UniqueNo = stored->UniqueNo;
  buffer->UpdateStatus = version != nullptr ? std::uint8_t{kStatusModified} : stored->UpdateStatus;
  buffer->PrevVersion = version != nullptr ? version : stored->PrevVersion;
  buffer->TransactionLevel = version != nullptr ? storage_->TransactionLevel() : stored->TransactionLevel;
}

// The record that was current when the insert began is found by identity:
// records before it may have come or gone since (another table's post, a
// discard), which moves it away from the number noted then.
int TorvCustomMemTable::InsertHint(TorvRecord* buffer) {
  if (rec_no_before_insert_ < 1) return rec_no_before_insert_;
  const int place = PositionOf(ReachableRecordOf(GetBookmarkEntry(*storage_, buffer, attach_position_)));
  return place >= 0 ? place + 1 : rec_no_before_insert_;
}

void TorvCustomMemTable::PostEditBuffer() {
  TorvStorageLock lock(*storage_);
  DetachStreams();
  TorvRecord* buffer = Rec(ActiveBuffer());
  TorvRecord* placed = nullptr;
  if (State() == fw::dsEdit) {
    // The stored record is found by identity: another table may have
    // shifted the cursor's position since the edit began.
    TorvRecord* stored = storage_->RecordOfBookmark(GetBookmarkEntry(*storage_, buffer, attach_position_));
    if (stored == nullptr) fw::DatabaseError("Record not found", this);
    storage_->CheckUniqueInAttachedTables(buffer, stored);
    TorvRecord* version = nullptr;
    if (storage_->EnableVersioning() && Modified() &&
        (storage_->VersioningMode() == mtvmAllSinceCheckPoint || stored->UpdateStatus == kStatusUnmodified)) {
      version = DuplicateRecord(*storage_, stored, true);
      version->Stored = 1;
    }
    const TorvRecord fetched = *buffer;
    TakeStoredHeader(buffer, stored, version);
    const int hint = PositionOf(stored);
    position_after_post_ = -1;
    try {
      storage_->ReflectInAttachedTables(this, kChangeModify, hint, stored, buffer);
    } catch (...) {
      *buffer = fetched;
      if (version != nullptr) ReleaseRecord(*storage_, version, true, false);
      throw;
    }
    // The buffer's record number is this table's place for the record,
    // which the indexes have used; the stored record keeps its own.
    const std::int32_t placeNo = stored->RecNo;
    MoveRecordContents(*storage_, buffer, stored);
    stored->RecNo = placeNo;
    stored->Stored = 1;
    placed = stored;
  } else {
    const bool appended = tables::GetBookmarkFlag(*storage_, buffer, attach_position_) == fw::bfEOF;
    placed = StoreNewRecord(buffer, appended ? -1 : InsertHint(buffer));
    FreeRecordBlobs(*storage_, buffer);
  }
  storage_->SetDataModified(true);
  storage_->ClearModifiedFlags();
  // The cursor follows the record to its place (a selection may hide it;
  // then it stays where it was).
  const int place = PositionOf(placed);
  if (place >= 0) position_ = place;
  // AutoReposition goes to the posted record as found here: the indexes
  // placed it by the buffer's record number, which in a buffer fetched
  // before another table's change may name another record by now.
  position_after_post_ = place;
  SetBookmarkEntry(*storage_, buffer, attach_position_, TorvBookmark{placed->RecordID, placed->UniqueNo});
  tables::SetBookmarkFlag(*storage_, buffer, attach_position_, static_cast<std::uint8_t>(fw::bfCurrent));
}

void TorvCustomMemTable::InternalAddRecord(fw::TRecordBuffer buffer, bool append) {
  TorvStorageLock lock(*storage_);
  // Before the record under the cursor, as a post of an insert would put it.
  const int count = current_index_->Count();
  const int hint = append || position_ < 0 || position_ >= count ? -1 : position_ + 1;
  TorvRecord* record = StoreNewRecord(Rec(buffer), hint);
  storage_->SetDataModified(true);
  const int place = PositionOf(record);
  if (place >= 0) position_ = place;
}

void TorvCustomMemTable::InternalDelete() {
  TorvStorageLock lock(*storage_);
  DetachStreams();
  TorvRecord* stored = CurrentStoredRecord();
  // A buffer whose record another table deleted meanwhile deletes nothing:
  // the record now at the cursor's place is not the one shown. Nor does a
  // record kept as deleted, which a status selection may show, go twice.
  if ((stored == nullptr || stored->UpdateStatus == kStatusDeleted) && BufferedRecordCount() > 0 &&
      ActiveBuffer() != nullptr && GetBookmarkEntry(*storage_, Rec(ActiveBuffer()), attach_position_).RecordID >= 0)
    fw::DatabaseError("Record not found", this);
  if (stored == nullptr && position_ >= 0 && position_ < current_index_->Count())
    stored = current_index_->Record(position_);
  if (stored == nullptr) return;
  const int hint = PositionOf(stored);
  if (storage_->EnableVersioning()) {
    // Marked before the indexes hear of it: they keep a record kept as
    // deleted where a table shows such records, and its place in the row
    // order for a discard that brings it back.
    TorvRecord* version = DuplicateRecord(*storage_, stored, true);
    version->Stored = 1;
    const std::uint8_t oldStatus = stored->UpdateStatus;
    const std::int32_t oldLevel = stored->TransactionLevel;
    stored->PrevVersion = version;
    stored->UpdateStatus = kStatusDeleted;
    stored->TransactionLevel = storage_->TransactionLevel();
    try {
      storage_->ReflectInAttachedTables(this, kChangeDelete, hint, stored, stored);
    } catch (...) {
      stored->PrevVersion = version->PrevVersion;
      stored->UpdateStatus = oldStatus;
      stored->TransactionLevel = oldLevel;
      version->PrevVersion = nullptr;
      ReleaseRecord(*storage_, version, true, false);
      throw;
    }
    if (hint >= 0) position_ = hint;
    storage_->SetDeletedCount(storage_->DeletedCount() + 1);
    return;
  }
  storage_->ReflectInAttachedTables(this, kChangeDelete, hint, stored, stored);
  if (hint >= 0) position_ = hint;
  storage_->DeleteRecord(stored);
  storage_->SetDataModified(true);
}

// ---- bookmarks ------------------------------------------------------------------------------

void TorvCustomMemTable::GetBookmarkData(fw::TRecordBuffer buffer, void* data) {
  const TorvTableBookmark b{GetBookmarkEntry(*storage_, Rec(buffer), attach_position_), storage_->Serial()};
  std::memcpy(data, &b, sizeof b);
}

fw::TBookmarkFlag TorvCustomMemTable::GetBookmarkFlag(fw::TRecordBuffer buffer) {
  return static_cast<fw::TBookmarkFlag>(tables::GetBookmarkFlag(*storage_, Rec(buffer), attach_position_));
}

void TorvCustomMemTable::SetBookmarkFlag(fw::TRecordBuffer buffer, fw::TBookmarkFlag flag) {
  tables::SetBookmarkFlag(*storage_, Rec(buffer), attach_position_, static_cast<std::uint8_t>(flag));
}

void TorvCustomMemTable::SetBookmarkData(fw::TRecordBuffer buffer, const void* data) {
  TorvTableBookmark b;
  std::memcpy(&b, data, sizeof b);
  SetBookmarkEntry(*storage_, Rec(buffer), attach_position_,
                   b.Storage == storage_->Serial() ? b.Record : TorvBookmark{});
}

void TorvCustomMemTable::InternalGotoBookmark(const void* bookmark) {
  if (bookmark == nullptr) throw EMemTableError(fw::Format("Bookmark %d not found.", -200));
  TorvStorageLock lock(*storage_);
  TorvRecord* record = ReachableRecordOf(bookmark);
  if (record == nullptr) return;
  const int place = PositionOf(record);
  // A record the table does not show is as good as absent: the cursor
  // stays rather than standing on it.
  if (place >= 0 && IsRecordAccepted(record, false)) position_ = place;
}

bool TorvCustomMemTable::BookmarkValid(const void* bookmark) {
  CursorPosChanged();
  if (bookmark == nullptr) return false;
  // Another thread's post may grow the slot list (and free its old block)
  // or empty the slot.
  TorvStorageLock lock(*storage_);
  return ReachableRecordOf(bookmark) != nullptr;
}

int TorvCustomMemTable::CompareBookmarks(const void* a, const void* b) {
  auto absentRule = [](bool hasA, bool hasB, int& result) {
    if (hasA && hasB) return false;
    result = !hasA && !hasB ? 0 : (hasA ? -1 : 1);
    return true;
  };
  int result = 0;
  if (absentRule(a != nullptr, b != nullptr, result)) return result;
  TorvStorageLock lock(*storage_);
  TorvRecord* ra = ReachableRecordOf(a);
  TorvRecord* rb = ReachableRecordOf(b);
  if (absentRule(ra != nullptr, rb != nullptr, result)) return result;
  if (ra == rb) return 0;
  // By place in the current order; records outside it sort after those in it.
  const int pa = PositionOf(ra);
  const int pb = PositionOf(rb);
  if (absentRule(pa >= 0, pb >= 0, result)) return result != 0 ? result : (ra->RecordID < rb->RecordID ? -1 : 1);
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

}  // namespace tables
