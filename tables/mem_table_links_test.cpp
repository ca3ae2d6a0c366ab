// Attached tables and transactions, master/detail links, new records and
// auto-increment, and the delta handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "framework/core/streams.h"
#include "framework/data/data_source.h"
#include "tables/binary_format.h"
#include "tables/delta_handler.h"
#include "tables/mem_table_test_support.h"
#include "tables/record_storage.h"
#include "tables/text_format.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::CurrentID;
using testing::DeclareFields;
using testing::ErrorOf;
using testing::WalkIDs;

// Both file formats, for the steps they share.
struct TableFormat {
  const char* name;
  void (*write)(TorvCustomMemTable&, fw::TStream&, TorvMemTableSaveFlags);
  void (*read)(TorvCustomMemTable&, fw::TStream&);
};
const TableFormat kFormats[] = {{"text", WriteTextFormat, ReadTextFormat},
                                {"binary", WriteBinaryFormat, ReadBinaryFormat}};

// Calls a delta walk makes: the handler's letter and the slot, with "=" when
// the record has no older version.
struct Recorder : TorvCustomDeltaHandler {
  std::vector<std::string> calls;
  std::string Name() { return std::to_string(NewestVersion()->RecordID); }
  void Note(const char* what) {
    std::string s = std::string(what) + Name();
    if (NewestVersion() == OldestVersion()) s += "=";
    calls.push_back(s);
  }
  void HandleInserted() override { Note("I"); }
  void HandleDeleted() override { Note("D"); }
  void HandleModified() override { Note("M"); }
  void HandleUnmodified() override { Note("U"); }
};

// owner with view attached, Name kept out of the record; each refreshes the
// other after its changes only when asked.
void AttachWithNamesOutOfRecord(TorvMemTable& owner, TorvMemTable& view, bool autoRefresh) {
  view.SetName("view");
  owner.SetPerformance(mtpfBalanced);  // Name (20) lives out of the record
  DeclareFields(owner);
  owner.SetAttachedAutoRefresh(autoRefresh);
  view.SetAttachedTo(&owner);
  view.SetAttachedAutoRefresh(autoRefresh);
}

// ---- attaching ------------------------------------------------------------------------------

TEST(AttachedTables, RefusedAttachesLeaveTablesAsTheyWere) {
  TorvMemTable owner, other, child, grandChild;
  DeclareFields(owner);
  owner.Open();
  AppendRow(owner, 1, "a");
  EXPECT_EQ(ErrorOf([&] { owner.SetAttachedTo(&owner); }), "Cant attach memorytable to it self.");
  DeclareFields(other);
  child.SetAttachedTo(&other);
  EXPECT_EQ(ErrorOf([&] { owner.SetAttachedTo(&child); }),
            "Cant attach to another table which itself is an attachment.");
  // A table others share would free their storage under them.
  EXPECT_EQ(ErrorOf([&] { other.SetAttachedTo(&owner); }), "Children are attached to this table.");
  EXPECT_TRUE(owner.Active());
  EXPECT_EQ(WalkIDs(owner), std::vector<int>{1});
  EXPECT_EQ(child.AttachedTo(), &other);
  EXPECT_EQ(grandChild.AttachedTo(), nullptr);
}

TEST(AttachedTables, ShareRecordsAndRefreshAfterChanges) {
  TorvMemTable owner, view;
  DeclareFields(owner);
  view.SetAttachedTo(&owner);
  EXPECT_EQ(view.AttachPosition(), 1);
  EXPECT_EQ(owner.AttachMaxCount(), 2);
  ASSERT_EQ(view.FieldCount(), 3);
  EXPECT_TRUE(view.Fields(0).Visible());
  // Opening the attached table opens the owner first.
  view.Open();
  EXPECT_TRUE(owner.Active());
  AppendRow(owner, 1, "a");
  AppendRow(owner, 2, "b");
  EXPECT_EQ(view.RecordCount(), 2);
  EXPECT_EQ(WalkIDs(view), (std::vector<int>{1, 2}));
  AppendRow(view, 3, "c");
  // The owner browses: it was refreshed and sees the new record too.
  EXPECT_EQ(WalkIDs(owner), (std::vector<int>{1, 2, 3}));
  view.Last();
  view.Delete();
  EXPECT_EQ(owner.RecordCount(), 2);
  view.SetIndexFieldNames("Name");
  owner.Last();
  EXPECT_EQ(CurrentID(owner), 2);
  // Closing the attached table keeps the records; closing the owner closes
  // both and empties the storage.
  view.Close();
  view.Open();
  EXPECT_EQ(view.RecordCount(), 2);
  owner.Close();
  EXPECT_FALSE(view.Active());
  view.Open();
  EXPECT_EQ(view.RecordCount(), 0);
}

// A table that is not refreshed keeps a buffer of a record that another
// table deleted; when a new record takes over its slot, the buffer must not
// show the new record's values kept out of the record beside its own.
TEST(AttachedTables, ABufferOfAGoneRecordReadsNothingFromTheRecordInItsSlot) {
  TorvMemTable owner, view;
  AttachWithNamesOutOfRecord(owner, view, false);
  view.Open();
  auto add = [&](int id, const std::string& name) {
    owner.Append();
    owner.FieldByName("ID").SetAsInteger(id);
    owner.FieldByName("Name").SetAsString(name);
    owner.FieldByName("Memo").SetAsString(name + " memo");
    owner.Post();
  };
  add(1, "first");
  view.First();
  ASSERT_EQ(view.FieldByName("Name").AsString(), "first");
  owner.First();
  owner.Delete();
  add(2, "second");
  ASSERT_EQ(owner.Storage().RecordSlotCount(), 1);  // the slot was reused
  EXPECT_EQ(view.FieldByName("ID").AsInteger(), 1);
  EXPECT_TRUE(view.FieldByName("Name").IsNull());
  EXPECT_NE(view.FieldByName("Memo").AsString(), "second memo");
  // Deleting or posting through the stale buffer reaches no other record.
  EXPECT_EQ(ErrorOf([&] { view.Delete(); }), "view: Record not found");
  view.Edit();
  view.FieldByName("ID").SetAsInteger(10);
  EXPECT_EQ(ErrorOf([&] { view.Post(); }), "view: Record not found");
  view.Cancel();
  EXPECT_EQ(WalkIDs(owner), std::vector<int>{2});
  view.Refresh();
  EXPECT_EQ(WalkIDs(view), std::vector<int>{2});
  EXPECT_EQ(view.FieldByName("Name").AsString(), "second");
}

// Under versioning a deleted record keeps its slot and unique number, so a
// buffer or bookmark taken before the delete still names it: every way in
// through one must find the record gone, as when its slot is freed.
TEST(AttachedTables, ARecordDeletedUnderVersioningStaysGoneForOldBuffersAndBookmarks) {
  for (TorvVersioningMode mode : {mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint})
    for (bool autoRefresh : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", refresh " << autoRefresh);
      TorvMemTable a, b;
      AttachWithNamesOutOfRecord(a, b, autoRefresh);
      Recorder delta;
      a.SetDeltaHandler(&delta);
      a.Open();
      b.Open();
      for (int id = 1; id <= 3; ++id) {
        AppendRow(a, id, std::string(1, static_cast<char>('a' + id - 1)));
        a.Edit();
        a.FieldByName("Memo").SetAsString("memo");
        a.Post();
      }
      a.SetEnableVersioning(true);
      a.SetVersioningMode(mode);
      b.Refresh();

      ASSERT_TRUE(b.Locate("ID", fw::Variant(2), 0));
      const std::string mark = b.GetBookmark();
      b.Edit();
      ASSERT_TRUE(a.Locate("ID", fw::Variant(2), 0));
      TorvRecord* kept = a.CurrentStoredRecord();
      a.Delete();
      ASSERT_EQ(kept->UpdateStatus, kStatusDeleted);
      // The edit began before the delete; the delete stands.
      b.FieldByName("Name").SetAsString("ghost");
      EXPECT_EQ(ErrorOf([&] { b.Post(); }), "view: Record not found");
      b.Cancel();
      EXPECT_EQ(kept->UpdateStatus, kStatusDeleted);
      EXPECT_EQ(kept->PrevVersion->UpdateStatus, kStatusUnmodified);

      // A buffer still showing a deleted record reads nothing kept out of
      // it and deletes nothing.
      ASSERT_TRUE(b.Locate("ID", fw::Variant(3), 0));
      ASSERT_TRUE(a.Locate("ID", fw::Variant(3), 0));
      a.Delete();
      if (!autoRefresh) {
        ASSERT_EQ(CurrentID(b), 3);
        EXPECT_TRUE(b.FieldByName("Name").IsNull());
        EXPECT_EQ(b.FieldByName("Memo").AsString(), "");
        EXPECT_EQ(ErrorOf([&] { b.Delete(); }), "view: Record not found");
      }
      EXPECT_EQ(a.Storage().DeletedCount(), 2);
      EXPECT_EQ(WalkIDs(a), (std::vector<int>{1}));
      delta.WalkChanges();
      EXPECT_EQ(delta.calls, (std::vector<std::string>{"U0=", "D1", "D2"}));

      // Its bookmark names no record.
      EXPECT_FALSE(b.BookmarkValid(mark));
      b.SetStatusFilter(1u << kStatusDeleted);  // a table that shows deleted records may go there
      EXPECT_TRUE(b.BookmarkValid(mark));
      b.SetStatusFilter(0);
      b.First();
      const std::string first = b.GetBookmark();
      EXPECT_LT(b.CompareBookmarks(first, mark), 0);  // an absent record sorts last
      b.GotoBookmark(mark);
      EXPECT_EQ(CurrentID(b), 1);
      b.Refresh();
      EXPECT_EQ(WalkIDs(b), (std::vector<int>{1}));

      // Committing an empty level keeps the deletes as they were.
      if (mode == mtvmAllSinceCheckPoint) {
        a.TransactionBegin();
        a.TransactionAccept();
        EXPECT_EQ(kept->UpdateStatus, kStatusDeleted);
        EXPECT_EQ(a.Storage().RecordInSlot(kept->RecordID), kept);
        EXPECT_FALSE(b.BookmarkValid(mark));
      }
      a.SetDeltaHandler(nullptr);
    }
}

// An attached table's fields follow its owner's layout: new definitions
// cannot come in through it, and refusing them loses nothing.
TEST(AttachedTables, DefinitionLoadsAreRefusedBeforeAnythingCloses) {
  for (const TableFormat& f : kFormats) {
    TorvMemTable other;
    other.AddField<fw::TStringField>("A", 5);
    other.Open();
    other.Append();
    other.FieldByName("A").SetAsString("x");
    other.Post();
    fw::TMemoryStream s;
    f.write(other, s, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef));
    TorvMemTable owner, view;
    DeclareFields(owner);
    view.SetAttachedTo(&owner);
    view.Open();
    AppendRow(owner, 1, "a");
    AppendRow(owner, 2, "b");
    view.Last();
    s.SetPosition(0);
    EXPECT_EQ(ErrorOf([&] { f.read(view, s); }), "Table is attached to another table.") << f.name;
    EXPECT_TRUE(owner.Active()) << f.name;
    EXPECT_TRUE(view.Active()) << f.name;
    EXPECT_EQ(CurrentID(view), 2) << f.name;
    EXPECT_EQ(WalkIDs(owner), (std::vector<int>{1, 2})) << f.name;
    EXPECT_EQ(WalkIDs(view), (std::vector<int>{1, 2})) << f.name;
    ASSERT_EQ(view.FieldCount(), 3) << f.name;
    EXPECT_EQ(view.Fields(1).FieldName(), "Name") << f.name;
  }
}

TEST(AttachedTables, DetachingGivesAnEmptyStorageOfItsOwn) {
  TorvMemTable owner, view;
  DeclareFields(owner);
  owner.AddField<fw::TIntegerField>("Extra");
  view.AddField<fw::TIntegerField>("ID");
  view.SetAttachedTo(&owner);
  // A table with fields of its own shows the ones it took over hidden.
  ASSERT_EQ(view.FieldCount(), 4);
  EXPECT_FALSE(view.FindField("Extra")->Visible());
  view.Open();
  AppendRow(owner, 1, "a");
  view.SetAttachedTo(nullptr);
  EXPECT_FALSE(view.Active());
  EXPECT_EQ(view.AttachPosition(), 0);
  EXPECT_NE(&view.Storage(), &owner.Storage());
  view.Open();
  EXPECT_EQ(view.RecordCount(), 0);
  EXPECT_EQ(owner.RecordCount(), 1);
  EXPECT_EQ(view.GetIndexes().Count(), 1);
  view.Close();
  view.SetStandalone(true);
  EXPECT_TRUE(view.Standalone());
}

TEST(AttachedTables, StandaloneAndGrowingTheListAreRefused) {
  TorvMemTable owner, view, late;
  DeclareFields(owner);
  view.SetAttachedTo(&owner);
  EXPECT_EQ(ErrorOf([&] { view.SetStandalone(true); }), "Table is attached to another table.");
  EXPECT_EQ(ErrorOf([&] { owner.SetStandalone(true); }), "Children are attached to this table.");
  owner.Open();
  // The list has no free place and a table on it is open.
  EXPECT_EQ(ErrorOf([&] { late.SetAttachedTo(&owner); }), "Table must be closed for this operation.");
  EXPECT_EQ(late.AttachedTo(), nullptr);
  EXPECT_EQ(late.AttachPosition(), 0);
  EXPECT_EQ(late.Storage().AttachedTables().size(), 1u);
  EXPECT_EQ(owner.Storage().AttachedTables().size(), 2u);
}

TEST(AttachedTables, CalculatedFieldsBeyondTheOwnersAreaAreRefused) {
  TorvMemTable owner, view;
  DeclareFields(owner);
  view.SetAttachedTo(&owner);
  view.AddField<fw::TIntegerField>("Twice").SetFieldKind(fw::fkCalculated);
  EXPECT_EQ(ErrorOf([&] { view.Open(); }),
            "Calculated fields of an attached table must fit those of the table it is attached to.");
  EXPECT_FALSE(view.Active());
  AppendRow(owner, 1, "a");
  EXPECT_EQ(owner.RecordCount(), 1);
}

TEST(AttachedTables, FreeingTheOwnerDetachesTheOthers) {
  auto owner = std::make_unique<TorvMemTable>();
  TorvMemTable view;
  DeclareFields(*owner);
  view.SetAttachedTo(owner.get());
  view.Open();
  AppendRow(view, 1, "a");
  owner.reset();
  EXPECT_FALSE(view.Active());
  EXPECT_EQ(view.AttachedTo(), nullptr);
  view.Open();
  EXPECT_EQ(view.RecordCount(), 0);
  AppendRow(view, 2, "b");
  EXPECT_EQ(WalkIDs(view), std::vector<int>{2});
}

TEST(AttachedTables, CreateFieldLikeTakesClassAndSettings) {
  TorvMemTable source, target;
  auto& lookup = source.AddField<fw::TStringField>("Look", 30);
  lookup.SetFieldKind(fw::fkLookup);
  lookup.SetKeyFields("ID");
  lookup.SetLookupResultField("Name");
  lookup.SetLookupKeyFields("Key");
  auto& amount = source.AddField<fw::TBCDField>("Amount", 2);
  amount.SetPrecision(12);
  fw::TField* made = target.CreateFieldLike(lookup);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<fw::TStringField*>(made), nullptr);
  EXPECT_EQ(made->DataSet(), &target);
  EXPECT_EQ(made->Size(), 30);
  EXPECT_EQ(made->FieldKind(), fw::fkLookup);
  EXPECT_EQ(made->KeyFields(), "ID");
  EXPECT_EQ(made->LookupResultField(), "Name");
  EXPECT_EQ(made->LookupKeyFields(), "Key");
  auto* bcd = dynamic_cast<fw::TBCDField*>(target.CreateFieldLike(amount));
  ASSERT_NE(bcd, nullptr);
  EXPECT_EQ(bcd->Precision(), 12);
  EXPECT_EQ(bcd->Size(), 2);
  // Types the storage cannot hold get no counterpart.
  const fw::TField variant(fw::ftVariant);
  EXPECT_EQ(target.CreateFieldLike(variant), nullptr);
  EXPECT_EQ(target.FieldCount(), 2);
}

TEST(AttachedTables, AutoRepositionFollowsThePostedRecord) {
  TorvMemTable t;
  DeclareFields(t);
  t.SetAutoReposition(true);
  fw::TIndexDefs defs;
  defs.Add("ByName", "Name", 0);
  t.SetIndexDefs(defs);
  t.Open();
  t.SetIndexName("ByName");
  AppendRow(t, 1, "m");
  AppendRow(t, 2, "a");
  EXPECT_EQ(CurrentID(t), 2);
  EXPECT_EQ(t.RecNo(), 1);
}

// ---- transactions -------------------------------------------------------------------------

struct TransactionTable : ::testing::Test {
  TorvMemTable t;
  void SetUp() override {
    DeclareFields(t);
    t.SetEnableVersioning(true);
    t.SetVersioningMode(mtvmAllSinceCheckPoint);
    t.Open();
    AppendRow(t, 1, "a");
    AppendRow(t, 2, "b");
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (t.First(); !t.Eof(); t.Next()) names.push_back(t.FieldByName("Name").AsString());
    return names;
  }
};

TEST(Transactions, NeedMultiversionVersioning) {
  TorvMemTable closed;
  closed.TransactionBegin();  // nothing on a closed table
  for (bool versioning : {false, true}) {
    TorvMemTable t;
    DeclareFields(t);
    t.SetEnableVersioning(versioning);
    t.Open();
    EXPECT_EQ(ErrorOf([&] { t.TransactionBegin(); }), "Transactioning requires multiversion versioning.");
    EXPECT_EQ(t.GetTransactionLevel(), 0);
    t.TransactionAccept();
    t.TransactionDiscard();
  }
}

TEST_F(TransactionTable, DiscardUndoesInsertsEditsAndDeletes) {
  t.TransactionBegin();
  AppendRow(t, 3, "c");
  t.First();
  t.Edit();
  t.FieldByName("Name").SetAsString("changed");
  t.Post();
  t.Next();
  t.Delete();
  EXPECT_EQ(Names(), (std::vector<std::string>{"changed", "c"}));
  t.TransactionDiscard();
  EXPECT_EQ(t.GetTransactionLevel(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(TransactionTable, AcceptKeepsAndLevelsNest) {
  t.TransactionBegin();
  AppendRow(t, 3, "c");
  t.TransactionBegin();
  t.First();
  t.Edit();
  t.FieldByName("Name").SetAsString("inner");
  t.Post();
  EXPECT_EQ(t.GetTransactionLevel(), 2);
  t.TransactionDiscard();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
  t.TransactionAccept();
  EXPECT_EQ(t.GetTransactionLevel(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

// A post that writes no field changes nothing a discard could undo: what
// the table held before the transaction, committed inserts and changes
// among it, stays.
TEST_F(TransactionTable, DiscardKeepsWhatEarlierLevelsCommitted) {
  t.Last();
  t.Edit();
  t.FieldByName("Name").SetAsString("b2");
  t.Post();
  t.TransactionBegin();
  AppendRow(t, 3, "c");
  t.TransactionAccept();
  auto postUnchanged = [&] {
    for (t.First(); !t.Eof(); t.Next()) {
      t.Edit();
      t.Post();
    }
  };
  t.TransactionBegin();
  postUnchanged();
  t.TransactionDiscard();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b2", "c"}));
  // Also beneath a nested level that does change something.
  t.TransactionBegin();
  t.First();
  t.Edit();
  t.FieldByName("Name").SetAsString("outer");
  t.Post();
  t.TransactionBegin();
  postUnchanged();
  t.TransactionDiscard();
  EXPECT_EQ(Names(), (std::vector<std::string>{"outer", "b2", "c"}));
  t.TransactionDiscard();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b2", "c"}));
  EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(TransactionTable, DiscardRefreshesEveryAttachedTable) {
  TorvMemTable view;
  t.Close();
  view.SetAttachedTo(&t);
  t.Open();
  AppendRow(t, 1, "a");
  view.Open();
  t.TransactionBegin();
  AppendRow(view, 2, "b");
  view.Last();
  t.TransactionDiscard();
  // The attached table stood on the discarded record.
  EXPECT_EQ(view.RecordCount(), 1);
  EXPECT_EQ(WalkIDs(view), std::vector<int>{1});
}

// A discard frees the records its level inserted, and every index of every
// table gives them up although one index refuses its reload: a loose unique
// index that holds equal keys, as it may since it misses inserts.
TEST_F(TransactionTable, ADiscardWhoseReloadFailsLeavesNoIndexWithAFreedRecord) {
  TorvMemTable view;
  t.Close();
  view.SetAttachedTo(&t);
  t.IndexDefs().Add("looseUnique", "ID", fw::ixNonMaintained | fw::ixUnique);
  t.IndexDefs().Add("byName", "Name", 0);
  t.Open();
  view.Open();
  for (int id : {1, 1, 2}) AppendRow(t, id, "n");
  t.TransactionBegin();
  AppendRow(view, 3, "x");
  EXPECT_EQ(ErrorOf([&] { t.TransactionDiscard(); }), "Duplicate index value. Operation aborted.");
  EXPECT_EQ(WalkIDs(view), (std::vector<int>{1, 1, 2}));
  t.SetIndexName("byName");
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 1, 2}));
}

// ---- row order across reloads ------------------------------------------------------------

// A table reloads its indexes when a transaction ends, when it opens, and
// when its indexes are marked out of date and brought up to date; none of
// these may change the row order: records keep their places, a record a
// discard brings back returns to the place it had, a removed record leaves.
struct RowOrderTable : TransactionTable {
  void SetUp() override {
    TransactionTable::SetUp();
    AppendRow(t, 3, "c");
  }
  void InsertBefore(TorvMemTable& table, int before, int id) {
    ASSERT_TRUE(table.Locate("ID", fw::Variant(before), 0));
    table.Insert();
    table.FieldByName("ID").SetAsInteger(id);
    table.Post();
  }
  void DeleteID(TorvMemTable& table, int id) {
    ASSERT_TRUE(table.Locate("ID", fw::Variant(id), 0));
    table.Delete();
  }
  // Each row's record number as the table gives it, walking in order.
  static std::vector<int> RecNos(TorvMemTable& table) {
    std::vector<int> numbers;
    for (table.First(); !table.Eof(); table.Next()) numbers.push_back(table.RecNo());
    return numbers;
  }
};

TEST_F(RowOrderTable, EndsOfTransactionsKeepInsertedRecordsInPlace) {
  InsertBefore(t, 2, 9);
  ASSERT_EQ(WalkIDs(t), (std::vector<int>{1, 9, 2, 3}));
  const struct {
    const char* name;
    void (*end)(TorvMemTable&);
  } ends[] = {{"discard", [](TorvMemTable& m) { m.TransactionDiscard(); }},
              {"accept", [](TorvMemTable& m) { m.TransactionAccept(); }}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    t.TransactionBegin();
    end.end(t);
    EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 9, 2, 3}));
    // With changes inside the level: inserted records stay where they went.
    t.TransactionBegin();
    InsertBefore(t, 1, 7);
    end.end(t);
    EXPECT_EQ(WalkIDs(t), std::string(end.name) == "accept" ? (std::vector<int>{7, 1, 9, 2, 3})
                                                            : (std::vector<int>{1, 9, 2, 3}));
    if (std::string(end.name) == "accept") DeleteID(t, 7);
    EXPECT_EQ(RecNos(t), (std::vector<int>{1, 2, 3, 4}));
  }
}

TEST_F(RowOrderTable, AReusedSlotKeepsTheRecordsPlaceAtTheEnd) {
  t.SetEnableVersioning(false);
  DeleteID(t, 1);
  AppendRow(t, 4, "n");  // takes the slot record 1 left
  ASSERT_EQ(WalkIDs(t), (std::vector<int>{2, 3, 4}));
  t.SetEnableVersioning(true);
  t.TransactionBegin();
  t.TransactionDiscard();
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{2, 3, 4}));
}

TEST_F(RowOrderTable, ADiscardBringsDeletedRecordsBackToTheirPlaces) {
  t.TransactionBegin();
  DeleteID(t, 2);
  InsertBefore(t, 3, 9);
  DeleteID(t, 3);
  AppendRow(t, 5, "n");
  ASSERT_EQ(WalkIDs(t), (std::vector<int>{1, 9, 5}));
  t.TransactionBegin();
  DeleteID(t, 1);
  DeleteID(t, 5);
  ASSERT_EQ(WalkIDs(t), (std::vector<int>{9}));
  t.TransactionDiscard();
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 9, 5}));
  EXPECT_EQ(RecNos(t), (std::vector<int>{1, 2, 3}));
  t.TransactionDiscard();
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(RecNos(t), (std::vector<int>{1, 2, 3}));
}

TEST_F(RowOrderTable, AnAttachedTableKeepsItsOrderAcrossACloseAndOpen) {
  TorvMemTable view;
  t.Close();
  view.SetAttachedTo(&t);
  t.Open();
  for (int id : {1, 2, 3}) AppendRow(t, id, "n");
  view.Open();
  InsertBefore(view, 1, 8);
  ASSERT_EQ(WalkIDs(view), (std::vector<int>{8, 1, 2, 3}));
  view.Close();
  // Records added while it is closed come after the ones it had.
  AppendRow(t, 4, "n");
  InsertBefore(t, 1, 6);
  view.Open();
  EXPECT_EQ(WalkIDs(view), (std::vector<int>{8, 1, 2, 3, 4, 6}));
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{6, 1, 2, 3, 8, 4}));
}

TEST_F(RowOrderTable, MarkingIndexesOutOfDateAndUpdatingThemKeepsTheOrder) {
  InsertBefore(t, 1, 9);
  t.Storage().MarkAttachedIndexesDirty();
  t.Storage().UpdateAttachedIndexes(&t);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{9, 1, 2, 3}));
  // Indexes switched off miss an insert; switched on, the record it put in
  // a place comes last, in the order records were added.
  t.SetEnableIndexes(false);
  InsertBefore(t, 2, 7);
  AppendRow(t, 5, "n");
  t.SetEnableIndexes(true);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{9, 1, 2, 3, 7, 5}));
}

// A new record posted while the order waits for a reload: the reload for
// the post places it once, after the records hidden before it, which keep
// their place. Filed as hidden as well, it stood in its own run, and the
// next reload never ended.
TEST_F(RowOrderTable, ANewRecordPostedIntoAnOrderOutOfDateIsPlacedOnce) {
  struct Case {
    const char* name;
    int before;  // 0: appended
    std::vector<int> ids;
    std::vector<int> withDeleted;
  };
  const std::vector<Case> cases = {
      {"appended", 0, {1, 2, 4}, {1, 2, 3, 4}},
      {"inserted", 1, {4, 1, 2}, {4, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Close();
    t.Open();
    for (int id : {1, 2, 3}) AppendRow(t, id, "n");
    DeleteID(t, 3);
    t.Storage().MarkAttachedIndexesDirty();
    if (c.before == 0)
      AppendRow(t, 4, "n");
    else
      InsertBefore(t, c.before, 4);
    EXPECT_EQ(WalkIDs(t), c.ids);
    t.Storage().MarkAttachedIndexesDirty();
    t.Storage().UpdateAttachedIndexes(&t);
    EXPECT_EQ(WalkIDs(t), c.ids);
    t.SetStatusFilter((1u << kStatusDeleted) | (1u << kStatusInserted));
    EXPECT_EQ(WalkIDs(t), c.withDeleted);
    t.SetStatusFilter(0);
  }
}

// A record kept as deleted is in an index only while the table's status
// selection shows deleted records, before and after any reload alike; record
// numbers and the count follow what the cursor can reach.
TEST_F(RowOrderTable, RecordsKeptAsDeletedStayOutOfIndexesThatDoNotShowThem) {
  t.IndexDefs().Add("byName", "Name;ID", 0);
  t.UpdateIndexes();
  AppendRow(t, 4, "n");
  DeleteID(t, 2);
  for (const char* index : {"", "byName"}) {
    SCOPED_TRACE(index);
    t.SetIndexName(index);
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(t.RecordCount(), 3);
      EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 3, 4}));
      EXPECT_EQ(RecNos(t), (std::vector<int>{1, 2, 3}));
      t.SetRecNo(3);
      EXPECT_EQ(CurrentID(t), 4);
      t.SetStatusFilter(1u << kStatusDeleted);
      EXPECT_EQ(WalkIDs(t), std::vector<int>{2});
      EXPECT_EQ(t.RecordCount(), 1);
      t.SetStatusFilter((1u << kStatusDeleted) | (1u << kStatusInserted));
      EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3, 4}));
      EXPECT_EQ(RecNos(t), (std::vector<int>{1, 2, 3, 4}));
      t.SetStatusFilter(0);
      t.TransactionBegin();
      t.TransactionAccept();
    }
  }
  // Deleted while shown: it stays where it was, shown as deleted.
  t.SetIndexName("");
  t.SetStatusFilter((1u << kStatusDeleted) | (1u << kStatusInserted));
  DeleteID(t, 3);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3, 4}));
  t.SetStatusFilter(0);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 4}));
  EXPECT_EQ(RecNos(t), (std::vector<int>{1, 2}));
}

// A status selection that cannot take effect, since the pending edit it
// posts first is refused, leaves the selection and the indexes as they were.
TEST_F(RowOrderTable, AStatusSelectionRefusedByThePendingPostChangesNothing) {
  t.IndexDefs().Add("byID", "ID", fw::ixUnique);
  t.UpdateIndexes();
  DeleteID(t, 2);
  const TorvUpdateStatusSet shown = (1u << kStatusDeleted) | (1u << kStatusInserted);
  t.SetStatusFilter(shown);
  ASSERT_TRUE(t.Locate("ID", fw::Variant(1), 0));
  t.Edit();
  t.FieldByName("ID").SetAsInteger(3);
  EXPECT_EQ(ErrorOf([&] { t.SetStatusFilter(0); }), "Duplicate index value. Operation aborted.");
  t.Cancel();
  EXPECT_EQ(t.StatusFilter(), shown);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 3}));
  t.SetStatusFilter(0);
  EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 3}));
  EXPECT_EQ(RecNos(t), (std::vector<int>{1, 2}));
  EXPECT_EQ(t.RecordCount(), 2);
}

// ---- master/detail ----------------------------------------------------------------------------

struct MasterDetail : ::testing::Test {
  TorvMemTable master, detail;
  fw::TDataSource source{&master};
  void SetUp() override {
    master.AddField<fw::TIntegerField>("ID");
    master.AddField<fw::TIntegerField>("Kind");
    detail.AddField<fw::TIntegerField>("ID");
    detail.AddField<fw::TIntegerField>("MasterID");
    detail.AddField<fw::TIntegerField>("Kind");
    master.Open();
    detail.Open();
    for (int id : {1, 2, 3}) {
      master.Append();
      master.FieldByName("ID").SetAsInteger(id);
      master.FieldByName("Kind").SetAsInteger(id % 2);
      master.Post();
    }
    int n = 0;
    for (int m : {1, 2, 1, 3, 1}) {
      detail.Append();
      detail.FieldByName("ID").SetAsInteger(++n);
      detail.FieldByName("MasterID").SetAsInteger(m);
      detail.FieldByName("Kind").SetAsInteger(n % 2);
      detail.Post();
    }
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (detail.First(); !detail.Eof(); detail.Next()) ids.push_back(detail.FieldByName("ID").AsInteger());
    return ids;
  }
};

TEST_F(MasterDetail, DetailFollowsTheMastersRecord) {
  detail.SetDetailFields("MasterID");
  detail.SetMasterFields("ID");
  detail.SetMasterSource(&source);
  master.First();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(detail.RecordCount(), 3);
  master.Next();
  EXPECT_EQ(Ids(), std::vector<int>{2});
  // A new detail record takes the master's key.
  detail.Append();
  EXPECT_EQ(detail.FieldByName("MasterID").AsInteger(), 2);
  detail.FieldByName("ID").SetAsInteger(9);
  detail.Post();
  EXPECT_EQ(Ids(), (std::vector<int>{2, 9}));
  // Without the link every record shows again.
  detail.SetMasterSource(nullptr);
  EXPECT_EQ(detail.RecordCount(), 6);
}

// Every detail follows the master, also one told after another detail
// whose refresh raised: none shows the records of the master's last record.
TEST_F(MasterDetail, EveryDetailFollowsAlthoughAnotherRaises) {
  TorvMemTable second;
  second.AddField<fw::TIntegerField>("ID");
  second.AddField<fw::TIntegerField>("MasterID");
  second.Open();
  for (detail.First(); !detail.Eof(); detail.Next()) {
    second.Append();
    second.FieldByName("ID").SetAsInteger(detail.FieldByName("ID").AsInteger());
    second.FieldByName("MasterID").SetAsInteger(detail.FieldByName("MasterID").AsInteger());
    second.Post();
  }
  bool armed = false;
  detail.OnFilterRecord = [&armed](fw::TDataSet&, bool&) {
    if (armed) throw fw::Exception("raised in OnFilterRecord");
  };
  detail.SetFiltered(true);
  for (TorvMemTable* d : {&detail, &second}) {
    d->SetDetailFields("MasterID");
    d->SetMasterFields("ID");
    d->SetMasterSource(&source);
  }
  master.First();
  armed = true;
  EXPECT_EQ(testing::ErrorOf([&] { master.Next(); }), "raised in OnFilterRecord");
  armed = false;
  EXPECT_EQ(master.FieldByName("ID").AsInteger(), 2);
  std::vector<int> ids;
  for (second.First(); !second.Eof(); second.Next()) ids.push_back(second.FieldByName("ID").AsInteger());
  EXPECT_EQ(ids, std::vector<int>{2});
  EXPECT_EQ(Ids(), std::vector<int>{2});
}

TEST_F(MasterDetail, FieldCountsAndMissingKeys) {
  // More master fields than key fields: only the first pair is used.
  detail.SetDetailFields("MasterID");
  detail.SetMasterFields("ID;Kind");
  detail.SetMasterSource(&source);
  master.First();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 5}));
  // More key fields than master fields: only the first key field is used.
  detail.SetDetailFields("MasterID;Kind");
  detail.SetMasterFields("ID");
  master.Last();
  EXPECT_EQ(Ids(), std::vector<int>{4});
  // Both: both are compared.
  detail.SetMasterFields("ID;Kind");
  master.First();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 5}));
  // No detail fields and no index fields: no restriction, no keys.
  detail.SetDetailFields("");
  master.Next();
  EXPECT_EQ(detail.RecordCount(), 5);
  detail.Append();
  EXPECT_TRUE(detail.FieldByName("MasterID").IsNull());
  detail.Cancel();
}

// A master value that the detail's key field cannot hold matches no detail
// record: nothing shows, nothing is wrapped into the field's range, and the
// master moves on without an error.
TEST(MasterDetailKeys, AMasterValueBeyondTheKeyFieldsRangeShowsNoDetail) {
  TorvMemTable master, detail;
  fw::TDataSource source{&master};
  master.AddField<fw::TIntegerField>("ID");
  detail.AddField<fw::TIntegerField>("ID");
  detail.AddField<fw::TSmallintField>("MasterID");
  master.Open();
  detail.Open();
  for (int id : {1, 70000, 2}) {
    master.Append();
    master.FieldByName("ID").SetAsInteger(id);
    master.Post();
  }
  int n = 0;
  for (int m : {1, 4464, 2}) {  // 70000 wrapped to 16 bits is 4464
    detail.Append();
    detail.FieldByName("ID").SetAsInteger(++n);
    detail.FieldByName("MasterID").SetAsInteger(m);
    detail.Post();
  }
  detail.SetDetailFields("MasterID");
  detail.SetMasterFields("ID");
  detail.SetMasterSource(&source);
  master.First();
  EXPECT_EQ(WalkIDs(detail), std::vector<int>{1});
  EXPECT_NO_THROW(master.Next());
  EXPECT_EQ(detail.RecordCount(), 0);
  EXPECT_EQ(WalkIDs(detail), std::vector<int>{});
  master.Next();
  EXPECT_EQ(WalkIDs(detail), std::vector<int>{3});
  // A detail opened under the master as it stands on 70000 shows nothing too.
  master.Prior();
  detail.Close();
  EXPECT_NO_THROW(detail.Open());
  EXPECT_EQ(detail.RecordCount(), 0);
}

// A currency key travels from master to detail as the amount nearest its
// double, which gives the very double back: a new detail record carries the
// master's key unchanged and shows under its master.
TEST(MasterDetailKeys, ACurrencyKeyIsCopiedUnchanged) {
  TorvMemTable master, detail;
  fw::TDataSource source{&master};
  master.AddField<fw::TCurrencyField>("C");
  detail.AddField<fw::TIntegerField>("ID");
  detail.AddField<fw::TCurrencyField>("MasterC");
  master.Open();
  detail.Open();
  const double keys[] = {1880812062138.657, 922337203685477.5, -562949953421.3125};
  for (double key : keys) {
    master.Append();
    master.FieldByName("C").SetAsFloat(key);
    master.Post();
  }
  detail.SetDetailFields("MasterC");
  detail.SetMasterFields("C");
  detail.SetMasterSource(&source);
  int id = 0;
  for (master.First(); !master.Eof(); master.Next()) {
    detail.Append();
    detail.FieldByName("ID").SetAsInteger(++id);
    detail.Post();
    SCOPED_TRACE(master.FieldByName("C").AsFloat());
    EXPECT_EQ(detail.FieldByName("MasterC").AsFloat(), keys[id - 1]);
    EXPECT_EQ(WalkIDs(detail), std::vector<int>{id});
  }
}

TEST_F(MasterDetail, IndexFieldsServeWithoutDetailFields) {
  detail.IndexDefs().Add("ByMaster", "MasterID", 0);
  detail.UpdateIndexes();
  detail.SetIndexName("ByMaster");
  detail.SetMasterFields("ID");
  detail.SetMasterSource(&source);
  master.First();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 5}));
  master.Last();
  EXPECT_EQ(Ids(), std::vector<int>{4});
}

TEST_F(MasterDetail, FreeingTheMasterSourceEndsTheLink) {
  auto own = std::make_unique<fw::TDataSource>(&master);
  detail.SetDetailFields("MasterID");
  detail.SetMasterFields("ID");
  detail.SetMasterSource(own.get());
  master.Last();
  EXPECT_EQ(Ids(), std::vector<int>{4});
  own.reset();
  EXPECT_EQ(detail.MasterSource(), nullptr);
  EXPECT_EQ(detail.RecordCount(), 5);
}

// A load that replaces the master's definitions closes and reopens it while
// its controls are suspended; the link has to see both.
TEST_F(MasterDetail, DetailFollowsAMasterThatLoadedDefinitions) {
  detail.SetDetailFields("MasterID");
  detail.SetMasterFields("ID");
  detail.SetMasterSource(&source);
  for (const TableFormat& f : kFormats) {
    fw::TMemoryStream s;
    f.write(master, s, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef));
    master.Last();
    ASSERT_EQ(Ids(), std::vector<int>{4}) << f.name;
    s.SetPosition(0);
    f.read(master, s);
    ASSERT_TRUE(master.Active()) << f.name;
    EXPECT_EQ(CurrentID(master), 1) << f.name;
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 5})) << f.name;
    master.Next();
    EXPECT_EQ(Ids(), std::vector<int>{2}) << f.name;
  }
}

TEST_F(MasterDetail, SelfReferenceIsRefused) {
  fw::TDataSource detailSource(&detail);
  detail.SetMasterSource(&source);
  const std::string error = ErrorOf([&] { master.SetMasterSource(&detailSource); });
  EXPECT_EQ(error, "Selfreferencing master/detail relations not allowed.");
  EXPECT_EQ(master.MasterSource(), nullptr);
  EXPECT_EQ(ErrorOf([&] { detail.SetMasterSource(&detailSource); }), error);
}

// ---- new records and auto-increment ------------------------------------------------------------

struct AutoInc : ::testing::Test {
  TorvMemTable t;
  void SetUp() override {
    t.AddField<fw::TAutoIncField>("ID");
    t.AddField<fw::TStringField>("Name", 10);
    t.Open();
  }
  int AppendAndPost() {
    t.Append();
    t.Post();
    return t.FieldByName("ID").AsInteger();
  }
};

TEST_F(AutoInc, ValuesFollowPostedValues) {
  EXPECT_EQ(AppendAndPost(), 0);
  EXPECT_EQ(AppendAndPost(), 1);
  t.Append();
  t.FieldByName("ID").SetAsInteger(10);
  t.Post();
  EXPECT_EQ(AppendAndPost(), 11);
  // A cancelled record leaves the next value as it was.
  t.Append();
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 12);
  t.Cancel();
  EXPECT_EQ(AppendAndPost(), 12);
  // Reopening the emptied table starts again.
  t.Close();
  t.Open();
  EXPECT_EQ(AppendAndPost(), 0);
}

TEST_F(AutoInc, MinValueAndFromDataFlag) {
  t.Close();
  t.SetAutoIncMinValue(5);
  t.Open();
  EXPECT_EQ(AppendAndPost(), 5);
  t.SetAutoIncFromData(true);
  t.Append();
  EXPECT_TRUE(t.FieldByName("ID").IsNull());
  t.Cancel();
}

TEST_F(AutoInc, TheFirstValueIsTheMinValueAtEveryEnd) {
  const struct {
    std::int32_t min;
    bool secondFits;
  } cases[] = {{INT32_MIN, true}, {INT32_MIN + 1, true}, {-1, true}, {INT32_MAX - 1, true}, {INT32_MAX, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.min);
    t.Close();
    t.SetAutoIncMinValue(c.min);
    t.Open();
    EXPECT_EQ(AppendAndPost(), c.min);
    if (c.secondFits) {
      EXPECT_EQ(AppendAndPost(), c.min + 1);
    } else {
      EXPECT_EQ(ErrorOf([&] { t.Append(); }), "Auto-increment value out of range.");
    }
    // Raising the minimum of an open table also raises the counter.
    t.Close();
    t.SetAutoIncMinValue(0);
    t.Open();
    t.SetAutoIncMinValue(c.min);
    EXPECT_EQ(AppendAndPost(), std::max(c.min, 0));
  }
}

TEST_F(AutoInc, AttachedTableOpeningOnFilledStorageKeepsTheCounter) {
  AppendAndPost();
  AppendAndPost();
  TorvMemTable view;
  t.Close();
  view.SetAttachedTo(&t);
  t.Open();
  t.Append();
  t.Post();
  t.Append();
  t.Post();
  view.Open();
  view.Append();
  view.Post();
  EXPECT_EQ(view.FieldByName("ID").AsInteger(), 2);
}

TEST_F(AutoInc, TwoAttachedTablesAddingAtOnceGetDifferentValues) {
  TorvMemTable view;
  t.Close();
  view.SetAttachedTo(&t);
  view.Open();
  t.Append();
  view.Append();
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 0);
  EXPECT_EQ(view.FieldByName("ID").AsInteger(), 0);
  view.Post();
  t.Post();
  EXPECT_EQ(view.FieldByName("ID").AsInteger(), 0);
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(AppendAndPost(), 2);
}

TEST(NewRecord, DefaultExpressionsComeBeforeOnNewRecord) {
  TorvMemTable t;
  DeclareFields(t);
  t.FieldByName("Name").SetDefaultExpression("nový");
  t.FieldByName("ID").SetDefaultExpression("7");
  std::string seen;
  t.OnNewRecord = [&](fw::TDataSet& ds) { seen = ds.FieldByName("Name").AsString(); };
  t.Open();
  t.Append();
  EXPECT_EQ(seen, "nový");
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 7);
  t.Cancel();
  // A default the field cannot take stops the insert.
  t.FieldByName("ID").SetDefaultExpression("x");
  EXPECT_THROW(t.Append(), fw::Exception);
  EXPECT_EQ(t.State(), fw::dsBrowse);
  EXPECT_EQ(t.RecordCount(), 0);
}

// ---- delta handler --------------------------------------------------------------------------------

TEST(DeltaHandler, WithoutTableRaisesAndCallsNothing) {
  Recorder r;
  EXPECT_EQ(ErrorOf([&] { r.WalkChanges(); }), "Delta handler is not assigned to any memorytables.");
  EXPECT_TRUE(r.calls.empty());
}

TEST(DeltaHandler, EachRecordByWhatHappenedToIt) {
  for (TorvVersioningMode mode : {mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint}) {
    TorvMemTable t;
    DeclareFields(t);
    Recorder r;
    t.SetDeltaHandler(&r);
    EXPECT_EQ(r.Table(), &t);
    t.Open();
    r.WalkChanges();
    EXPECT_TRUE(r.calls.empty());
    for (int id = 1; id <= 4; ++id) AppendRow(t, id, "x");  // slots 0..3, unversioned: unmodified
    t.SetEnableVersioning(true);
    t.SetVersioningMode(mode);
    t.First();
    t.Edit();
    t.FieldByName("Name").SetAsString("y");
    t.Post();                          // slot 0 modified
    t.Next();
    t.Next();
    t.Delete();                        // slot 2 deleted
    AppendRow(t, 5, "n");              // slot 4 inserted
    AppendRow(t, 6, "n");              // slot 5 inserted, then changed
    t.Edit();
    t.FieldByName("Name").SetAsString("m");
    t.Post();
    AppendRow(t, 7, "n");              // slot 6 inserted, then deleted
    t.Delete();
    r.WalkChanges();
    // Only multiversion versioning keeps a version of an inserted record
    // that was changed again.
    const std::string changedInsert = mode == mtvmAllSinceCheckPoint ? "I5" : "I5=";
    EXPECT_EQ(r.calls, (std::vector<std::string>{"M0", "U1=", "D2", "U3=", "I4=", changedInsert, "U6"}))
        << "mode " << mode;
    t.First();
    EXPECT_EQ(t.FieldByName("Name").AsString(), "y");
  }
}

TEST(DeltaHandler, LinksAreClearedBothWays) {
  TorvMemTable a, b;
  auto r = std::make_unique<Recorder>();
  a.SetDeltaHandler(r.get());
  b.SetDeltaHandler(r.get());
  EXPECT_EQ(a.DeltaHandler(), nullptr);
  EXPECT_EQ(r->Table(), &b);
  r.reset();
  EXPECT_EQ(b.DeltaHandler(), nullptr);
  Recorder kept;
  {
    TorvMemTable gone;
    gone.SetDeltaHandler(&kept);
  }
  EXPECT_EQ(kept.Table(), nullptr);
  EXPECT_THROW(kept.WalkChanges(), EMemTableError);
}

TEST(DeltaHandler, AHandlerThatRaisesReleasesTheLock) {
  struct Raising : TorvCustomDeltaHandler {
    void HandleUnmodified() override { throw fw::EAbort("stop"); }
  } r;
  TorvMemTable t;
  DeclareFields(t);
  t.SetDeltaHandler(&r);
  t.Open();
  AppendRow(t, 1, "a");
  EXPECT_THROW(r.WalkChanges(), fw::EAbort);
  EXPECT_EQ(r.NewestVersion(), nullptr);
  std::thread other([&] { AppendRow(t, 2, "b"); });
  other.join();
  EXPECT_EQ(t.RecordCount(), 2);
}

}  // namespace
}  // namespace tables
