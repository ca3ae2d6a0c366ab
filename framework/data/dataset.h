// TDataSet: the dataset base. It owns the state machine, the ring of record
// buffers, the field components and the events; a descendant (the in-memory
// table) supplies the records through the virtual operations below. Programs
// use only the public operations.
//
// HOW A DESCENDANT IMPLEMENTS THE OPERATIONS (slot order)
//
//   CheckActive / CheckInactive  base raises the closed / open error; keep it.
//   CloseBlob(field)          cancel drops a blob value written in the edit
//                             buffer; base does nothing.
//   DataEvent(e, info)        call the base: it marks the dataset modified on a
//                             field change, runs OnChange and recalculates,
//                             and notifies the data sources.
//   DoAfterDelete .. DoOnNewRecord
//                             call the base to run the event; add own steps
//                             before or after.
//   FindRecord(restart, fwd)  FindFirst/Last/Next/Prior: move, then call
//                             Resync(rmExact|rmCenter) and SetFound; base
//                             returns false.
//   GetCanModify              false refuses Edit/Insert/Append/Delete,
//                             and Post of a change begun before.
//   GetDataSource             the master source, or none (base).
//   GetIsIndexField(field)    base false.
//   GetRecordCount            records the cursor can visit; base -1.
//   GetRecNo                  1-based number of the active record or -1;
//                             base -1.
//   CancelEditState           the cancel step of the descendant (called by
//                             Cancel after UpdateCursorPos); base nothing.
//   InternalEdit / InternalInsert
//                             base nothing.
//   SetActive(value)          property setter; call the base to open/close.
//   SetBlockReadSize(n)       call the base.
//   SetFiltered / SetFilterText
//                             call the base (it stores the value), then
//                             refilter when open.
//   SetRecNo(n)               move to record n (use MoveBy or go there and
//                             Resync); base nothing.
//   AllocRecordBuffer / FreeRecordBuffer
//                             make and free one record buffer (the ring asks
//                             for BufferCount()+1 of them while open).
//   GetBookmarkData / SetBookmarkData / GetBookmarkFlag / SetBookmarkFlag
//                             the bookmark (BookmarkSize bytes) and flag
//                             kept in a buffer.
//   GetRecordSize             bytes of one record (informational).
//   InternalAddRecord(buf, append)
//                             store a finished buffer as a new record.
//   InternalDelete            delete the record under the cursor (the base
//                             put the cursor there with UpdateCursorPos).
//   InternalFirst / InternalLast
//                             cursor before the first / after the last.
//   InternalGotoBookmark(bm)  cursor onto the bookmarked record.
//   InternalInitRecord(buf)   clear a buffer as a fresh record.
//   PostEditBuffer            store the active buffer (edit: over the record
//                             being edited; insert: as a new record) and leave
//                             the cursor on the stored record.
//   InternalSetToRecord(buf)  cursor onto the record the buffer stands for;
//                             base goes to the buffer's bookmark.
//   WriteFieldValue(f, buf)   store a field's native value (none = null) into
//                             the record the state addresses: check the state
//                             and read-only rules, call f->Validate(buf)
//                             BEFORE changing anything, store, then
//                             DataEvent(deFieldChange, f) unless the state is
//                             dsCalcFields, dsFilter or dsNewValue.
//   FetchRecord(buf, mode, check)
//                             fill buf with the current/next/prior record
//                             and move the cursor; answer grOK, grBOF, grEOF
//                             (grError for gmCurrent off the records). On
//                             grOK set the buffer's bookmark flag bfCurrent
//                             and call GetCalcFields(buf) when wanted.
//   CloseStorage / OpenStorage
//                             close and open the descendant's side. Open:
//                             InternalInitFieldDefs, then when
//                             DefaultFields() CreateFields(), then
//                             BindFields(true), set BookmarkSize, cursor
//                             before the first. Close: BindFields(false),
//                             and DestroyFields() when DefaultFields(). Close
//                             runs also after a failed open.
//   InternalHandleException   show the pending exception (error box).
//   InternalInitFieldDefs     fill FieldDefs().
//   IsCursorOpen              the descendant's open flag.
//   BookmarkValid / CompareBookmarks
//                             base: false / 0.
//   CreateBlobStream(f, mode) a stream over a blob field's value; base
//                             raises.
//   ReadFieldValue(f, buf)    copy the native value of the record the state
//                             addresses (buf may be none); false for null.
//   IsSequenced               true when RecNo numbers are stable; base true.
//   Locate / Lookup           search; base false / null.
//   UpdateStatus              base usUnmodified.
//
// CALLING ORDER (what descendants may rely on)
//   Open:    DoBeforeOpen, OpenStorage, AllocRecordBuffer xN,
//            FetchRecord(gmNext) until the ring is full or it fails,
//            DoAfterOpen, DoAfterScroll (when not empty).
//   Close:   DoBeforeClose, CloseStorage, FreeRecordBuffer xN, DoAfterClose.
//   First:   CheckBrowseMode, DoBeforeScroll, InternalFirst,
//            FetchRecord(gmNext)..., DoAfterScroll. Eof is true when the
//            first fetch reports after the last.
//   Next:    CheckBrowseMode, DoBeforeScroll, FetchRecord(gmNext) when the
//            ring holds no next record, DoAfterScroll. Eof turns true when
//            the fetch fails.
//   Append:  CheckBrowseMode, BeforeInsert, DoBeforeScroll,
//            InternalInitRecord, SetBookmarkFlag(bfInserted),
//            SetBookmarkFlag(bfEOF), [InternalLast, FetchRecord(gmPrior)...
//            for the records shown before it], InternalInsert,
//            DoOnNewRecord, deDataSetChange, AfterInsert, DoAfterScroll.
//   Insert:  as Append, but the new buffer takes the bookmark of the record
//            that was current (SetBookmarkData) and keeps bfInserted.
//   Edit:    CheckBrowseMode, BeforeEdit, UpdateCursorPos, InternalEdit,
//            AfterEdit.
//   Post:    deUpdateRecord, DoBeforePost, required-field check,
//            PostEditBuffer, CloseBlob for blobs written, FetchRecord(gmCurrent ...) (Resync),
//            DoAfterPost.
//   Cancel:  BeforeCancel, UpdateCursorPos, CancelEditState, Resync,
//            AfterCancel.
//   Delete:  BeforeDelete, DoBeforeScroll, UpdateCursorPos, InternalDelete,
//            Resync, DoAfterDelete, DoAfterScroll.
//   RecordCount: GetRecordCount. RecNo: GetRecNo / SetRecNo.
//   UpdateCursorPos calls InternalSetToRecord (bfCurrent, bfInserted),
//   InternalFirst (bfBOF) or InternalLast (bfEOF) only when the cursor is
//   not already on the active buffer's record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/component.h"
#include "framework/core/exceptions.h"
#include "framework/core/format_settings.h"
#include "framework/core/streams.h"
#include "framework/data/data_types.h"
#include "framework/data/field.h"
#include "framework/data/field_defs.h"
#include "framework/data/index_defs.h"

namespace fw {

class TDataSource;
class TDataLink;

// Raises EDatabaseError with message, prefixed by "<name>: " when the
// component has a name.
[[noreturn]] void DatabaseError(const std::string& message, const std::string& componentName = {});
[[noreturn]] void DatabaseError(const std::string& message, const TDataSet* dataSet);

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner = nullptr);
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;
  // Descendants close themselves in their own destructor (the base cannot
  // call their operations any more); the base frees buffers and fields.
  virtual ~TDataSet();

  // --- component -------------------------------------------------------
  // Form loading (SetLoading): while loading, SetActive only remembers the
  // value; Loaded applies it.
  void Loaded() override;
  // The settings the fields' text forms use (numbers, dates); the user's own
  // settings unless set.
  const TFormatSettings& FormatSettings() const { return formatSettings_; }
  void SetFormatSettings(const TFormatSettings& fs) { formatSettings_ = fs; }

  // --- state -------------------------------------------------------------
  TDataSetState State() const { return state_; }
  bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
  // Opens (true) or closes (false); a descendant may refuse or defer.
  virtual void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  // Raise "Cannot perform this operation on a closed dataset" / "... on an
  // open dataset" (with the name prefix).
  virtual void CheckActive();
  virtual void CheckInactive();
  // Leaves edit or insert state: posts when modified, else cancels.
  void CheckBrowseMode();
  bool Modified() const { return modified_; }
  bool CanModify() { return GetCanModify(); }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return Active() && recordCount_ == 0 && bof_ && eof_; }
  bool Found() const { return found_; }
  bool ControlsDisabled() const { return disableCount_ != 0; }
  void DisableControls();
  void EnableControls();

  // --- fields and definitions ---------------------------------------------
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // REQUIRES: 0 <= index < FieldCount().
  TField& Fields(int index) const { return *fields_[static_cast<size_t>(index)]; }
  // The field with that name (ASCII case ignored), or none.
  TField* FindField(const std::string& name) const;
  // The field with that name; "Field '%s' not found" otherwise.
  TField& FieldByName(const std::string& name) const;
  // The fields named in names (separated by ";"), in that order; the
  // field-not-found error for an unknown name. Empty names are skipped.
  void GetFieldList(std::vector<TField*>& list, const std::string& names) const;
  // The value of one field, or for names separated by ";" an array of the
  // fields' values.
  Variant FieldValues(const std::string& names) const;
  // Sets one field, or several from an array with one element per field.
  void SetFieldValues(const std::string& names, const Variant& value);
  // Takes ownership of a field declared before opening (a persistent field)
  // and appends it to the field list.
  // REQUIRES: the dataset is closed; the field belongs to no dataset.
  TField& AddField(std::unique_ptr<TField> field);
  // Takes a field off the list and hands it to the caller.
  // REQUIRES: the dataset is closed; field belongs to this dataset.
  std::unique_ptr<TField> TakeField(TField& field);
  template <class F>
  F& AddField(const std::string& name, int size = 0) {
    auto f = std::make_unique<F>();
    f->SetFieldName(name);
    if (size > 0) f->SetSize(size);
    return static_cast<F&>(AddField(std::move(f)));
  }
  // Fields made from the definitions at open (none were declared); they are
  // destroyed at close.
  bool DefaultFields() const { return defaultFields_; }
  // Size of the area a descendant keeps for calculated and lookup values.
  int CalcFieldsSize() const { return calcFieldsSize_; }
  // Whether a field change in edit or insert state recomputes the
  // calculated fields (fetching always computes them).
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool v) { autoCalcFields_ = v; }

  // --- navigation -----------------------------------------------------------
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves by distance visible records; returns how far it moved.
  int MoveBy(int distance);
  int RecordCount() { return GetRecordCount(); }
  int RecNo() { return GetRecNo(); }
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  // Re-reads the records around the current one.
  void Refresh();
  // Shows the record at the descendant's cursor and those around it. When
  // a fetch raises (an OnCalcFields or OnFilterRecord handler), the ring
  // does not keep what it showed before, which may no longer be stored:
  // it shows the records around the cursor afresh, or none, and the error
  // passes on. Likewise a move whose fetch raises leaves the ring as it
  // was and the cursor to be placed on its record again.
  void Resync(TResyncMode mode);
  // Puts the descendant's cursor on the active buffer's record.
  void UpdateCursorPos();
  // Forgets which buffer the descendant's cursor stands on.
  void CursorPosChanged() { currentRecord_ = -1; }

  // --- bookmarks -------------------------------------------------------------
  // (A descendant that overrides the pointer forms of BookmarkValid and
  // CompareBookmarks adds "using TDataSet::BookmarkValid;" and
  // "using TDataSet::CompareBookmarks;" to keep these string forms visible.)
  // BookmarkSize bytes naming the active record; empty when there is none.
  std::string GetBookmark();
  // Moves to the bookmarked record (REQUIRES: a non-empty bookmark).
  void GotoBookmark(const std::string& bookmark);
  bool BookmarkValid(const std::string& bookmark) { return !bookmark.empty() && BookmarkValid(bookmark.data()); }
  int CompareBookmarks(const std::string& a, const std::string& b) {
    return CompareBookmarks(a.empty() ? nullptr : a.data(), b.empty() ? nullptr : b.data());
  }
  int BookmarkSize() const { return bookmarkSize_; }

  // --- reading beside the cursor (views that show many records) -----------
  // Both leave the cursor on its record and run no scroll event; the
  // descendant's filter and calculated-field handlers run as for any fetch.
  // A record being edited or inserted stays as it is. REQUIRES: the dataset
  // browses, edits or inserts.
  // The bookmarks of the records the cursor can visit, in their order. Base:
  // fetches each record; a descendant may read them faster.
  virtual std::vector<std::string> VisibleBookmarks();
  // Runs read with the fields showing the bookmarked record; false, without
  // running it, when the cursor cannot visit that record.
  bool ReadBeside(const std::string& bookmark, const std::function<void()>& read);

  // --- changing records --------------------------------------------------
  // Each raises "Cannot modify a read-only dataset", with nothing changed,
  // on a dataset that cannot be modified (GetCanModify false); so does Post
  // of a change begun before it became so, which stays pending to be
  // cancelled. Delete of a new record only cancels it.
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Tells the data links to write their pending edits into the fields.
  void UpdateRecord();

  // --- filtering ---------------------------------------------------------
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool value);
  const std::string& Filter() const { return filterText_; }
  virtual void SetFilterText(const std::string& value);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  virtual void SetFilterOptions(TFilterOptions value) { filterOptions_ = value; }
  int BlockReadSize() const { return blockReadSize_; }
  virtual void SetBlockReadSize(int value);

  // --- record numbering and search (overridable, public as the platform's) --
  virtual int GetRecordCount();
  virtual int GetRecNo();
  virtual void SetRecNo(int value);
  virtual bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
  // Values of the result fields of the first record matching the keys, or
  // Null; the cursor does not move. Base: Null.
  virtual Variant Lookup(const std::string& keyFields, const Variant& keyValues,
                         const std::string& resultFields);
  virtual bool BookmarkValid(const void* bookmark);
  virtual int CompareBookmarks(const void* a, const void* b);
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
  virtual bool IsSequenced();
  virtual TUpdateStatus UpdateStatus();
  virtual TDataSource* GetDataSource();
  virtual bool GetIsIndexField(TField* field);
  // Field value access of the record the state addresses (the descendant's).
  virtual bool ReadFieldValue(TField* field, void* buffer) = 0;
  virtual void WriteFieldValue(TField* field, const void* buffer);
  virtual void DataEvent(TDataEvent event, std::intptr_t info);
  // True when the dataset is linked to source, directly or through masters.
  bool IsLinkedTo(TDataSource* source);

  // --- events -------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TFilterRecordEvent OnFilterRecord;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

  // Data sources register here (TDataSource does this itself).
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);

 protected:
  // A freed lookup dataset is forgotten by the lookup fields that named it.
  void Notification(TComponent* component, TOperation operation) override;
  // After a post or delete stored its change and the dataset showed it
  // (or its redisplay raised), before the after-post or after-delete
  // step: other views of the same records show it too. Base: nothing.
  virtual void ShowStoredChangeElsewhere();

  // --- the operations a descendant overrides (see the header comment) -----
  virtual void CloseBlob(TField* field);
  virtual void DoAfterDelete();
  virtual void DoAfterOpen();
  virtual void DoAfterPost();
  virtual void DoBeforeClose();
  virtual void DoBeforeOpen();
  virtual void DoBeforePost();
  virtual void DoOnNewRecord();
  virtual bool FindRecord(bool restart, bool goForward);
  virtual bool GetCanModify();
  virtual void CancelEditState();
  virtual void InternalEdit();
  virtual void InternalInsert();
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual void GetBookmarkData(TRecordBuffer buffer, void* data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual int GetRecordSize();
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) = 0;
  virtual void InternalDelete() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalGotoBookmark(const void* bookmark) = 0;
  virtual void InternalInitRecord(TRecordBuffer buffer);
  virtual void InternalLast() = 0;
  virtual void PostEditBuffer() = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer);
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const void* data) = 0;
  virtual TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual void CloseStorage() = 0;
  virtual void InternalHandleException();
  virtual void InternalInitFieldDefs() = 0;
  virtual void OpenStorage() = 0;
  virtual bool IsCursorOpen() const = 0;

  // Event steps without a slot of their own.
  virtual void DoAfterCancel();
  virtual void DoAfterClose();
  virtual void DoAfterEdit();
  virtual void DoAfterInsert();
  virtual void DoAfterScroll();
  virtual void DoBeforeCancel();
  virtual void DoBeforeDelete();
  virtual void DoBeforeEdit();
  virtual void DoBeforeInsert();
  virtual void DoBeforeScroll();
  virtual void DoOnCalcFields();

  // --- helpers for descendants -----------------------------------------------
  // The buffer of the record the cursor shows, or none when closed.
  TRecordBuffer ActiveBuffer() const;
  // The buffer calculated fields are being computed into (dsCalcFields).
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  // Number of buffers the ring shows (1 unless a data link asks for more).
  int BufferCount() const { return bufferCount_; }
  // Number of ring buffers that hold records.
  int BufferedRecordCount() const { return recordCount_; }
  // Changes the state and tells the data sources.
  void SetState(TDataSetState value);
  // Enters a temporary state (calculated-fields, filter, ...) and returns
  // the previous one for RestoreState.
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  void SetModified(bool value) { modified_ = value; }
  void SetFound(bool value) { found_ = value; }
  void SetBookmarkSize(int value) { bookmarkSize_ = value; }
  // Creates one default field per definition (data fields).
  void CreateFields();
  // Destroys the fields made by CreateFields.
  void DestroyFields();
  // Binds the fields to the definitions (numbers, calculated offsets) or
  // unbinds them.
  void BindFields(bool binding);
  // Computes the calculated fields into buffer (state dsCalcFields):
  // ClearCalcFields, the lookup fields' values, OnCalcFields.
  void GetCalcFields(TRecordBuffer buffer);
  // Clears the calculated values in buffer; base nothing.
  virtual void ClearCalcFields(TRecordBuffer buffer);
  // Sets a lookup field (state dsCalcFields) to the LookupResultField of
  // the first record of its LookupDataSet whose LookupKeyFields equal its
  // KeyFields; leaves it null when none does, a key is null, the lookup
  // dataset is closed or the field is of a blob type.
  void CalcLookupValue(TField& field);
  // The search behind another dataset's lookup field: Lookup, but reading
  // only. A descendant whose Lookup first brings it to browse mode searches
  // here without that step, so that an edit pending in this dataset is
  // neither posted nor cancelled by a table displaying its values. Base:
  // Lookup.
  virtual Variant LookupForField(const std::string& keyFields, const Variant& keyValues,
                                 const std::string& resultFields);
  int CalcFieldCount() const { return calcFieldCount_; }
  // Raises the field-required error for the first required data field that
  // is null.
  void CheckRequiredFields();
  // After a post, cancel or delete: every blob field written through a stream
  // since is handed to CloseBlob and loses its modified mark.
  void FreeFieldBuffers();
  // Raises "Cannot modify a read-only dataset" when GetCanModify is false.
  void CheckCanModify();
  // Closes without any event (no cancel or close events run): a pending
  // edit or insert is dropped. For a close that must happen whatever the
  // handlers do.
  virtual void CloseWithoutEvents();
  // Sets the inactive state and closes the cursor, also when the report of
  // the state to the data sources raises.
  void EnterInactiveState();
  // A descendant's destructor marks the component as going away
  // (Destroying()) and then closes: closing then runs no events.

 private:
  friend class TField;
  friend class TDataSource;
  friend class TDataLink;
  void OpenCursor();
  void CloseCursor();
  void SetBufferCount(int count);
  void SetBufListSize(int count);
  void ClearBuffers();
  void ActivateBuffers();
  bool GetNextRecord();
  bool GetPriorRecord();
  // FetchRecord into target; a raise leaves the cursor position unknown.
  TGetResult FetchInto(TRecordBuffer target, TGetMode mode);
  // The record at the descendant's cursor, else the next, else the prior.
  TGetResult FetchNearCursor(TRecordBuffer target);
  // With the record just fetched into the spare buffer: shows it as the
  // active one and fills the ring around it.
  void FillAroundFetched(TResyncMode mode);
  // After a redisplay raised: shows the records around the descendant's
  // cursor afresh, or none when that raises too.
  void ShowCursorAfresh();
  // After a post, cancel or delete: the browse state, and the records
  // around the cursor shown afresh.
  void ReturnToBrowse();
  // The same after a post or delete, which stored a change: then
  // ShowStoredChangeElsewhere, also when the redisplay raised.
  void ReturnToBrowseAfterStoring();
  int GetNextRecords();
  int GetPriorRecords();
  void SetCurrentRecord(int index);
  void MoveBuffer(int from, int to);
  void BeginInsertAppend();
  void EndInsertAppend();
  void InitRecord(TRecordBuffer buffer);
  void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent);
  void UpdateBufferCount();
  void NotifySources(TDataEvent event, std::intptr_t info);

  bool streamedActive_ = false;
  TFormatSettings formatSettings_;
  TDataSetState state_ = dsInactive;
  TFieldDefs fieldDefs_;
  std::vector<TField*> fields_;                    // field list in order
  std::vector<std::unique_ptr<TField>> ownedFields_;  // all fields are owned here
  bool defaultFields_ = false;
  int calcFieldsSize_ = 0;
  int calcFieldCount_ = 0;
  bool autoCalcFields_ = true;
  // Ring of record buffers: buffers_[0 .. recordCount_-1] hold records,
  // buffers_[bufferCount_] is the fetch target.
  std::vector<TRecordBuffer> buffers_;
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;  // ring index the descendant's cursor is on, -1 unknown
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool found_ = false;
  TRecordBuffer calcBuffer_ = nullptr;
  int bookmarkSize_ = 0;
  bool filtered_ = false;
  std::string filterText_;
  TFilterOptions filterOptions_ = 0;
  int blockReadSize_ = 0;
  int disableCount_ = 0;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  std::vector<TDataSource*> dataSources_;
  bool internalOpenComplete_ = false;
  bool lookingUp_ = false;  // a lookup field of this dataset is searching its lookup dataset
};

}  // namespace fw
