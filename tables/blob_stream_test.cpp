// Blob streams over memo values.
#include <gtest/gtest.h>

#include <algorithm>

#include "tables/blob_stream.h"
#include "tables/mem_table_test_support.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::DeclareFields;

std::string ReadAll(fw::TStream& s) {
  std::string bytes(static_cast<std::size_t>(s.Size()), '\0');
  s.SetPosition(0);
  if (!bytes.empty()) s.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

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
  Open(fw::bmWrite)->WriteBuffer("loaded", 6);
  t.FieldByName("Name").SetAsString("loaded");
  t.SetLoadingRecords(false);
  EXPECT_EQ(memo().AsString(), "loaded");
  EXPECT_EQ(t.FieldByName("Name").AsString(), "loaded");
  t.Cancel();
  try {
    t.CreateBlobStream(&t.FieldByName("Name"), fw::bmRead);
    FAIL();
  } catch (const fw::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Invalid class typecast");
  }
  TorvMemTable empty;
  DeclareFields(empty);
  empty.Open();
  EXPECT_EQ(empty.CreateBlobStream(&empty.FieldByName("Memo"), fw::bmRead)->Size(), 0);
}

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

TEST_F(BlobStreamTest, AStreamFreedAfterItsBufferMovedOnStoresNothing) {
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

}  // namespace
}  // namespace tables
