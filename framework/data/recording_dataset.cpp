/*
 * A test dataset that holds its rows in records, each a fixed id and one optional byte string per
 * field definition, and logs a name for each overridden call, which TakeLog joins and clears.
 * Record buffers are Buffer objects cast to TRecordBuffer. The cursor pos_ indexes records, from
 * -1 before the first row to records.size() after the last, and fetches step it past rows
 * OnFilterRecord rejects. Filter checks, key searches and lookups read a row by filling a stack
 * probe buffer under dsFilter, so field reads see that row while the cursor stays put.
 */
#include "framework/data/recording_dataset.h"

#include <cstring>
#include <memory>

#include "framework/core/exceptions.h"

namespace fw::testing_support {

namespace {
// Give the text of FetchRecord's log entries, such as FetchRecord(next)=EOF.
const char* ModeName(TGetMode m) { return m == gmNext ? "next" : m == gmPrior ? "prior" : "current"; }
const char* ResultName(TGetResult r) {
  switch (r) {
    case grOK: return "OK";
    case grBOF: return "BOF";
    case grEOF: return "EOF";
    default: return "Error";
  }
}
}  // namespace

TRecordingDataSet::TRecordingDataSet() { SetName("rec"); }

TRecordingDataSet::~TRecordingDataSet() {
  Destroying();
  // Closing here, while this class's overrides are still in place, lets the close path reach them;
  // from a base destructor virtual calls no longer would.
  Close();
}

std::string TRecordingDataSet::TakeLog() {
  std::string s;
  // Entries A and B give "A B".
  for (auto& e : log) s += (s.empty() ? "" : " ") + e;
  log.clear();
  return s;
}

TRecordingDataSet::Buffer* TRecordingDataSet::RecordForState() const {
  switch (State()) {
    case dsBrowse:
      // An empty browse has no record, so field reads on it find null.
      return BufferedRecordCount() == 0 ? nullptr : reinterpret_cast<Buffer*>(ActiveBuffer());
    case dsEdit:
    case dsInsert:
      return reinterpret_cast<Buffer*>(ActiveBuffer());
    case dsCalcFields:
      return reinterpret_cast<Buffer*>(CalcBuffer());
    case dsFilter:
      // dsFilter reads the probe installed by Accepted or WithRecord rather than a cursor buffer.
      return filterBuffer_;
    default:
      return nullptr;
  }
}

int TRecordingDataSet::IndexOfId(int id) const {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].id == id) return static_cast<int>(i);
  return -1;
}

void TRecordingDataSet::Fill(Buffer* b, int index) {
  b->recNo = index;
  // values are copied, so edits to a buffer stay out of records until PostEditBuffer writes them
  // back.
  b->id = records[static_cast<size_t>(index)].id;
  b->flag = bfCurrent;
  b->values = records[static_cast<size_t>(index)].values;
  b->calc.assign(static_cast<size_t>(FieldCount()), std::nullopt);
  // Calculated fields start null and are computed only outside dsFilter, so filter probes skip the
  // calculation.
  if (State() != dsFilter) GetCalcFields(reinterpret_cast<TRecordBuffer>(b));
}

// ------------------------------------------------------------ open and close

void TRecordingDataSet::InternalInitFieldDefs() {
  log.push_back("InternalInitFieldDefs");
  FieldDefs().Clear();
  // Each open rebuilds the definitions from defs, so changes to defs take effect at the next open.
  for (auto& d : defs) FieldDefs().Add(d.name, d.type, d.size);
}

void TRecordingDataSet::OpenStorage() {
  log.push_back("OpenStorage");
  InternalInitFieldDefs();
  if (FieldDefs().Count() == 0) throw EDatabaseError("There must be at least one field");
  if (DefaultFields()) CreateFields();
  BindFields(true);
  // A bookmark holds one int, the row id that GetBookmarkData copies out of the buffer.
  SetBookmarkSize(static_cast<int>(sizeof(int)));
  // Before the first row, so the first next fetch lands on index 0.
  pos_ = -1;
  open_ = true;
}

void TRecordingDataSet::CloseStorage() {
  log.push_back("CloseStorage");
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  open_ = false;
}

void TRecordingDataSet::DoAfterOpen() {
  log.push_back("DoAfterOpen");
  TDataSet::DoAfterOpen();
}
void TRecordingDataSet::DoBeforeClose() {
  log.push_back("DoBeforeClose");
  TDataSet::DoBeforeClose();
}
void TRecordingDataSet::DoBeforePost() {
  log.push_back("DoBeforePost");
  TDataSet::DoBeforePost();
}
void TRecordingDataSet::DoAfterPost() {
  log.push_back("DoAfterPost");
  TDataSet::DoAfterPost();
}
void TRecordingDataSet::DoAfterDelete() {
  log.push_back("DoAfterDelete");
  TDataSet::DoAfterDelete();
}
void TRecordingDataSet::DoOnNewRecord() {
  log.push_back("DoOnNewRecord");
  TDataSet::DoOnNewRecord();
}
bool TRecordingDataSet::GetCanModify() { return canModify; }
// These hooks only log; within this class rows change only in PostEditBuffer, InternalAddRecord
// and InternalDelete.
void TRecordingDataSet::CancelEditState() { log.push_back("CancelEditState"); }
void TRecordingDataSet::InternalEdit() { log.push_back("InternalEdit"); }
void TRecordingDataSet::InternalInsert() { log.push_back("InternalInsert"); }
void TRecordingDataSet::InternalHandleException() { log.push_back("InternalHandleException"); }

// ------------------------------------------------------------ buffers

TRecordBuffer TRecordingDataSet::AllocRecordBuffer() {
  log.push_back("AllocRecordBuffer");
  auto b = std::make_unique<Buffer>();
  // Ownership passes to the caller as a raw pointer until FreeRecordBuffer takes it back.
  return reinterpret_cast<TRecordBuffer>(b.release());
}

void TRecordingDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  log.push_back("FreeRecordBuffer");
  // Retaking ownership deletes the Buffer at scope end; the caller's pointer is nulled.
  std::unique_ptr<Buffer> owned(reinterpret_cast<Buffer*>(buffer));
  buffer = nullptr;
}

void TRecordingDataSet::InternalInitRecord(TRecordBuffer buffer) {
  log.push_back("InternalInitRecord");
  auto* b = reinterpret_cast<Buffer*>(buffer);
  // recNo -1 marks a buffer not tied to a row, so GetRecNo reports -1 for it; values and calc are
  // sized to the definitions and fields, all null.
  b->recNo = -1;
  b->id = 0;
  b->values.assign(static_cast<size_t>(FieldDefs().Count()), std::nullopt);
  b->calc.assign(static_cast<size_t>(FieldCount()), std::nullopt);
}

void TRecordingDataSet::ClearCalcFields(TRecordBuffer buffer) {
  auto* b = reinterpret_cast<Buffer*>(buffer);
  b->calc.assign(static_cast<size_t>(FieldCount()), std::nullopt);
}

void TRecordingDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  log.push_back("GetBookmarkData");
  // The id, not the position, so a bookmark still finds its row after rows before it are inserted
  // or deleted.
  std::memcpy(data, &reinterpret_cast<Buffer*>(buffer)->id, sizeof(int));
}

void TRecordingDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  log.push_back("SetBookmarkData");
  std::memcpy(&reinterpret_cast<Buffer*>(buffer)->id, data, sizeof(int));
}

TBookmarkFlag TRecordingDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return reinterpret_cast<Buffer*>(buffer)->flag;
}

void TRecordingDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  log.push_back("SetBookmarkFlag(" + std::to_string(flag) + ")");
  reinterpret_cast<Buffer*>(buffer)->flag = flag;
}

bool TRecordingDataSet::BookmarkValid(const void* bookmark) {
  log.push_back("BookmarkValid");
  if (!bookmark) return false;
  int id;
  std::memcpy(&id, bookmark, sizeof id);
  return IndexOfId(id) >= 0;
}

int TRecordingDataSet::CompareBookmarks(const void* a, const void* b) {
  log.push_back("CompareBookmarks");
  // A null bookmark sorts after any other and two nulls are equal; otherwise rows compare by
  // current position, so id 7 at index 0 against id 3 at index 2 gives -1.
  if (!a || !b) return a ? -1 : (b ? 1 : 0);
  int ia, ib;
  std::memcpy(&ia, a, sizeof ia);
  std::memcpy(&ib, b, sizeof ib);
  int pa = IndexOfId(ia), pb = IndexOfId(ib);
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ------------------------------------------------------------ cursor

void TRecordingDataSet::InternalFirst() {
  log.push_back("InternalFirst");
  pos_ = -1;
}

void TRecordingDataSet::InternalLast() {
  log.push_back("InternalLast");
  // After the last row, so a prior fetch lands on the last accepted one.
  pos_ = static_cast<int>(records.size());
}

void TRecordingDataSet::InternalGotoBookmark(const void* bookmark) {
  log.push_back("InternalGotoBookmark");
  int id;
  std::memcpy(&id, bookmark, sizeof id);
  int i = IndexOfId(id);
  // An unknown id leaves the cursor where it was.
  if (i >= 0) pos_ = i;
}

void TRecordingDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  log.push_back("InternalSetToRecord");
  TDataSet::InternalSetToRecord(buffer);
}

bool TRecordingDataSet::Accepted(int index) {
  if (!Filtered() || !OnFilterRecord) return true;
  Buffer probe;
  Fill(&probe, index);
  // The previous probe and state are kept so a nested probe restores the outer one, on a throwing
  // handler too.
  Buffer* saved = filterBuffer_;
  TDataSetState old = SetTempState(dsFilter);
  filterBuffer_ = &probe;
  bool accept = true;
  try {
    OnFilterRecord(*this, accept);
  } catch (...) {
    filterBuffer_ = saved;
    RestoreState(old);
    throw;
  }
  filterBuffer_ = saved;
  RestoreState(old);
  return accept;
}

TGetResult TRecordingDataSet::FetchRecord(TRecordBuffer buffer, TGetMode mode, bool) {
  int n = static_cast<int>(records.size());
  TGetResult r = grOK;
  switch (mode) {
    case gmNext:
      do {
        // Steps forward until a row passes the filter; running off the end parks pos_ at
        // records.size() with EOF, so with 3 rows pos_ 2 becomes 3.
        if (pos_ < n - 1) ++pos_; else { pos_ = n; r = grEOF; }
      } while (r == grOK && !Accepted(pos_));
      break;
    case gmPrior:
      do {
        // Backward likewise, parking at -1 with BOF.
        if (pos_ > 0) --pos_; else { pos_ = -1; r = grBOF; }
      } while (r == grOK && !Accepted(pos_));
      break;
    case gmCurrent:
      if (pos_ < 0 || pos_ >= n || !Accepted(pos_)) r = grError;
      break;
  }
  // Only a successful fetch fills the buffer; on BOF, EOF or error it is left as it was.
  if (r == grOK) Fill(reinterpret_cast<Buffer*>(buffer), pos_);
  log.push_back(std::string("FetchRecord(") + ModeName(mode) + ")=" + ResultName(r));
  return r;
}

int TRecordingDataSet::GetRecordCount() {
  log.push_back("GetRecordCount");
  CheckActive();
  int n = 0;
  // Counts only rows the filter accepts, running OnFilterRecord once per row.
  for (size_t i = 0; i < records.size(); ++i) n += Accepted(static_cast<int>(i)) ? 1 : 0;
  return n;
}

int TRecordingDataSet::GetRecNo() {
  log.push_back("GetRecNo");
  if (!Active() || BufferedRecordCount() == 0) return -1;
  auto* b = reinterpret_cast<Buffer*>(ActiveBuffer());
  // recNo is the row's index among all rows, not filtered ones, made 1-based: index 0 gives 1.
  return b->recNo < 0 ? -1 : b->recNo + 1;
}

void TRecordingDataSet::SetRecNo(int value) {
  log.push_back("SetRecNo(" + std::to_string(value) + ")");
  CheckActive();
  CheckBrowseMode();
  int current = GetRecNo();
  // Out-of-range numbers and the current one do nothing, with no scroll events.
  if (value < 1 || value > static_cast<int>(records.size()) || value == current) return;
  DoBeforeScroll();
  pos_ = value - 1;
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

// ------------------------------------------------------------ changes

void TRecordingDataSet::PostEditBuffer() {
  log.push_back("PostEditBuffer");
  auto* b = reinterpret_cast<Buffer*>(ActiveBuffer());
  if (State() == dsEdit) {
    // An edit finds its row by id, so it lands right even if rows moved; a missing row raises
    // Record not found.
    int i = IndexOfId(b->id);
    if (i < 0) throw EDatabaseError("Record not found");
    records[static_cast<size_t>(i)].values = b->values;
    pos_ = i;
    return;
  }
  Record r;
  r.id = nextId_++;
  r.values = b->values;
  int at = static_cast<int>(records.size());
  // bfInserted with an existing row's id puts the new row at that row's index, pushing it down:
  // ids [1,2,3] and id 2 insert at index 1. bfBOF puts it first; other flags or an unknown id
  // append.
  if (b->flag == bfInserted) {
    int i = IndexOfId(b->id);
    if (i >= 0) at = i;
  } else if (b->flag == bfBOF) {
    at = 0;
  }
  records.insert(records.begin() + at, r);
  pos_ = at;
}

void TRecordingDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  log.push_back(std::string("InternalAddRecord(") + (append ? "append" : "insert") + ")");
  auto* b = reinterpret_cast<Buffer*>(buffer);
  Record r;
  r.id = nextId_++;
  r.values = b->values;
  // Appending, or adding while before the first row, goes at the end; otherwise the row goes in at
  // the cursor.
  int at = append || pos_ < 0 ? static_cast<int>(records.size()) : pos_;
  records.insert(records.begin() + at, r);
  pos_ = at;
}

void TRecordingDataSet::InternalDelete() {
  log.push_back("InternalDelete");
  if (pos_ >= 0 && pos_ < static_cast<int>(records.size())) records.erase(records.begin() + pos_);
}

// ------------------------------------------------------------ blobs

class TRecordingDataSet::BlobStream : public TMemoryStream {
 public:
  BlobStream(TRecordingDataSet& owner, TField& field, Buffer* buffer, TBlobStreamMode mode)
      : owner_(owner), field_(field), buffer_(buffer), mode_(mode) {
    if (!buffer_) return;
    auto& slot = buffer_->values[static_cast<size_t>(field.FieldNo() - 1)];
    // Write mode starts empty, discarding the old content; other modes start with the stored
    // bytes, positioned at 0 for reading.
    if (mode_ != bmWrite && slot) {
      WriteBuffer(slot->data(), static_cast<int32_t>(slot->size()));
      SetPosition(0);
    }
  }
  ~BlobStream() override {
    if (!buffer_ || mode_ == bmRead) return;
    auto& slot = buffer_->values[static_cast<size_t>(field_.FieldNo() - 1)];
    // An empty stream stores null rather than an empty string.
    if (Size() > 0)
      slot = std::string(reinterpret_cast<const char*>(Memory()), static_cast<size_t>(Size()));
    else
      slot.reset();
    field_.SetModified(true);
    owner_.log.push_back("BlobWritten(" + field_.FieldName() + ")");
    // The change is announced as a field change, as WriteFieldValue does for other fields.
    owner_.DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(&field_));
  }

 private:
  TRecordingDataSet& owner_;
  TField& field_;
  Buffer* buffer_;
  TBlobStreamMode mode_;
};

std::unique_ptr<TStream> TRecordingDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  if (!field->IsBlob()) throw EDatabaseError("Invalid class typecast");
  if (mode != bmRead && State() != dsEdit && State() != dsInsert)
    DatabaseError("Dataset not in edit or insert mode", this);
  // The buffer may be null in an empty browse; the stream then stays empty and writes nothing
  // back.
  return std::make_unique<BlobStream>(*this, *field, RecordForState(), mode);
}

void TRecordingDataSet::CloseBlob(TField* field) {
  log.push_back("CloseBlob(" + field->FieldName() + ")");
}

// ------------------------------------------------------------ field values

bool TRecordingDataSet::ReadFieldValue(TField* field, void* buffer) {
  Buffer* b = RecordForState();
  if (!b) return false;
  const std::optional<std::string>* slot = nullptr;
  // Data fields (FieldNo above 0) live in values at FieldNo - 1; the others live in calc at their
  // index among all fields.
  if (field->FieldNo() > 0) {
    size_t i = static_cast<size_t>(field->FieldNo() - 1);
    if (i < b->values.size()) slot = &b->values[i];
  } else {
    size_t i = static_cast<size_t>(field->Index());
    if (i < b->calc.size()) slot = &b->calc[i];
  }
  // A null buffer only asks whether a value exists; the copy takes the stored length, DataSize
  // when WriteFieldValue stored it.
  if (!slot || !slot->has_value()) return false;
  if (buffer) std::memcpy(buffer, (*slot)->data(), (*slot)->size());
  return true;
}

void TRecordingDataSet::WriteFieldValue(TField* field, const void* buffer) {
  TDataSetState s = State();
  // Non-data fields are writable only while calculated fields are computed, and any write needs
  // edit, insert or that calc state.
  if (field->FieldNo() <= 0 && s != dsCalcFields)
    DatabaseError(Format("Field '%s' cannot be modified", field->DisplayName().c_str()), this);
  if (s != dsEdit && s != dsInsert && s != dsCalcFields)
    DatabaseError("Dataset not in edit or insert mode", this);
  Buffer* b = RecordForState();
  if (!b) return;
  // The new value is checked before anything changes.
  field->Validate(buffer);
  std::optional<std::string> value;
  // A null buffer stores null; otherwise exactly DataSize bytes are copied.
  if (buffer) value.emplace(static_cast<const char*>(buffer), static_cast<size_t>(field->DataSize()));
  if (field->FieldNo() > 0) {
    b->values[static_cast<size_t>(field->FieldNo() - 1)] = value;
  } else {
    b->calc[static_cast<size_t>(field->Index())] = value;
  }
  log.push_back("WriteFieldValue(" + field->FieldName() + ")");
  // No change event while calculated fields are computed.
  if (s != dsCalcFields) DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

template <class F>
auto TRecordingDataSet::WithRecord(int index, F read) {
  Buffer probe;
  Fill(&probe, index);
  Buffer* saved = filterBuffer_;
  TDataSetState old = SetTempState(dsFilter);
  filterBuffer_ = &probe;
  // Restores filterBuffer_ and the state in a destructor, so both come back whether read returns
  // or throws.
  struct Restore {
    TRecordingDataSet* self;
    Buffer* saved;
    TDataSetState old;
    ~Restore() {
      self->filterBuffer_ = saved;
      self->RestoreState(old);
    }
  } restore{this, saved, old};
  return read();
}

int TRecordingDataSet::FindKey(const std::string& keyField, const Variant& keyValue,
                               TLocateOptions options) {
  CheckBrowseMode();
  CursorPosChanged();
  TField& f = FieldByName(keyField);
  std::string key = VarToStr(keyValue);
  bool ci = (options & loCaseInsensitive) != 0, partial = (options & loPartialKey) != 0;
  for (size_t i = 0; i < records.size(); ++i) {
    int index = static_cast<int>(i);
    if (!Accepted(index)) continue;
    std::string v = WithRecord(index, [&] { return f.AsString(); });
    // A partial key compares only the value's first key.size() characters: key "ab" matches "abc"
    // but not "a".
    if (partial && v.size() > key.size()) v.resize(key.size());
    if (ci ? SameName(v, key) : v == key) return index;
  }
  return -1;
}

bool TRecordingDataSet::Locate(const std::string& keyFields, const Variant& keyValues,
                               TLocateOptions options) {
  log.push_back("Locate");
  // The before-scroll event fires even on a miss; then the cursor stays and no after-scroll
  // follows.
  DoBeforeScroll();
  int found = FindKey(keyFields, keyValues, options);
  SetFound(found >= 0);
  if (found < 0) return false;
  pos_ = found;
  Resync(rmExact | rmCenter);
  DoAfterScroll();
  return true;
}

Variant TRecordingDataSet::Lookup(const std::string& keyFields, const Variant& keyValues,
                                  const std::string& resultFields) {
  log.push_back("Lookup");
  // Lookup matches exactly and case-sensitively and never moves the cursor; a miss gives a null
  // variant.
  int found = FindKey(keyFields, keyValues, 0);
  SetFound(found >= 0);
  if (found < 0) return Variant::Null();
  return WithRecord(found, [&] { return FieldValues(resultFields); });
}

}  // namespace fw::testing_support
