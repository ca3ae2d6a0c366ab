// Blob streams over memo values.
#include <gtest/gtest.h>

#include <algorithm>

#include "tables/blob_stream.h"
#include "tables/mem_table_test_support.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::DeclareFields;

// Sizes the string to the stream and rewinds, then reads everything. The position is left at the
// end. An empty stream skips the read.
std::string ReadAll(fw::TStream& s) {
  std::string bytes(static_cast<std::size_t>(s.Size()), '\0');
  s.SetPosition(0);
  if (!bytes.empty()) s.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

// The table is named mtSetup, which shows up as the prefix of state errors. Setup posts one row
// whose memo is "stored". changes counts the memo's change events and is reset to 0 at the end of
// setup, so each test counts only its own events.
class BlobStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.SetName("mtSetup");
    DeclareFields(t);
    memo().OnChange = [this](fw::TField&) { ++changes; };
    t.Open();
    AppendRow(t, 1, "a");
    t.Edit();
    memo().SetAsString("stored");
    t.Post();
    changes = 0;
  }
  fw::TField& memo() { return t.FieldByName("Memo"); }
  std::unique_ptr<fw::TStream> Open(fw::TBlobStreamMode mode) { return t.CreateBlobStream(&memo(), mode); }
  TorvMemTable t;
  int changes = 0;
};

// Opening in write mode empties the value and marks the stream modified. Freeing it without any
// write therefore stores an empty value: the field becomes null and modified, with exactly one
// change event. Setting an empty string through the field also gives null.
TEST_F(BlobStreamTest, WriteModeWithNothingWrittenMakesTheFieldNull) {
  t.Edit();
  memo().SetModified(false);
  Open(fw::bmWrite).reset();
  EXPECT_TRUE(memo().IsNull());
  EXPECT_TRUE(memo().Modified());
  EXPECT_EQ(changes, 1);
  t.Post();
  EXPECT_TRUE(memo().IsNull());
  t.Edit();
  memo().SetAsString("x");
  memo().SetAsString("");
  EXPECT_TRUE(memo().IsNull());
  t.Cancel();
}

// A read-mode stream ignores writes. In read-write mode SetSize alone is no Write, so nothing is
// stored and no event fires. Only the write at offset 3 counts: it replaces 'r', giving "stoXed".
TEST_F(BlobStreamTest, OnlyWritesInAWritingModeStoreAnything) {
  t.Edit();
  {
    auto s = Open(fw::bmRead);
    EXPECT_EQ(ReadAll(*s), "stored");
    s->WriteBuffer("zz", 2);
  }
  {
    auto s = Open(fw::bmReadWrite);
    EXPECT_EQ(ReadAll(*s), "stored");
    s->SetSize(2);
  }
  EXPECT_EQ(memo().AsString(), "stored");
  EXPECT_EQ(changes, 0);
  {
    auto s = Open(fw::bmReadWrite);
    s->Seek(3, fw::TSeekOrigin::soBeginning);
    s->WriteBuffer("X", 1);
  }
  EXPECT_EQ(memo().AsString(), "sto" "Xed");
  EXPECT_EQ(changes, 1);
  t.Post();
  EXPECT_EQ(memo().AsString(), "stoXed");
}

// While editing, the stream reads the buffer's value; after Cancel it reads the stored value
// again. A freshly appended row with no memo gives an empty stream.
TEST_F(BlobStreamTest, ReadsTheBufferValueElseTheStoredValue) {
  EXPECT_EQ(ReadAll(*Open(fw::bmRead)), "stored");
  t.Edit();
  memo().SetAsString("changed");
  EXPECT_EQ(ReadAll(*Open(fw::bmRead)), "changed");
  t.Cancel();
  EXPECT_EQ(ReadAll(*Open(fw::bmRead)), "stored");
  AppendRow(t, 2, "b");
  EXPECT_EQ(Open(fw::bmRead)->Size(), 0);
}

// The state check comes after the read-only check. A read-only memo is refused in both browse and
// edit state, while a writable one outside edit gets the table-prefixed state error.
TEST_F(BlobStreamTest, RefusalsComeInTheirOrder) {
  try {
    Open(fw::bmWrite);
    FAIL();
  } catch (const fw::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "mtSetup: Dataset is not in edit mode.");
  }
  memo().SetReadOnly(true);
  for (bool editing : {false, true}) {
    if (editing) t.Edit();
    try {
      Open(fw::bmReadWrite);
      FAIL();
    } catch (const fw::EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "Field Memo is read only");
    }
  }
  // A format reader filling records writes read-only fields.
  t.SetLoadingRecords(true);
  t.FieldByName("Name").SetReadOnly(true);
  // The temporary stream is freed at the end of this statement and stores "loaded". This works
  // despite the read-only flag, because records are loading.
  Open(fw::bmWrite)->WriteBuffer("loaded", 6);
  t.FieldByName("Name").SetAsString("loaded");
  t.SetLoadingRecords(false);
  EXPECT_EQ(memo().AsString(), "loaded");
  EXPECT_EQ(t.FieldByName("Name").AsString(), "loaded");
  t.Cancel();
  try {
    // Name is no blob field, so CreateBlobStream refuses it before any stream is made.
    t.CreateBlobStream(&t.FieldByName("Name"), fw::bmRead);
    FAIL();
  } catch (const fw::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Invalid class typecast");
  }
  TorvMemTable empty;
  DeclareFields(empty);
  empty.Open();
  // An open table without records has no current record, so the stream is empty.
  EXPECT_EQ(empty.CreateBlobStream(&empty.FieldByName("Memo"), fw::bmRead)->Size(), 0);
}

// The compress handler reverses the bytes on store and the decompress handler reverses them back
// on load. Removing the decompress handler shows the stored bytes "cba". A compress handler that
// writes nothing stores an empty value, so the field reads as null.
TEST_F(BlobStreamTest, CompressionHandlersRoundTrip) {
  auto reverse = [](fw::TStream& from, fw::TStream& to) {
    std::string bytes = ReadAll(from);
    std::reverse(bytes.begin(), bytes.end());
    if (!bytes.empty()) to.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  };
  t.OnCompressBlobStream = reverse;
  t.OnDecompressBlobStream = reverse;
  t.Edit();
  memo().SetAsString("abc");
  t.Post();
  EXPECT_EQ(memo().AsString(), "abc");
  t.OnDecompressBlobStream = nullptr;
  EXPECT_EQ(memo().AsString(), "cba");  // kept compressed
  t.OnCompressBlobStream = [](fw::TStream&, fw::TStream&) {};
  t.Edit();
  memo().SetAsString("lost");
  EXPECT_TRUE(memo().IsNull());
  t.Cancel();
}

// The handler throws inside the destructor's store. The new value is built before the swap, so
// "before" survives, and the error goes to the exception handler instead of leaving the block.
TEST_F(BlobStreamTest, AFailingCompressionLeavesTheValue) {
  t.Edit();
  memo().SetAsString("before");
  t.OnCompressBlobStream = [](fw::TStream&, fw::TStream&) { throw fw::EDatabaseError("no room"); };
  {
    auto s = Open(fw::bmReadWrite);
    s->WriteBuffer("after", 5);
  }  // the error goes to the table's exception handler
  EXPECT_EQ(memo().AsString(), "before");
  t.OnCompressBlobStream = nullptr;
  t.Post();
  EXPECT_EQ(memo().AsString(), "before");
}

// A failing decompression makes no stream and leaves nothing behind that
// the table would later reach when it posts or closes.
TEST_F(BlobStreamTest, AFailingDecompressionMakesNoStream) {
  t.OnDecompressBlobStream = [](fw::TStream&, fw::TStream&) { throw fw::EDatabaseError("damaged"); };
  for (fw::TBlobStreamMode mode : {fw::bmRead, fw::bmReadWrite}) {
    t.Edit();
    EXPECT_EQ(testing::ErrorOf([&] { Open(mode); }), "damaged");
    t.Post();
  }
  t.OnDecompressBlobStream = nullptr;
  EXPECT_EQ(memo().AsString(), "stored");
  EXPECT_EQ(changes, 0);
  t.Close();
}

TEST_F(BlobStreamTest, AStreamFreedAfterItsBufferMovedOnStoresNothing) {
  // Step 0 cancels, step 1 posts and step 2 closes, each before the stream is freed. Each of them
  // cuts the stream loose, so "late" is never stored.
  for (int step = 0; step < 3; ++step) {
    t.First();
    t.Edit();
    auto s = Open(fw::bmWrite);
    s->WriteBuffer("late", 4);
    if (step == 0) t.Cancel();
    if (step == 1) t.Post();
    if (step == 2) t.Close();
    s.reset();
    if (step == 2) break;
    // After Post the value is empty, because write mode had already cleared the buffer at open.
    EXPECT_EQ(memo().AsString(), step == 0 ? "stored" : "");
    if (step == 1) {
      t.Edit();
      memo().SetAsString("stored");
      t.Post();
    }
  }
  // And a stream that outlives its table.
  std::unique_ptr<fw::TStream> orphan;
  {
    TorvMemTable other;
    DeclareFields(other);
    other.Open();
    AppendRow(other, 1, "x");
    other.Edit();
    orphan = other.CreateBlobStream(&other.FieldByName("Memo"), fw::bmWrite);
  }
  orphan->WriteBuffer("x", 1);
  orphan.reset();
}

// A stream stores only what was written into it, with and without the
// handlers: filling a stream through the decompression handler is no write,
// and write mode empties the field the moment the stream opens.
TEST_F(BlobStreamTest, EachModeStoresOnlyWhatWasWritten) {
  // Reverses the bytes; used as both handlers, it gives the value back unchanged.
  auto reverse = [](fw::TStream& from, fw::TStream& to) {
    std::string bytes = ReadAll(from);
    std::reverse(bytes.begin(), bytes.end());
    if (!bytes.empty()) to.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  };
  // Read and read-write streams keep "stored" visible and store nothing, so the later "new value"
  // wins. Write mode empties the field at open, and its free stores that empty value over "new
  // value".
  const struct {
    fw::TBlobStreamMode mode;
    const char* whileOpen;  // the field's value while the stream is open; null for none
    const char* afterFree;  // after the field was set to "new value" and the stream freed
    bool modifiedByOpening;
  } cases[] = {
      {fw::bmRead, "stored", "new value", false},
      {fw::bmReadWrite, "stored", "new value", false},
      {fw::bmWrite, nullptr, nullptr, true},
  };
  for (bool handlers : {false, true}) {
    t.OnCompressBlobStream = handlers ? TorvOnCompress(reverse) : nullptr;
    t.OnDecompressBlobStream = handlers ? TorvOnDeCompress(reverse) : nullptr;
    t.First();
    t.Edit();
    memo().SetAsString("stored");
    t.Post();
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (handlers ? " with" : " without") << " handlers");
      t.Edit();
      // Clears Modified so that only the opening's effect is measured.
      memo().SetModified(false);
      {
        auto s = Open(c.mode);
        EXPECT_EQ(ReadAll(*s), c.mode == fw::bmWrite ? "" : "stored");
        if (c.whileOpen != nullptr) {
          EXPECT_EQ(memo().AsString(), c.whileOpen);
        } else {
          EXPECT_TRUE(memo().IsNull());
        }
      }
      EXPECT_EQ(memo().Modified(), c.modifiedByOpening);
      t.Cancel();
      t.Edit();
      {
        auto s = Open(c.mode);
        ReadAll(*s);
        // Set while the stream is still open. The stream is freed afterwards, so a storing stream
        // overwrites this value.
        memo().SetAsString("new value");
      }
      t.Post();
      if (c.afterFree != nullptr) {
        EXPECT_EQ(memo().AsString(), c.afterFree);
      } else {
        EXPECT_TRUE(memo().IsNull());
      }
      t.Edit();
      memo().SetAsString("stored");
      t.Post();
    }
  }
}

// The caller owns a stream until it frees it, whatever happened to the table.
TEST(BlobStreamLifetime, EveryModeMayOutliveItsTable) {
  enum class At { closed, browsing, editing, inserting };
  const struct {
    fw::TBlobStreamMode mode;
    At at;  // the table's state when the stream opens
  } cases[] = {
      {fw::bmRead, At::closed},       {fw::bmRead, At::browsing},    {fw::bmRead, At::editing},
      {fw::bmReadWrite, At::editing}, {fw::bmWrite, At::editing},    {fw::bmReadWrite, At::inserting},
      {fw::bmWrite, At::inserting},
  };
  // Copies the whole source stream, since CopyFrom with count 0 copies from the start.
  auto copy = [](fw::TStream& from, fw::TStream& to) { to.CopyFrom(from, 0); };
  for (const auto& c : cases) {
    for (bool handlers : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " state " << static_cast<int>(c.at)
                                        << (handlers ? " with" : " without") << " handlers");
      std::unique_ptr<fw::TStream> s;
      {
        TorvMemTable table;
        DeclareFields(table);
        if (handlers) {
          table.OnCompressBlobStream = copy;
          table.OnDecompressBlobStream = copy;
        }
        table.Open();
        AppendRow(table, 1, "x");
        table.Edit();
        table.FieldByName("Memo").SetAsString("kept");
        table.Post();
        if (c.at == At::closed) table.Close();
        if (c.at == At::editing) table.Edit();
        if (c.at == At::inserting) table.Append();
        s = table.CreateBlobStream(&table.FieldByName("Memo"), c.mode);
      }
      // The position is 0 after opening, so the four bytes replace "kept" exactly. A stream opened
      // on a closed table was empty and now holds just these bytes.
      s->WriteBuffer("late", 4);  // over "kept" where it was loaded
      EXPECT_EQ(ReadAll(*s), "late");
      s.reset();
    }
  }
}

}  // namespace
}  // namespace tables
