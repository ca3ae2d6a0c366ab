/*
 * Runs a dataset over a cursor that a descendant supplies, and keeps a ring of record buffers as a
 * window onto it. Navigation, refresh and the edit, insert, post, cancel and delete steps all move
 * or refill that ring through GetNextRecord, GetPriorRecord and Resync. Each of these steps then
 * reports what changed through DataEvent, which passes it to the data sources unless controls are
 * disabled. The state goes from inactive through opening to browse and the editing states, and
 * most operations first settle a pending edit with CheckBrowseMode. The dataset also owns its
 * fields: it creates them from the field defs, binds them to those defs and computes calculated
 * and lookup values into a calc buffer.
 */
#include "framework/data/dataset.h"

#include <algorithm>

#include "framework/data/data_source.h"
#include "framework/data/field_factory.h"
#include "framework/data/numeric_fields.h"

namespace fw {

// Never returns: it always throws EDatabaseError. A non-empty component name becomes a prefix, so
// "Record not found" on a dataset named Orders reads "Orders: Record not found".
void DatabaseError(const std::string& message, const std::string& componentName) {
  if (componentName.empty()) throw EDatabaseError(message);
  throw EDatabaseError(componentName + ": " + message);
}

void DatabaseError(const std::string& message, const TDataSet* dataSet) {
  // A null dataset gives an empty name, so the message goes out without a prefix.
  DatabaseError(message, dataSet ? dataSet->Name() : std::string());
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), formatSettings_(UserFormatSettings()) {}

TDataSet::~TDataSet() {
  // The descendant has closed already when it could; what is left are the
  // buffers it handed out, which only it can free. They were freed by
  // CloseCursor; here only the fields and data sources remain.
  // Each source forgets the dataset before it reports that; a report that
  // raises cannot leave a destructor. One freed by another's report has
  // left the list.
  while (!dataSources_.empty()) {
    // The source is taken off the list before it is told, so one that another source's report
    // frees is never reached.
    TDataSource* s = dataSources_.front();
    dataSources_.erase(dataSources_.begin());
    try {
      // A report that raises is dropped, because a destructor must not let an exception out.
      s->DataSetGone();
    } catch (...) {
    }
  }
  // The owned fields forget this dataset before the owning list frees them.
  for (auto& f : ownedFields_) f->dataSet_ = nullptr;
  fields_.clear();
  ownedFields_.clear();
}

// ---------------------------------------------------------------- component

void TDataSet::Loaded() {
  TComponent::Loaded();
  // SetActive only records the wish while loading; the open waits until every streamed property
  // has been set.
  if (streamedActive_) {
    streamedActive_ = false;
    SetActive(true);
  }
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
  // Pairs with the FreeNotification that AddField asks for: a lookup dataset that is going away is
  // forgotten by every field that points at it.
  if (operation == TOperation::opRemove && component != nullptr)
    for (auto& f : ownedFields_)
      if (f->lookupDataSet_ == component) f->lookupDataSet_ = nullptr;
  TComponent::Notification(component, operation);
}

// ---------------------------------------------------------------- state

void TDataSet::CheckActive() {
  if (state_ == dsInactive) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckInactive() {
  if (state_ != dsInactive) DatabaseError("Cannot perform this operation on an open dataset", this);
}

void TDataSet::SetState(TDataSetState value) {
  // Setting the same state again sends no event and keeps the modified flag.
  if (state_ == value) return;
  state_ = value;
  // Every real state change clears the modified flag, so a fresh edit starts unmodified.
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

// Switches state without a deUpdateState report. The raised disable count holds back source
// notifications until RestoreState, so the two calls must always be paired.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
  TDataSetState old = state_;
  state_ = value;
  ++disableCount_;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) {
  state_ = value;
  --disableCount_;
}

void TDataSet::SetActive(bool value) {
  // While the component is loading, the value is only remembered; Loaded opens the dataset
  // afterwards.
  if (IsLoading()) {
    streamedActive_ = value;
    return;
  }
  if (Active() == value) return;
  if (value) {
    DoBeforeOpen();
    OpenCursor();
  } else {
    // While the component is being destroyed, the close runs without the BeforeClose and
    // AfterClose handlers.
    if (!IsDestroying()) DoBeforeClose();
    EnterInactiveState();
    if (!IsDestroying()) DoAfterClose();
  }
}

void TDataSet::EnterInactiveState() {
  try {
    SetState(dsInactive);
  } catch (...) {
    // A data source's report of the new state raised: a dataset that
    // reads as closed holds no cursor (an owner's records go with it).
    CloseCursor();
    throw;
  }
  // CloseCursor runs on both paths, so the dataset never reads as inactive while it still holds a
  // cursor.
  CloseCursor();
}

void TDataSet::CloseWithoutEvents() {
  if (state_ == dsInactive) return;
  EnterInactiveState();
}

void TDataSet::OpenCursor() {
  internalOpenComplete_ = false;
  // dsOpening is set directly: the sources are not told until the open has succeeded.
  state_ = dsOpening;
  try {
    // The fields count as default fields when none existed before the open, and CloseCursor
    // destroys them again.
    defaultFields_ = fields_.empty();
    OpenStorage();
    internalOpenComplete_ = true;
    // Sizes the ring to the largest window any link asks for; since the cursor is open by now,
    // this also fetches the first records.
    UpdateBufferCount();
    bof_ = true;
  } catch (...) {
    // The failed open was never reported, so the state is reset without an event.
    state_ = dsInactive;
    try {
      CloseCursor();
    } catch (...) {
      // The first failure is the one the caller needs to see.
    }
    throw;
  }
  try {
    SetState(dsBrowse);
  } catch (...) {
    // A data source's report of the opened state raised before the
    // descendant's after-open step (where a table may load its data): the
    // open is cut short, and a dataset open without its data would lose
    // it at its close. It closes as it stands.
    try {
      CloseWithoutEvents();
    } catch (...) {
      // The first error is the one reported.
    }
    throw;
  }
  DoAfterOpen();
  // AfterScroll runs only when the open found at least one record.
  if (!IsEmpty()) DoAfterScroll();
}

void TDataSet::CloseCursor() {
  // Everything below runs even when CloseStorage raises: the buffers are freed and the default
  // fields destroyed, and only then does the saved error pass on.
  blockReadSize_ = 0;
  internalOpenComplete_ = false;
  ClearBuffers();
  std::exception_ptr failure;
  try {
    CloseStorage();
  } catch (...) {
    failure = std::current_exception();
  }
  SetBufListSize(0);
  bufferCount_ = 0;
  if (defaultFields_) DestroyFields();
  defaultFields_ = false;
  if (failure) std::rethrow_exception(failure);
}

void TDataSet::UpdateBufferCount() {
  int count = 1;
  // The ring is as large as the largest BufferCount of any link on any source, and never less than
  // 1. Links asking for 1 and 10 give 10.
  for (TDataSource* s : dataSources_)
    for (TDataLink* l : s->dataLinks_) count = std::max(count, l->BufferCount());
  SetBufferCount(count);
}

void TDataSet::SetBufListSize(int count) {
  // The ring keeps one buffer more than it shows: the fetch target.
  int want = count > 0 ? count + 1 : 0;
  while (static_cast<int>(buffers_.size()) > want) {
    TRecordBuffer b = buffers_.back();
    buffers_.pop_back();
    // A slot can hold null when AllocRecordBuffer raised, and that slot is not freed.
    if (b) FreeRecordBuffer(b);
  }
  while (static_cast<int>(buffers_.size()) < want) {
    // The slot is pushed empty before the allocation, so a raising AllocRecordBuffer loses no
    // buffer and leaves only a null slot behind.
    buffers_.push_back(nullptr);
    buffers_.back() = AllocRecordBuffer();
  }
}

void TDataSet::SetBufferCount(int count) {
  if (bufferCount_ == count) return;
  // Shrinking rotates records off the front until the active one fits. With 10 records, active
  // index 7 and a new count of 3, seven buffers move to the back, active becomes 0, and records 7
  // to 9 stay. With active index 2, two move, and records 2 to 4 stay with active 0.
  if (recordCount_ > count) {
    // Keep the active record inside the smaller window.
    int drop = std::min(activeRecord_, recordCount_ - count);
    for (int i = 0; i < drop; ++i) MoveBuffer(0, recordCount_);
    activeRecord_ -= drop;
    recordCount_ = count;
    if (activeRecord_ >= recordCount_) activeRecord_ = recordCount_ - 1;
    // The buffers have moved, so the record under the cursor is no longer known.
    currentRecord_ = -1;
  }
  // The rotated buffers now sit past the window, and shrinking the list frees them.
  SetBufListSize(count);
  bufferCount_ = count;
  // When the window grows, the new slots are filled from the records after the last one shown.
  if (IsCursorOpen()) GetNextRecords();
}

void TDataSet::ClearBuffers() {
  // The window is empty, and a cursor index of -1 means the cursor stands on no known buffer.
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

void TDataSet::ActivateBuffers() {
  // The fetched record in buffer 0 becomes the only and active record, with the cursor on it.
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = false;
  eof_ = false;
}

void TDataSet::MoveBuffer(int from, int to) {
  if (from == to) return;
  // This is a rotation: erasing and reinserting keeps every buffer in the list, so none is lost or
  // freed.
  TRecordBuffer b = buffers_[static_cast<size_t>(from)];
  buffers_.erase(buffers_.begin() + from);
  buffers_.insert(buffers_.begin() + to, b);
}

TRecordBuffer TDataSet::ActiveBuffer() const {
  // When the dataset is closed, no buffers exist and the result is null.
  if (buffers_.empty()) return nullptr;
  return buffers_[static_cast<size_t>(activeRecord_)];
}

void TDataSet::SetCurrentRecord(int index) {
  // The cached index avoids moving the descendant's cursor again when it already stands on that
  // buffer.
  if (currentRecord_ == index) return;
  TRecordBuffer b = buffers_[static_cast<size_t>(index)];
  switch (GetBookmarkFlag(b)) {
    // A fetched or inserted buffer carries a bookmark that places the cursor. The before-first and
    // after-last markers go to the ends of the cursor instead.
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(b);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (recordCount_ > 0) {
    // The cursor must stand on the last shown record so that gmNext fetches the one after it.
    SetCurrentRecord(recordCount_ - 1);
    // A record being inserted stands where the cursor is: the record after
    // it is the one under the cursor.
    if (state_ == dsInsert && currentRecord_ == activeRecord_ &&
        GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  // The fetch goes into the spare buffer that sits just past the window.
  if (FetchInto(buffers_[static_cast<size_t>(recordCount_)], mode) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else if (recordCount_ < bufferCount_) {
    ++recordCount_;
  } else {
    // A full window drops its oldest record. With [A,B,C] and spare S, D is fetched into S, which
    // gives [A,B,C,D]; A then moves to the back, so the window shows [B,C,D] and A becomes the
    // spare. The active index is left for the caller to adjust.
    MoveBuffer(0, recordCount_);
  }
  currentRecord_ = recordCount_ - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  // Positions the cursor on the first shown record so that gmPrior fetches the one before it.
  if (recordCount_ > 0) SetCurrentRecord(0);
  if (FetchInto(buffers_[static_cast<size_t>(recordCount_)], gmPrior) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else {
    // The fetched record moves to the front. In a full window this pushes the last record into the
    // spare slot.
    MoveBuffer(recordCount_, 0);
    // The active index moves with its record. In a full window whose active record was the last
    // one, that record drops out and the index stays on the last slot, which now holds the record
    // that came before it.
    if (recordCount_ < bufferCount_) {
      ++recordCount_;
      ++activeRecord_;
    } else if (activeRecord_ < recordCount_ - 1) {
      ++activeRecord_;
    }
  }
  currentRecord_ = 0;
  return true;
}

TGetResult TDataSet::FetchInto(TRecordBuffer target, TGetMode mode) {
  try {
    // The third argument is true on this fetch path; FetchNearCursor passes false.
    return FetchRecord(target, mode, true);
  } catch (...) {
    // The descendant's cursor may have moved on to a record no buffer
    // holds: the next move places it on the buffer's record again.
    CursorPosChanged();
    throw;
  }
}

int TDataSet::GetNextRecords() {
  int n = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++n;
  return n;
}

int TDataSet::GetPriorRecords() {
  int n = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++n;
  return n;
}

TGetResult TDataSet::FetchNearCursor(TRecordBuffer target) {
  // Tries the record under the cursor first, then the next one, then the prior one. The result of
  // the last try is returned.
  TGetResult result = FetchRecord(target, gmCurrent, false);
  if (result != grOK) result = FetchRecord(target, gmNext, false);
  if (result != grOK) result = FetchRecord(target, gmPrior, false);
  return result;
}

void TDataSet::Resync(TResyncMode mode) {
  // A closed dataset has no buffers to refill, so there is nothing to do.
  if (buffers_.empty()) return;  // closed: nothing is buffered
  TRecordBuffer target = buffers_[static_cast<size_t>(recordCount_)];
  TGetResult result;
  try {
    // An exact resync has to fetch the very record under the cursor.
    if (mode & rmExact) CursorPosChanged();
    result = (mode & rmExact) ? FetchRecord(target, gmCurrent, true) : FetchNearCursor(target);
  } catch (...) {
    ShowCursorAfresh();
    throw;
  }
  if (result != grOK) {
    // In exact mode a missing record raises and leaves the buffers as they were. Otherwise the
    // dataset now shows as empty.
    if (mode & rmExact) DatabaseError("Record not found", this);
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  FillAroundFetched(mode);
}

void TDataSet::ShowCursorAfresh() {
  // What the buffers held may be stored no more (a cancelled new record, a
  // deleted one) or no longer as shown (a cancelled edit): none of it stays.
  ClearBuffers();
  try {
    // The fetched record goes straight into buffer 0. ClearBuffers left the active index at 0, so
    // no records are placed before it.
    if (FetchNearCursor(buffers_[0]) == grOK) FillAroundFetched(0);
  } catch (...) {
    // The records fetched so far are shown; an error is already on its way.
    CursorPosChanged();
  }
  DataEvent(deDataSetChange, 0);
}

void TDataSet::FillAroundFetched(TResyncMode mode) {
  // Sets how many records go before the fetched one. With rmCenter and a window of 10 this is 4,
  // and with a window of 1 it is 0. Otherwise the old active index is kept, so the record stays on
  // the same row.
  int before = (mode & rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  // The fetched record moves from the spare slot to the front and becomes the active record.
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  try {
    while (before > 0 && GetPriorRecord()) --before;
    GetNextRecords();
    // Near the end of the data, fewer records follow than the window can hold, and the rest of the
    // window is filled with earlier ones.
    GetPriorRecords();
  } catch (...) {
    // Whatever was fetched before the error is still shown to the sources.
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  // A pending edit is posted or cancelled first, because the refetch replaces the buffers.
  CheckBrowseMode();
  if (BeforeRefresh) BeforeRefresh(*this);
  // Places the cursor on the active record, so that Resync fetches that record again or the
  // nearest one to it.
  UpdateCursorPos();
  Resync(0);
  if (AfterRefresh) AfterRefresh(*this);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Lets the links react before the state is examined.
  DataEvent(deCheckBrowseMode, 0);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // The links write their pending input into the record. An edit or insert that changed no
      // data field is cancelled rather than posted.
      UpdateRecord();
      if (modified_)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  // Only the edit, insert and set-key states can take the links' data; any other state raises.
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey)
    DatabaseError("Dataset not in edit or insert mode", this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::DisableControls() {
  // Only the outermost call records the state, and it assumes that a full dataset change will be
  // owed.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  // Extra calls are ignored, so the count never goes below zero.
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  // The sources hear a state change only if the state differs from the one recorded at the
  // outermost DisableControls.
  if (disableState_ != state_) NotifySources(deUpdateState, 0);
  // The held-back change, either a dataset change or a layout change, is sent only when the
  // dataset was open both before and now.
  if (disableState_ != dsInactive && state_ != dsInactive) NotifySources(enableEvent_, 0);
}

// ---------------------------------------------------------------- navigation

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  // After ClearBuffers the cursor index is -1, so InternalFirst below really moves the cursor.
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    // The dataset is at the first record, even if filling the window failed partway.
    bof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  bof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    // The first prior fetch from the end activates the last record. Every later prior fetch
    // prepends a record and moves the active index along, so the active record stays the last one.
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  eof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Next() {
  // In block-read mode, Next does not settle a pending edit, sends no events and leaves the active
  // index where it is.
  if (blockReadSize_ > 0 && state_ == dsBlockRead) {
    // Block reads skip events and the ring's window.
    if (!GetNextRecord()) eof_ = true;
    return;
  }
  MoveBy(1);
}

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  DoBeforeScroll();
  // Moving forward at the end, or backward at the start, moves nothing and sends no scroll event,
  // although BeforeScroll has already run.
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = false;
    eof_ = false;
    int oldCount = recordCount_;
    int scrolled = 0;
    // When the window grew, the sources get a full change. Otherwise they get the scroll distance,
    // which is negative when the window moved forward.
    auto notify = [&] {
      if (recordCount_ != oldCount)
        DataEvent(deDataSetChange, 0);
      else
        DataEvent(deDataSetScroll, scrolled);
    };
    try {
      while (distance > 0) {
        // A move inside the window only shifts the active index. Only moving past its edge fetches
        // a record.
        if (activeRecord_ < recordCount_ - 1) {
          ++activeRecord_;
        } else {
          // Only a fetch into a full window scrolls. A fetch that grows the window changes the
          // record count, so the sources get a full change instead.
          bool full = recordCount_ >= bufferCount_;
          if (!GetNextRecord()) {
            eof_ = true;
            break;
          }
          // Example: in a full window of 3 with active index 2, MoveBy(2) makes two fetches. That
          // gives a scroll of -2, and the call returns 2.
          if (full) --scrolled;
          activeRecord_ = recordCount_ - 1;
        }
        --distance;
        ++moved;
      }
      while (distance < 0) {
        if (activeRecord_ > 0) {
          --activeRecord_;
        } else {
          bool full = recordCount_ >= bufferCount_;
          if (!GetPriorRecord()) {
            bof_ = true;
            break;
          }
          // A backward fetch into a full window shifts the shown rows down by one, so the scroll
          // value counts up.
          if (full) ++scrolled;
          activeRecord_ = 0;
        }
        ++distance;
        --moved;
      }
    } catch (...) {
      notify();
      throw;
    }
    notify();
    DoAfterScroll();
  }
  // The result is signed: it is negative for backward moves, and smaller in size than the distance
  // asked for when an end was reached.
  return moved;
}

// ---------------------------------------------------------------- bookmarks

std::string TDataSet::GetBookmark() {
  // The bookmark is empty when the dataset is closed or empty, or when the descendant keeps no
  // bookmarks.
  if (!Active() || recordCount_ == 0 || bookmarkSize_ <= 0) return std::string();
  TRecordBuffer b = ActiveBuffer();
  // An inserted record or a before-first or after-last marker has no bookmark of its own, so the
  // result is empty.
  if (GetBookmarkFlag(b) != bfCurrent) return std::string();
  std::string bm(static_cast<size_t>(bookmarkSize_), '\0');
  GetBookmarkData(b, bm.data());
  return bm;
}

void TDataSet::GotoBookmark(const std::string& bookmark) {
  // An empty bookmark is ignored, so GetBookmark's empty result can be passed back here without
  // effect.
  if (bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark.data());
  // If the bookmarked record is gone, this raises "Record not found". When it is found, it is
  // centred in the window.
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

// ---------------------------------------------------------------- changes

void TDataSet::CheckCanModify() {
  if (!GetCanModify()) DatabaseError("Cannot modify a read-only dataset", this);
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  // Every new record starts out flagged as inserted. Append and Insert may change the flag or the
  // bookmark afterwards.
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::BeginInsertAppend() {
  // The order matters: a pending edit is settled first, and only then are the read-only check and
  // the handlers run.
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    // OnNewRecord may set field values, which would otherwise mark the new record as modified.
    DoOnNewRecord();
  } catch (...) {
    // The new record never appears: back to the records as they were. The
    // first error is the one reported; a second one still leaves no new
    // record shown.
    state_ = dsBrowse;
    modified_ = false;
    try {
      UpdateCursorPos();
      Resync(0);
    } catch (...) {
      ShowCursorAfresh();
    }
    DataEvent(deUpdateState, 0);
    throw;
  }
  // A new record that only OnNewRecord filled still counts as unmodified, so CheckBrowseMode
  // cancels it rather than posting it.
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer b = buffers_[0];
  InitRecord(b);
  // The new record stands for the after-last position. The cursor then goes to the end when
  // GetPriorRecord positions it on this buffer.
  SetBookmarkFlag(b, bfEOF);
  // The new record is the single, active record in the window.
  recordCount_ = 1;
  bof_ = false;
  try {
    // Earlier records are put in front of the new one, and the active index moves along with it.
    // The new record ends up last in the window and stays active.
    GetPriorRecords();
  } catch (...) {
    // The new record never began: the records as they are.
    ShowCursorAfresh();
    throw;
  }
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  std::string oldCurrent = GetBookmark();
  // The spare buffer moves into the active slot and pushes the active record, and those after it,
  // down by one. If the window was full, its last record drops out into the spare slot.
  MoveBuffer(recordCount_, activeRecord_);
  TRecordBuffer b = ActiveBuffer();
  InitRecord(b);
  // In an empty dataset the new record stands for the before-first position. Otherwise it carries
  // the bookmark of the record it is inserted before, so that positioning the cursor on it lands
  // on that record.
  if (recordCount_ == 0)
    SetBookmarkFlag(b, bfBOF);
  else if (!oldCurrent.empty())
    SetBookmarkData(b, oldCurrent.data());
  // A full window keeps its count, because the record that was pushed out no longer counts.
  if (recordCount_ < bufferCount_) ++recordCount_;
  // The buffers moved: which one the cursor stands on is no longer known.
  CursorPosChanged();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Edit() {
  // Calling Edit during an edit or insert does nothing. In an empty dataset, Edit starts an insert
  // instead.
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  // The descendant's edit step runs with the cursor on the record that is shown as active.
  UpdateCursorPos();
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  // Calculated values are computed before the state change, so the links see them at once.
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      (this->*operation)();
      return;
    } catch (EDatabaseError& e) {
      // Without a handler the action stays daFail, so the original error is thrown again.
      TDataAction action = daFail;
      if (errorEvent) errorEvent(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort();
    }
  }
}

void TDataSet::Post() {
  // An edit or a new record begun before the dataset became read-only is
  // stored no more; it stays pending, to be cancelled.
  if (state_ == dsEdit || state_ == dsInsert) CheckCanModify();
  // Outside the edit, insert and set-key states this raises. In set-key, Post only gathers the
  // links' data and returns.
  UpdateRecord();
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  // After BeforePost, which may still fill required fields.
  CheckRequiredFields();
  CheckOperation(&TDataSet::PostEditBuffer, OnPostError);
  // Modified blob fields are closed only after the descendant has stored the record.
  FreeFieldBuffers();
  ReturnToBrowseAfterStoring();
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  bool wasInsert = state_ == dsInsert;
  UpdateCursorPos();
  if (state_ == dsEdit || wasInsert) CancelEditState();
  FreeFieldBuffers();
  // The record being cancelled may be a new one that is never stored, so the window is refetched.
  ReturnToBrowse();
  DoAfterCancel();
}

void TDataSet::ReturnToBrowse() {
  try {
    SetState(dsBrowse);
  } catch (...) {
    // A data source's report of the state raised: the buffers still show
    // the records as they are now, not the new, edited or deleted one.
    try {
      // The refetch still runs on the error path, so the buffers never keep showing a record that
      // is no longer being edited.
      Resync(0);
    } catch (...) {
      // The first error is the one reported.
    }
    throw;
  }
  Resync(0);
}

void TDataSet::ReturnToBrowseAfterStoring() {
  try {
    ReturnToBrowse();
  } catch (...) {
    // The change is stored although this dataset's redisplay raised: the
    // others that show the records still show it. The first error passes.
    try {
      ShowStoredChangeElsewhere();
    } catch (...) {
    }
    throw;
  }
  ShowStoredChangeElsewhere();
}

// This hook does nothing in this class.
void TDataSet::ShowStoredChangeElsewhere() {}

void TDataSet::Delete() {
  CheckActive();
  // Deleting during an insert or set-key only cancels it.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  CheckCanModify();
  // An empty dataset has no record to delete, so Delete raises.
  if (recordCount_ == 0) DatabaseError("Cannot perform this operation on an empty dataset", this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  // InternalDelete acts on the record under the cursor, so the cursor must first stand on the
  // shown active record.
  UpdateCursorPos();
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  FreeFieldBuffers();
  ReturnToBrowseAfterStoring();
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::FreeFieldBuffers() {
  for (TField* f : fields_) {
    // Only blob fields that were changed are closed, and their modified flag is then cleared.
    if (f->IsBlob() && f->Modified()) {
      CloseBlob(f);
      f->SetModified(false);
    }
  }
}

void TDataSet::CheckRequiredFields() {
  for (TField* f : fields_) {
    // Calculated, lookup, read-only and optional fields are skipped.
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull())
      DatabaseError(Format("Field '%s' must have a value", f->DisplayName().c_str()), this);
  }
}

// ---------------------------------------------------------------- fields

TField* TDataSet::FindField(const std::string& name) const {
  // The search is linear, and if two fields match, the first one wins.
  for (TField* f : fields_)
    if (SameName(f->FieldName(), name)) return f;
  return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError(Format("Field '%s' not found", name.c_str()), this);
  return *f;
}

void TDataSet::GetFieldList(std::vector<TField*>& list, const std::string& names) const {
  size_t start = 0;
  // Splits the names on ';' and skips empty parts. "A;;B" gives A and B, and "A;" gives A alone.
  // An unknown name raises.
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(start, end - start);
    if (!name.empty()) list.push_back(&FieldByName(name));
    start = end + 1;
  }
}

Variant TDataSet::FieldValues(const std::string& names) const {
  // A single name gives a plain value. Several names give an array indexed from 0, in the order
  // the names were listed.
  if (names.find(';') == std::string::npos) return FieldByName(names).Value();
  std::vector<TField*> list;
  GetFieldList(list, names);
  Variant result = Variant::Array(0, static_cast<int>(list.size()) - 1);
  for (size_t i = 0; i < list.size(); ++i) result[static_cast<int>(i)] = list[i]->Value();
  return result;
}

void TDataSet::SetFieldValues(const std::string& names, const Variant& value) {
  if (names.find(';') == std::string::npos) {
    FieldByName(names).SetValue(value);
    return;
  }
  std::vector<TField*> list;
  GetFieldList(list, names);
  for (size_t i = 0; i < list.size(); ++i)
    list[i]->SetValue(value[value.LowBound() + static_cast<int>(i)]);
}

TField& TDataSet::AddField(std::unique_ptr<TField> field) {
  // The field list can change only while the dataset is closed.
  CheckInactive();
  TField* f = field.get();
  // A field can belong to only one dataset.
  if (f->dataSet_) DatabaseError(Format("Field '%s' already belongs to a dataset", f->DisplayName().c_str()), this);
  ownedFields_.push_back(std::move(field));
  f->dataSet_ = this;
  fields_.push_back(f);
  // The request for a free notification lets Notification clear the lookup dataset when it is
  // freed.
  if (f->lookupDataSet_) FreeNotification(f->lookupDataSet_);
  DataEvent(deFieldListChange, 0);
  return *f;
}

std::unique_ptr<TField> TDataSet::TakeField(TField& field) {
  CheckInactive();
  std::unique_ptr<TField> taken;
  for (auto it = ownedFields_.begin(); it != ownedFields_.end(); ++it) {
    if (it->get() == &field) {
      taken = std::move(*it);
      ownedFields_.erase(it);
      break;
    }
  }
  // Only a field this dataset owns can be taken; any other raises.
  if (!taken) DatabaseError(Format("Field '%s' not found", field.DisplayName().c_str()), this);
  fields_.erase(std::remove(fields_.begin(), fields_.end(), &field), fields_.end());
  taken->dataSet_ = nullptr;
  DataEvent(deFieldListChange, 0);
  // Ownership goes back to the caller, and the field no longer belongs to any dataset.
  return taken;
}

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    TFieldDef& d = fieldDefs_[i];
    // Defs of unknown type get no field.
    if (d.DataType() == ftUnknown) continue;
    std::unique_ptr<TField> f = CreateFieldForType(d.DataType());
    if (!f) DatabaseError(Format("Field '%s' is of an unknown type", d.Name().c_str()), this);
    f->SetFieldName(d.Name());
    // Only string, byte and BCD fields take their size from the def; the other types keep the size
    // they are created with.
    if (f->DataType() == ftString || f->DataType() == ftBytes || f->DataType() == ftVarBytes ||
        f->DataType() == ftBCD)
      f->SetSize(d.Size());
    // This cast relies on the factory creating a TBCDField for ftBCD.
    if (d.DataType() == ftBCD) static_cast<TBCDField&>(*f).SetPrecision(d.Precision());
    f->SetRequired(d.Required());
    if (d.InternalCalcField()) f->SetFieldKind(fkInternalCalc);
    TField* raw = f.get();
    ownedFields_.push_back(std::move(f));
    raw->dataSet_ = this;
    fields_.push_back(raw);
  }
}

void TDataSet::DestroyFields() {
  // The dataset pointers are cleared through a copy, and only then does the owning list free the
  // fields.
  std::vector<TField*> list = fields_;
  fields_.clear();
  for (TField* f : list) f->dataSet_ = nullptr;
  ownedFields_.clear();
}

void TDataSet::BindFields(bool binding) {
  calcFieldsSize_ = 0;
  calcFieldCount_ = 0;
  int calcNo = 0;
  for (TField* f : fields_) {
    // Unbinding clears each field's number, offset and bound flag.
    if (!binding) {
      f->SetFieldNo(0);
      f->SetOffset(0);
      f->SetBound(false);
      continue;
    }
    if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) {
      TFieldDef* d = fieldDefs_.Find(f->FieldName());
      if (!d) DatabaseError(Format("Field '%s' not found", f->DisplayName().c_str()), this);
      // Besides an exact match, a string field accepts fixed-char, wide-string and GUID defs. An
      // integer field accepts auto-increment, a blob field accepts any blob type, and a memo field
      // accepts a formatted memo.
      bool compatible = d->DataType() == f->DataType() ||
                        (f->DataType() == ftString && (d->DataType() == ftFixedChar || d->DataType() == ftWideString ||
                                                        d->DataType() == ftGuid)) ||
                        (f->DataType() == ftInteger && d->DataType() == ftAutoInc) ||
                        (f->DataType() == ftBlob && IsBlobType(d->DataType())) ||
                        (f->DataType() == ftMemo && d->DataType() == ftFmtMemo);
      if (!compatible)
        DatabaseError(Format("Type mismatch for field '%s', expecting: %s actual: %s",
                             f->DisplayName().c_str(), FieldTypeName(f->DataType()),
                             FieldTypeName(d->DataType())),
                      this);
      f->SetFieldNo(d->FieldNo());
      if (f->FieldKind() == fkInternalCalc) ++calcFieldCount_;
    } else {
      // Calculated, lookup and aggregate fields have no def. They get negative numbers and
      // consecutive places in the calc area. Two such fields with data sizes 4 and 8 get -1 at
      // offset 0 and -2 at offset 5, which makes 14 bytes in all.
      f->SetFieldNo(--calcNo);
      f->SetOffset(calcFieldsSize_);
      // A null flag byte precedes every calculated value.
      calcFieldsSize_ += f->DataSize() + 1;
      ++calcFieldCount_;
    }
    f->SetBound(true);
  }
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calcFieldCount_ == 0 || !buffer) return;
  // The previous calc buffer is saved and put back, so a calculation that nests inside another
  // leaves the outer one's buffer in place.
  TRecordBuffer saved = calcBuffer_;
  // The temporary state sends fields to the calc buffer and holds back source notifications while
  // the handlers run.
  TDataSetState old = SetTempState(dsCalcFields);
  calcBuffer_ = buffer;
  try {
    ClearCalcFields(buffer);
    // Lookup values first: OnCalcFields may build on them.
    for (TField* f : fields_)
      if (f->FieldKind() == fkLookup) CalcLookupValue(*f);
    DoOnCalcFields();
  } catch (...) {
    calcBuffer_ = saved;
    RestoreState(old);
    throw;
  }
  calcBuffer_ = saved;
  RestoreState(old);
}

void TDataSet::ClearCalcFields(TRecordBuffer) {}

void TDataSet::CalcLookupValue(TField& field) {
  // A blob value is written through a stream, and a stream writes only in
  // an edit: a blob-type lookup field stays null.
  if (field.IsBlob()) return;
  TDataSet* source = field.LookupDataSet();
  // A lookup that leads back here while one is being computed stays null
  // rather than computing without end.
  if (!source || !source->Active() || source->lookingUp_ || field.KeyFields().empty() ||
      field.LookupKeyFields().empty() || field.LookupResultField().empty())
    return;
  const Variant keys = FieldValues(field.KeyFields());
  // A key without a value equals no record's key.
  if (keys.IsArray()) {
    for (int i = keys.LowBound(); i <= keys.HighBound(); ++i)
      if (keys[i].IsNull() || keys[i].IsEmpty()) return;
  } else if (keys.IsNull() || keys.IsEmpty()) {
    return;
  }
  lookingUp_ = true;
  Variant value;
  try {
    // The flag stays set while the source looks up, and it is cleared again whether the lookup
    // returns or raises.
    value = source->LookupForField(field.LookupKeyFields(), keys, field.LookupResultField());
  } catch (...) {
    lookingUp_ = false;
    throw;
  }
  lookingUp_ = false;
  // A lookup that finds nothing leaves the field as ClearCalcFields left it.
  if (!value.IsNull() && !value.IsEmpty()) field.SetValue(value);
}

Variant TDataSet::LookupForField(const std::string& keyFields, const Variant& keyValues,
                                 const std::string& resultFields) {
  // In this class, Lookup returns null, so a lookup into a plain dataset stays null.
  return Lookup(keyFields, keyValues, resultFields);
}

void TDataSet::WriteFieldValue(TField* field, const void*) {
  // A plain dataset cannot store field values, so this always raises.
  DatabaseError(Format("Field '%s' cannot be modified", field->DisplayName().c_str()), this);
}

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
  switch (event) {
    case deFieldChange: {
      // For a field change, info carries the field pointer; it may be null.
      TField* f = reinterpret_cast<TField*>(info);
      // Only data and internal-calc fields mark the record as modified.
      if (f && (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc)) modified_ = true;
      if (f) f->Change();
      // During an edit or insert with AutoCalcFields on, every change recomputes the calculated
      // fields.
      if (state_ != dsSetKey && state_ != dsCalcFields && autoCalcFields_ &&
          calcFieldCount_ > 0 && (state_ == dsEdit || state_ == dsInsert))
        GetCalcFields(ActiveBuffer());
      break;
    }
    case deFieldListChange:
      break;
    case dePropertyChange:
      // The field defs are marked not updated.
      fieldDefs_.SetUpdated(false);
      break;
    default:
      break;
  }
  if (disableCount_ == 0) {
    NotifySources(event, info);
  } else if (event == deUpdateState && state_ == dsInactive) {
    // Closing while controls are disabled still has to reach them (they
    // drop what they hold of the fields). Remembered as the state they last
    // saw, so that a reopen before EnableControls reaches them too.
    NotifySources(event, info);
    disableState_ = dsInactive;
  } else if (event == deLayoutChange) {
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::NotifySources(TDataEvent event, std::intptr_t info) {
  // A source whose links raise keeps the others from no news: each shows
  // the dataset as it is. One freed by an earlier one's reaction is told
  // no more.
  const std::vector<TDataSource*> sources = dataSources_;
  ForEachToTheEnd(sources, [this, event, info](TDataSource* s) {
    if (std::find(dataSources_.begin(), dataSources_.end(), s) != dataSources_.end()) s->DataEvent(event, info);
  });
}

void TDataSet::AddDataSource(TDataSource* source) {
  // The same source is listed only once. While the dataset is open, the window is resized to fit
  // the new source's links.
  if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end())
    dataSources_.push_back(source);
  if (Active()) UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source),
                     dataSources_.end());
}

bool TDataSet::IsLinkedTo(TDataSource* source) {
  TDataSet* ds = source ? source->DataSet() : nullptr;
  // Follows the chain of master sources from the given one. If it reaches this dataset, linking
  // would form a loop. The chain is cut off after 1000 steps, so a loop elsewhere in the chain
  // still ends.
  for (int guard = 0; ds && guard < 1000; ++guard) {
    if (ds == this) return true;
    TDataSource* s = ds->GetDataSource();
    ds = s ? s->DataSet() : nullptr;
  }
  return false;
}

// ---------------------------------------------------------------- filtering

void TDataSet::SetFiltered(bool value) { filtered_ = value; }

void TDataSet::SetFilterText(const std::string& value) { filterText_ = value; }

void TDataSet::SetBlockReadSize(int value) {
  // A positive size needs an open dataset and enters block-read mode; a size of zero or less
  // returns block-read mode to browse.
  if (value > 0) {
    CheckActive();
    SetState(dsBlockRead);
  } else if (state_ == dsBlockRead) {
    SetState(dsBrowse);
  }
  blockReadSize_ = value;
}

// ---------------------------------------------------------------- defaults

void TDataSet::CloseBlob(TField*) {}
// The defaults of this class: it finds nothing, reports no record number or count (-1), accepts
// modifications, has no master source, treats bookmarks as invalid and equal, and leaves every
// record unmodified.
bool TDataSet::FindRecord(bool, bool) { return false; }
bool TDataSet::GetCanModify() { return true; }
TDataSource* TDataSet::GetDataSource() { return nullptr; }
bool TDataSet::GetIsIndexField(TField*) { return false; }
int TDataSet::GetRecordCount() { return -1; }
int TDataSet::GetRecNo() { return -1; }
void TDataSet::SetRecNo(int) {}
void TDataSet::CancelEditState() {}
void TDataSet::InternalEdit() {}
void TDataSet::InternalInsert() {}
int TDataSet::GetRecordSize() { return 0; }
void TDataSet::InternalInitRecord(TRecordBuffer) {}
void TDataSet::InternalHandleException() {}
bool TDataSet::BookmarkValid(const void*) { return false; }
int TDataSet::CompareBookmarks(const void*, const void*) { return 0; }
bool TDataSet::IsSequenced() { return true; }
TUpdateStatus TDataSet::UpdateStatus() { return usUnmodified; }
bool TDataSet::Locate(const std::string&, const Variant&, TLocateOptions) { return false; }
Variant TDataSet::Lookup(const std::string&, const Variant&, const std::string&) {
  return Variant::Null();
}

void TDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  // Without bookmarks the cursor cannot be placed on a record, so it stays where it is.
  if (bookmarkSize_ <= 0) return;
  std::string bm(static_cast<size_t>(bookmarkSize_), '\0');
  GetBookmarkData(buffer, bm.data());
  InternalGotoBookmark(bm.data());
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode) {
  // A plain dataset has no blob streams, so this always raises.
  DatabaseError(Format("Cannot access field '%s' as type %s", field->DisplayName().c_str(), "Blob"),
                this);
}

// Each Do method runs its handler only when the handler is assigned.
void TDataSet::DoAfterCancel() { if (AfterCancel) AfterCancel(*this); }
void TDataSet::DoAfterClose() { if (AfterClose) AfterClose(*this); }
void TDataSet::DoAfterDelete() { if (AfterDelete) AfterDelete(*this); }
void TDataSet::DoAfterEdit() { if (AfterEdit) AfterEdit(*this); }
void TDataSet::DoAfterInsert() { if (AfterInsert) AfterInsert(*this); }
void TDataSet::DoAfterOpen() { if (AfterOpen) AfterOpen(*this); }
void TDataSet::DoAfterPost() { if (AfterPost) AfterPost(*this); }
void TDataSet::DoAfterScroll() { if (AfterScroll) AfterScroll(*this); }
void TDataSet::DoBeforeCancel() { if (BeforeCancel) BeforeCancel(*this); }
void TDataSet::DoBeforeClose() { if (BeforeClose) BeforeClose(*this); }
void TDataSet::DoBeforeDelete() { if (BeforeDelete) BeforeDelete(*this); }
void TDataSet::DoBeforeEdit() { if (BeforeEdit) BeforeEdit(*this); }
void TDataSet::DoBeforeInsert() { if (BeforeInsert) BeforeInsert(*this); }
void TDataSet::DoBeforeOpen() { if (BeforeOpen) BeforeOpen(*this); }
void TDataSet::DoBeforePost() { if (BeforePost) BeforePost(*this); }
void TDataSet::DoBeforeScroll() { if (BeforeScroll) BeforeScroll(*this); }
void TDataSet::DoOnCalcFields() { if (OnCalcFields) OnCalcFields(*this); }
void TDataSet::DoOnNewRecord() { if (OnNewRecord) OnNewRecord(*this); }

}  // namespace fw
