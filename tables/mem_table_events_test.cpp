// Events that raise: whatever an event handler throws and wherever, the
// table afterwards shows only records it stores, its cursor and buffers
// agree, and what it stores is neither lost nor doubled.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/data/data_source.h"
#include "tables/mem_table_test_support.h"

namespace tables {
namespace {

using testing::CurrentID;
using testing::ErrorOf;

// Raises from each armed event once, at its n-th call after arming.
struct Trap {
  std::map<std::string, int> armed;  // event -> calls left until it raises
  void Arm(const std::string& event, int call) { armed[event] = call; }
  void Disarm() { armed.clear(); }
  void Hit(const char* event) {
    auto it = armed.find(event);
    if (it == armed.end() || --it->second != 0) return;
    armed.erase(it);
    throw fw::Exception(std::string("raised in ") + event);
  }
};

// Asks the table for as many buffers as a grid of `rows` rows.
class GridLink : public fw::TDataLink {
 public:
  GridLink(fw::TDataSource& source, int rows) {
    SetBufferCount(rows);
    SetDataSource(&source);
  }
};

using Stored = std::map<int, std::string>;  // ID -> Name of every stored record

// ID (unique index byID), Name (index byName) and the calculated Twice;
// every event of the table and of Name goes through the trap. The view,
// attached and opened only to look, reads what the storage holds.
class RaisingEvents : public ::testing::Test {
 protected:
  void SetUp() override { Build(1); }

  void Build(int rows) {
    t = std::make_unique<TorvMemTable>();
    view = std::make_unique<TorvMemTable>();
    source = std::make_unique<fw::TDataSource>();
    t->SetName("mtT");
    t->AddField<fw::TIntegerField>("ID");
    t->AddField<fw::TStringField>("Name", 20);
    t->AddField<fw::TIntegerField>("Twice").SetFieldKind(fw::fkCalculated);
    t->IndexDefs().Add("byID", "ID", fw::ixUnique);
    t->IndexDefs().Add("byName", "Name", 0);
    view->SetAttachedTo(t.get());
    source->SetDataSet(t.get());
    grid = std::make_unique<GridLink>(*source, rows);
    t->Open();
    for (int id = 1; id <= 5; ++id) {
      t->Append();
      t->FieldByName("ID").SetAsInteger(id);
      t->FieldByName("Name").SetAsString("n" + std::to_string(id));
      t->Post();
    }
    Watch();
    t->SetFiltered(true);
    t->SetRecNo(3);
  }

  void Watch() {
    TorvMemTable& m = *t;
    auto on = [this](const char* name) { return [this, name](fw::TDataSet&) { trap.Hit(name); }; };
    m.BeforeScroll = on("BeforeScroll");
    m.AfterScroll = on("AfterScroll");
    m.BeforeInsert = on("BeforeInsert");
    m.AfterInsert = on("AfterInsert");
    m.OnNewRecord = on("OnNewRecord");
    m.BeforeEdit = on("BeforeEdit");
    m.AfterEdit = on("AfterEdit");
    m.BeforePost = on("BeforePost");
    m.AfterPost = on("AfterPost");
    m.BeforeCancel = on("BeforeCancel");
    m.AfterCancel = on("AfterCancel");
    m.BeforeDelete = on("BeforeDelete");
    m.AfterDelete = on("AfterDelete");
    m.BeforeRefresh = on("BeforeRefresh");
    m.AfterRefresh = on("AfterRefresh");
    m.OnCalcFields = [this](fw::TDataSet& d) {
      trap.Hit("OnCalcFields");
      d.FieldByName("Twice").SetAsInteger(d.FieldByName("ID").AsInteger() * 2);
    };
    m.OnFilterRecord = [this](fw::TDataSet&, bool& accept) {
      trap.Hit("OnFilterRecord");
      accept = true;
    };
    m.FieldByName("Name").OnChange = [this](fw::TField&) { trap.Hit("OnChange"); };
    m.FieldByName("Name").OnValidate = [this](fw::TField&) { trap.Hit("OnValidate"); };
    // What the table reports to the controls that show it.
    source->OnStateChange = [this](fw::TDataSource&) { trap.Hit("OnStateChange"); };
    source->OnDataChange = [this](fw::TDataSource&, fw::TField*) { trap.Hit("OnDataChange"); };
  }

  // What the storage holds, read through the view; a doubled ID fails.
  Stored StoredRecords() {
    Stored s;
    view->Open();
    for (view->First(); !view->Eof(); view->Next()) {
      const int id = view->FieldByName("ID").AsInteger();
      EXPECT_EQ(s.count(id), 0u) << "ID " << id << " stored twice";
      s[id] = view->FieldByName("Name").AsString();
    }
    view->Close();
    return s;
  }

  // In browse state every buffer the table shows is a stored record as
  // stored; in edit or insert state the change is pending and the others
  // are.
  void ExpectShownAreStored(const std::string& when) {
    SCOPED_TRACE(when);
    if (!t->Active()) return;
    const Stored s = StoredRecords();
    const int active = grid->ActiveRecord();
    for (int i = 0; i < grid->RecordCount(); ++i) {
      if (i == active && t->State() != fw::dsBrowse) continue;
      grid->SetActiveRecord(i);
      const int id = t->FieldByName("ID").AsInteger();
      const std::string name = t->FieldByName("Name").AsString();
      auto it = s.find(id);
      if (it == s.end())
        ADD_FAILURE() << "buffer " << i << " shows ID " << id << ", which is not stored";
      else
        EXPECT_EQ(name, it->second) << "buffer " << i << " shows ID " << id;
    }
    grid->SetActiveRecord(active);
  }

  // A walk of each index from First shows every stored record once, in
  // the index's order.
  void ExpectEveryIndexWalksTheStorage() {
    const Stored s = StoredRecords();
    for (const char* index : {"", "byID", "byName"}) {
      SCOPED_TRACE(std::string("index ") + index);
      t->SetIndexName(index);
      std::vector<int> ids;
      std::vector<std::string> names;
      for (t->First(); !t->Eof(); t->Next()) {
        ids.push_back(CurrentID(*t));
        names.push_back(t->FieldByName("Name").AsString());
      }
      std::vector<int> sorted = ids;
      std::sort(sorted.begin(), sorted.end());
      std::vector<int> expected;
      for (const auto& [id, name] : s) expected.push_back(id);
      EXPECT_EQ(sorted, expected);
      if (std::string(index) == "byID") {
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
      }
      if (std::string(index) == "byName") {
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
      }
    }
    t->SetIndexName("");
  }

  // An edit of the shown record changes that record alone; a cancelled
  // one changes nothing.
  void ExpectEditsReachOnlyTheShownRecord() {
    if (t->State() != fw::dsBrowse) t->Cancel();
    if (t->IsEmpty()) return;
    const int id = CurrentID(*t);
    Stored expected = StoredRecords();
    ASSERT_EQ(expected.count(id), 1u) << "shown ID " << id << " is not stored";
    t->Edit();
    t->FieldByName("Name").SetAsString("cancelled");
    t->Cancel();
    EXPECT_EQ(StoredRecords(), expected);
    t->Edit();
    t->FieldByName("Name").SetAsString("x" + std::to_string(id));
    t->Post();
    expected[id] = "x" + std::to_string(id);
    EXPECT_EQ(StoredRecords(), expected);
  }

  std::unique_ptr<TorvMemTable> t;
  std::unique_ptr<TorvMemTable> view;
  std::unique_ptr<fw::TDataSource> source;
  std::unique_ptr<GridLink> grid;
  Trap trap;
};

void SetNewRecord(fw::TDataSet& t) {
  t.FieldByName("ID").SetAsInteger(100);
  t.FieldByName("Name").SetAsString("new");
}

struct Operation {
  const char* name;
  std::function<void(TorvMemTable&)> run;
  bool deletes;  // record 3, the one shown at the start, may go
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {"First", [](TorvMemTable& t) { t.First(); }, false},
      {"Last", [](TorvMemTable& t) { t.Last(); }, false},
      {"Next", [](TorvMemTable& t) { t.Next(); }, false},
      {"Prior", [](TorvMemTable& t) { t.Prior(); }, false},
      {"SetRecNo", [](TorvMemTable& t) { t.SetRecNo(5); }, false},
      {"Locate", [](TorvMemTable& t) { t.Locate("ID", fw::Variant(4), 0); }, false},
      {"FindNext", [](TorvMemTable& t) { t.FindNext(); }, false},
      {"FindPrior", [](TorvMemTable& t) { t.FindPrior(); }, false},
      {"SetIndexName", [](TorvMemTable& t) { t.SetIndexName("byName"); }, false},
      {"Refresh", [](TorvMemTable& t) { t.Refresh(); }, false},
      {"Append+Post", [](TorvMemTable& t) { t.Append(); SetNewRecord(t); t.Post(); }, false},
      {"Insert+Post", [](TorvMemTable& t) { t.Insert(); SetNewRecord(t); t.Post(); }, false},
      {"Append+Cancel", [](TorvMemTable& t) { t.Append(); SetNewRecord(t); t.Cancel(); }, false},
      {"Insert+Cancel", [](TorvMemTable& t) { t.Insert(); SetNewRecord(t); t.Cancel(); }, false},
      {"Edit+Post", [](TorvMemTable& t) { t.Edit(); t.FieldByName("Name").SetAsString("edited"); t.Post(); }, false},
      {"Edit+Cancel",
       [](TorvMemTable& t) { t.Edit(); t.FieldByName("Name").SetAsString("edited"); t.Cancel(); }, false},
      {"Delete", [](TorvMemTable& t) { t.Delete(); }, true},
      {"MoveBy+2", [](TorvMemTable& t) { t.MoveBy(2); }, false},
      {"MoveBy-2", [](TorvMemTable& t) { t.MoveBy(-2); }, false},
      {"GotoBookmark", [](TorvMemTable& t) { const std::string b = t.GetBookmark(); t.First(); t.GotoBookmark(b); }, false},
      {"Lookup", [](TorvMemTable& t) { t.Lookup("ID", fw::Variant(4), "Name"); }, false},
  };
  return ops;
}

const std::vector<const char*> kEvents = {
    "BeforeScroll", "AfterScroll",  "BeforeInsert", "AfterInsert",   "OnNewRecord",  "BeforeEdit",
    "AfterEdit",    "BeforePost",   "AfterPost",    "BeforeCancel",  "AfterCancel",  "BeforeDelete",
    "AfterDelete",  "BeforeRefresh", "AfterRefresh", "OnCalcFields", "OnFilterRecord", "OnChange",
    "OnValidate",   "OnStateChange", "OnDataChange"};

// The records stored right after the operation: none lost, none doubled,
// no change stored that was cancelled.
void ExpectStoredAfter(const Operation& op, const Stored& s) {
  for (int id = 1; id <= 5; ++id) {
    if (id == 3 && op.deletes) continue;
    EXPECT_EQ(s.count(id), 1u) << "ID " << id << " lost";
  }
  for (const auto& [id, name] : s) {
    const bool original = id >= 1 && id <= 5 && name == "n" + std::to_string(id);
    const bool posted = (std::string(op.name) == "Edit+Post" && id == 3 && name == "edited") ||
                        (std::string(op.name).find("+Post") != std::string::npos && id == 100 && name == "new");
    EXPECT_TRUE(original || posted) << "stored ID " << id << " named " << name;
  }
}

// Every operation with every event raising at its first to third call,
// with one buffer and with a grid's three.
TEST_F(RaisingEvents, EachEventRaisingInEachOperation) {
  for (int rows : {1, 3}) {
    for (const Operation& op : Operations()) {
      for (const char* event : kEvents) {
        for (int call = 1; call <= 3; ++call) {
          SCOPED_TRACE(std::string(op.name) + ", " + event + " raising at call " + std::to_string(call) +
                       ", rows " + std::to_string(rows));
          Build(rows);
          trap.Arm(event, call);
          const std::string error = ErrorOf([&] { op.run(*t); });
          trap.Disarm();
          if (error != "no error" && error.rfind("raised in ", 0) != 0) ADD_FAILURE() << error;
          ExpectStoredAfter(op, StoredRecords());
          ExpectShownAreStored("after the operation");
          if (t->State() == fw::dsBrowse) {
            t->Next();
            ExpectShownAreStored("after Next");
            t->Prior();
            ExpectShownAreStored("after Prior");
          }
          ExpectEditsReachOnlyTheShownRecord();
          ExpectEveryIndexWalksTheStorage();
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// The faults the table above found, each in a few lines.
TEST_F(RaisingEvents, ACancelWhoseRedisplayRaisesShowsTheStoredRecord) {
  struct Case {
    const char* event;
    int insertCall, editCall;  // the calls that fetch the record to show
  };
  // Cancelling an insert, OnFilterRecord's first call places the cursor,
  // before anything is cancelled.
  for (const Case& c : {Case{"OnCalcFields", 1, 1}, Case{"OnFilterRecord", 2, 1}}) {
    SCOPED_TRACE(c.event);
    // A cancelled insert: Edit and Post must not store the new record over
    // the one the insert began at.
    Build(1);
    t->Insert();
    SetNewRecord(*t);
    trap.Arm(c.event, c.insertCall);
    EXPECT_EQ(ErrorOf([&] { t->Cancel(); }), std::string("raised in ") + c.event);
    EXPECT_EQ(t->State(), fw::dsBrowse);
    EXPECT_NE(CurrentID(*t), 100);
    t->Edit();
    t->Post();
    EXPECT_EQ(StoredRecords(), (Stored{{1, "n1"}, {2, "n2"}, {3, "n3"}, {4, "n4"}, {5, "n5"}}));
    // A cancelled edit is not stored by the next post.
    t->Edit();
    t->FieldByName("Name").SetAsString("edited");
    trap.Arm(c.event, c.editCall);
    EXPECT_EQ(ErrorOf([&] { t->Cancel(); }), std::string("raised in ") + c.event);
    EXPECT_EQ(t->State(), fw::dsBrowse);
    EXPECT_NE(t->FieldByName("Name").AsString(), "edited");
    t->Edit();
    t->Post();
    EXPECT_EQ(StoredRecords().at(CurrentID(*t)), "n" + std::to_string(CurrentID(*t)));
  }
}

TEST_F(RaisingEvents, AnAppendWhoseFetchRaisesLeavesNoNewRecordShown) {
  for (const char* event : {"OnCalcFields", "OnFilterRecord"}) {
    SCOPED_TRACE(event);
    Build(3);  // a grid's rows: the append fetches the records shown above the new one
    trap.Arm(event, 1);
    EXPECT_EQ(ErrorOf([&] { t->Append(); }), std::string("raised in ") + event);
    EXPECT_EQ(t->State(), fw::dsBrowse);
    ExpectShownAreStored("after the append");
    t->Edit();
    t->FieldByName("Name").SetAsString("edited");
    t->Post();
    Stored s = StoredRecords();
    EXPECT_EQ(s.size(), 5u);
    EXPECT_EQ(s.at(1), "n1");
  }
}

TEST_F(RaisingEvents, AMoveWhoseFetchRaisesLeavesCursorAndBuffersTogether) {
  struct Case {
    const char* move;
    std::function<void(TorvMemTable&)> run;
    std::vector<int> after;  // IDs shown by Next, Next, Prior after the failed move
  };
  const std::vector<Case> cases = {
      {"Next", [](TorvMemTable& m) { m.Next(); }, {4, 5, 4}},
      {"Prior", [](TorvMemTable& m) { m.Prior(); }, {4, 5, 4}},
  };
  for (const Case& c : cases) {
    for (const char* event : {"OnCalcFields", "OnFilterRecord"}) {
      SCOPED_TRACE(std::string(c.move) + ", " + event);
      Build(1);
      trap.Arm(event, 1);
      EXPECT_EQ(ErrorOf([&] { c.run(*t); }), std::string("raised in ") + event);
      EXPECT_EQ(CurrentID(*t), 3);  // still showing where the move began
      std::vector<int> seen;
      t->Next();
      seen.push_back(CurrentID(*t));
      t->Next();
      seen.push_back(CurrentID(*t));
      t->Prior();
      seen.push_back(CurrentID(*t));
      EXPECT_EQ(seen, c.after);
    }
  }
}

TEST_F(RaisingEvents, ADeleteWhoseRedisplayRaisesShowsNoDeletedRecord) {
  for (const char* event : {"OnCalcFields", "OnFilterRecord"}) {
    SCOPED_TRACE(event);
    Build(1);
    trap.Arm(event, 1);
    EXPECT_EQ(ErrorOf([&] { t->Delete(); }), std::string("raised in ") + event);
    EXPECT_NE(CurrentID(*t), 3);
    ExpectShownAreStored("after the delete");
    std::vector<int> walk;
    for (t->First(); !t->Eof(); t->Next()) walk.push_back(CurrentID(*t));
    EXPECT_EQ(walk, (std::vector<int>{1, 2, 4, 5}));
  }
}

// A new record refused by OnNewRecord, and the cursor's return to the
// record it began at refused as well: no blank record stays shown.
TEST_F(RaisingEvents, ANewRecordRefusedTwiceLeavesNoNewRecordShown) {
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "Append" : "Insert");
    Build(1);
    bool refuseNext = false;
    t->OnNewRecord = [&refuseNext](fw::TDataSet&) {
      refuseNext = true;
      throw fw::Exception("raised in OnNewRecord");
    };
    auto refuseOnce = [&refuseNext](const char* event) {
      if (!refuseNext) return;
      refuseNext = false;
      throw fw::Exception(std::string("raised in ") + event);
    };
    t->OnFilterRecord = [refuseOnce](fw::TDataSet&, bool&) { refuseOnce("OnFilterRecord"); };
    t->OnCalcFields = [refuseOnce](fw::TDataSet&) { refuseOnce("OnCalcFields"); };
    EXPECT_EQ(ErrorOf([&] { append ? t->Append() : t->Insert(); }), "raised in OnNewRecord");
    EXPECT_EQ(t->State(), fw::dsBrowse);
    ExpectShownAreStored("after the refused new record");
  }
}

// The owner's close discards its records whatever the attached table's
// events, the owner's report of emptying or the report of its new state to
// a data source raise; their errors still reach the caller.
TEST_F(RaisingEvents, ClosingTheOwnerDiscardsItsRecordsWhateverAnEventRaises) {
  struct Case {
    const char* event;
    bool editing;  // the attached table has an edit pending
  };
  for (const Case& c : {Case{"BeforeClose", false}, Case{"AfterClose", false}, Case{"BeforeCancel", true},
                        Case{"AfterCancel", true}, Case{"OnProgress", false}, Case{"OnStateChange", false}}) {
    SCOPED_TRACE(c.event);
    Build(1);
    auto on = [this](const char* event) { return [this, event](fw::TDataSet&) { trap.Hit(event); }; };
    view->BeforeClose = on("BeforeClose");
    view->AfterClose = on("AfterClose");
    view->BeforeCancel = on("BeforeCancel");
    view->AfterCancel = on("AfterCancel");
    t->SetProgressFlags(ProgressCode(mtpcEmpty));
    t->OnProgress = [this](fw::TDataSet&, int, TorvProgressCode) { trap.Hit("OnProgress"); };
    source->OnStateChange = [this](fw::TDataSource& s) {
      if (s.DataSet() != nullptr && s.DataSet()->State() == fw::dsInactive) trap.Hit("OnStateChange");
    };
    view->Open();
    if (c.editing) {
      view->Edit();
      view->FieldByName("Name").SetAsString("pending");
    }
    trap.Arm(c.event, 1);
    EXPECT_EQ(ErrorOf([&] { t->Close(); }), std::string("raised in ") + c.event);
    EXPECT_FALSE(t->Active());
    EXPECT_FALSE(view->Active());
    t->Open();
    EXPECT_EQ(t->RecordCount(), 0);
    for (int id = 1; id <= 3; ++id) {
      t->Append();
      t->FieldByName("ID").SetAsInteger(id);
      t->FieldByName("Name").SetAsString("n" + std::to_string(id));
      t->Post();  // no "Duplicate index value"
    }
    EXPECT_EQ(StoredRecords(), (Stored{{1, "n1"}, {2, "n2"}, {3, "n3"}}));
  }
}

// A change of the owner reaches every attached table, also those after one
// whose refresh raises: none keeps showing a record as it was.
TEST(RaisingAttachedRefresh, EveryAttachedTableStillShowsTheChange) {
  struct Case {
    const char* change;
    std::function<void(TorvMemTable&)> run;
    std::vector<std::string> walk;  // the names the last table shows afterwards
  };
  const std::vector<Case> cases = {
      {"Delete", [](TorvMemTable& o) { o.Delete(); }, {"n1", "n2", "n4", "n5"}},
      {"Edit+Post", [](TorvMemTable& o) { o.Edit(); o.FieldByName("Name").SetAsString("x3"); o.Post(); },
       {"n1", "n2", "x3", "n4", "n5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TorvMemTable owner, raising, last;
    testing::DeclareFields(owner);
    raising.SetAttachedTo(&owner);
    last.SetAttachedTo(&owner);
    owner.Open();
    for (int id = 1; id <= 5; ++id) testing::AppendRow(owner, id, "n" + std::to_string(id));
    raising.Open();
    last.Open();
    bool armed = false;
    raising.OnFilterRecord = [&armed](fw::TDataSet&, bool&) {
      if (armed) throw fw::Exception("raised in OnFilterRecord");
    };
    raising.SetFiltered(true);
    for (TorvMemTable* m : {&owner, &raising, &last}) m->SetRecNo(3);
    armed = true;
    EXPECT_EQ(ErrorOf([&] { c.run(owner); }), "raised in OnFilterRecord");
    armed = false;
    EXPECT_NE(last.FieldByName("Name").AsString(), "n3");
    const int shown = CurrentID(last);
    last.Delete();  // the record it shows, and no other
    std::vector<std::string> names;
    for (owner.First(); !owner.Eof(); owner.Next()) names.push_back(owner.FieldByName("Name").AsString());
    std::vector<std::string> expected = c.walk;
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [shown](const std::string& n) { return n.substr(1) == std::to_string(shown); }),
                   expected.end());
    EXPECT_EQ(names, expected);
  }
}

// A master (ID 1 to 3) shown through its source, with a detail that
// follows it and whatever else the source drives.
struct MasterAndDetail {
  TorvMemTable master, detail;
  fw::TDataSource source;
  std::vector<int> shown;                   // the master's ID each OnDataChange saw
  std::vector<fw::TDataSetState> reported;  // each OnStateChange's state
  bool detailRaises = false;                // the detail's OnFilterRecord raises

  // One integer field holding 1, 2 and 3.
  static void Fill(TorvMemTable& t, const char* field) {
    t.AddField<fw::TIntegerField>(field);
    t.Open();
    for (int id = 1; id <= 3; ++id) {
      t.Append();
      t.FieldByName(field).SetAsInteger(id);
      t.Post();
    }
  }

  MasterAndDetail() {
    Fill(master, "ID");
    source.SetDataSet(&master);
    Fill(detail, "MasterID");
    detail.SetMasterSource(&source);
    detail.SetMasterFields("ID");
    detail.SetDetailFields("MasterID");
    detail.OnFilterRecord = [this](fw::TDataSet&, bool&) {
      if (detailRaises) throw fw::Exception("raised in OnFilterRecord");
    };
    detail.SetFiltered(true);
    master.First();
    source.OnDataChange = [this](fw::TDataSource& s, fw::TField*) {
      shown.push_back(s.DataSet()->FieldByName("ID").AsInteger());
    };
    source.OnStateChange = [this](fw::TDataSource& s) { reported.push_back(s.State()); };
  }
};

// The detail's refresh raises as the master moves on: the master still
// tells what it drives that it stands on record 2.
TEST(RaisingLinks, TheSourceStillReportsTheMove) {
  MasterAndDetail m;
  m.detailRaises = true;
  EXPECT_EQ(ErrorOf([&] { m.master.Next(); }), "raised in OnFilterRecord");
  m.detailRaises = false;
  EXPECT_EQ(CurrentID(m.master), 2);
  ASSERT_FALSE(m.shown.empty());
  EXPECT_EQ(m.shown.back(), 2);
}

// A control whose link raises as the master goes into edit: the source
// still reports the edit state, and the cancel after it.
TEST(RaisingLinks, TheSourceStillReportsItsStates) {
  struct RaisingEditor : fw::TDataLink {
    bool raise = true;
    void EditingChanged() override {
      if (raise) throw fw::Exception("raised in EditingChanged");
    }
  };
  MasterAndDetail m;
  RaisingEditor editor;
  editor.SetDataSource(&m.source);
  EXPECT_EQ(ErrorOf([&] { m.master.Edit(); }), "raised in EditingChanged");
  EXPECT_EQ(m.source.State(), fw::dsEdit);
  EXPECT_EQ(m.reported, (std::vector<fw::TDataSetState>{fw::dsEdit}));
  editor.raise = false;
  m.master.Cancel();
  EXPECT_EQ(m.reported, (std::vector<fw::TDataSetState>{fw::dsEdit, fw::dsBrowse}));
}

// The master's source freed first (a form freeing its components): the
// detail, losing its master, moves to its first record and its
// BeforeScroll raises. Nothing can take that error from a destructor; the
// program goes on and the detail follows no master.
TEST(RaisingLinks, FreeingTheSourceUnderARaisingDetail) {
  auto m = std::make_unique<MasterAndDetail>();
  m->detail.BeforeScroll = [](fw::TDataSet&) { throw fw::Exception("raised in BeforeScroll"); };
  TorvMemTable& detail = m->detail;
  std::unique_ptr<fw::TDataSource> source(new fw::TDataSource(&m->master));
  detail.SetMasterSource(source.get());
  source.reset();
  EXPECT_EQ(detail.MasterSource(), nullptr);
  detail.BeforeScroll = nullptr;
  detail.SetFiltered(false);
  EXPECT_EQ(detail.RecordCount(), 3);
}

// A post or delete reaches the attached tables also when the owner's own
// redisplay raises after the change was stored.
TEST_F(RaisingEvents, AttachedTablesShowAChangeWhoseRedisplayRaised) {
  struct Case {
    const char* change;
    std::function<void(TorvMemTable&, Trap&)> run;
    const char* shown;  // the name the view shows where record 3 was
  };
  const std::vector<Case> cases = {
      {"Delete", [](TorvMemTable& m, Trap& trap) { trap.Arm("OnCalcFields", 1); m.Delete(); }, "n4"},
      {"Edit+Post",
       [](TorvMemTable& m, Trap& trap) {
         m.Edit();
         m.FieldByName("Name").SetAsString("x3");
         trap.Arm("OnCalcFields", 1);
         m.Post();
       },
       "x3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Build(1);
    view->Open();
    view->SetRecNo(3);
    EXPECT_EQ(ErrorOf([&] { c.run(*t, trap); }), "raised in OnCalcFields");
    trap.Disarm();
    EXPECT_EQ(view->FieldByName("Name").AsString(), c.shown);
  }
}

// Random operations with one or two random events raising; after each, a
// walk from First shows every stored record once.
TEST_F(RaisingEvents, RandomRaisesNeverLoseOrDoubleARecordInAWalk) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Build(seed % 2 == 0 ? 3 : 1);
    int nextId = 100;
    for (int step = 0; step < 200; ++step) {
      const Operation& op = Operations()[rng() % Operations().size()];
      SCOPED_TRACE(std::string("step ") + std::to_string(step) + " " + op.name);
      for (unsigned n = rng() % 3; n > 0; --n) trap.Arm(kEvents[rng() % kEvents.size()], 1 + static_cast<int>(rng() % 3));
      const std::string error = ErrorOf([&] { op.run(*t); });
      trap.Disarm();
      // Besides the raised errors: a new record 100 while one is stored,
      // a delete with no record left (or none shown after two raises).
      if (error != "no error" && error.rfind("raised in ", 0) != 0 &&
          error.find("Duplicate index value") == std::string::npos &&
          error.find("on an empty dataset") == std::string::npos)
        ADD_FAILURE() << error;
      if (t->State() != fw::dsBrowse) ErrorOf([&] { t->Cancel(); });
      if (t->State() != fw::dsBrowse) t->Cancel();
      ExpectShownAreStored("after the step");
      const Stored s = StoredRecords();
      std::vector<int> walk;
      for (t->First(); !t->Eof(); t->Next()) walk.push_back(CurrentID(*t));
      std::vector<int> expected;
      for (const auto& [id, name] : s) expected.push_back(id);
      std::sort(walk.begin(), walk.end());
      EXPECT_EQ(walk, expected);
      // Renumber record 100, if one was added, so later appends may add again.
      if (t->Locate("ID", fw::Variant(100), 0)) {
        t->Edit();
        t->FieldByName("ID").SetAsInteger(++nextId);
        t->Post();
      }
      t->SetRecNo(1 + static_cast<int>(rng() % std::max(1, t->RecordCount())));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tables
