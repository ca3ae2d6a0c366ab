// TorvBlobStream: a copy of one blob field's value in a table's record
// buffer, as a memory stream. Reading, seeking and sizing work on the copy;
// freeing a stream that was written (or opened for writing) stores its whole
// data back into the record buffer, where posting picks it up.
//
// The table cuts a stream loose (Detach) when the buffer it refers to is
// refilled, posted, cancelled or freed, or the table closes: a stream freed
// after that stores nothing, so it never writes through a stale buffer. A
// stream of any mode may outlive its table; it is then only a memory stream.
#pragma once

#include "framework/core/streams.h"
#include "framework/data/blob_field.h"
#include "tables/field_ref.h"
#include "tables/record.h"

namespace tables {

class TorvCustomMemTable;

class TorvBlobStream : public fw::TMemoryStream {
 public:
  // Opens the stream over field's value in the table's current record.
  // Write and read-write modes raise EDatabaseError "Field %s is read only"
  // for a read-only field (unless the table is loading records) and then
  // "Dataset is not in edit mode." outside edit and insert state. Write mode
  // clears the buffer's value at once; the other modes load the value (the
  // buffer's own, else the stored record's) through OnDecompressBlobStream
  // when assigned. Without a current record the stream is empty.
  TorvBlobStream(fw::TBlobField& field, fw::TBlobStreamMode mode);
  // Stores a modified stream's data into the record buffer (an empty stream
  // makes the field null) through OnCompressBlobStream when assigned, marks
  // the field modified and sends the field-change event. Errors go to the
  // table's exception handler; a failing handler leaves the field as it was.
  ~TorvBlobStream() override;

  // Writes like the memory stream; in write and read-write mode the stream
  // becomes modified, and so does the table's edit (as opening in write
  // mode makes it).
  std::int32_t Write(const void* buffer, std::int32_t count) override;

  bool Modified() const { return modified_; }
  // The record buffer the stream stores into, or none.
  TorvRecord* Buffer() const { return buffer_; }
  // Forgets the buffer: a later free stores nothing.
  void Detach() { buffer_ = nullptr; }
  // Forgets the table (it is being destroyed).
  void TableGone() {
    table_ = nullptr;
    buffer_ = nullptr;
  }

 private:
  // The steps of opening: the refusals, then clearing or loading the value.
  void Load();
  void StoreBack();
  // Marks the table's edit changed, as a field write does.
  void MarkEditChanged();

  fw::TBlobField& field_;
  TorvCustomMemTable* table_;  // the field's table; null once it is gone
  fw::TBlobStreamMode mode_;
  bool modified_ = false;
  TorvRecord* buffer_ = nullptr;  // record buffer written back into; null when none or cut loose
  TorvFieldRef ref_;              // where the field lives in a record
};

}  // namespace tables
