// A long random run of record operations checked against a plain vector of
// rows in row order: insert, append, edit, delete, cancel, locate, bookmarks
// and record numbers. Run natively it also runs under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tables/mem_table_test_support.h"

namespace tables {
namespace {

using testing::DeclareFields;

struct Row {
  int id;
  int name;  // index into kNames
  std::string memo;
};

// Names in groups that compare equal without regard to case.
const char* const kNames[] = {"alfa", "ALFA", "Beta", "beta", "příjemce", "PŘÍJEMCE", "gama", "GAMA", "Žluť", "žluť"};
constexpr int kNameCount = 10;
int Group(int name) { return name / 2; }

class ModelRun {
 public:
  ModelRun(bool versioning, unsigned seed) : rng_(seed), versioning_(versioning) {
    DeclareFields(t_);
    t_.IndexDefs().Add("byName", "Name", 0);
    t_.SetEnableVersioning(versioning);
    t_.Open();
  }

  void Step(int step) {
    const int op = Pick(100);
    if (op < 20) Append();
    else if (op < 35) Insert();
    else if (op < 50) Edit();
    else if (op < 58) Delete();
    else if (op < 66) CancelChange();
    else if (op < 78) Locate();
    else if (op < 90) Bookmark();
    else RecNo();
    CheckCurrent(step);
    if (step % 250 == 0) CheckAll(step);
  }

  void CheckAll(int step) {
    ASSERT_EQ(t_.RecordCount(), static_cast<int>(rows_.size())) << step;
    std::vector<int> ids;
    std::vector<std::string> memos;
    for (t_.First(); !t_.Eof(); t_.Next()) {
      ids.push_back(t_.FieldByName("ID").AsInteger());
      memos.push_back(t_.FieldByName("Memo").AsString());
    }
    std::vector<int> expected;
    std::vector<std::string> expectedMemos;
    for (const Row& r : rows_) {
      expected.push_back(r.id);
      expectedMemos.push_back(r.memo);
    }
    ASSERT_EQ(ids, expected) << step;
    ASSERT_EQ(memos, expectedMemos) << step;
    if (!rows_.empty()) {
      t_.First();
      cursor_ = 0;
    }
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void Fill(Row& r) {
    r.name = Pick(kNameCount);
    r.memo = Pick(3) == 0 ? std::string(static_cast<std::size_t>(Pick(3000)), static_cast<char>('a' + Pick(26))) : "";
    t_.FieldByName("ID").SetAsInteger(r.id);
    t_.FieldByName("Name").SetAsString(kNames[r.name]);
    t_.FieldByName("Memo").SetAsString(r.memo);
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
    if (rows_.empty()) return Append();
    Row r{next_id_++, 0, {}};
    t_.Insert();
    Fill(r);
    t_.Post();
    rows_.insert(rows_.begin() + cursor_, r);
  }

  void Edit() {
    if (rows_.empty()) return;
    Row& r = rows_[static_cast<std::size_t>(cursor_)];
    t_.Edit();
    Fill(r);
    t_.Post();
  }

  void Delete() {
    if (rows_.empty()) return;
    t_.Delete();
    rows_.erase(rows_.begin() + cursor_);
    if (cursor_ >= static_cast<int>(rows_.size())) cursor_ = static_cast<int>(rows_.size()) - 1;
  }

  void CancelChange() {
    Row scratch{-1, 0, {}};
    const int kind = Pick(3);
    if (kind == 0 && !rows_.empty()) t_.Edit();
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
      const bool equal = caseInsensitive ? Group(rows_[i].name) == Group(name) : rows_[i].name == name;
      if (equal) expected = static_cast<int>(i);
    }
    const bool found = t_.Locate("Name", fw::Variant(kNames[name]), caseInsensitive ? fw::loCaseInsensitive : 0);
    ASSERT_EQ(found, expected >= 0) << kNames[name] << " ci " << caseInsensitive << " rows " << rows_.size()
                                    << " at " << expected << " recno " << t_.RecNo() << " count " << t_.RecordCount();
    if (found) cursor_ = expected;
  }

  void Bookmark() {
    if (!rows_.empty() && (marks_.size() < 4 || Pick(2) == 0)) {
      marks_.push_back({t_.GetBookmark(), rows_[static_cast<std::size_t>(cursor_)].id});
      if (marks_.size() > 8) marks_.erase(marks_.begin());
      return;
    }
    if (marks_.empty()) return;
    const auto& [mark, id] = marks_[static_cast<std::size_t>(Pick(static_cast<int>(marks_.size())))];
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == id; });
    // A record deleted under versioning stays in the storage: its bookmark
    // stays valid, but the cursor cannot go there.
    ASSERT_EQ(t_.BookmarkValid(mark), it != rows_.end() || versioning_);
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
    if (n >= 1 && n <= static_cast<int>(rows_.size())) cursor_ = n - 1;
  }

  void CheckCurrent(int step) {
    if (rows_.empty()) {
      ASSERT_EQ(t_.RecNo(), -1) << step;
      ASSERT_EQ(t_.RecordCount(), 0) << step;
      return;
    }
    ASSERT_EQ(t_.RecNo(), cursor_ + 1) << step;
    ASSERT_EQ(t_.FieldByName("ID").AsInteger(), rows_[static_cast<std::size_t>(cursor_)].id) << step;
    ASSERT_EQ(t_.FieldByName("Name").AsString(), kNames[rows_[static_cast<std::size_t>(cursor_)].name]) << step;
  }

  TorvMemTable t_;
  std::mt19937 rng_;
  bool versioning_;
  std::vector<Row> rows_;
  int cursor_ = -1;
  int next_id_ = 1;
  std::vector<std::pair<std::string, int>> marks_;
};

TEST(MemTableModel, TenThousandOperationsMatchAVectorOfRows) {
  for (bool versioning : {false, true}) {
    SCOPED_TRACE(versioning ? "versioning" : "plain");
    ModelRun run(versioning, versioning ? 20261212u : 1234567u);
    for (int step = 1; step <= 10000; ++step) {
      run.Step(step);
      if (::testing::Test::HasFatalFailure()) return;
    }
    run.CheckAll(10000);
  }
}

}  // namespace
}  // namespace tables
