// Record versions and transaction levels where tables share one storage:
// a post through a buffer another table's change left behind, the pending
// work of the other tables across a discard, and records read from a file
// while a level is open.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/streams.h"
#include "tables/binary_format.h"
#include "tables/format_test_support.h"
#include "tables/mem_table_test_support.h"
#include "tables/record_storage.h"
#include "tables/text_format.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::DeclareFields;
using testing::WalkIDs;

constexpr TorvUpdateStatusSet kEveryStatus = 0x0F;

// A stored version as "<name><status letter>".
std::string VersionText(const TorvCommon& storage, TorvRecord* version) {
  const std::uint8_t* name = FieldDataPtrByIndex(storage, version, 1);
  std::string text = name[0] == 0 ? std::string("-") : std::string(reinterpret_cast<const char*>(name + 1));
  return text + "UMID"[version->UpdateStatus & 3];
}

// Every record the storage holds, in slot order, with its older versions
// newest first: "yM xM aI".
std::vector<std::string> Chains(TorvMemTable& t) {
  TorvCommon& storage = t.Storage();
  std::vector<std::string> chains;
  for (int id = 0; id < storage.RecordSlotCount(); ++id) {
    std::string chain;
    for (TorvRecord* r = storage.RecordInSlot(id); r != nullptr; r = r->PrevVersion)
      chain += (chain.empty() ? "" : " ") + VersionText(storage, r);
    if (!chain.empty()) chains.push_back(chain);
  }
  return chains;
}

void SetName(TorvMemTable& t, int id, const char* name) {
  ASSERT_TRUE(t.Locate("ID", fw::Variant(id), 0)) << id;
  t.Edit();
  t.FieldByName("Name").SetAsString(name);
  t.Post();
}

// t open under multiversion versioning.
void OpenVersioned(TorvMemTable& t) {
  DeclareFields(t);
  t.SetEnableVersioning(true);
  t.SetVersioningMode(mtvmAllSinceCheckPoint);
  t.Open();
}

// An owner under multiversion versioning and a table attached to it; each
// refreshes the other only when a level ends.
struct SharedVersions {
  TorvMemTable t;
  TorvMemTable view;
  SharedVersions() {
    DeclareFields(t);
    t.SetEnableVersioning(true);
    t.SetVersioningMode(mtvmAllSinceCheckPoint);
    t.SetAttachedAutoRefresh(false);
    view.SetAttachedTo(&t);
    view.SetAttachedAutoRefresh(false);
    t.Open();
    view.Open();
    AppendRow(t, 1, "a");
    AppendRow(t, 2, "b");
  }
  std::vector<std::string> Names(TorvMemTable& table) {
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next()) names.push_back(table.FieldByName("Name").AsString());
    return names;
  }
};

// The attached table's buffer holds record 1 as it stood while the owner
// changed it: its header names versions the owner's level end may free.
// Whatever the post of that buffer writes, the stored record keeps its own
// chain; only a version the post makes may go before it.
TEST(SharedVersions, APostKeepsTheStoredRecordsOwnChainOfVersions) {
  struct Case {
    const char* name;
    std::function<void(SharedVersions&)> meanwhile;  // the owner, after the edit began
    std::function<void(SharedVersions&)> beforePost;
    const char* written;  // null: the post writes no field
    std::vector<std::string> chains;
    std::vector<std::string> afterDiscard;  // after a discard of every open level
  };
  auto accept = [](SharedVersions& f) { f.t.TransactionAccept(); };
  const std::vector<Case> cases = {
      {"accept, nothing written", accept, nullptr, nullptr, {"yM aI", "bI"}, {"yM aI", "bI"}},
      {"accept, written", accept, nullptr, "z", {"zM yM aI", "bI"}, {"zM yM aI", "bI"}},
      {"accept, written without versioning", accept, [](SharedVersions& f) { f.t.SetEnableVersioning(false); }, "z",
       {"zM aI", "bI"}, {"zM aI", "bI"}},
      {"accept, written keeping one version", accept,
       [](SharedVersions& f) { f.t.SetVersioningMode(mtvm1SinceCheckPoint); }, "z", {"zM aI", "bI"},
       {"zM aI", "bI"}},
      {"accept after a discard of an inner level, nothing written",
       [](SharedVersions& f) {
         f.t.TransactionBegin();
         SetName(f.t, 2, "c");
         f.t.TransactionDiscard();
         f.t.TransactionAccept();
       },
       nullptr, nullptr, {"yM aI", "bI"}, {"yM aI", "bI"}},
      // No level ends: the owner's post made a version that the attached
      // table's buffer does not know of, and a discard needs it.
      {"the owner's post in the open level, nothing written",
       [](SharedVersions& f) { SetName(f.t, 1, "w"); }, nullptr, nullptr, {"yM yM xM aI", "bI"}, {"aI", "bI"}},
      {"the owner's post in the open level, written",
       [](SharedVersions& f) { SetName(f.t, 1, "w"); }, nullptr, "z", {"zM wM yM xM aI", "bI"}, {"aI", "bI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedVersions f;
    f.t.TransactionBegin();
    SetName(f.t, 1, "x");
    SetName(f.t, 1, "y");
    ASSERT_TRUE(f.view.Locate("ID", fw::Variant(1), 0));
    f.view.Edit();
    c.meanwhile(f);
    if (c.beforePost) c.beforePost(f);
    if (c.written != nullptr) f.view.FieldByName("Name").SetAsString(c.written);
    f.view.Post();
    EXPECT_EQ(Chains(f.t), c.chains);
    f.t.SetEnableVersioning(true);
    f.t.SetVersioningMode(mtvmAllSinceCheckPoint);
    while (f.t.GetTransactionLevel() > 0) f.t.TransactionDiscard();
    EXPECT_EQ(Chains(f.t), c.afterDiscard);
    f.t.Close();
  }
}

// Keeping one version since the checkpoint, the record's own status
// decides: a buffer fetched before another table's change still says
// unmodified, yet the record already has its one version.
TEST(SharedVersions, OneVersionSinceTheCheckpointAlsoForABufferFetchedBeforeAChange) {
  TorvMemTable t;
  TorvMemTable view;
  DeclareFields(t);
  view.SetAttachedTo(&t);
  t.Open();
  view.Open();
  AppendRow(t, 1, "a");
  t.SetEnableVersioning(true);
  ASSERT_TRUE(view.Locate("ID", fw::Variant(1), 0));
  view.Edit();
  SetName(t, 1, "b");
  view.FieldByName("Name").SetAsString("z");
  view.Post();
  EXPECT_EQ(Chains(t), std::vector<std::string>{"zM aU"});
}

// A discard undoes the versions of its level and cancels what would be
// posted over them; a new record not yet posted has no version, and an edit
// of a record the level did not change has nothing undone under it.
TEST(SharedVersions, ADiscardLeavesOtherTablesPendingWorkAlone) {
  struct Case {
    const char* name;
    std::function<void(TorvMemTable&)> begin;  // the attached table's pending change
    bool pending;                              // still pending after the discard
    std::vector<std::string> names;            // after the post (or cancel) that follows
    std::vector<std::string> ownerNames;       // the owner's row order takes a new record last
  };
  auto add = [](bool append) {
    return [append](TorvMemTable& v) {
      if (!append) {
        ASSERT_TRUE(v.Locate("ID", fw::Variant(2), 0));
      }
      append ? v.Append() : v.Insert();
      v.FieldByName("ID").SetAsInteger(9);
      v.FieldByName("Name").SetAsString("new");
    };
  };
  auto edit = [](int id) {
    return [id](TorvMemTable& v) {
      ASSERT_TRUE(v.Locate("ID", fw::Variant(id), 0));
      v.Edit();
      v.FieldByName("Name").SetAsString("edited");
    };
  };
  // The level's record stands before the one the insert stands on.
  auto insertAfterLevelsInsert = [add](TorvMemTable& v) {
    ASSERT_TRUE(v.Locate("ID", fw::Variant(2), 0));
    v.Insert();
    v.FieldByName("ID").SetAsInteger(4);
    v.Post();
    add(false)(v);
  };
  const std::vector<Case> cases = {
      {"append", add(true), true, {"a", "b", "new"}, {"a", "b", "new"}},
      {"insert behind a record the level inserted", insertAfterLevelsInsert, true, {"a", "new", "b"},
       {"a", "b", "new"}},
      {"insert", add(false), true, {"a", "new", "b"}, {"a", "b", "new"}},
      {"edit of a record the level left alone", edit(2), true, {"a", "edited"}, {"a", "edited"}},
      {"edit of a record the level changed", edit(1), false, {"a", "b"}, {"a", "b"}},
      {"edit of a record the level inserted", edit(3), false, {"a", "b"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedVersions f;
    f.t.TransactionBegin();
    SetName(f.t, 1, "x");
    AppendRow(f.t, 3, "c");
    c.begin(f.view);
    f.t.TransactionDiscard();
    if (c.pending) {
      ASSERT_NE(f.view.State(), fw::dsBrowse);
      f.view.Post();
    } else {
      EXPECT_EQ(f.view.State(), fw::dsBrowse);
    }
    EXPECT_EQ(f.Names(f.view), c.names);
    EXPECT_EQ(f.Names(f.t), c.ownerNames);
  }
}

// The calling table itself goes back to browsing: its pending change is
// cancelled, as it would otherwise be posted over what the level undid.
TEST(SharedVersions, ADiscardCancelsTheCallingTablesOwnPendingChange) {
  SharedVersions f;
  TorvMemTable& t = f.t;
  t.TransactionBegin();
  SetName(t, 1, "x");
  ASSERT_TRUE(t.Locate("ID", fw::Variant(2), 0));
  t.Edit();
  t.FieldByName("Name").SetAsString("edited");
  t.TransactionDiscard();
  EXPECT_EQ(t.State(), fw::dsBrowse);
  EXPECT_EQ(f.Names(t), (std::vector<std::string>{"a", "b"}));
}

// Adds a copy of the record under the cursor, header and all, as a new
// record straight from the buffer.
class CopyAddTable : public TorvMemTable {
 public:
  void AddCopyOfCurrent(int id) {
    fw::TRecordBuffer b = AllocRecordBuffer();
    CopyRecord(Storage(), reinterpret_cast<TorvRecord*>(ActiveBuffer()), reinterpret_cast<TorvRecord*>(b));
    StoreVariantInField(reinterpret_cast<TorvRecord*>(b), FieldByName("ID"), fw::Variant(id));
    try {
      InternalAddRecord(b, true);
    } catch (...) {
      FreeRecordBuffer(b);
      throw;
    }
    FreeRecordBuffer(b);
    Resync(0);
  }
};

// A new record starts a history of its own, whatever the buffer's header
// says: no older versions, and a status only versioning gives it.
TEST(NewRecordVersions, ANewRecordTakesNoStatusOrVersionFromItsBuffer) {
  for (bool versioning : {false, true}) {
    SCOPED_TRACE(versioning ? "versioning" : "no versioning");
    CopyAddTable t;
    DeclareFields(t);
    t.SetEnableVersioning(true);
    t.SetVersioningMode(mtvmAllSinceCheckPoint);
    t.Open();
    AppendRow(t, 1, "a");
    SetName(t, 1, "b");
    t.SetEnableVersioning(versioning);
    t.AddCopyOfCurrent(2);
    EXPECT_EQ(Chains(t), (std::vector<std::string>{"bM aI", versioning ? "bI" : "bU"}));
  }
}

// ---- a record the level cannot take back -------------------------------------------------

// A record added while versioning is off has no status a discard could
// undo: it stays, and what stays of a level belongs to the level around it,
// as it would after an accept. Were it left at the level the discard closed,
// the next level opened at that depth would take its later version for one
// of its own: an accept there frees the version that a discard of the outer
// level needs, and that discard then drops the record.
TEST(LevelVersions, ARecordAddedWithoutVersioningJoinsTheOuterLevelOnADiscard) {
  for (bool inner : {false, true}) {
    SCOPED_TRACE(inner ? "added in an inner level" : "added in the only level");
    TorvMemTable t;
    OpenVersioned(t);
    t.TransactionBegin();
    if (inner) t.TransactionBegin();
    t.SetEnableVersioning(false);
    AppendRow(t, 1, "a");
    t.SetEnableVersioning(true);
    t.TransactionDiscard();
    EXPECT_EQ(Chains(t), std::vector<std::string>{"aU"});
    if (!inner) t.TransactionBegin();
    SetName(t, 1, "b");
    t.TransactionBegin();
    t.TransactionAccept();
    t.TransactionDiscard();
    EXPECT_EQ(t.GetTransactionLevel(), 0);
    EXPECT_EQ(Chains(t), std::vector<std::string>{"aU"});
    EXPECT_EQ(WalkIDs(t), std::vector<int>{1});
  }
}

// A record added with versioning off inside two levels, then changed under
// versioning in the inner one: the inner accept hands the change on to the
// outer level, and the outer discard takes it back as far as it can, to
// the record as it was added. Before, the accept dropped the version the
// change kept, and the discard freed the record.
TEST(LevelVersions, ARecordAddedWithoutVersioningSurvivesTheOuterDiscardAfterAnInnerAccept) {
  struct Case {
    const char* name;
    std::function<void(TorvMemTable&)> change;  // of record 2, under versioning
  };
  const std::vector<Case> cases = {
      {"edited", [](TorvMemTable& t) { SetName(t, 2, "K21"); }},
      {"deleted",
       [](TorvMemTable& t) {
         ASSERT_TRUE(t.Locate("ID", fw::Variant(2), 0));
         t.Delete();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TorvMemTable t;
    OpenVersioned(t);
    AppendRow(t, 1, "a");
    t.TransactionBegin();
    t.TransactionBegin();
    t.SetEnableVersioning(false);
    AppendRow(t, 2, "K20");
    t.SetEnableVersioning(true);
    c.change(t);
    t.TransactionAccept();
    t.TransactionDiscard();
    EXPECT_EQ(t.GetTransactionLevel(), 0);
    EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2}));
    EXPECT_EQ(Chains(t), (std::vector<std::string>{"aI", "K20U"}));
    EXPECT_EQ(t.Storage().DeletedCount(), 0);
  }
}

// The discard hands record 2 on as it is: the attached table's edit of it
// has nothing undone under it and stays pending. Before, the discard
// cancelled it, as the record belonged to the level.
TEST(LevelVersions, ADiscardLeavesAnotherTablesEditOfARecordItHandsOnPending) {
  SharedVersions f;
  f.t.TransactionBegin();
  f.t.SetEnableVersioning(false);
  AppendRow(f.t, 3, "c");
  f.t.SetEnableVersioning(true);
  SetName(f.t, 1, "x");
  ASSERT_TRUE(f.view.Locate("ID", fw::Variant(3), 0));
  f.view.Edit();
  f.view.FieldByName("Name").SetAsString("typed");
  f.t.TransactionDiscard();
  ASSERT_EQ(f.view.State(), fw::dsEdit);
  EXPECT_EQ(f.view.FieldByName("Name").AsString(), "typed");
  f.view.Post();
  EXPECT_EQ(f.Names(f.view), (std::vector<std::string>{"a", "b", "typed"}));
  EXPECT_EQ(f.Names(f.t), (std::vector<std::string>{"a", "b", "typed"}));
}

// ---- what the delta reports across levels -------------------------------------------------

// An accept closes a level, not the changes since the checkpoint: a record
// inserted inside the level is still inserted after it, also when changed
// again or deleted (then unchanged), and also through nested levels.
// Before, the accept dropped the inserted version with the level's others,
// and the record walked as modified or deleted.
TEST(LevelDelta, AnAcceptLeavesTheDeltaAsItWas) {
  struct Case {
    const char* name;
    int levels;
    bool deletes;  // else edits the new record
    char delta;
  };
  const Case cases[] = {
      {"edited in one level", 1, false, 'I'},
      {"deleted in one level", 1, true, 'U'},
      {"edited in two levels", 2, false, 'I'},
      {"deleted in two levels", 2, true, 'U'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TorvMemTable t;
    OpenVersioned(t);
    for (int n = 0; n < c.levels; ++n) t.TransactionBegin();
    AppendRow(t, 1, "K1");
    if (c.deletes) {
      t.Delete();
    } else {
      SetName(t, 1, "K2");
    }
    const std::map<int, char> before = testing::DeltaByID(t);
    EXPECT_EQ(before, (std::map<int, char>{{1, c.delta}}));
    for (int n = 0; n < c.levels; ++n) {
      t.TransactionAccept();
      EXPECT_EQ(testing::DeltaByID(t), before) << "after accept " << n + 1;
    }
  }
}

// ---- a write stream held across a post ----------------------------------------------------

// A post while a write stream is open stores what the stream left in the
// buffer (write mode empties the value as it opens): a change, which keeps
// the record's previous version for a discard and for the delta. Before,
// the post wrote the record in place: a discard left the memo empty, and
// the delta reported the record unchanged.
TEST(StreamVersions, APostWhileAWriteStreamIsOpenKeepsTheOldVersion) {
  struct Case {
    const char* name;
    fw::TBlobStreamMode mode;
    bool writes;
    const char* posted;  // the memo after the post
  };
  const Case cases[] = {
      {"write mode, nothing written", fw::bmWrite, false, ""},
      {"write mode, written", fw::bmWrite, true, ""},
      {"read-write mode, written", fw::bmReadWrite, true, "old"},
  };
  for (const Case& c : cases) {
    for (bool transaction : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (transaction ? ", in a transaction" : ", at level 0"));
      TorvMemTable t;
      DeclareFields(t);
      t.Open();
      AppendRow(t, 1, "a");
      t.Edit();
      t.FieldByName("Memo").SetAsString("old");
      t.Post();
      t.SetEnableVersioning(true);
      t.SetVersioningMode(mtvmAllSinceCheckPoint);
      if (transaction) t.TransactionBegin();
      t.Edit();
      std::unique_ptr<fw::TStream> stream = t.CreateBlobStream(&t.FieldByName("Memo"), c.mode);
      if (c.writes) stream->WriteBuffer("new", 3);
      t.Post();
      stream.reset();
      EXPECT_EQ(t.FieldByName("Memo").AsString(), c.posted);
      EXPECT_EQ(testing::DeltaByID(t), (std::map<int, char>{{1, 'M'}}));
      if (!transaction) continue;
      t.TransactionDiscard();
      EXPECT_EQ(t.FieldByName("Memo").AsString(), "old");
      EXPECT_EQ(testing::DeltaByID(t), (std::map<int, char>{{1, 'U'}}));
    }
  }
}

// ---- records read from a file inside a level ----------------------------------------------

// Records 1 and 2 without versioning, then under it 3 added, 1 changed and
// 2 deleted: every update status, and older versions, in one file.
void FillEveryStatus(TorvMemTable& source) {
  DeclareFields(source);
  source.Open();
  AppendRow(source, 1, "a");
  AppendRow(source, 2, "b");
  source.SetEnableVersioning(true);
  AppendRow(source, 3, "c");
  SetName(source, 1, "a2");
  ASSERT_TRUE(source.Locate("ID", fw::Variant(2), 0));
  source.Delete();
  source.SetStatusFilter(kEveryStatus);
}

struct FileCase {
  const char* name;
  void (*write)(TorvCustomMemTable&, fw::TStream&, TorvMemTableSaveFlags);
  void (*read)(TorvCustomMemTable&, fw::TStream&);
  TorvMemTableSaveFlags flags;
  std::vector<std::string> chains;  // of the records read, after the target's own record 9
};

constexpr TorvMemTableSaveFlags kData = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs);

const std::vector<FileCase>& FileCases() {
  static const std::vector<FileCase> cases = {
      {"binary", WriteBinaryFormat, ReadBinaryFormat, kData, {"a2M", "bD", "cI"}},
      {"binary with older versions", WriteBinaryFormat, ReadBinaryFormat, kData | SaveFlag(mtfSaveDeltas),
       {"a2M aU", "bD bU", "cI"}},
      // Text records are added as new ones, with no status of their own.
      {"text", WriteTextFormat, ReadTextFormat, kData, {"a2I", "bI", "cI"}},
  };
  return cases;
}

// A load is not part of the level open around it: a discard of that level,
// and of every level around it, leaves what was read, statuses and older
// versions as read, while it undoes a change made in the level to a record
// read.
TEST(LoadInsideALevel, SurvivesEveryDiscardAsAWhole) {
  for (const FileCase& c : FileCases()) {
    for (int levels : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", levels " << levels);
      TorvMemTable source;
      FillEveryStatus(source);
      fw::TMemoryStream file;
      c.write(source, file, c.flags);
      TorvMemTable t;
      DeclareFields(t);
      t.SetEnableVersioning(true);
      t.SetVersioningMode(mtvmAllSinceCheckPoint);
      t.Open();
      AppendRow(t, 9, "own");
      for (int i = 0; i < levels; ++i) t.TransactionBegin();
      file.SetPosition(0);
      c.read(t, file);
      SetName(t, 3, "changed");
      std::vector<std::string> expected = {"ownI"};
      expected.insert(expected.end(), c.chains.begin(), c.chains.end());
      while (t.GetTransactionLevel() > 0) t.TransactionDiscard();
      EXPECT_EQ(Chains(t), expected);
      t.SetStatusFilter(kEveryStatus);
      EXPECT_EQ(t.RecordCount(), static_cast<int>(expected.size()));
    }
  }
}

// A load, like a discard, leaves another table's pending work pending: the
// reload of every table's indexes that follows it posts nothing for them.
TEST(LoadInsideALevel, LeavesOtherTablesPendingWorkPending) {
  for (const FileCase& c : FileCases()) {
    for (bool append : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.name << (append ? ", new record" : ", edit"));
      TorvMemTable source;
      FillEveryStatus(source);
      fw::TMemoryStream file;
      c.write(source, file, c.flags);
      SharedVersions f;
      f.t.TransactionBegin();
      if (append) {
        f.view.Append();
        f.view.FieldByName("ID").SetAsInteger(9);
      } else {
        ASSERT_TRUE(f.view.Locate("ID", fw::Variant(2), 0));
        f.view.Edit();
      }
      f.view.FieldByName("Name").SetAsString("pending");
      file.SetPosition(0);
      c.read(f.t, file);
      EXPECT_EQ(f.view.State(), append ? fw::dsInsert : fw::dsEdit);
      EXPECT_EQ(f.view.FieldByName("Name").AsString(), "pending");
      f.view.Post();
      f.view.Refresh();
      EXPECT_TRUE(f.view.Locate("Name", fw::Variant("pending"), 0));
    }
  }
}

// ---- a persistent close inside a level ------------------------------------------------------

struct PersistentLevel : testing::TestFolder {};

// The close writes the records as they stand, the level's changes among
// them, and empties the storage; the level stays open. Records read again
// at the next open are not part of it: a discard takes back only what was
// changed after that open.
TEST_F(PersistentLevel, TheFileWrittenInsideALevelSurvivesItsDiscard) {
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    SCOPED_TRACE(format == mtsfBinary ? "binary" : "text");
    const std::string file = Path(format == mtsfBinary ? "level.bin" : "level.csv");
    TorvMemTable t;
    DeclareFields(t);
    t.SetEnableVersioning(true);
    t.SetVersioningMode(mtvmAllSinceCheckPoint);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    t.SetPersistentSaveFormat(format);
    t.Open();
    AppendRow(t, 1, "a");
    t.TransactionBegin();
    AppendRow(t, 2, "b");
    t.Close();
    EXPECT_EQ(t.GetTransactionLevel(), 1);
    t.Open();
    EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2}));
    AppendRow(t, 3, "c");
    SetName(t, 1, "a2");
    t.TransactionDiscard();
    EXPECT_EQ(t.GetTransactionLevel(), 0);
    EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2}));
    t.Close();
    t.Open();
    EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2}));
    t.First();
    EXPECT_EQ(t.FieldByName("Name").AsString(), "a");
    t.Close();
  }
}

}  // namespace
}  // namespace tables
