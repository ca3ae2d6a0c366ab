// A long random run of record operations checked against a plain vector of
// rows in row order: insert, append, edit, posts that change nothing,
// delete, cancel, locate, bookmarks, record numbers, refused duplicates,
// transactions, and a second table attached to the same storage. Keyed
// indexes (descending, case-sensitive, case-insensitive, unique) over names
// that are prefixes of one another in differing letter cases are checked
// against the rows as well. Run natively it also runs under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "tables/mem_table_test_support.h"
#include "tables/record_storage.h"

namespace tables {
namespace {

using testing::DeclareFields;

struct Row {
  int id;
  int name;  // index into kNames
  std::string memo;
  // A record kept as deleted under versioning: a rebuilt index holds it
  // (it counts in record numbers) but the cursor never stops on it.
  bool hidden = false;
};

// Names in pairs that compare equal without regard to case; some are
// prefixes of others.
const char* const kNames[] = {"alfa", "ALFA", "Beta", "beta", "příjemce", "PŘÍJEMCE", "gama", "GAMA", "Žluť", "žluť",
                              "Nov",  "nOV",  "novak", "NOVAK", "a",      "A",        "ab",   "Ab",   "Novák", "nOVÁK"};
constexpr int kNameCount = 20;
int Group(int name) { return name / 2; }

// The keyed indexes kept beside the row order: each with the key options
// that search it in its own order, and whether it compares without case.
struct KeyedIndex {
  const char* name;
  const char* fields;
  fw::TIndexOptions options;
  const char* keyFields;
  bool caseInsensitive;
};
const KeyedIndex kIndexes[] = {
    {"byName", "Name", 0, "Name", false},
    {"byNameDesc", "Name", fw::ixDescending, "Name:D", false},
    {"byNameCI", "Name", fw::ixCaseInsensitive, "Name:C", true},
    {"byNameIDU", "Name;ID", fw::ixUnique, "Name", false},
    {"byNameIDCIU", "Name;ID", fw::ixUnique | fw::ixCaseInsensitive | fw::ixDescending, "Name:CD", true},
};

struct RunKind {
  bool versioning;
  bool transactions;  // multiversion versioning with nested transactions
  bool balanced;      // Name kept out of the record
};

class ModelRun {
 public:
  ModelRun(RunKind kind, unsigned seed) : rng_(seed), versioning_(kind.versioning), transactions_(kind.transactions) {
    if (kind.balanced) t_.SetPerformance(mtpfBalanced);
    DeclareFields(t_);
    for (const KeyedIndex& ix : kIndexes) t_.IndexDefs().Add(ix.name, ix.fields, ix.options);
    t_.SetEnableVersioning(kind.versioning);
    if (kind.transactions) t_.SetVersioningMode(mtvmAllSinceCheckPoint);
    // The attached table is refreshed by nobody but itself: its buffer may
    // stand on a record that is gone, in a slot another record reuses.
    t_.SetAttachedAutoRefresh(false);
    view_.SetAttachedTo(&t_);
    t_.Open();
    view_.Open();
  }

  void Step(int step) {
    struct Op {
      int weight;
      const char* name;
      void (ModelRun::*run)();
    };
    static const Op ops[] = {
        {18, "append", &ModelRun::Append},       {12, "insert", &ModelRun::Insert},
        {12, "edit", &ModelRun::Edit},           {4, "edit unchanged", &ModelRun::EditUnchanged},
        {7, "delete", &ModelRun::Delete},        {6, "cancel", &ModelRun::CancelChange},
        {9, "locate", &ModelRun::Locate},        {9, "bookmark", &ModelRun::Bookmark},
        {5, "recno", &ModelRun::RecNo},          {3, "duplicate", &ModelRun::Duplicate},
        {5, "transaction", &ModelRun::Transaction}, {5, "view change", &ModelRun::ViewChange},
        {5, "view check", &ModelRun::ViewCheck},
    };
    int pick = Pick(100);
    for (const Op& op : ops) {
      if (pick < op.weight) {
        last_op_ = op.name;
        try {
          (this->*op.run)();
        } catch (const std::exception& e) {
          FAIL() << e.what() << " at " << step << " in " << op.name;
        }
        break;
      }
      pick -= op.weight;
    }
    if (::testing::Test::HasFatalFailure()) return;
    CheckCurrent(step);
    if (step % 500 == 0) CheckAll(step);
  }

  void CheckAll(int step) {
    CheckIndexes(step);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(t_.RecordCount(), Visible()) << step;
    std::vector<int> ids;
    std::vector<std::string> memos;
    for (t_.First(); !t_.Eof(); t_.Next()) {
      ids.push_back(t_.FieldByName("ID").AsInteger());
      memos.push_back(t_.FieldByName("Memo").AsString());
    }
    std::vector<int> expected;
    std::vector<std::string> expectedMemos;
    for (const Row& r : rows_) {
      if (r.hidden) continue;
      expected.push_back(r.id);
      expectedMemos.push_back(r.memo);
    }
    ASSERT_EQ(ids, expected) << step;
    ASSERT_EQ(memos, expectedMemos) << step;
    // The attached table sees the same records.
    std::vector<int> viewIDs;
    for (view_.First(); !view_.Eof(); view_.Next()) viewIDs.push_back(view_.FieldByName("ID").AsInteger());
    std::sort(viewIDs.begin(), viewIDs.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(viewIDs, expected) << step;
    First();
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  int Visible() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return !r.hidden; }));
  }
  bool AnyHidden() const { return Visible() != static_cast<int>(rows_.size()); }
  // A random row the cursor can stand on, or -1.
  int PickVisible() {
    std::vector<int> visible;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (!rows_[i].hidden) visible.push_back(static_cast<int>(i));
    return visible.empty() ? -1 : visible[static_cast<std::size_t>(Pick(static_cast<int>(visible.size())))];
  }
  // The row of a record the cursor can reach, or rows_.end().
  std::vector<Row>::iterator VisibleRow(int id) {
    return std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == id && !r.hidden; });
  }
  // The table and the model on the first record the cursor can reach.
  void First() {
    t_.First();
    const auto it = std::find_if(rows_.begin(), rows_.end(), [](const Row& r) { return !r.hidden; });
    cursor_ = it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
  }

  void Fill(Row& r) {
    r.name = Pick(kNameCount);
    r.memo = Pick(3) == 0 ? std::string(static_cast<std::size_t>(Pick(3000)), static_cast<char>('a' + Pick(26))) : "";
    t_.FieldByName("ID").SetAsInteger(r.id);
    t_.FieldByName("Name").SetAsString(kNames[r.name]);
    t_.FieldByName("Memo").SetAsString(r.memo);
    if (r.id > 0) Remember(r);
  }

  // Every value a record ever held, for the stale view's check.
  void Remember(const Row& r) {
    names_[r.id].insert(kNames[r.name]);
    memos_[r.id].insert(r.memo);
  }

  // The rows again, in the row order the table rebuilt when a transaction
  // ended (records kept as deleted among them), once the records the cursor
  // reaches are checked against the model.
  void TakeOrderFromTable() {
    std::map<int, Row> byID;
    for (const Row& r : rows_)
      if (!r.hidden) byID[r.id] = r;
    const std::map<int, Row> live = byID;
    std::vector<Row> walked;
    for (t_.First(); !t_.Eof(); t_.Next()) {
      const int id = t_.FieldByName("ID").AsInteger();
      const auto it = byID.find(id);
      ASSERT_NE(it, byID.end()) << "record " << id << " should be gone";
      ASSERT_EQ(t_.FieldByName("Name").AsString(), kNames[it->second.name]) << id;
      ASSERT_EQ(t_.FieldByName("Memo").AsString(), it->second.memo) << id;
      walked.push_back(it->second);
      byID.erase(it);
    }
    ASSERT_TRUE(byID.empty()) << "record " << byID.begin()->first << " was lost";
    rows_.clear();
    const TorvFieldRef idRef = t_.FindFieldRef("ID");
    const TorvIndex& order = *t_.GetIndexes().RowOrderIndex();
    for (int i = 0; i < order.Count(); ++i) {
      TorvRecord* record = order.Record(i);
      std::int32_t id;
      std::memcpy(&id, FieldDataPtr(t_.Storage(), record, idRef) + 1, sizeof id);
      if (record->UpdateStatus == kStatusDeleted) {
        rows_.push_back(Row{id, 0, {}, true});
        continue;
      }
      ASSERT_EQ(live.count(id), 1u) << id;
      rows_.push_back(live.at(id));
    }
    First();
  }

  void Append() {
    Row r{next_id_++, 0, {}};
    t_.Append();
    Fill(r);
    t_.Post();
    rows_.push_back(r);
    cursor_ = static_cast<int>(rows_.size()) - 1;
  }

  void Insert() {
    if (Visible() == 0) return Append();
    Row r{next_id_++, 0, {}};
    t_.Insert();
    Fill(r);
    t_.Post();
    rows_.insert(rows_.begin() + cursor_, r);
  }

  void Edit() {
    if (Visible() == 0) return;
    Row& r = rows_[static_cast<std::size_t>(cursor_)];
    t_.Edit();
    Fill(r);
    t_.Post();
  }

  // Edit and Post without writing a field: nothing changes.
  void EditUnchanged() {
    if (Visible() == 0) return;
    t_.Edit();
    t_.Post();
  }

  // A new record with the ID and name of one that exists (in another letter
  // case, for the case-insensitive unique index) is refused.
  void Duplicate() {
    const int pick = PickVisible();
    if (pick < 0) return;
    const Row& r = rows_[static_cast<std::size_t>(pick)];
    const int name = Pick(2) == 0 ? r.name : (r.name ^ 1);
    t_.Append();
    t_.FieldByName("ID").SetAsInteger(r.id);
    t_.FieldByName("Name").SetAsString(kNames[name]);
    ASSERT_EQ(testing::ErrorOf([&] { t_.Post(); }), "Duplicate index value. Operation aborted.")
        << r.id << " " << kNames[name];
    t_.Cancel();
    cursor_ = t_.RecNo() - 1;
  }

  void Transaction() {
    if (!transactions_) return;
    const int kind = Pick(3);
    if (kind == 0 && saved_.size() < 3) {
      t_.TransactionBegin();
      saved_.push_back({rows_, next_id_});
      return;
    }
    if (saved_.empty()) return;
    if (kind == 1) {
      t_.TransactionAccept();
    } else {
      t_.TransactionDiscard();
      rows_ = saved_.back().rows;
      // Records added since the transaction began are freed.
      for (int id = saved_.back().nextID; id < next_id_; ++id) gone_.insert(id);
    }
    saved_.pop_back();
    ASSERT_EQ(t_.GetTransactionLevel(), static_cast<int>(saved_.size()));
    TakeOrderFromTable();
  }

  // The attached table changes a record: the table is refreshed by it.
  void ViewChange() {
    const int pick = PickVisible();
    if (pick < 0) return;
    const std::size_t i = static_cast<std::size_t>(pick);
    ASSERT_TRUE(view_.Locate("ID", fw::Variant(rows_[i].id), 0)) << rows_[i].id;
    if (Pick(3) == 0) {
      view_.Delete();
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      view_.Edit();
      rows_[i].name = Pick(kNameCount);
      view_.FieldByName("Name").SetAsString(kNames[rows_[i].name]);
      view_.Post();
      Remember(rows_[i]);
    }
    cursor_ = t_.RecNo() - 1;
  }

  // The attached table was not refreshed: whatever its buffer shows must be
  // values its own record held, never those of a record in a reused slot.
  void ViewCheck() {
    if (view_.IsEmpty()) return;
    const int id = view_.FieldByName("ID").AsInteger();
    if (!view_.FieldByName("Name").IsNull()) {
      ASSERT_EQ(names_[id].count(view_.FieldByName("Name").AsString()), 1u)
          << "record " << id << " shows " << view_.FieldByName("Name").AsString();
    }
    const std::string memo = view_.FieldByName("Memo").AsString();
    if (!memo.empty()) {
      ASSERT_EQ(memos_[id].count(memo), 1u) << "record " << id << " shows another memo";
    }
    // Stand on the table's current record: the one the table may delete.
    const int row = Pick(2) == 0 ? cursor_ : -1;
    if (row >= 0 && row < static_cast<int>(rows_.size()) && !rows_[static_cast<std::size_t>(row)].hidden)
      view_.Locate("ID", fw::Variant(rows_[static_cast<std::size_t>(row)].id), 0);
    else if (Pick(4) == 0)
      view_.First();
  }

  // Each keyed index holds the live records in its order, and a Locate in
  // its own order (bisection past 20 references) finds the first equal key.
  void CheckIndexes(int step) {
    for (const KeyedIndex& ix : kIndexes) {
      t_.SetIndexName(ix.name);
      TorvIndex& index = *t_.GetIndexes().FindByName(ix.name);
      for (int i = 1; i < index.Count(); ++i)
        ASSERT_LE(index.CompareIndexRecords(index.FieldList(), index.Record(i - 1), index.Record(i), false, false), 0)
            << ix.name << " at " << i << " step " << step;
      std::vector<int> names, recNos;
      for (t_.First(); !t_.Eof(); t_.Next()) {
        const std::string text = t_.FieldByName("Name").AsString();
        names.push_back(static_cast<int>(std::find_if(std::begin(kNames), std::end(kNames),
                                                      [&](const char* n) { return text == n; }) -
                                         std::begin(kNames)));
        recNos.push_back(t_.RecNo());
      }
      ASSERT_EQ(static_cast<int>(names.size()), Visible()) << ix.name << " step " << step;
      for (int name = 0; name < kNameCount; ++name) {
        int expected = 0;
        for (std::size_t i = 0; i < names.size() && expected == 0; ++i)
          if (ix.caseInsensitive ? Group(names[i]) == Group(name) : names[i] == name) expected = recNos[i];
        const bool found = t_.Locate(ix.keyFields, fw::Variant(kNames[name]), 0);
        ASSERT_EQ(found ? t_.RecNo() : 0, expected) << ix.name << " " << kNames[name] << " step " << step;
      }
    }
    t_.SetIndexName("");
  }

  void Delete() {
    if (Visible() == 0) return;
    t_.Delete();
    rows_.erase(rows_.begin() + cursor_);
    // Among hidden records the dataset base decides where the cursor goes;
    // CheckCurrent checks that it stands on the record the model says.
    if (AnyHidden())
      cursor_ = t_.RecNo() - 1;
    else if (cursor_ >= static_cast<int>(rows_.size()))
      cursor_ = static_cast<int>(rows_.size()) - 1;
  }

  void CancelChange() {
    Row scratch{-1, 0, {}};
    const int kind = Pick(3);
    if (kind == 0 && Visible() > 0) t_.Edit();
    else if (kind == 1) t_.Append();
    else t_.Insert();
    Fill(scratch);
    t_.Cancel();
    // The cursor returns to a record that exists; where exactly follows the
    // dataset base, so take it from the table and check it below.
    cursor_ = t_.RecNo() - 1;
  }

  void Locate() {
    const int name = Pick(kNameCount);
    const bool caseInsensitive = Pick(2) == 0;
    int expected = -1;
    for (std::size_t i = 0; i < rows_.size() && expected < 0; ++i) {
      if (rows_[i].hidden) continue;
      const bool equal = caseInsensitive ? Group(rows_[i].name) == Group(name) : rows_[i].name == name;
      if (equal) expected = static_cast<int>(i);
    }
    const bool found = t_.Locate("Name", fw::Variant(kNames[name]), caseInsensitive ? fw::loCaseInsensitive : 0);
    ASSERT_EQ(found, expected >= 0) << kNames[name] << " ci " << caseInsensitive << " rows " << rows_.size()
                                    << " at " << expected << " recno " << t_.RecNo() << " count " << t_.RecordCount();
    if (found) cursor_ = expected;
  }

  void Bookmark() {
    if (Visible() > 0 && (marks_.size() < 4 || Pick(2) == 0)) {
      marks_.push_back({t_.GetBookmark(), rows_[static_cast<std::size_t>(cursor_)].id});
      if (marks_.size() > 8) marks_.erase(marks_.begin());
      return;
    }
    if (marks_.empty()) return;
    const auto& [mark, id] = marks_[static_cast<std::size_t>(Pick(static_cast<int>(marks_.size())))];
    const auto it = VisibleRow(id);
    // A record deleted under versioning stays in the storage: its bookmark
    // stays valid, but the cursor cannot go there. A record whose insert a
    // transaction discarded is gone.
    ASSERT_EQ(t_.BookmarkValid(mark), it != rows_.end() || (versioning_ && gone_.count(id) == 0));
    if (it == rows_.end()) {
      t_.GotoBookmark(mark);
      return;
    }
    const auto& [other, otherID] = marks_[static_cast<std::size_t>(Pick(static_cast<int>(marks_.size())))];
    const auto ot = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == otherID; });
    if (ot != rows_.end()) {
      const int c = t_.CompareBookmarks(mark, other);
      ASSERT_EQ(c < 0, it < ot);
      ASSERT_EQ(c > 0, it > ot);
    }
    t_.GotoBookmark(mark);
    cursor_ = static_cast<int>(it - rows_.begin());
  }

  void RecNo() {
    const int n = Pick(static_cast<int>(rows_.size()) + 2);
    t_.SetRecNo(n);
    // A number naming a hidden record moves nothing.
    if (n >= 1 && n <= static_cast<int>(rows_.size()) && !rows_[static_cast<std::size_t>(n - 1)].hidden)
      cursor_ = n - 1;
  }

  void CheckCurrent(int step) {
    if (Visible() == 0) {
      ASSERT_EQ(t_.RecNo(), -1) << step;
      ASSERT_EQ(t_.RecordCount(), 0) << step;
      return;
    }
    ASSERT_EQ(t_.RecNo(), cursor_ + 1) << step << " after " << last_op_;
    ASSERT_EQ(t_.FieldByName("ID").AsInteger(), rows_[static_cast<std::size_t>(cursor_)].id) << step;
    ASSERT_EQ(t_.FieldByName("Name").AsString(), kNames[rows_[static_cast<std::size_t>(cursor_)].name]) << step;
  }

  TorvMemTable t_;
  TorvMemTable view_;  // attached to t_
  std::mt19937 rng_;
  bool versioning_;
  bool transactions_;
  std::vector<Row> rows_;
  int cursor_ = -1;
  int next_id_ = 1;
  std::vector<std::pair<std::string, int>> marks_;
  struct Saved {
    std::vector<Row> rows;
    int nextID;
  };
  std::vector<Saved> saved_;  // the rows as each open transaction began
  std::set<int> gone_;        // records freed by a discarded transaction
  std::map<int, std::set<std::string>> names_, memos_;
  const char* last_op_ = "";
};

struct Run {
  const char* name;
  RunKind kind;
  unsigned seed;
  int steps;
};

void RunModel(const Run& r) {
  SCOPED_TRACE(r.name);
  ModelRun run(r.kind, r.seed);
  for (int step = 1; step <= r.steps; ++step) {
    run.Step(step);
    if (::testing::Test::HasFatalFailure()) return;
  }
  run.CheckAll(r.steps);
}

TEST(MemTableModel, TenThousandOperationsMatchAVectorOfRows) {
  // Without versioning a deleted record's slot is reused by the next new one.
  RunModel({"plain, out of record", {false, false, true}, 1234567u, 10000});
  RunModel({"versioning", {true, false, false}, 20261212u, 10000});
}

// A transaction's end rebuilds every index, so these runs are shorter.
TEST(MemTableModel, TransactionsMatchAVectorOfRows) {
  RunModel({"transactions", {true, true, false}, 777u, 3000});
  RunModel({"transactions, out of record", {true, true, true}, 4242u, 3000});
}

}  // namespace
}  // namespace tables
