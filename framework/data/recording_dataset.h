// A test-only dataset: keeps its records in a vector and logs every
// operation the base calls, so that tests can check the calling orders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/data/dataset.h"

namespace fw::testing_support {

class TRecordingDataSet : public TDataSet {
 public:
  // One stored record: the native value of each data field (none = null).
  struct Record {
    int id = 0;
    std::vector<std::optional<std::string>> values;
  };

  TRecordingDataSet();
  ~TRecordingDataSet() override;

  // Field definitions to publish when the dataset opens.
  struct Def {
    std::string name;
    TFieldType type;
    int size;
  };
  std::vector<Def> defs;
  // Every call of an overridden operation, in order ("FetchRecord(next)=OK").
  std::vector<std::string> log;
  std::vector<Record> records;
  // Calls logged since the last TakeLog, joined with " ".
  std::string TakeLog();
  int CursorPos() const { return pos_; }
  bool canModify = true;

  int GetRecordCount() override;
  int GetRecNo() override;
  void SetRecNo(int value) override;
  bool ReadFieldValue(TField* field, void* buffer) override;
  void WriteFieldValue(TField* field, const void* buffer) override;
  using TDataSet::BookmarkValid;
  using TDataSet::CompareBookmarks;
  bool BookmarkValid(const void* bookmark) override;
  // A memory stream over the value in the record the state addresses; one
  // opened for writing stores its bytes back when freed (empty = null).
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  int CompareBookmarks(const void* a, const void* b) override;
  // One key field, compared as text, first match in order, as a table's
  // locate does: before-scroll, browse-mode check, search, found flag, and
  // on a match the cursor moves there and after-scroll runs.
  bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) override;
  // The result fields of the first match (case-sensitive), the cursor stays.
  Variant Lookup(const std::string& keyFields, const Variant& keyValues,
                 const std::string& resultFields) override;

 protected:
  void DoAfterOpen() override;
  void DoBeforeClose() override;
  void DoBeforePost() override;
  void DoAfterPost() override;
  void DoAfterDelete() override;
  void DoOnNewRecord() override;
  bool GetCanModify() override;
  void CancelEditState() override;
  void InternalEdit() override;
  void InternalInsert() override;
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, void* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalDelete() override;
  void InternalFirst() override;
  void InternalGotoBookmark(const void* bookmark) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InternalLast() override;
  void PostEditBuffer() override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
  TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  void CloseStorage() override;
  void InternalHandleException() override;
  void InternalInitFieldDefs() override;
  void OpenStorage() override;
  bool IsCursorOpen() const override { return open_; }
  void ClearCalcFields(TRecordBuffer buffer) override;
  void CloseBlob(TField* field) override;

 private:
  class BlobStream;
  struct Buffer {
    int recNo = -1;  // index of the record it holds, -1 for a new one
    int id = 0;      // bookmark: the record's id
    TBookmarkFlag flag = bfCurrent;
    std::vector<std::optional<std::string>> values;
    std::vector<std::optional<std::string>> calc;  // by field index
  };
  Buffer* RecordForState() const;
  // Runs the filter hook on record index in the filter state.
  bool Accepted(int index);
  // Index of the first record whose key field matches, or -1.
  int FindKey(const std::string& keyField, const Variant& keyValue, TLocateOptions options);
  // Runs read on record index as the record under test.
  template <class F>
  auto WithRecord(int index, F read);
  Buffer* filterBuffer_ = nullptr;  // record under test in dsFilter
  int IndexOfId(int id) const;
  void Fill(Buffer* b, int index);
  int pos_ = -1;       // cursor: -1 before the first, records.size() after the last
  bool open_ = false;
  int nextId_ = 1;
};

}  // namespace fw::testing_support
