// Calling orders between the dataset base and a descendant, shown by a
// recording dataset that logs every overridden operation.
#include <gtest/gtest.h>

#include "framework/data/data_source.h"
#include "framework/data/master_data_link.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/recording_dataset.h"
#include "framework/data/string_field.h"

using namespace fw;
using fw::testing_support::TRecordingDataSet;

namespace {

// A follower that wants a window of several records, as a grid does.
class WindowLink : public TDataLink {
 public:
  explicit WindowLink(int count) { SetBufferCount(count); }
};

struct DataSetOrder : ::testing::Test {
  TRecordingDataSet ds;
  std::vector<std::string> events;
  DataSetOrder() {
    ds.defs = {{"Nazev", ftString, 10}, {"Cislo", ftInteger, 0}};
    ds.BeforeScroll = [this](TDataSet&) { events.push_back("BeforeScroll"); };
    ds.AfterScroll = [this](TDataSet&) { events.push_back("AfterScroll"); };
  }
  void Add(const char* name, int n) {
    ds.Append();
    ds.FieldByName("Nazev").SetAsString(name);
    ds.FieldByName("Cislo").SetAsInteger(n);
    ds.Post();
  }
  void OpenWith(std::initializer_list<const char*> names) {
    ds.Open();
    int n = 1;
    for (const char* s : names) Add(s, n++);
    ds.TakeLog();
    events.clear();
  }
  std::string Name() { return ds.FieldByName("Nazev").AsString(); }
  // Names visited from First to Eof.
  std::string Walk() {
    std::string s;
    for (ds.First(); !ds.Eof(); ds.Next()) s += Name();
    return s;
  }
};

TEST_F(DataSetOrder, OpenAndClose) {
  ds.Open();
  EXPECT_EQ(ds.TakeLog(),
            "OpenStorage InternalInitFieldDefs AllocRecordBuffer AllocRecordBuffer "
            "FetchRecord(next)=EOF DoAfterOpen");
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(events.empty());  // no scroll events on an empty dataset
  EXPECT_EQ(ds.FieldCount(), 2);
  EXPECT_TRUE(ds.DefaultFields());

  ds.Close();
  EXPECT_EQ(ds.TakeLog(), "DoBeforeClose CloseStorage FreeRecordBuffer FreeRecordBuffer");
  EXPECT_EQ(ds.FieldCount(), 0);  // default fields go with the close
}

TEST_F(DataSetOrder, OpenOverRecordsFetchesTheFirstAndScrolls) {
  ds.Open();
  Add("a", 1);
  ds.Close();
  // Records survive in this double's vector; reopen sees them.
  ds.TakeLog();
  events.clear();
  ds.Open();
  EXPECT_EQ(ds.TakeLog(),
            "OpenStorage InternalInitFieldDefs AllocRecordBuffer AllocRecordBuffer "
            "FetchRecord(next)=OK DoAfterOpen");
  EXPECT_EQ(events, std::vector<std::string>{"AfterScroll"});
  EXPECT_EQ(Name(), "a");
}

TEST_F(DataSetOrder, FailedOpenClosesAndStaysInactive) {
  ds.defs.clear();
  EXPECT_THROW(ds.Open(), EDatabaseError);
  EXPECT_EQ(ds.TakeLog(), "OpenStorage InternalInitFieldDefs CloseStorage");
  EXPECT_EQ(ds.State(), dsInactive);
}

TEST_F(DataSetOrder, AppendAndPost) {
  ds.Open();
  ds.TakeLog();
  ds.Append();
  EXPECT_EQ(ds.TakeLog(),
            "InternalInitRecord SetBookmarkFlag(3) SetBookmarkFlag(2) InternalInsert DoOnNewRecord");
  EXPECT_EQ(ds.State(), dsInsert);
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_TRUE(ds.FieldByName("Nazev").IsNull());
  ds.FieldByName("Nazev").SetAsString("a");
  EXPECT_TRUE(ds.Modified());
  ds.TakeLog();
  ds.Post();
  EXPECT_EQ(ds.TakeLog(), "DoBeforePost PostEditBuffer FetchRecord(current)=OK DoAfterPost");
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(Name(), "a");
  EXPECT_FALSE(ds.Modified());
}

TEST_F(DataSetOrder, AppendWithAWindowFetchesTheRecordsBeforeIt) {
  TDataSource src(&ds);
  WindowLink link(3);
  link.SetDataSource(&src);
  OpenWith({"a", "b", "c"});
  ds.First();
  ds.TakeLog();
  ds.Append();
  EXPECT_EQ(ds.TakeLog(),
            "InternalInitRecord SetBookmarkFlag(3) SetBookmarkFlag(2) InternalLast "
            "FetchRecord(prior)=OK FetchRecord(prior)=OK InternalInsert DoOnNewRecord");
  ds.FieldByName("Nazev").SetAsString("d");
  ds.Post();
  EXPECT_EQ(Walk(), "abcd");
}

TEST_F(DataSetOrder, WalkFromFirstToEnd) {
  OpenWith({"a", "b", "c"});
  ds.First();
  EXPECT_EQ(ds.TakeLog(), "InternalFirst FetchRecord(next)=OK");
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  std::string seen = Name();
  for (ds.Next(); !ds.Eof(); ds.Next()) seen += Name();
  EXPECT_EQ(seen, "abc");
  EXPECT_EQ(ds.TakeLog(),
            "FetchRecord(next)=OK FetchRecord(next)=OK FetchRecord(next)=EOF");
  EXPECT_EQ(Name(), "c");  // at the end the last record stays current
  // Next at the end asks nothing more.
  ds.Next();
  EXPECT_EQ(ds.TakeLog(), "");
}

TEST_F(DataSetOrder, FirstOnEmptyGivesEof) {
  ds.Open();
  ds.First();
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(ds.RecNo(), -1);
  EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(DataSetOrder, PriorAfterTheEnd) {
  OpenWith({"a", "b", "c"});
  Walk();
  ds.TakeLog();
  ds.Prior();
  // The cursor is put back on the last buffered record first.
  EXPECT_EQ(ds.TakeLog(),
            "InternalSetToRecord GetBookmarkData InternalGotoBookmark FetchRecord(prior)=OK");
  EXPECT_EQ(Name(), "b");
  EXPECT_FALSE(ds.Eof());
}

TEST_F(DataSetOrder, WindowOfThreeWalksBothWays) {
  TDataSource src(&ds);
  WindowLink link(3);
  link.SetDataSource(&src);
  OpenWith({"a", "b", "c", "d", "e"});
  ds.Last();
  // A painter reads every record of the window, then restores the active one.
  ASSERT_EQ(link.RecordCount(), 3);
  int active = link.ActiveRecord();
  std::string window;
  for (int i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    window += Name();
  }
  link.SetActiveRecord(active);
  EXPECT_EQ(window, "cde");
  EXPECT_EQ(Name(), "e");
  EXPECT_EQ(Walk(), "abcde");
  std::string back;
  for (ds.Last(); !ds.Bof(); ds.Prior()) back += Name();
  EXPECT_EQ(back, "edcba");
  EXPECT_EQ(ds.MoveBy(3), 3);
  EXPECT_EQ(Name(), "d");
  EXPECT_EQ(ds.MoveBy(-10), -3);
  EXPECT_EQ(Name(), "a");
  EXPECT_TRUE(ds.Bof());
  ds.Last();
  EXPECT_EQ(ds.RecNo(), 5);
  ds.Prior();
  EXPECT_EQ(Name(), "d");
}

TEST_F(DataSetOrder, EditAndPost) {
  OpenWith({"a", "b"});
  ds.First();
  ds.Next();
  ds.TakeLog();
  ds.Edit();
  EXPECT_EQ(ds.TakeLog(), "InternalEdit");
  EXPECT_EQ(ds.State(), dsEdit);
  ds.FieldByName("Nazev").SetAsString("B");
  ds.Post();
  EXPECT_EQ(ds.TakeLog(),
            "WriteFieldValue(Nazev) DoBeforePost PostEditBuffer FetchRecord(current)=OK DoAfterPost");
  EXPECT_EQ(Walk(), "aB");
}

TEST_F(DataSetOrder, CancelKeepsTheStoredValue) {
  OpenWith({"a", "b"});
  ds.First();
  ds.Edit();
  ds.FieldByName("Nazev").SetAsString("x");
  ds.TakeLog();
  ds.Cancel();
  EXPECT_EQ(ds.TakeLog(), "CancelEditState FetchRecord(current)=OK");
  EXPECT_EQ(Name(), "a");

  // Cancelling an append goes back to the last record.
  ds.Append();
  ds.TakeLog();
  ds.Cancel();
  EXPECT_EQ(ds.TakeLog(),
            "InternalLast CancelEditState FetchRecord(current)=Error FetchRecord(next)=EOF "
            "FetchRecord(prior)=OK");
  EXPECT_EQ(Name(), "b");
  EXPECT_EQ(ds.RecordCount(), 2);
}

TEST_F(DataSetOrder, CheckBrowseModePostsWhenModifiedElseCancels) {
  OpenWith({"a"});
  ds.Edit();
  ds.TakeLog();
  ds.CheckBrowseMode();
  EXPECT_EQ(ds.TakeLog(), "CancelEditState FetchRecord(current)=OK");
  ds.Edit();
  ds.FieldByName("Nazev").SetAsString("z");
  ds.TakeLog();
  ds.First();  // navigation posts the pending change first
  EXPECT_EQ(ds.TakeLog(),
            "DoBeforePost PostEditBuffer FetchRecord(current)=OK DoAfterPost InternalFirst "
            "FetchRecord(next)=OK");
  EXPECT_EQ(Name(), "z");
}

TEST_F(DataSetOrder, Delete) {
  OpenWith({"a", "b", "c"});
  ds.First();
  ds.Next();
  ds.TakeLog();
  events.clear();
  ds.Delete();
  EXPECT_EQ(ds.TakeLog(), "InternalDelete FetchRecord(current)=OK DoAfterDelete");
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
  EXPECT_EQ(Name(), "c");
  // Deleting the last record moves to the one before it.
  ds.Delete();
  EXPECT_EQ(ds.TakeLog(),
            "InternalDelete FetchRecord(current)=Error FetchRecord(next)=EOF "
            "FetchRecord(prior)=OK DoAfterDelete");
  EXPECT_EQ(Name(), "a");
  ds.Delete();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST_F(DataSetOrder, RecNoReadAndSet) {
  OpenWith({"a", "b", "c"});
  ds.First();
  EXPECT_EQ(ds.RecNo(), 1);
  ds.TakeLog();
  ds.SetRecNo(3);
  EXPECT_EQ(ds.TakeLog(), "SetRecNo(3) GetRecNo FetchRecord(current)=OK");
  EXPECT_EQ(Name(), "c");
  EXPECT_EQ(ds.RecNo(), 3);
  for (int n : {0, -1, 4, 3}) {
    ds.SetRecNo(n);
    EXPECT_EQ(ds.RecNo(), 3) << n;
  }
  ds.Close();
  EXPECT_EQ(ds.RecNo(), -1);
  try {
    ds.RecordCount();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "rec: Cannot perform this operation on a closed dataset");
  }
}

TEST_F(DataSetOrder, Bookmarks) {
  OpenWith({"a", "b", "c"});
  ds.First();
  ds.Next();
  std::string bm = ds.GetBookmark();
  ASSERT_EQ(bm.size(), sizeof(int));
  ds.Last();
  std::string last = ds.GetBookmark();
  ds.TakeLog();
  ds.GotoBookmark(bm);
  EXPECT_EQ(ds.TakeLog(), "InternalGotoBookmark FetchRecord(current)=OK");
  EXPECT_EQ(Name(), "b");
  EXPECT_TRUE(ds.BookmarkValid(bm));
  EXPECT_LT(ds.CompareBookmarks(bm, last), 0);
  EXPECT_GT(ds.CompareBookmarks(last, bm), 0);
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(bm));
  EXPECT_FALSE(ds.BookmarkValid(std::string()));
  // A record being appended has no bookmark.
  ds.Append();
  EXPECT_EQ(ds.GetBookmark(), "");
}

TEST_F(DataSetOrder, LocateAndLookup) {
  OpenWith({"a", "B", "b"});
  ds.First();
  ds.TakeLog();
  events.clear();
  EXPECT_TRUE(ds.Locate("Nazev", Variant("b"), loCaseInsensitive));
  EXPECT_EQ(ds.TakeLog(), "Locate FetchRecord(current)=OK");
  EXPECT_EQ(ds.RecNo(), 2);  // the first match
  EXPECT_TRUE(ds.Found());
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
  EXPECT_TRUE(ds.Locate("Nazev", Variant("b"), 0));
  EXPECT_EQ(ds.RecNo(), 3);  // case counts without the option
  events.clear();
  ds.TakeLog();
  EXPECT_FALSE(ds.Locate("Nazev", Variant("x"), loCaseInsensitive));
  EXPECT_EQ(ds.TakeLog(), "Locate");
  EXPECT_FALSE(ds.Found());
  EXPECT_EQ(ds.RecNo(), 3);  // the cursor stays
  EXPECT_EQ(events, std::vector<std::string>{"BeforeScroll"});
  // A pending change is posted before the search.
  ds.Edit();
  ds.FieldByName("Nazev").SetAsString("c");
  EXPECT_TRUE(ds.Locate("Nazev", Variant("C"), loCaseInsensitive));
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.RecNo(), 3);
  // Lookup answers without moving.
  ds.First();
  EXPECT_EQ(ds.Lookup("Nazev", Variant("c"), "Cislo").AsInteger(), 3);
  EXPECT_TRUE(ds.Lookup("Nazev", Variant("C"), "Cislo").IsNull());
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(DataSetOrder, InsertGoesBeforeTheCurrentRecord) {
  OpenWith({"a", "c"});
  ds.First();
  ds.Next();
  ds.TakeLog();
  ds.Insert();
  EXPECT_EQ(ds.TakeLog(),
            "GetBookmarkData InternalInitRecord SetBookmarkFlag(3) SetBookmarkData InternalInsert "
            "DoOnNewRecord");
  ds.FieldByName("Nazev").SetAsString("b");
  ds.Post();
  EXPECT_EQ(Walk(), "abc");
}

TEST_F(DataSetOrder, InsertAndCancelInAWindow) {
  TDataSource src(&ds);
  WindowLink link(3);
  link.SetDataSource(&src);
  OpenWith({"a", "b", "c", "d", "e"});
  ds.First();
  ds.MoveBy(2);
  ds.Insert();
  ds.Cancel();
  EXPECT_EQ(Name(), "c");
  ds.Insert();
  ds.FieldByName("Nazev").SetAsString("x");
  ds.Post();
  EXPECT_EQ(Name(), "x");
  ds.Next();
  EXPECT_EQ(Name(), "c");
  EXPECT_EQ(Walk(), "abxcde");
  ds.Last();
  ds.Insert();
  ds.FieldByName("Nazev").SetAsString("y");
  ds.Post();
  EXPECT_EQ(Walk(), "abxcdye");
}

TEST_F(DataSetOrder, EventsRunInOrder) {
  std::vector<std::string> seen;
  auto note = [&](const char* n) { return [&seen, n](TDataSet&) { seen.push_back(n); }; };
  ds.BeforeOpen = note("BeforeOpen");
  ds.AfterOpen = note("AfterOpen");
  ds.BeforeInsert = note("BeforeInsert");
  ds.AfterInsert = note("AfterInsert");
  ds.OnNewRecord = note("OnNewRecord");
  ds.BeforePost = note("BeforePost");
  ds.AfterPost = note("AfterPost");
  ds.BeforeEdit = note("BeforeEdit");
  ds.AfterEdit = note("AfterEdit");
  ds.BeforeCancel = note("BeforeCancel");
  ds.AfterCancel = note("AfterCancel");
  ds.BeforeDelete = note("BeforeDelete");
  ds.AfterDelete = note("AfterDelete");
  ds.BeforeClose = note("BeforeClose");
  ds.AfterClose = note("AfterClose");
  ds.BeforeScroll = nullptr;
  ds.AfterScroll = nullptr;
  ds.Open();
  ds.Append();
  ds.FieldByName("Nazev").SetAsString("a");
  ds.Post();
  ds.Edit();
  ds.Cancel();
  ds.Delete();
  ds.Close();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "BeforeOpen", "AfterOpen", "BeforeInsert", "OnNewRecord", "AfterInsert",
                      "BeforePost", "AfterPost", "BeforeEdit", "AfterEdit", "BeforeCancel",
                      "AfterCancel", "BeforeDelete", "AfterDelete", "BeforeClose", "AfterClose"}));
}

TEST_F(DataSetOrder, FailingNewRecordHandlerLeavesNoInsert) {
  OpenWith({"a"});
  ds.OnNewRecord = [](TDataSet&) { throw EDatabaseError("no"); };
  EXPECT_THROW(ds.Append(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(Name(), "a");
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_F(DataSetOrder, ReadOnlyDatasetRefusesChanges) {
  OpenWith({"a"});
  ds.canModify = false;
  for (auto op : {&TDataSet::Append, &TDataSet::Insert, &TDataSet::Edit, &TDataSet::Delete}) {
    ds.TakeLog();
    try {
      (ds.*op)();
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "rec: Cannot modify a read-only dataset");
    }
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.TakeLog(), "");  // refused before any event or change
    EXPECT_EQ(ds.RecordCount(), 1);
  }
  // An edit begun before is not stored; it stays pending.
  ds.canModify = true;
  ds.Edit();
  ds.FieldByName("Nazev").SetAsString("x");
  ds.canModify = false;
  EXPECT_THROW(ds.Post(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsEdit);
  ds.Cancel();
  EXPECT_EQ(Name(), "a");
}

TEST_F(DataSetOrder, RequiredFieldStopsPostBeforeTheDescendantStores) {
  OpenWith({"a"});
  ds.FieldByName("Nazev").SetRequired(true);
  ds.Append();
  ds.TakeLog();
  try {
    ds.Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "rec: Field 'Nazev' must have a value");
  }
  EXPECT_EQ(ds.TakeLog(), "DoBeforePost");
  // BeforePost may still fill it.
  ds.BeforePost = [](TDataSet& d) { d.FieldByName("Nazev").SetAsString("auto"); };
  ds.Post();
  EXPECT_EQ(Name(), "auto");
  ds.Append();
  EXPECT_EQ(ds.State(), dsInsert);
  ds.Cancel();
}

TEST_F(DataSetOrder, PostErrorHandlerDecides) {
  OpenWith({"a"});
  int calls = 0;
  TDataAction answer = daRetry;
  ds.OnPostError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
    ++calls;
    action = answer;
    answer = daAbort;
  };
  ds.Edit();
  ds.FieldByName("Nazev").SetAsString("x");
  ds.records.clear();  // the record under edit is gone: PostEditBuffer fails
  EXPECT_THROW(ds.Post(), EAbort);
  EXPECT_EQ(calls, 2);  // retried once, then aborted
  EXPECT_EQ(ds.State(), dsEdit);
}

TEST_F(DataSetOrder, DisableControlsHoldsNotificationsUntilEnabled) {
  int changes = 0;
  TDataSource src(&ds);
  src.OnDataChange = [&](TDataSource&, TField*) { ++changes; };
  OpenWith({"a", "b"});
  changes = 0;
  ds.DisableControls();
  ds.DisableControls();
  ds.First();
  ds.Next();
  EXPECT_EQ(changes, 0);
  ds.EnableControls();
  EXPECT_EQ(changes, 0);
  ds.EnableControls();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(ds.ControlsDisabled());
}

// The close reaches the links at once (they let go of the fields); the
// reopen reaches them when the controls come back.
TEST_F(DataSetOrder, CloseAndReopenWhileDisabledReachTheLinks) {
  TDataSource src(&ds);
  TDataLink link;
  link.SetDataSource(&src);
  std::vector<TDataSetState> states;
  src.OnStateChange = [&](TDataSource& s) { states.push_back(s.State()); };
  OpenWith({"a"});
  states.clear();
  ds.DisableControls();
  ds.Close();
  EXPECT_FALSE(link.Active());
  ds.Open();
  EXPECT_FALSE(link.Active());
  ds.EnableControls();
  EXPECT_TRUE(link.Active());
  EXPECT_EQ(states, (std::vector<TDataSetState>{dsInactive, dsBrowse}));
  // Closed for good under disabled controls: nothing more to say at the end.
  ds.DisableControls();
  ds.Close();
  ds.EnableControls();
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(states, (std::vector<TDataSetState>{dsInactive, dsBrowse, dsInactive}));
}

TEST_F(DataSetOrder, FieldErrors) {
  ds.Open();
  try {
    ds.FieldByName("Nic");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "rec: Field 'Nic' not found");
  }
  EXPECT_EQ(ds.FindField("nazev"), &ds.FieldByName("NAZEV"));
  // Writing in browse state is refused by the descendant.
  Add("a", 1);
  EXPECT_THROW(ds.FieldByName("Nazev").SetAsString("x"), EDatabaseError);
  EXPECT_EQ(Name(), "a");
}

}  // namespace

namespace {

struct DataSetPasses : ::testing::Test {
  TRecordingDataSet ds;
  TStringField* name;
  TIntegerField* number;
  TStringField* label;  // calculated
  int calcRuns = 0;
  DataSetPasses() {
    ds.defs = {{"Nazev", ftString, 10}, {"Cislo", ftInteger, 0}};
    name = &ds.AddField<TStringField>("Nazev", 10);
    number = &ds.AddField<TIntegerField>("Cislo");
    label = &ds.AddField<TStringField>("Popis", 20);
    label->SetFieldKind(fkCalculated);
    ds.OnCalcFields = [this](TDataSet&) {
      ++calcRuns;
      label->SetAsString(name->AsString() + "#" + number->AsString());
    };
    ds.Open();
    for (int i = 1; i <= 4; ++i) {
      ds.Append();
      name->SetAsString(std::string(1, static_cast<char>('a' + i - 1)));
      number->SetAsInteger(i);
      ds.Post();
    }
  }
  std::string Walk(TField* f) {
    std::string s;
    for (ds.First(); !ds.Eof(); ds.Next()) s += f->AsString() + " ";
    return s;
  }
};

TEST_F(DataSetPasses, CalculatedFieldsFollowEveryFetchAndChange) {
  EXPECT_GT(ds.CalcFieldsSize(), 0);
  EXPECT_LT(label->FieldNo(), 0);
  EXPECT_EQ(Walk(label), "a#1 b#2 c#3 d#4 ");
  ds.First();
  ds.Edit();
  number->SetAsInteger(9);  // a change in edit state recalculates
  EXPECT_EQ(label->AsString(), "a#9");
  ds.Cancel();
  EXPECT_EQ(label->AsString(), "a#1");
  // Calculated fields are written only in the calculated-fields state.
  ds.Edit();
  EXPECT_THROW(label->SetAsString("x"), EDatabaseError);
  ds.Cancel();
  ds.SetAutoCalcFields(false);
  ds.Edit();
  calcRuns = 0;
  number->SetAsInteger(5);
  EXPECT_EQ(calcRuns, 0);
  ds.Cancel();
}

// A redisplay whose fetch raises keeps no buffer of a cancelled insert; a
// move whose fetch raises stays on its record, and the next move goes on
// from there.
TEST_F(DataSetPasses, AFetchThatRaisesLeavesCursorAndBuffersTogether) {
  bool raise = false;
  const TDataSetNotifyEvent calc = ds.OnCalcFields;
  ds.OnCalcFields = [&raise, calc](TDataSet& d) {
    if (raise) {
      raise = false;
      throw Exception("raised");
    }
    calc(d);
  };
  ds.First();
  ds.Next();
  ds.Insert();
  name->SetAsString("new");
  raise = true;
  EXPECT_THROW(ds.Cancel(), Exception);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(name->AsString(), "b");
  raise = true;
  EXPECT_THROW(ds.Next(), Exception);
  EXPECT_EQ(name->AsString(), "b");
  ds.Next();
  EXPECT_EQ(name->AsString(), "c");
  ds.Prior();
  EXPECT_EQ(name->AsString(), "b");
}

TEST_F(DataSetPasses, FilterHookSeesTheRecordUnderTest) {
  std::vector<TDataSetState> states;
  ds.OnFilterRecord = [&](TDataSet& d, bool& accept) {
    states.push_back(d.State());
    accept = number->AsInteger() % 2 == 0;
  };
  EXPECT_EQ(Walk(name), "a b c d ");  // not filtered until switched on
  EXPECT_TRUE(states.empty());
  ds.SetFiltered(true);
  EXPECT_EQ(Walk(name), "b d ");
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(states.front(), dsFilter);
  EXPECT_EQ(ds.State(), dsBrowse);  // the temporary state is left again
  // An error in the hook reaches the caller and leaves the state as it was.
  ds.OnFilterRecord = [](TDataSet&, bool&) { throw EDatabaseError("filtr"); };
  EXPECT_THROW(ds.First(), EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(DataSetPasses, RefreshRereadsTheCurrentRecord) {
  ds.First();
  ds.Next();
  ds.records[1].values[0] = std::string("Z\0\0\0\0\0\0\0\0\0\0", 11);
  EXPECT_EQ(name->AsString(), "b");
  ds.Refresh();
  EXPECT_EQ(name->AsString(), "Z");
  EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(DataSetPasses, MasterLinkFollowsTheMaster) {
  TRecordingDataSet master;
  master.defs = {{"Id", ftInteger, 0}};
  master.Open();
  for (int i = 1; i <= 2; ++i) {
    master.Append();
    master.FieldByName("Id").SetAsInteger(i);
    master.Post();
  }
  TDataSource source(&master);
  TMasterDataLink link(&ds);
  std::vector<int> seen;
  int disabled = 0;
  link.OnMasterChange = [&](TMasterDataLink& l) { seen.push_back(l.Fields()[0]->AsInteger()); };
  link.OnMasterDisable = [&](TMasterDataLink&) { ++disabled; };
  link.SetDataSource(&source);
  link.SetFieldNames("Id");
  EXPECT_EQ(seen, std::vector<int>{2});  // resolved on the master's current record
  master.First();
  master.Next();
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 2}));
  EXPECT_THROW(link.SetFieldNames("Nic"), EDatabaseError);
  EXPECT_TRUE(link.Fields().empty());
  link.SetFieldNames("");
  EXPECT_GE(disabled, 1);
  EXPECT_TRUE(ds.IsLinkedTo(nullptr) == false);
  master.Close();
  EXPECT_FALSE(link.Active());
}

// A lookup field takes the result of the first matching record of its
// lookup dataset when the calculated fields are computed, before
// OnCalcFields; no match, a null key or a closed lookup dataset leave it
// null.
TEST(LookupField, FollowsItsKeysBeforeOnCalcFields) {
  TRecordingDataSet codes;
  codes.defs = {{"Kod", ftInteger, 0}, {"Text", ftString, 10}};
  codes.Open();
  for (auto [kod, text] : {std::pair{1, "jedna"}, std::pair{2, "dva"}, std::pair{2, "druha"}}) {
    codes.Append();
    codes.FieldByName("Kod").SetAsInteger(kod);
    codes.FieldByName("Text").SetAsString(text);
    codes.Post();
  }
  TRecordingDataSet ds;
  ds.defs = {{"Kod", ftInteger, 0}};
  TIntegerField& kod = ds.AddField<TIntegerField>("Kod");
  TStringField& text = ds.AddField<TStringField>("Text", 10);
  text.SetFieldKind(fkLookup);
  text.SetKeyFields("Kod");
  text.SetLookupDataSet(&codes);
  text.SetLookupKeyFields("Kod");
  text.SetLookupResultField("Text");
  std::string seen;
  ds.OnCalcFields = [&](TDataSet&) { seen = text.IsNull() ? "(null)" : text.AsString(); };
  ds.Open();
  ds.Append();
  kod.SetAsInteger(2);
  EXPECT_EQ(seen, "dva");
  ds.Post();
  EXPECT_EQ(text.AsString(), "dva");
  ds.Edit();
  kod.SetAsInteger(9);
  EXPECT_EQ(seen, "(null)");
  kod.Clear();
  EXPECT_EQ(seen, "(null)");
  kod.SetAsInteger(1);
  EXPECT_EQ(text.AsString(), "jedna");
  ds.Cancel();
  EXPECT_EQ(text.AsString(), "dva");
  codes.Close();
  ds.Refresh();
  EXPECT_TRUE(text.IsNull());
}

TEST(DataSourceLife, FreeingTheDatasetDeactivatesItsLinks) {
  TDataSource source;
  TDataLink link;
  {
    TRecordingDataSet ds;
    ds.defs = {{"Id", ftInteger, 0}};
    source.SetDataSet(&ds);
    link.SetDataSource(&source);
    ds.Open();
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(source.State(), dsBrowse);
  }
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(source.State(), dsInactive);
}

// A dataset freed while a source shows it: the source forgets it and runs
// OnStateChange, and a handler that raises there cannot take the error out
// of the dataset's destructor; the source is left without a dataset.
TEST(DataSourceOfAFreedDataSet, ForgetsItWhateverItsHandlerRaises) {
  auto ds = std::make_unique<TRecordingDataSet>();
  ds->defs = {{"Nazev", ftString, 10}};
  ds->Open();
  ds->Close();
  TDataSource src(ds.get());
  TDataSource other(ds.get());
  int told = 0;
  src.OnStateChange = [](TDataSource&) { throw EDatabaseError("raised in OnStateChange"); };
  other.OnStateChange = [&told](TDataSource&) { ++told; };
  ds.reset();
  EXPECT_EQ(src.DataSet(), nullptr);
  EXPECT_EQ(other.DataSet(), nullptr);
  EXPECT_EQ(told, 1);
}

}  // namespace

namespace {

// A control that reacts to the dataset by running something, as a form's
// handler freeing another form (with its controls and sources) does.
class ReactingLink : public TDataLink {
 public:
  std::function<void()> onChange, onActive;
  int told = 0;

 protected:
  void RecordChanged(TField*) override {
    ++told;
    if (onChange) onChange();
  }
  void ActiveChanged() override {
    if (onActive) onActive();
  }
};

// Three records; the dataset stands on the first.
void OpenWithThree(TRecordingDataSet& ds) {
  ds.defs = {{"Nazev", ftString, 10}};
  ds.Open();
  for (const char* name : {"a", "b", "c"}) {
    ds.Append();
    ds.FieldByName("Nazev").SetAsString(name);
    ds.Post();
  }
  ds.First();
}

// A link, a source or a dataset's source freed by another one's reaction
// while the news goes round is told no more: it is gone, and what is still
// there hears the news.
TEST(FreedWhileTheNewsGoesRound, IsToldNoMore) {
  TRecordingDataSet ds;
  OpenWithThree(ds);
  TDataSource source(&ds);
  ReactingLink first;
  auto second = std::make_unique<ReactingLink>();
  ReactingLink third;
  for (ReactingLink* l : {&first, second.get(), &third}) l->SetDataSource(&source);
  int shown = 0;
  source.OnDataChange = [&shown](TDataSource&, TField*) { ++shown; };
  first.onChange = [&second] { second.reset(); };
  ds.Next();
  EXPECT_EQ(third.told, 1);
  EXPECT_EQ(shown, 1);

  // A link of one source frees another source of the same dataset.
  auto other = std::make_unique<TDataSource>(&ds);
  ReactingLink otherLink;
  otherLink.SetDataSource(other.get());
  first.onChange = [&other] { other.reset(); };
  ds.Next();
  EXPECT_EQ(third.told, 2);
  EXPECT_EQ(shown, 2);

  // A link frees the very source it follows (its form closes).
  auto own = std::make_unique<TDataSource>(&ds);
  ReactingLink closing, after;
  closing.SetDataSource(own.get());
  after.SetDataSource(own.get());
  own->OnDataChange = [&shown](TDataSource&, TField*) { ++shown; };
  closing.onChange = [&own] { own.reset(); };
  ds.Prior();
  EXPECT_EQ(after.DataSource(), nullptr);
  EXPECT_EQ(after.told, 0);
  EXPECT_EQ(third.told, 3);
  EXPECT_EQ(shown, 3);  // the source's own handler ran no more: it is gone
}

// The same while a source is freed: the link that loses it first frees
// another of its links.
TEST(FreedWhileTheNewsGoesRound, AsTheSourceIsFreed) {
  TRecordingDataSet ds;
  OpenWithThree(ds);
  auto source = std::make_unique<TDataSource>(&ds);
  ReactingLink first;
  auto second = std::make_unique<ReactingLink>();
  ReactingLink third;
  for (ReactingLink* l : {&first, second.get(), &third}) l->SetDataSource(source.get());
  first.onActive = [&second] { second.reset(); };
  source.reset();
  EXPECT_EQ(third.DataSource(), nullptr);
  EXPECT_FALSE(third.Active());
}

// The same while the dataset is freed: a source's OnStateChange frees
// another source of it.
TEST(FreedWhileTheNewsGoesRound, AsTheDataSetIsFreed) {
  auto ds = std::make_unique<TRecordingDataSet>();
  OpenWithThree(*ds);
  TDataSource first(ds.get());
  auto second = std::make_unique<TDataSource>(ds.get());
  TDataSource third(ds.get());
  int told = 0;
  first.OnStateChange = [&second](TDataSource& s) {
    if (s.DataSet() == nullptr) second.reset();
  };
  third.OnStateChange = [&told](TDataSource& s) { told += s.DataSet() == nullptr; };
  ds.reset();
  EXPECT_EQ(third.DataSet(), nullptr);
  EXPECT_EQ(told, 1);
}

}  // namespace
