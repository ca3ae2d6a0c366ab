// Cursor, navigation, posting, bookmarks and record acceptance.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/mem_table_test_support.h"
#include "tables/record_storage.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::CurrentID;
using testing::DeclareFields;
using testing::ErrorOf;
using testing::EventLog;
using testing::WalkIDs;

// Compares strings byte by byte, and refuses while armed.
TorvOnCompareFields RefusedWhileArmed(const bool& armed) {
  return [&armed](fw::TDataSet&, const void* key, const void* other, fw::TFieldType, int, bool&, int& result) {
    if (armed) throw EMemTableError("comparison refused");
    result = std::strcmp(static_cast<const char*>(key), static_cast<const char*>(other));
  };
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.SetName("mtX");
    DeclareFields(t);
  }
  void Fill(std::initializer_list<int> ids) {
    t.Open();
    for (int id : ids) AppendRow(t, id, "n" + std::to_string(id));
  }
  TorvMemTable t;
};

TEST_F(CursorTest, ClosedAndEmptyTables) {
  EXPECT_EQ(t.RecNo(), -1);
  for (auto op : {+[](TorvMemTable& m) { m.RecordCount(); }, +[](TorvMemTable& m) { m.SetRecNo(1); }}) {
    try {
      op(t);
      ADD_FAILURE();
    } catch (const fw::EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "mtX: Cannot perform this operation on a closed dataset");
    }
  }
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(t.RecNo(), -1);
  t.First();
  EXPECT_TRUE(t.Eof());
  t.SetRecNo(1);
  EXPECT_EQ(t.RecNo(), -1);
}

TEST_F(CursorTest, AppendedRecordsFollowPostingOrder) {
  Fill({3, 1, 2});
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{3, 1, 2}));
  t.Last();
  t.Next();
  EXPECT_TRUE(t.Eof());
  t.Prior();
  EXPECT_EQ(CurrentID(t), 1);
  EXPECT_EQ(t.RecNo(), 2);
}

TEST_F(CursorTest, InsertedRecordLandsBeforeTheCurrentOne) {
  struct Case {
    int recNo;  // current record when the insert begins
    std::vector<int> expected;
  };
  for (const Case& c : {Case{1, {9, 1, 2, 3}}, Case{2, {1, 9, 2, 3}}, Case{3, {1, 2, 9, 3}}}) {
    t.Close();
    Fill({1, 2, 3});
    t.SetRecNo(c.recNo);
    t.Insert();
    EXPECT_EQ(t.RecNo(), -1);
    t.FieldByName("ID").SetAsInteger(9);
    t.Post();
    EXPECT_EQ(CurrentID(t), 9);
    EXPECT_EQ(t.RecNo(), c.recNo);
    EXPECT_EQ(WalkIDs(t), c.expected);
  }
  t.Close();
  t.Open();
  t.Insert();
  t.FieldByName("ID").SetAsInteger(5);
  t.Post();
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{5}));
}

TEST_F(CursorTest, SetRecNoMovesOnlyToExistingAcceptedRecords) {
  Fill({10, 20, 30, 40});
  t.SetRecNo(2);
  for (int n : {0, -1, 5, 2}) {
    t.SetRecNo(n);
    EXPECT_EQ(t.RecNo(), 2) << n;
  }
  t.SetRecNo(4);
  EXPECT_EQ(CurrentID(t), 40);
  // With records hidden the number still names the place in the index.
  t.OnFilterRecord = [](fw::TDataSet& ds, bool& accept) { accept = ds.FieldByName("ID").AsInteger() != 20; };
  t.SetFiltered(true);
  EXPECT_EQ(t.RecordCount(), 3);
  t.SetRecNo(3);
  EXPECT_EQ(CurrentID(t), 30);
  EXPECT_EQ(t.RecNo(), 3);
  t.SetRecNo(2);  // hidden: stays
  EXPECT_EQ(CurrentID(t), 30);
  t.SetRecNo(1);
  EXPECT_EQ(CurrentID(t), 10);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{10, 30, 40}));
}

// The current number is no move: a pending edit is neither posted nor
// cancelled by it; any other number posts it first.
TEST_F(CursorTest, SetRecNoToTheCurrentNumberLeavesAPendingEdit) {
  Fill({10, 20, 30});
  t.SetRecNo(2);
  t.Edit();
  t.FieldByName("ID").SetAsInteger(21);
  t.SetRecNo(2);
  EXPECT_EQ(t.State(), fw::dsEdit);
  EXPECT_EQ(CurrentID(t), 21);
  t.SetRecNo(3);
  EXPECT_EQ(t.State(), fw::dsBrowse);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{10, 21, 30}));
}

TEST_F(CursorTest, FailedPostChangesNothing) {
  t.IndexDefs().Add("byID", "ID", fw::ixUnique);
  Fill({1, 2, 3});
  const int slots = t.Storage().RecordSlotCount();
  t.Append();
  t.FieldByName("ID").SetAsInteger(2);
  try {
    t.Post();
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_STREQ(e.what(), "Duplicate index value. Operation aborted.");
  }
  t.Cancel();
  EXPECT_EQ(t.Storage().RecordSlotCount(), slots);
  EXPECT_EQ(t.RecordCount(), 3);
  t.SetRecNo(1);
  t.Edit();
  t.FieldByName("ID").SetAsInteger(3);
  EXPECT_THROW(t.Post(), EMemTableError);
  t.Cancel();
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3}));
  t.SetIndexName("byID");
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3}));
  // Posting a record unchanged is no duplicate of itself.
  t.First();
  t.Edit();
  t.FieldByName("Name").SetAsString("same key");
  t.Post();
  EXPECT_EQ(t.FieldByName("Name").AsString(), "same key");
}

TEST_F(CursorTest, APostThatFailsInAnIndexChangesNothing) {
  t.SetEnableVersioning(true);
  t.IndexDefs().Add("byName", "Name", 0);
  t.OnFilterIndex = [](fw::TDataSet& ds, TorvIndex&, bool&) {
    if (ds.FieldByName("Name").AsString() == "boom") throw fw::EDatabaseError("index refused");
  };
  Fill({1, 2});
  auto live = [this] {
    int n = 0;
    for (int id = 0; id < t.Storage().RecordSlotCount(); ++id) n += t.Storage().RecordInSlot(id) != nullptr;
    return n;
  };
  t.Append();
  t.FieldByName("ID").SetAsInteger(3);
  t.FieldByName("Name").SetAsString("boom");
  EXPECT_THROW(t.Post(), fw::EDatabaseError);
  t.Cancel();
  EXPECT_EQ(live(), 2);
  t.First();
  TorvRecord* first = t.CurrentStoredRecord();
  t.Edit();
  t.FieldByName("Name").SetAsString("boom");
  EXPECT_THROW(t.Post(), fw::EDatabaseError);
  t.Cancel();
  EXPECT_EQ(first->PrevVersion, nullptr);
  EXPECT_EQ(first->UpdateStatus, kStatusInserted);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2}));
  t.SetIndexName("byName");
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2}));
  EXPECT_EQ(t.FieldByName("Name").AsString(), "n2");
}

// A comparison that fails while the new record goes into the keyed index:
// the post fails, and every index is as it was, not rebuilt.
TEST_F(CursorTest, AFailedAppendLeavesEveryIndexAsItWas) {
  t.IndexDefs().Add("byName", "Name", 0);
  bool armed = false;
  t.OnCompareFields = RefusedWhileArmed(armed);
  t.Open();
  for (const char* name : {"A", "B", "C"}) AppendRow(t, name[0], name);
  t.SetRecNo(2);
  t.Insert();
  t.FieldByName("ID").SetAsInteger('X');
  t.FieldByName("Name").SetAsString("X");
  t.Post();
  const std::vector<int> rows{'A', 'X', 'B', 'C'};
  ASSERT_EQ(WalkIDs(t), rows);
  t.Append();
  t.FieldByName("ID").SetAsInteger('Y');
  t.FieldByName("Name").SetAsString("Y");
  armed = true;
  EXPECT_EQ(testing::ErrorOf([&] { t.Post(); }), "comparison refused");
  armed = false;
  t.Cancel();
  EXPECT_EQ(WalkIDs(t), rows);
  for (int i = 0; i < t.GetIndexes().Count(); ++i) EXPECT_TRUE(t.GetIndexes().Items(i)->UpToDate()) << i;
  t.SetIndexName("byName");
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{'A', 'B', 'C', 'X'}));
}

// Comparisons that fail from some call of a post on, as in a locale the
// platform refuses: for every such call, the failed post leaves every index
// as it was, equal keys in the same order and nothing out of date.
TEST_F(CursorTest, APostFailingAtAnyComparisonLeavesEveryIndexAsItWas) {
  t.IndexDefs().Add("byName", "Name", 0);
  t.IndexDefs().Add("byNameDesc", "Name", fw::ixDescending);
  int failFrom = -1;  // counts calls down while the post runs
  t.OnCompareFields = [&](fw::TDataSet&, const void* key, const void* other, fw::TFieldType, int options, bool&,
                          int& result) {
    if (failFrom == 0) throw EMemTableError("comparison refused");
    if (failFrom > 0) --failFrom;
    result = std::strcmp(static_cast<const char*>(key), static_cast<const char*>(other));
    if ((options & mtcoDescending) != 0) result = -result;
  };
  t.Open();
  int id = 0;
  for (const char* name : {"b", "a", "b", "c", "a", "b"}) AppendRow(t, ++id, name);
  auto indexes = [&] {
    std::vector<std::vector<TorvRecord*>> all;
    for (int i = 0; i < t.GetIndexes().Count(); ++i) {
      TorvIndex& index = *t.GetIndexes().Items(i);
      all.emplace_back();
      for (int n = 0; n < index.Count(); ++n) all.back().push_back(index.Record(n));
      if (!index.UpToDate()) all.back().push_back(nullptr);
    }
    return all;
  };
  // The first row is a "b": the key change moves it among the "a"s.
  const struct {
    const char* name;
    void (*begin)(TorvMemTable&);
    const char* key;
  } posts[] = {{"append", [](TorvMemTable& m) { m.Append(); }, "b"},
               {"insert",
                [](TorvMemTable& m) {
                  m.SetRecNo(3);
                  m.Insert();
                },
                "b"},
               {"key change",
                [](TorvMemTable& m) {
                  m.First();
                  m.Edit();
                },
                "a"}};
  for (const auto& post : posts) {
    for (int from = 0;; ++from) {
      SCOPED_TRACE(::testing::Message() << post.name << " failing from comparison " << from);
      const auto before = indexes();
      post.begin(t);
      if (t.State() == fw::dsInsert) t.FieldByName("ID").SetAsInteger(++id);
      t.FieldByName("Name").SetAsString(post.key);
      failFrom = from;
      const std::string error = testing::ErrorOf([&] { t.Post(); });
      failFrom = -1;
      if (error == "no error") {
        EXPECT_GT(from, 2);  // some posts failed
        break;
      }
      ASSERT_EQ(error, "comparison refused");
      t.Cancel();
      ASSERT_EQ(indexes(), before);
      ASSERT_LT(from, 100);
    }
  }
}

// The same for a delete, whose search of a keyed index of more than 20
// records compares keys: a delete that fails there leaves the record, kept
// as deleted or not, in every index of both tables, row order included.
TEST(FailedDelete, LeavesEveryIndexOfEveryTableAsItWas) {
  for (const bool versioning : {false, true}) {
    SCOPED_TRACE(versioning ? "versioning" : "no versioning");
    TorvMemTable t, view;
    DeclareFields(t);
    t.IndexDefs().Add("byName", "Name", 0);
    t.SetEnableVersioning(versioning);
    t.SetVersioningMode(mtvmAllSinceCheckPoint);
    view.SetAttachedTo(&t);
    int failFrom = -1;
    t.OnCompareFields = [&](fw::TDataSet&, const void* key, const void* other, fw::TFieldType, int, bool&,
                            int& result) {
      if (failFrom == 0) throw EMemTableError("comparison refused");
      if (failFrom > 0) --failFrom;
      result = std::strcmp(static_cast<const char*>(key), static_cast<const char*>(other));
    };
    t.Open();
    view.Open();
    for (int id = 1; id <= 30; ++id) AppendRow(t, id, std::string(1, static_cast<char>('a' + id % 5)));
    const std::vector<int> before = WalkIDs(t);
    if (versioning) t.TransactionBegin();
    // Records kept as deleted and placed by an insert around the one deleted.
    ASSERT_TRUE(t.Locate("ID", fw::Variant(12), 0));
    t.Delete();
    ASSERT_TRUE(t.Locate("ID", fw::Variant(14), 0));
    t.Insert();
    t.FieldByName("ID").SetAsInteger(31);
    t.Post();
    const std::vector<int> rows = WalkIDs(t), viewRows = WalkIDs(view);
    ASSERT_TRUE(view.Locate("ID", fw::Variant(13), 0));
    for (int from = 0;; ++from) {
      SCOPED_TRACE(::testing::Message() << "failing from comparison " << from);
      failFrom = from;
      const std::string error = testing::ErrorOf([&] { view.Delete(); });
      failFrom = -1;
      if (error == "no error") {
        EXPECT_GT(from, 0);
        break;
      }
      ASSERT_EQ(error, "comparison refused");
      for (int i = 0; i < t.GetIndexes().Count(); ++i) EXPECT_TRUE(t.GetIndexes().Items(i)->UpToDate()) << i;
      ASSERT_EQ(WalkIDs(t), rows);
      ASSERT_EQ(WalkIDs(view), viewRows);
      ASSERT_TRUE(view.Locate("ID", fw::Variant(13), 0));
      ASSERT_LT(from, 100);
    }
    std::vector<int> without = rows;
    without.erase(std::find(without.begin(), without.end(), 13));
    EXPECT_EQ(WalkIDs(t), without);
    if (!versioning) continue;
    // A discard brings every deleted record back to its place.
    t.TransactionDiscard();
    EXPECT_EQ(WalkIDs(t), before);
    EXPECT_EQ(WalkIDs(view), before);
  }
}

// A table that shows deleted records leaves a record deleted under
// versioning where it is; when a later table on the storage then fails the
// delete, the first has nothing to take back, least of all its last change.
TEST(FailedDelete, LeavesATableThatShowsDeletedRecordsAsItWas) {
  TorvMemTable t, view;
  DeclareFields(t);
  t.SetEnableVersioning(true);
  view.SetAttachedTo(&t);
  view.IndexDefs().Add("byName", "Name", 0);
  bool armed = false;
  t.OnCompareFields = RefusedWhileArmed(armed);
  t.Open();
  view.Open();
  for (int id = 1; id <= 30; ++id) AppendRow(t, id, std::string(1, static_cast<char>('a' + id % 5)));
  t.SetStatusFilter((1u << kStatusDeleted) | (1u << kStatusInserted));
  const std::vector<int> rows = WalkIDs(t);
  ASSERT_TRUE(t.Locate("ID", fw::Variant(13), 0));
  armed = true;
  EXPECT_EQ(ErrorOf([&] { t.Delete(); }), "comparison refused");
  armed = false;
  EXPECT_EQ(WalkIDs(t), rows);
  EXPECT_EQ(WalkIDs(view), rows);
}

TEST_F(CursorTest, IndexesThatMissedChangesAreReloadedWhenSwitchedBackOn) {
  t.IndexDefs().Add("byID", "ID", 0);
  Fill({5, 1});
  t.SetEnableIndexes(false);
  AppendRow(t, 3, "c");
  AppendRow(t, 2, "b");
  t.SetEnableIndexes(true);
  EXPECT_EQ(t.RecordCount(), 4);
  t.SetIndexName("byID");
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3, 5}));
}

// A non-maintained index may miss inserts and key changes, but a deleted
// record leaves it at once, whichever table on the storage deletes it: an
// entry left behind would name a freed record. One that is not current is
// whole again when it is switched to.
TEST(MemTableNonMaintainedIndex, ADeletedRecordLeavesItAtOnce) {
  for (bool versioning : {false, true})
    for (bool throughOther : {false, true})
      for (bool current : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << "versioning " << versioning << ", through other " << throughOther << ", current " << current);
        TorvMemTable t, other;
        DeclareFields(t);
        t.SetEnableVersioning(versioning);
        other.SetAttachedTo(&t);
        t.IndexDefs().Add("loose", "ID;Name", fw::ixNonMaintained);
        t.Open();
        other.Open();
        for (int id : {3, 1, 2}) AppendRow(t, id, "n");
        t.UpdateIndexes();
        t.SetIndexName("loose");
        ASSERT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3}));
        AppendRow(t, 4, "n");  // missed
        ASSERT_TRUE(t.Locate("ID", fw::Variant(1), 0));
        t.Edit();
        t.FieldByName("ID").SetAsInteger(5);  // missed
        t.Post();
        const TorvIndex& loose = *t.CurrentIndex();
        if (!current) t.SetIndexName("");
        TorvMemTable& deleter = throughOther ? other : t;
        ASSERT_TRUE(deleter.Locate("ID", fw::Variant(2), 0));
        TorvRecord* gone = deleter.CurrentStoredRecord();
        deleter.Delete();
        for (int i = 0; i < loose.Count(); ++i) {
          EXPECT_NE(loose.Record(i), gone);  // compared, never read
          EXPECT_EQ(t.Storage().RecordInSlot(loose.Record(i)->RecordID), loose.Record(i));
        }
        if (current) {
          EXPECT_EQ(WalkIDs(t), (std::vector<int>{5, 3}));
          EXPECT_EQ(t.RecordCount(), 2);
        }
        // Switched to again, it is repaired.
        t.SetIndexName("");
        t.SetIndexName("loose");
        EXPECT_EQ(WalkIDs(t), (std::vector<int>{3, 4, 5}));
      }
}

TEST_F(CursorTest, EditIsPostedIntoItsOwnRecordWhateverTheCursorPosition) {
  Fill({1, 2, 3});
  t.SetRecNo(2);
  t.Edit();
  t.FieldByName("Name").SetAsString("edited");
  t.SetCurrentPosition(0);  // as if another table had shifted the records
  t.Post();
  EXPECT_EQ(CurrentID(t), 2);
  t.First();
  EXPECT_EQ(t.FieldByName("Name").AsString(), "n1");
  t.Next();
  EXPECT_EQ(t.FieldByName("Name").AsString(), "edited");
}

TEST_F(CursorTest, KeyChangeMovesTheRecordInASortedIndex) {
  t.IndexDefs().Add("byID", "ID", 0);
  Fill({5, 1, 3});
  t.SetIndexName("byID");
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 3, 5}));
  t.First();
  t.Edit();
  t.FieldByName("ID").SetAsInteger(9);
  t.Post();
  EXPECT_EQ(CurrentID(t), 9);
  EXPECT_EQ(t.RecNo(), 3);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{3, 5, 9}));
  t.SetIndexName("");
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{5, 9, 3}));
}

TEST_F(CursorTest, DeleteWithAndWithoutVersioning) {
  Fill({1, 2, 3});
  t.SetRecNo(2);
  const int freedID = t.CurrentStoredRecord()->RecordID;
  t.Delete();
  EXPECT_EQ(CurrentID(t), 3);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 3}));
  AppendRow(t, 4, "d");
  EXPECT_EQ(t.CurrentStoredRecord()->RecordID, freedID);  // the slot is reused
  t.Close();

  t.SetEnableVersioning(true);
  Fill({1, 2, 3});
  t.SetRecNo(2);
  TorvRecord* kept = t.CurrentStoredRecord();
  t.Delete();
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 3}));
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.Storage().RecordInSlot(kept->RecordID), kept);
  EXPECT_EQ(kept->UpdateStatus, kStatusDeleted);
  ASSERT_NE(kept->PrevVersion, nullptr);
  // Only a selection of deleted records puts it back in the indexes.
  t.SetStatusFilter(1u << kStatusDeleted);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{2}));
  t.SetStatusFilter(0);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 3}));
}

TEST_F(CursorTest, EditsUnderVersioningKeepPreviousVersions) {
  auto chain = [](const TorvRecord* r) {
    int n = 0;
    for (const TorvRecord* v = r->PrevVersion; v != nullptr; v = v->PrevVersion) ++n;
    return n;
  };
  for (TorvVersioningMode mode : {mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint}) {
    t.Close();
    t.SetEnableVersioning(true);
    t.SetVersioningMode(mode);
    Fill({1});
    TorvRecord* r = t.CurrentStoredRecord();
    EXPECT_EQ(r->UpdateStatus, kStatusInserted);
    for (int i = 0; i < 2; ++i) {
      t.Edit();
      t.FieldByName("Name").SetAsString("v" + std::to_string(i));
      t.Post();
    }
    EXPECT_EQ(chain(r), mode == mtvm1SinceCheckPoint ? 0 : 2);
    EXPECT_EQ(r->UpdateStatus, mode == mtvm1SinceCheckPoint ? kStatusInserted : kStatusModified);
    t.Edit();
    t.Post();  // nothing written: no new version
    EXPECT_EQ(chain(r), mode == mtvm1SinceCheckPoint ? 0 : 2);
  }
}

TEST_F(CursorTest, BookmarksFindTheirRecordsAndCompareByCurrentOrder) {
  t.IndexDefs().Add("byName", "Name", 0);
  Fill({1, 2, 3});
  t.SetRecNo(2);
  const std::string b2 = t.GetBookmark();
  t.SetRecNo(1);
  t.Insert();  // lands first in row order, with the highest record ID
  t.FieldByName("ID").SetAsInteger(0);
  t.FieldByName("Name").SetAsString("z");
  t.Post();
  const std::string b0 = t.GetBookmark();
  EXPECT_LT(t.CompareBookmarks(b0, b2), 0);
  EXPECT_GT(t.CompareBookmarks(b2, b0), 0);
  EXPECT_EQ(t.CompareBookmarks(b2, b2), 0);
  EXPECT_LT(t.CompareBookmarks(b2, std::string()), 0);
  EXPECT_GT(t.CompareBookmarks(std::string(), b2), 0);
  EXPECT_EQ(t.CompareBookmarks(std::string(), std::string()), 0);
  t.SetIndexName("byName");
  EXPECT_GT(t.CompareBookmarks(b0, b2), 0);
  t.GotoBookmark(b2);
  EXPECT_EQ(CurrentID(t), 2);
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_TRUE(t.BookmarkValid(b2));
  t.Delete();
  EXPECT_FALSE(t.BookmarkValid(b2));
  const int before = CurrentID(t);
  t.GotoBookmark(b2);  // its record is gone: the cursor stays
  EXPECT_EQ(CurrentID(t), before);
}

// The bookmark old names no record of t: it is invalid, going to it leaves
// the cursor, and it sorts after the bookmark of the current record.
void ExpectNamesNoRecord(TorvMemTable& t, const std::string& old) {
  EXPECT_FALSE(t.BookmarkValid(old));
  const int here = CurrentID(t);
  t.GotoBookmark(old);
  EXPECT_EQ(CurrentID(t), here);
  EXPECT_GT(t.CompareBookmarks(old, t.GetBookmark()), 0);
  EXPECT_TRUE(t.BookmarkValid(t.GetBookmark()));
}

// Closing the owner frees every record, but the storage lives on and keeps
// counting unique numbers: records that come after a reopen, in the same
// slots, never answer a bookmark taken before.
TEST(MemTableBookmarks, NoneFindsARecordAfterACloseAndReopen) {
  for (bool deleteFirst : {false, true})
    for (bool throughView : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "delete first " << deleteFirst << ", through view " << throughView);
      TorvMemTable owner, view;
      DeclareFields(owner);
      view.SetAttachedTo(&owner);
      TorvMemTable& t = throughView ? view : owner;
      t.Open();
      for (int id = 1; id <= 5; ++id) AppendRow(t, id, "old");
      ASSERT_TRUE(t.Locate("ID", fw::Variant(3), 0));
      const std::string old = t.GetBookmark();
      if (deleteFirst) t.Delete();
      owner.Close();
      t.Open();
      for (int id = 10; id <= 50; id += 10) AppendRow(t, id, "new");
      t.First();
      ExpectNamesNoRecord(t, old);
    }
}

// A table that leaves its storage (detached, or attached to another table)
// is closed too: a bookmark taken before names no record of the storage it
// uses now, though a record there may hold the same slot and number.
TEST(MemTableBookmarks, NoneFindsARecordOfAnotherStorage) {
  for (bool toAnother : {false, true}) {
    SCOPED_TRACE(toAnother ? "attached to another table" : "detached");
    TorvMemTable owner, another, view;
    DeclareFields(owner);
    DeclareFields(another);
    another.SetAttachMaxCount(2);  // a free place: the view may come while it is open
    view.SetAttachedTo(&owner);
    view.Open();
    for (int id = 1; id <= 3; ++id) AppendRow(view, id, "old");
    another.Open();
    for (int id = 10; id <= 30; id += 10) AppendRow(another, id, "other");
    view.First();
    const std::string old = view.GetBookmark();
    view.SetAttachedTo(toAnother ? &another : nullptr);
    view.Open();
    if (!toAnother)
      for (int id = 10; id <= 30; id += 10) AppendRow(view, id, "new");
    view.Last();
    ExpectNamesNoRecord(view, old);
  }
}

// A bookmark of a record that the table does not show (filtered out, or
// kept as deleted under versioning) leaves the cursor where it was.
TEST_F(CursorTest, GoingToAHiddenRecordLeavesTheCursor) {
  t.SetEnableVersioning(true);
  t.SetVersioningMode(mtvmAllSinceCheckPoint);
  Fill({1, 2, 3});
  t.SetRecNo(2);
  const std::string b2 = t.GetBookmark();
  t.SetRecNo(3);
  const std::string b3 = t.GetBookmark();
  t.Delete();
  // A transaction's end rebuilds the indexes: the deleted record is in them.
  t.TransactionBegin();
  t.TransactionAccept();
  t.OnFilterRecord = [](fw::TDataSet& ds, bool& accept) { accept = ds.FieldByName("ID").AsInteger() != 2; };
  t.SetFiltered(true);
  t.First();
  for (const std::string& mark : {b2, b3}) {
    EXPECT_NO_THROW(t.GotoBookmark(mark));
    EXPECT_EQ(CurrentID(t), 1);
    EXPECT_EQ(t.RecNo(), 1);
  }
}

// A view of many records (the grid) reads beside the cursor: the records a
// filter keeps, in order, and each one's values, while the program's record
// stays current, no scroll event runs and a following move starts from the
// current record; a hidden record is not read.
TEST_F(CursorTest, ReadingBesideTheCursorLeavesItAndItsEventsAlone) {
  Fill({1, 2, 3, 4, 5, 6});
  t.SetRecNo(3);
  const std::string hidden = t.GetBookmark();
  t.OnFilterRecord = [](fw::TDataSet& ds, bool& accept) { accept = ds.FieldByName("ID").AsInteger() % 3 != 0; };
  t.SetFiltered(true);
  t.SetRecNo(2);
  int scrolls = 0;
  t.BeforeScroll = t.AfterScroll = [&](fw::TDataSet&) { ++scrolls; };
  const std::vector<std::string> marks = t.VisibleBookmarks();
  std::vector<std::string> names;
  for (const std::string& mark : marks) {
    EXPECT_TRUE(t.ReadBeside(mark, [&] { names.push_back(t.FieldByName("Name").AsString()); }));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"n1", "n2", "n4", "n5"}));
  bool read = false;
  EXPECT_FALSE(t.ReadBeside(hidden, [&] { read = true; }));
  EXPECT_FALSE(read);
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(CurrentID(t), 2);
  EXPECT_EQ(t.RecNo(), 2);
  t.Next();
  EXPECT_EQ(CurrentID(t), 4);
  t.Prior();
  t.Prior();
  EXPECT_EQ(CurrentID(t), 1);
}

// A status selection of deleted records shows the records kept as deleted:
// their values read as they were, their bookmarks lead to them, but they
// are gone for every change: no edit brings one back, no delete takes it
// twice.
TEST_F(CursorTest, ARecordShownAsDeletedIsReadButNeverChanged) {
  t.SetPerformance(mtpfBalanced);  // Name (20) lives out of the record
  t.SetEnableVersioning(true);
  t.SetVersioningMode(mtvmAllSinceCheckPoint);
  Fill({1, 2, 3});
  t.SetRecNo(2);
  TorvRecord* kept = t.CurrentStoredRecord();
  t.Delete();
  t.SetStatusFilter(1u << kStatusDeleted);
  t.TransactionBegin();  // a transaction's end reloads the indexes
  t.TransactionAccept();
  ASSERT_EQ(WalkIDs(t), std::vector<int>{2});
  t.First();
  EXPECT_EQ(t.FieldByName("Name").AsString(), "n2");
  const std::string mark = t.GetBookmark();
  EXPECT_TRUE(t.BookmarkValid(mark));
  t.Edit();
  t.FieldByName("Name").SetAsString("back");
  EXPECT_EQ(ErrorOf([&] { t.Post(); }), "mtX: Record not found");
  t.Cancel();
  EXPECT_EQ(ErrorOf([&] { t.Delete(); }), "mtX: Record not found");
  EXPECT_EQ(kept->UpdateStatus, kStatusDeleted);
  EXPECT_EQ(t.Storage().DeletedCount(), 1);
  t.SetStatusFilter(0);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 3}));
  EXPECT_FALSE(t.BookmarkValid(mark));
}

TEST_F(CursorTest, NoSelectionMeansTheFilterHandlerIsNeverAsked) {
  int calls = 0;
  t.OnFilterRecord = [&](fw::TDataSet&, bool& accept) {
    ++calls;
    accept = false;
  };
  Fill({1, 2, 3});
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(calls, 0);
  // FindFirst applies the filter even while Filtered is False.
  EventLog log;
  log.Watch(t);
  EXPECT_FALSE(t.FindFirst());
  EXPECT_EQ(log.Count("AfterScroll"), 0);
  EXPECT_GT(calls, 0);
  t.OnFilterRecord = [](fw::TDataSet& ds, bool& accept) { accept = ds.FieldByName("ID").AsInteger() >= 2; };
  EXPECT_TRUE(t.FindFirst());
  EXPECT_EQ(CurrentID(t), 2);
  EXPECT_TRUE(t.FindNext());
  EXPECT_EQ(CurrentID(t), 3);
  EXPECT_FALSE(t.FindNext());
  EXPECT_TRUE(t.FindLast());
  EXPECT_EQ(CurrentID(t), 3);
}

TEST_F(CursorTest, AFailingFilterReachesTheCallerAndRestoresTheState) {
  Fill({1, 2});
  t.OnFilterRecord = [](fw::TDataSet& ds, bool&) {
    if (ds.FieldByName("ID").AsInteger() == 2) throw fw::EDatabaseError("filter failed");
  };
  t.SetFiltered(false);
  t.First();
  t.SetFiltered(true);
  EXPECT_EQ(CurrentID(t), 1);
  EXPECT_THROW(t.Next(), fw::EDatabaseError);
  EXPECT_EQ(t.State(), fw::dsBrowse);
  EXPECT_THROW(t.RecordCount(), fw::EDatabaseError);
  EXPECT_EQ(t.State(), fw::dsBrowse);
  t.OnFilterRecord = nullptr;
  EXPECT_EQ(t.RecordCount(), 2);
}

class DirectAddTable : public TorvMemTable {
 public:
  using TorvMemTable::TorvMemTable;
  // Adds a record with this ID straight from a buffer.
  void Add(int id, bool append) {
    fw::TRecordBuffer b = AllocRecordBuffer();
    InternalInitRecord(b);
    StoreVariantInField(reinterpret_cast<TorvRecord*>(b), FieldByName("ID"), fw::Variant(id));
    try {
      InternalAddRecord(b, append);
    } catch (...) {
      FreeRecordBuffer(b);
      throw;
    }
    FreeRecordBuffer(b);
    Resync(0);
  }
  using TorvMemTable::InternalGotoBookmark;
};

TEST(MemTableDirectAdd, GoesWhereAskedAndPassesTheUniqueCheck) {
  DirectAddTable t;
  DeclareFields(t);
  t.IndexDefs().Add("byID", "ID", fw::ixUnique);
  t.Open();
  for (int id : {1, 2, 3}) AppendRow(t, id, "x");
  t.SetRecNo(2);
  t.Add(7, false);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 7, 2, 3}));
  t.Add(8, true);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 7, 2, 3, 8}));
  EXPECT_THROW(t.Add(2, true), EMemTableError);
  EXPECT_EQ(t.RecordCount(), 5);
  try {
    t.InternalGotoBookmark(nullptr);
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_STREQ(e.what(), "Bookmark -200 not found.");
  }
}


// Reading beside a record being edited, inserted or appended leaves that
// record as the program left it, values and calculated fields alike, and
// the post stores it where it belongs; a record another table on the same
// storage deleted meanwhile is not read.
TEST(ReadingBeside, ARecordBeingChangedStaysAndPostsAsItWas) {
  enum class Change { kEdit, kInsert, kAppend };
  for (const Change change : {Change::kEdit, Change::kInsert, Change::kAppend}) {
    SCOPED_TRACE(static_cast<int>(change));
    TorvMemTable t, view;
    DeclareFields(t);
    t.AddField<fw::TIntegerField>("Twice").SetFieldKind(fw::fkCalculated);
    t.OnCalcFields = [](fw::TDataSet& d) {
      d.FieldByName("Twice").SetAsInteger(2 * d.FieldByName("ID").AsInteger());
    };
    view.SetAttachedTo(&t);
    t.Open();
    view.Open();
    for (int id : {1, 2, 3, 4, 5}) AppendRow(t, id, "n" + std::to_string(id));
    t.SetRecNo(2);
    std::vector<std::string> marks = t.VisibleBookmarks();
    ASSERT_TRUE(view.Locate("ID", fw::Variant(4), 0));
    view.Delete();
    if (change == Change::kEdit) t.Edit();
    if (change == Change::kInsert) t.Insert();
    if (change == Change::kAppend) t.Append();
    t.FieldByName("ID").SetAsInteger(change == Change::kEdit ? 20 : 9);
    t.FieldByName("Name").SetAsString("changed");
    std::vector<std::string> seen;
    for (const std::string& mark : marks) {
      const bool read = t.ReadBeside(mark, [&] {
        seen.push_back(t.FieldByName("Name").AsString() + "/" + t.FieldByName("Twice").AsString());
      });
      if (!read) seen.push_back("-");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"n1/2", "n2/4", "n3/6", "-", "n5/10"}));
    EXPECT_EQ(t.FieldByName("Name").AsString(), "changed");
    EXPECT_EQ(t.State(), change == Change::kEdit ? fw::dsEdit : fw::dsInsert);
    EXPECT_EQ(view.RecordCount(), 4);  // nothing posted by the reads
    t.Post();
    EXPECT_EQ(t.FieldByName("Twice").AsInteger(), change == Change::kEdit ? 40 : 18);
    const std::vector<int> expected = change == Change::kEdit     ? std::vector<int>{1, 20, 3, 5}
                                      : change == Change::kInsert ? std::vector<int>{1, 9, 2, 3, 5}
                                                                  : std::vector<int>{1, 2, 3, 5, 9};
    EXPECT_EQ(WalkIDs(t), expected);
    EXPECT_EQ(view.RecordCount(), static_cast<int>(expected.size()));
  }
}
}  // namespace
}  // namespace tables
