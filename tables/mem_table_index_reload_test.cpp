// Indexes that are out of date (marked so, switched off, or left so by a
// failure): reloads end and keep the row order, a change that fails leaves
// every index as it was, and the cursor keeps its record across a reload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "tables/mem_table_test_support.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::CurrentID;
using testing::DeclareFields;
using testing::ErrorOf;
using testing::WalkIDs;

constexpr TorvUpdateStatusSet kEveryStatus =
    (1u << kStatusUnmodified) | (1u << kStatusModified) | (1u << kStatusInserted) | (1u << kStatusDeleted);

// Runs check, which ends the process with 0 when all is well, in a child
// process that a hang cannot keep alive: a reload that never ends fails
// the test instead of stopping the run.
void EndsWithinSeconds(const std::function<bool()>& check) {
#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
  EXPECT_EXIT(
      {
        alarm(20);
        std::_Exit(check() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#else
  EXPECT_TRUE(check());
#endif
}

// The last record is hidden from the row order, the indexes are marked out
// of date and a record is appended: every later reload of the row order
// ends, with the new record after the hidden one.
TEST(OutOfDateRowOrder, AReloadAfterAnAppendBehindAHiddenRecordEnds) {
  const struct {
    const char* hidden;
    bool versioning;
  } hiddenKinds[] = {{"kept as deleted", true}, {"refused by the index filter", false}};
  const struct {
    const char* reload;
    std::function<void(TorvMemTable&)> run;
    std::vector<int> versioned, filtered;  // the rows shown afterwards
  } reloads[] = {
      {"rebuild", [](TorvMemTable& t) { t.GetIndexes().ReBuildAll(); }, {1, 2, 4}, {1, 2, 4}},
      {"update of marked indexes",
       [](TorvMemTable& t) {
         t.GetIndexes().MarkAllDirty();
         t.UpdateIndexes();
       },
       {1, 2, 4},
       {1, 2, 4}},
      {"status selection", [](TorvMemTable& t) { t.SetStatusFilter(kEveryStatus); }, {1, 2, 3, 4}, {1, 2, 4}},
      {"later change",
       [](TorvMemTable& t) {
         t.GetIndexes().MarkAllDirty();
         AppendRow(t, 5, "n5");
       },
       {1, 2, 4, 5},
       {1, 2, 4, 5}},
  };
  for (const auto& hidden : hiddenKinds)
    for (const auto& reload : reloads) {
      SCOPED_TRACE(::testing::Message() << hidden.hidden << ", " << reload.reload);
      EndsWithinSeconds([&] {
        TorvMemTable t;
        DeclareFields(t);
        t.SetEnableVersioning(hidden.versioning);
        if (!hidden.versioning)
          t.OnFilterIndex = [](fw::TDataSet& ds, TorvIndex&, bool& accept) {
            accept = ds.FieldByName("ID").AsInteger() != 3;
          };
        t.Open();
        for (int id : {1, 2, 3}) AppendRow(t, id, "n" + std::to_string(id));
        if (hidden.versioning) {
          t.Last();
          t.Delete();
        }
        t.GetIndexes().MarkAllDirty();
        AppendRow(t, 4, "n4");
        reload.run(t);
        return WalkIDs(t) == (hidden.versioning ? reload.versioned : reload.filtered);
      });
    }
}

// Index filter of the failure table: the index "kept" keeps the record 3
// out; while armed, the chosen index refuses every record it is asked for.
struct FailingIndex {
  bool armed = false;
  std::string name;
  TorvOnFilterIndex Handler() {
    return [this](fw::TDataSet& ds, TorvIndex& index, bool& accept) {
      if (armed && index.Name() == name) throw EMemTableError("index refused");
      if (index.Name() == "kept") accept = ds.FieldByName("ID").AsInteger() != 3;
    };
  }
};

// Opens t with five records, n1 to n5, and the indexes byIDU (unique),
// byNameDesc and kept, whose filter is refusal's, refusing in its index.
void OpenFive(TorvMemTable& t, FailingIndex& refusal, const char* refusingIndex) {
  DeclareFields(t);
  t.IndexDefs().Add("byIDU", "ID", fw::ixUnique);
  t.IndexDefs().Add("byNameDesc", "Name", fw::ixDescending);
  t.IndexDefs().Add("kept", "Name", 0);
  refusal.name = refusingIndex;
  t.OnFilterIndex = refusal.Handler();
  t.Open();
  for (int id = 1; id <= 5; ++id) AppendRow(t, id, "n" + std::to_string(id));
}

// Whether each index is up to date, and its references.
std::vector<std::pair<bool, std::vector<TorvRecord*>>> IndexContents(TorvMemTable& t) {
  std::vector<std::pair<bool, std::vector<TorvRecord*>>> all;
  for (int i = 0; i < t.GetIndexes().Count(); ++i) {
    TorvIndex& index = *t.GetIndexes().Items(i);
    all.emplace_back(index.UpToDate(), std::vector<TorvRecord*>());
    for (int n = 0; n < index.Count(); ++n) all.back().second.push_back(index.Record(n));
  }
  return all;
}

// With every index out of date, a change that fails in one index leaves
// every index holding what it held, and the cursor where it stood.
TEST(OutOfDateIndexes, AFailedChangeLeavesEveryIndexAndTheCursorAsTheyWere) {
  const char* const failingIndexes[] = {kRowOrderIndexName, "byIDU", "byNameDesc", "kept"};
  const char* const currentIndexes[] = {"", "byNameDesc"};
  // A post begun by begin fails and is cancelled; a change without begin is
  // a delete. The cursor then stands on the record it stood on (an append
  // stands on the last record before the post).
  const struct {
    const char* name;
    void (*begin)(TorvMemTable&);
    int recNo;
  } changes[] = {
      {"append", [](TorvMemTable& t) { t.Append(); }, 5},
      {"insert", [](TorvMemTable& t) { t.Insert(); }, 3},
      {"edit", [](TorvMemTable& t) { t.Edit(); }, 3},
      {"delete", nullptr, 3},
  };
  auto fail = [](TorvMemTable& t, void (*begin)(TorvMemTable&)) {
    if (begin == nullptr) {
      EXPECT_EQ(ErrorOf([&] { t.Delete(); }), "index refused");
      return;
    }
    begin(t);
    if (t.State() == fw::dsInsert) t.FieldByName("ID").SetAsInteger(9);
    t.FieldByName("Name").SetAsString("a");
    EXPECT_EQ(ErrorOf([&] { t.Post(); }), "index refused");
    t.Cancel();
  };
  for (const char* failing : failingIndexes)
    for (const char* current : currentIndexes)
      for (const auto& change : changes) {
        SCOPED_TRACE(::testing::Message() << change.name << " failing in " << failing << ", current index '"
                                          << current << "'");
        TorvMemTable t;
        FailingIndex refusal;
        OpenFive(t, refusal, failing);
        t.SetIndexName(current);
        const std::vector<int> rows = WalkIDs(t);
        const int id = rows[static_cast<std::size_t>(change.recNo - 1)];
        t.SetRecNo(3);
        t.GetIndexes().MarkAllDirty();
        const auto before = IndexContents(t);
        refusal.armed = true;
        fail(t, change.begin);
        refusal.armed = false;
        EXPECT_EQ(IndexContents(t), before);
        EXPECT_EQ(CurrentID(t), id);
        EXPECT_EQ(t.RecNo(), change.recNo);
        EXPECT_EQ(t.RecordCount(), 5);
        EXPECT_FALSE(t.IsEmpty());
        EXPECT_TRUE(t.Locate("ID", fw::Variant(4), 0));
        EXPECT_EQ(WalkIDs(t), rows);
      }
}

// Showing records kept as deleted, or hiding them again, loads every index
// afresh, all or none: when one index's filter refuses, the selection and
// what every index holds stay as they were.
TEST(OutOfDateIndexes, ASelectionThatAnIndexRefusesLeavesEveryIndexAsItWas) {
  for (const char* failing : {kRowOrderIndexName, "byNameDesc"}) {
    SCOPED_TRACE(failing);
    TorvMemTable t;
    t.SetEnableVersioning(true);
    FailingIndex refusal;
    OpenFive(t, refusal, failing);
    ASSERT_TRUE(t.Locate("ID", fw::Variant(3), 0));
    t.Delete();
    t.SetRecNo(2);
    const auto before = IndexContents(t);
    refusal.armed = true;
    EXPECT_EQ(ErrorOf([&] { t.SetStatusFilter(kEveryStatus); }), "index refused");
    refusal.armed = false;
    EXPECT_EQ(t.StatusFilter(), 0u);
    EXPECT_EQ(IndexContents(t), before);
    EXPECT_EQ(CurrentID(t), 2);
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(WalkIDs(t), (std::vector<int>{1, 2, 4, 5}));
  }
}

// Records appended while indexes are switched off are missing from the
// current keyed index; when a reload brings them in, the cursor stays on
// its record at the record's new place, and a walk from there goes on in
// the new order.
TEST(OutOfDateIndexes, TheCursorKeepsItsRecordAcrossAReload) {
  const struct {
    const char* name;
    bool attached;  // the cursor of a table attached to the one that reloads
    std::function<void(TorvMemTable& owner, TorvMemTable& shown)> reload;
  } reloads[] = {
      {"EnableIndexes switched back on", false,
       [](TorvMemTable&, TorvMemTable& t) { t.SetEnableIndexes(true); }},
      {"transaction accepted", false,
       [](TorvMemTable& owner, TorvMemTable&) { owner.TransactionAccept(); }},
      {"transaction discarded", false,
       [](TorvMemTable& owner, TorvMemTable&) { owner.TransactionDiscard(); }},
      {"attached table, transaction accepted", true,
       [](TorvMemTable& owner, TorvMemTable&) { owner.TransactionAccept(); }},
  };
  for (const auto& reload : reloads) {
    SCOPED_TRACE(reload.name);
    TorvMemTable owner, view;
    DeclareFields(owner);
    owner.SetEnableVersioning(true);
    owner.SetVersioningMode(mtvmAllSinceCheckPoint);
    view.SetAttachedTo(&owner);
    TorvMemTable& t = reload.attached ? view : owner;
    t.IndexDefs().Add("byName", "Name", 0);
    owner.Open();
    view.Open();
    AppendRow(owner, 2, "b");
    AppendRow(owner, 4, "d");
    t.SetIndexName("byName");
    t.SetEnableIndexes(false);
    owner.TransactionBegin();
    AppendRow(owner, 1, "a");
    AppendRow(owner, 3, "c");
    t.SetRecNo(2);
    ASSERT_EQ(CurrentID(t), 4);
    const bool discarded = std::string(reload.name) == "transaction discarded";
    reload.reload(owner, t);
    EXPECT_EQ(CurrentID(t), 4);
    EXPECT_EQ(t.RecNo(), discarded ? 2 : 4);
    t.Prior();
    EXPECT_EQ(CurrentID(t), discarded ? 2 : 3);
    EXPECT_EQ(WalkIDs(t), discarded ? (std::vector<int>{2, 4}) : (std::vector<int>{1, 2, 3, 4}));
  }
}

// A table attached to another is refreshed after the other's change: it
// stays on its record, which the change moved in its current index, whether
// that index was patched or loaded afresh.
TEST(OutOfDateIndexes, AnAttachedTableKeepsItsRecordWhenAnotherAddsBeforeIt) {
  for (const bool outOfDate : {false, true}) {
    SCOPED_TRACE(outOfDate ? "index out of date" : "index up to date");
    TorvMemTable owner, view;
    DeclareFields(owner);
    view.SetAttachedTo(&owner);
    view.IndexDefs().Add("byName", "Name", 0);
    owner.Open();
    view.Open();
    AppendRow(owner, 2, "b");
    AppendRow(owner, 4, "d");
    view.SetIndexName("byName");
    ASSERT_TRUE(view.Locate("ID", fw::Variant(4), 0));
    if (outOfDate) view.GetIndexes().MarkAllDirty();
    AppendRow(owner, 1, "a");
    EXPECT_EQ(CurrentID(view), 4);
    EXPECT_EQ(view.RecNo(), 3);
    view.Next();
    EXPECT_TRUE(view.Eof());
  }
}

// An index whose filter keeps a record out does not hold it; a change of
// the record's key asks the filter again, and the record enters the index
// only when the filter takes it now. The other indexes move it as usual.
TEST(FilteredIndex, ARecordItKeptOutMayChangeItsKey) {
  const struct {
    const char* name;
    const char* newName;
    std::vector<int> kept;     // the filtered index afterwards
    std::vector<int> byName;   // an index without a filter
  } cases[] = {
      {"taken now", "b", {1, 2, 3}, {1, 2, 3}},
      {"still kept out", "xz", {1, 3}, {1, 3, 2}},
  };
  for (const char* current : {"", "byName"})
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", current index '" << current << "'");
      TorvMemTable t;
      DeclareFields(t);
      t.IndexDefs().Add("kept", "Name", 0);
      t.IndexDefs().Add("byName", "Name", 0);
      t.OnFilterIndex = [](fw::TDataSet& ds, TorvIndex& index, bool& accept) {
        if (index.Name() == "kept") accept = ds.FieldByName("Name").AsString()[0] != 'x';
      };
      t.Open();
      AppendRow(t, 1, "a");
      AppendRow(t, 2, "xa");
      AppendRow(t, 3, "c");
      t.SetIndexName(current);
      ASSERT_TRUE(t.Locate("ID", fw::Variant(2), 0));
      t.Edit();
      t.FieldByName("Name").SetAsString(c.newName);
      EXPECT_EQ(ErrorOf([&] { t.Post(); }), "no error");
      t.SetIndexName("kept");
      EXPECT_EQ(WalkIDs(t), c.kept);
      t.SetIndexName("byName");
      EXPECT_EQ(WalkIDs(t), c.byName);
    }
}

}  // namespace
}  // namespace tables
