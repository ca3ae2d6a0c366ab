// Posts through tables that share one storage: every open table whose
// indexes are enabled judges each new record and each key change, whichever
// table makes it, and none stays open over a unique index that a load, its
// open, switching its indexes on or a discard finds holding equal keys; a
// table that posts a buffer another table's change left stale still ends on
// the record it posted.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/streams.h"
#include "framework/data/data_source.h"
#include "tables/binary_format.h"
#include "tables/format_test_support.h"
#include "tables/mem_table_test_support.h"
#include "tables/persistence.h"
#include "tables/text_format.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::CurrentID;
using testing::DeclareFields;
using testing::ErrorOf;
using testing::WalkIDs;

constexpr const char* kDuplicate = "Duplicate index value. Operation aborted.";

// Walks t in the order of its index name (row order for "") and comes back
// to row order.
std::vector<int> WalkIn(TorvMemTable& t, const std::string& name) {
  t.SetIndexName(name);
  std::vector<int> ids = WalkIDs(t);
  t.SetIndexName("");
  return ids;
}

void Edit(TorvMemTable& t, int id, int newID) {
  ASSERT_TRUE(t.Locate("ID", fw::Variant(id), 0)) << id;
  t.Edit();
  t.FieldByName("ID").SetAsInteger(newID);
  t.Post();
}

void DeleteID(TorvMemTable& t, int id) {
  ASSERT_TRUE(t.Locate("ID", fw::Variant(id), 0)) << id;
  t.Delete();
}

void Insert(TorvMemTable& t, int id, const std::string& name) {
  t.First();
  t.Insert();
  t.FieldByName("ID").SetAsInteger(id);
  t.FieldByName("Name").SetAsString(name);
  t.Post();
}

// The owner has no index; keyed, attached to it, has a unique index on ID
// in one of several states; plain, attached too, has none.
struct SharedKeys {
  TorvMemTable owner, keyed, plain;
  void Attach(fw::TIndexOptions options) {
    DeclareFields(owner);
    keyed.SetAttachedTo(&owner);
    plain.SetAttachedTo(&owner);
    keyed.IndexDefs().Add("byID", "ID", options);
    owner.Open();
    keyed.Open();
    plain.Open();
    AppendRow(owner, 1, "a");
    AppendRow(owner, 2, "b");
  }
};

// What a table that judges refuses, whichever table makes the change:
// nothing changes, and the refusing table still takes its own records
// posted back unchanged.
TEST(SharedKeys, EveryTableWithAMaintainedUniqueIndexJudgesEveryChange) {
  struct Case {
    const char* name;
    std::function<void(SharedKeys&)> change;
  };
  const Case cases[] = {
      {"owner appends", [](SharedKeys& s) { AppendRow(s.owner, 1, "c"); }},
      {"owner inserts", [](SharedKeys& s) { Insert(s.owner, 2, "c"); }},
      {"owner changes a key", [](SharedKeys& s) { Edit(s.owner, 2, 1); }},
      {"other attached table appends", [](SharedKeys& s) { AppendRow(s.plain, 2, "c"); }},
      {"other attached table changes a key", [](SharedKeys& s) { Edit(s.plain, 1, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedKeys s;
    s.Attach(fw::ixUnique);
    EXPECT_EQ(ErrorOf([&] { c.change(s); }), kDuplicate);
    for (TorvMemTable* t : {&s.owner, &s.plain}) t->Cancel();
    EXPECT_EQ(WalkIDs(s.owner), (std::vector<int>{1, 2}));
    EXPECT_EQ(WalkIn(s.keyed, "byID"), (std::vector<int>{1, 2}));
    for (int id : {1, 2}) {
      ASSERT_TRUE(s.keyed.Locate("ID", fw::Variant(id), 0));
      s.keyed.Edit();
      s.keyed.FieldByName("Name").SetAsString("again");
      EXPECT_EQ(ErrorOf([&] { s.keyed.Post(); }), "no error") << id;
    }
  }
}

// Indexes that do not judge let the same changes through: switched off,
// not maintained, or of a closed table.
TEST(SharedKeys, IndexesThatDoNotJudgeRefuseNothing) {
  struct Case {
    const char* name;
    fw::TIndexOptions options;
    std::function<void(SharedKeys&)> prepare;
  };
  const Case cases[] = {
      {"indexes switched off", fw::ixUnique, [](SharedKeys& s) { s.keyed.SetEnableIndexes(false); }},
      {"not maintained", fw::ixUnique | fw::ixNonMaintained, [](SharedKeys&) {}},
      {"closed", fw::ixUnique, [](SharedKeys& s) { s.keyed.Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedKeys s;
    s.Attach(c.options);
    c.prepare(s);
    EXPECT_EQ(ErrorOf([&] { AppendRow(s.owner, 1, "c"); }), "no error");
    AppendRow(s.owner, 3, "d");
    EXPECT_EQ(ErrorOf([&] { DeleteID(s.owner, 3); }), "no error");
    EXPECT_EQ(ErrorOf([&] { Edit(s.owner, 2, 1); }), "no error");
    EXPECT_EQ(WalkIDs(s.owner), (std::vector<int>{1, 1, 1}));
  }
}

// A table that is not refreshed posts its buffer back: the key it shows
// was freed and taken by another record meanwhile, and the owner's unique
// index judges it.
TEST(SharedKeysStale, AStaleBufferDoesNotPostBackAKeyTakenMeanwhile) {
  TorvMemTable owner, view;
  DeclareFields(owner);
  owner.IndexDefs().Add("byID", "ID", fw::ixUnique);
  owner.SetAttachedAutoRefresh(false);
  view.SetAttachedTo(&owner);
  view.SetAttachedAutoRefresh(false);
  owner.Open();
  view.Open();
  AppendRow(owner, 1, "a");
  view.First();  // shows ID 1
  Edit(owner, 1, 5);
  AppendRow(owner, 1, "b");
  view.Edit();
  view.FieldByName("Name").SetAsString("stale");
  EXPECT_EQ(ErrorOf([&] { view.Post(); }), kDuplicate);
  view.Cancel();
  EXPECT_EQ(WalkIn(owner, "byID"), (std::vector<int>{1, 5}));
}

// A detail table's unique index over the master's key and its own judges
// records that another table on its storage adds for any master.
TEST(SharedKeysDetail, ADetailTablesUniqueIndexJudgesRecordsOfOtherMasters) {
  TorvMemTable master, lines, detail;
  fw::TDataSource source{&master};
  master.AddField<fw::TIntegerField>("ID");
  lines.AddField<fw::TIntegerField>("MasterID");
  lines.AddField<fw::TIntegerField>("ID");
  detail.SetAttachedTo(&lines);
  detail.IndexDefs().Add("byMasterAndID", "MasterID;ID", fw::ixUnique);
  detail.SetDetailFields("MasterID");
  detail.SetMasterFields("ID");
  detail.SetMasterSource(&source);
  master.Open();
  for (int id : {1, 2}) {
    master.Append();
    master.FieldByName("ID").SetAsInteger(id);
    master.Post();
  }
  lines.Open();
  detail.Open();
  auto add = [&](int masterID, int id) {
    lines.Append();
    lines.FieldByName("MasterID").SetAsInteger(masterID);
    lines.FieldByName("ID").SetAsInteger(id);
    lines.Post();
  };
  add(1, 1);
  add(2, 1);
  EXPECT_EQ(ErrorOf([&] { add(2, 1); }), kDuplicate);
  lines.Cancel();
  EXPECT_EQ(lines.RecordCount(), 2);
}

// Whether t is closed, or shows distinct IDs in the order of its unique
// index byID.
bool ClosedOrDistinct(TorvMemTable& t) {
  if (!t.Active()) return true;
  std::vector<int> ids = WalkIn(t, "byID");
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

// Records that break an attached table's unique index, whether a load
// brings them or they came while the table was closed or its indexes
// switched off: no table is left open over the index holding equal keys.
TEST(SharedKeysLoad, ALoadBreakingAnAttachedUniqueIndexLeavesNoTableOverEqualKeys) {
  struct Format {
    const char* name;
    void (*write)(TorvCustomMemTable&, fw::TStream&, TorvMemTableSaveFlags);
    void (*read)(TorvCustomMemTable&, fw::TStream&);
  };
  const Format formats[] = {{"text", WriteTextFormat, ReadTextFormat},
                            {"binary", WriteBinaryFormat, ReadBinaryFormat}};
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    fw::TMemoryStream file;
    {
      TorvMemTable source;
      DeclareFields(source);
      source.Open();
      for (int id : {3, 1}) AppendRow(source, id, "file");
      f.write(source, file, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs));
    }
    // Loaded by the owner, by another attached table, or by the table
    // whose index the records break, which judges nothing while it loads.
    for (int loader = 0; loader < 3; ++loader) {
      SCOPED_TRACE(loader);
      SharedKeys s;
      s.Attach(fw::ixUnique);
      TorvMemTable* loaders[] = {&s.owner, &s.plain, &s.keyed};
      file.SetPosition(0);
      EXPECT_EQ(ErrorOf([&] { f.read(*loaders[loader], file); }), kDuplicate);
      EXPECT_TRUE(s.owner.Active());
      EXPECT_TRUE(ClosedOrDistinct(s.keyed));
    }
  }
}

TEST(SharedKeysLoad, ATableDoesNotOpenOrSwitchItsIndexesOnOverEqualKeys) {
  struct Case {
    const char* name;
    std::function<void(SharedKeys&)> before;  // then the owner adds an equal key
    std::function<void(SharedKeys&)> after;   // refused
  };
  const Case cases[] = {
      {"opened", [](SharedKeys& s) { s.keyed.Close(); }, [](SharedKeys& s) { s.keyed.Open(); }},
      {"indexes switched on", [](SharedKeys& s) { s.keyed.SetEnableIndexes(false); },
       [](SharedKeys& s) { s.keyed.SetEnableIndexes(true); }},
      {"opened with indexes switched off, then switched on",
       [](SharedKeys& s) {
         s.keyed.Close();
         s.keyed.SetEnableIndexes(false);
       },
       [](SharedKeys& s) {
         s.keyed.Open();
         s.keyed.SetEnableIndexes(true);
       }},
      // The delete reloads the switched-off index, which still lets the
      // switch meet the equal keys.
      {"indexes switched on after a delete",
       [](SharedKeys& s) {
         s.keyed.SetEnableIndexes(false);
         AppendRow(s.owner, 3, "d");
       },
       [](SharedKeys& s) {
         DeleteID(s.owner, 3);
         s.keyed.SetEnableIndexes(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedKeys s;
    s.Attach(fw::ixUnique);
    c.before(s);
    AppendRow(s.owner, 1, "c");
    EXPECT_EQ(ErrorOf([&] { c.after(s); }), kDuplicate);
    EXPECT_TRUE(ClosedOrDistinct(s.keyed));
    EXPECT_EQ(WalkIDs(s.owner), (std::vector<int>{1, 2, 1}));
  }
}

// Equal keys that came while a table's indexes were off, and were taken
// apart inside a level after it switched them on, come back with the
// discard: the discard does its work, every open table shows it, and no
// table stays open over its unique index holding them.
TEST(SharedKeysLevels, ADiscardBringingBackEqualKeysLeavesNoTableOverThem) {
  // Discarded through the owner, the other attached table, or the table
  // whose index the keys break.
  for (int through = 0; through < 3; ++through) {
    SCOPED_TRACE(through);
    SharedKeys s;
    s.owner.SetEnableVersioning(true);
    s.owner.SetVersioningMode(mtvmAllSinceCheckPoint);
    s.Attach(fw::ixUnique);
    s.keyed.SetEnableIndexes(false);
    AppendRow(s.owner, 1, "c");
    s.owner.TransactionBegin();
    s.owner.Last();
    s.owner.Edit();
    s.owner.FieldByName("ID").SetAsInteger(3);
    s.owner.Post();
    s.keyed.SetEnableIndexes(true);
    // The owner and the other attached table stand on records the discard
    // takes away.
    AppendRow(s.owner, 4, "d");
    AppendRow(s.plain, 5, "e");
    TorvMemTable* tables[] = {&s.owner, &s.plain, &s.keyed};
    EXPECT_EQ(ErrorOf([&] { tables[through]->TransactionDiscard(); }), kDuplicate);
    EXPECT_EQ(s.owner.GetTransactionLevel(), 0);
    EXPECT_TRUE(ClosedOrDistinct(s.keyed));
    for (TorvMemTable* t : {&s.owner, &s.plain}) EXPECT_LT(CurrentID(*t), 4);
    for (TorvMemTable* t : {&s.owner, &s.plain}) EXPECT_EQ(WalkIDs(*t), (std::vector<int>{1, 2, 1}));
    s.owner.TransactionBegin();
    AppendRow(s.plain, 4, "d");
    EXPECT_EQ(ErrorOf([&] { s.plain.TransactionDiscard(); }), "no error");
    EXPECT_EQ(WalkIDs(s.owner), (std::vector<int>{1, 2, 1}));
  }
}

using SharedKeysFile = testing::TestFolder;

// A table that does not open over equal keys never read its persistent
// file, so its close writes none over it.
TEST_F(SharedKeysFile, ATableThatDoesNotOpenOverEqualKeysKeepsItsFile) {
  const std::string file = Path("keyed.dat");
  {
    TorvMemTable source;
    DeclareFields(source);
    source.Open();
    AppendRow(source, 7, "file");
    WriteBinaryFile(source, file, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs));
  }
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  SharedKeys s;
  s.Attach(fw::ixUnique);
  s.keyed.Close();
  s.keyed.SetPersistent(true);
  s.keyed.SetPersistentFile(file);
  AppendRow(s.owner, 1, "c");
  EXPECT_EQ(ErrorOf([&] { s.keyed.Open(); }), kDuplicate);
  EXPECT_FALSE(s.keyed.Active());
  EXPECT_EQ(bytes(), before);
}

// A table that is not refreshed stands on a record whose place in its
// keyed index another table's change has moved; posting a non-key field
// leaves it on that record, and its next edit goes there too.
TEST(SharedPosts, AutoRepositionStaysOnThePostedRecordAfterAStaleBuffersPost) {
  struct Case {
    const char* name;
    std::function<void(TorvMemTable&)> change;  // by the owner
  };
  const Case cases[] = {
      {"a record before it deleted", [](TorvMemTable& t) { DeleteID(t, 1); }},
      {"a smaller key appended", [](TorvMemTable& t) { AppendRow(t, 5, "0"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TorvMemTable owner, view;
    DeclareFields(owner);
    owner.SetAttachedAutoRefresh(false);
    view.SetAttachedTo(&owner);
    view.IndexDefs().Add("byName", "Name", 0);
    view.SetAutoReposition(true);
    owner.Open();
    view.Open();
    for (int id : {1, 2, 3, 4}) AppendRow(owner, id, std::string(1, static_cast<char>('a' + id - 1)));
    view.SetIndexName("byName");
    ASSERT_TRUE(view.Locate("ID", fw::Variant(3), 0));
    c.change(owner);
    for (const char* memo : {"first", "second"}) {
      view.Edit();
      view.FieldByName("Memo").SetAsString(memo);
      view.Post();
      EXPECT_EQ(CurrentID(view), 3) << memo;
      EXPECT_EQ(view.FieldByName("Memo").AsString(), memo);
    }
    ASSERT_TRUE(owner.Locate("ID", fw::Variant(3), 0));
    EXPECT_EQ(owner.FieldByName("Memo").AsString(), "second");
  }
}

}  // namespace
}  // namespace tables
