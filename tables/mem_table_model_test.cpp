// Long random runs of record operations checked against a model: the
// records, and the row order of each of two tables on one storage (the
// owner and a table attached to it), records kept as deleted among them.
// Both tables append, insert at positions, edit, delete and post through
// each other, also over a record the other deleted; transactions end with
// and without changes; the attached table closes and reopens and so does
// the owner; comparisons fail from a chosen call of a post on; a
// non-maintained index is current while records change; bookmarks are kept
// across deletes, closes and reopens. Each table keeps a status selection
// of its own across the steps, one that shows records kept as deleted or
// one that hides them, and switches it now and then, also with an edit
// pending whose post is refused. The attached table posts buffers that
// are out of date: edits begun before the owner changed the record, ended
// a level or took it back, and new records pending across such steps; its
// edit of a record a discard takes back is cancelled, the rest of its
// pending work stays. Records are read from a file inside levels, and the
// owner closes inside levels: what was read, and what the next open
// finds, survives every discard. Indexes are marked out of date, each
// table switches EnableIndexes off and on (its indexes miss what is added
// meanwhile, and its row order takes such records last when it is loaded
// again), and changes fail inside one chosen index of one table while
// indexes are out of date. An index's filter keeps records of one name out
// of it, whose names then change. Under versioning it is switched off for
// a few steps now and then, also inside levels: what is changed meanwhile
// no discard takes back, a record added so survives every discard as it
// was added where a level changed it since, and no level begins. The owner
// edits through a write stream on the memo that the post or cancel finds
// still open.
// After every step the row order itself and the record number of every
// row are compared with the model, and every index of both tables, up to
// date or not, holds exactly the records the model says it holds. Keyed
// indexes (descending, case-sensitive, case-insensitive, unique, one whose
// searches cut texts and pass over null keys) over names that are prefixes
// of one another in differing letter cases are checked against the records
// as well, with a Lookup and a Locate of every name. After every step, and
// after every accept and discard, a delta walk reports each record by what
// the model says happened to it since the checkpoint. Run natively it also
// runs under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/core/streams.h"
#include "tables/binary_format.h"
#include "tables/mem_table_test_support.h"
#include "tables/record_storage.h"
#include "tables/text_format.h"
#include "tables/value_compare.h"

namespace tables {
namespace {

using testing::DeclareFields;
using testing::ErrorOf;

struct Record {
  int name = 0;  // index into kNames
  std::string memo;
  bool deleted = false;  // kept as deleted under versioning
  // Since the checkpoint: added under versioning, changed under it.
  bool inserted = false;
  bool modified = false;
};

// What the delta reports of a record: one inserted and deleted again is
// unchanged, one inserted and changed again is inserted.
char DeltaOf(const Record& r) {
  if (r.deleted) return r.inserted ? 'U' : 'D';
  return r.inserted ? 'I' : r.modified ? 'M' : 'U';
}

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
    // Options that shape only its searches: ordered by whole names.
    {"byNameCutNullKey", "Name:PN", fw::ixCaseInsensitive, "Name:C", true},
};
// Both tables have it; it misses inserts and key changes until updated.
constexpr const char* kNonMaintained = "byIDNameNM";

// The attached table's own keyed index: a change fails in it after the
// owner has taken it.
constexpr const char* kViewIndex = "byNameView";

// The owner's index whose filter keeps the names of one group out.
constexpr const char* kKept = "byNameKept";
constexpr int kKeptOutGroup = 9;
bool KeptOut(const std::string& name) {
  const auto it = std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return name == n; });
  return it != std::end(kNames) && Group(static_cast<int>(it - std::begin(kNames))) == kKeptOutGroup;
}

constexpr const char* kIndexRefused = "index refused";

// The status selections a table keeps: none, every status but deleted
// (hiding what no selection hides, through another path), every status.
constexpr TorvUpdateStatusSet kHidesDeleted =
    (1u << kStatusUnmodified) | (1u << kStatusModified) | (1u << kStatusInserted);
constexpr TorvUpdateStatusSet kSelections[] = {0, kHidesDeleted, kHidesDeleted | (1u << kStatusDeleted)};

constexpr const char* kRefused = "comparison refused";
constexpr int kMaxRows = 120;  // small enough to walk after every step

struct RunKind {
  bool versioning;
  bool transactions;  // multiversion versioning with nested transactions
  bool balanced;      // Name kept out of the record
};

// Runs on run one of ops (each with a weight, a name and a member to run),
// picked by weight; lastOp takes its name. An exception fails the step, and
// any fatal failure is reported with the step and the operation.
template <class Run, class Op, std::size_t N>
void RunWeighted(Run& run, const Op (&ops)[N], std::mt19937& rng, const char*& lastOp, int step) {
  int total = 0;
  for (const Op& op : ops) total += op.weight;
  int pick = std::uniform_int_distribution<int>(0, total - 1)(rng);
  for (const Op& op : ops) {
    if (pick < op.weight) {
      lastOp = op.name;
      try {
        (run.*op.run)();
      } catch (const std::exception& e) {
        [&] { FAIL() << e.what() << " at step " << step << " in " << op.name; }();
      }
      break;
    }
    pick -= op.weight;
  }
  if (::testing::Test::HasFatalFailure()) ADD_FAILURE() << "at step " << step << " in " << lastOp;
}

class ModelRun {
 public:
  ModelRun(RunKind kind, unsigned seed)
      : rng_(seed), switches_versioning_(kind.versioning), versioning_(kind.versioning),
        transactions_(kind.transactions) {
    if (kind.balanced) t_.SetPerformance(mtpfBalanced);
    DeclareFields(t_);
    for (const KeyedIndex& ix : kIndexes) t_.IndexDefs().Add(ix.name, ix.fields, ix.options);
    t_.IndexDefs().Add(kNonMaintained, "ID;Name", fw::ixNonMaintained);
    t_.IndexDefs().Add(kKept, "Name", 0);
    t_.SetEnableVersioning(kind.versioning);
    if (kind.transactions) t_.SetVersioningMode(mtvmAllSinceCheckPoint);
    // The attached table is refreshed by nobody but itself: its buffer may
    // stand on a record that is gone, in a slot another record reuses.
    t_.SetAttachedAutoRefresh(false);
    view_.SetAttachedTo(&t_);
    view_.IndexDefs().Add(kNonMaintained, "ID;Name", fw::ixNonMaintained);
    view_.IndexDefs().Add(kViewIndex, "Name", 0);
    for (TorvMemTable* table : {&t_, &view_}) {
      table->OnFilterIndex = [this, table](fw::TDataSet& ds, TorvIndex& index, bool& accept) {
        if (refused_table_ == table && index.Name() == refused_index_) throw EMemTableError(kIndexRefused);
        if (index.Name() == kKept) accept = !KeptOut(ds.FieldByName("Name").AsString());
      };
    }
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
        {14, "append", &ModelRun::Append},          {10, "insert", &ModelRun::Insert},
        {9, "edit", &ModelRun::Edit},               {3, "edit unchanged", &ModelRun::EditUnchanged},
        {7, "delete", &ModelRun::Delete},           {4, "cancel", &ModelRun::CancelChange},
        {6, "locate", &ModelRun::Locate},           {7, "bookmark", &ModelRun::Bookmark},
        {4, "recno", &ModelRun::RecNo},             {2, "duplicate", &ModelRun::Duplicate},
        {7, "transaction", &ModelRun::Transaction}, {9, "view change", &ModelRun::ViewChange},
        {4, "view check", &ModelRun::ViewCheck},    {3, "stale edit", &ModelRun::StaleEdit},
        {8, "failing post", &ModelRun::FailingPost}, {3, "non-maintained", &ModelRun::NonMaintained},
        {2, "reload", &ModelRun::Reload},           {2, "close and open", &ModelRun::CloseAndOpen},
        {2, "deleted shown", &ModelRun::DeletedShown}, {4, "selection", &ModelRun::Selection},
        {3, "out of date", &ModelRun::OutOfDate},   {3, "switch indexes", &ModelRun::SwitchIndexes},
        {6, "failing index", &ModelRun::FailingIndex},
        {4, "stale post", &ModelRun::StalePost},    {3, "pending new record", &ModelRun::PendingNewRecord},
        {2, "load", &ModelRun::Load},               {3, "stream edit", &ModelRun::StreamEdit},
        {3, "switch versioning", &ModelRun::SwitchVersioning},
    };
    RunWeighted(*this, ops, rng_, last_op_, step);
    if (::testing::Test::HasFatalFailure()) return;
    CheckCurrent(step);
    if (::testing::Test::HasFatalFailure()) return;
    CheckRows(t_, step, step % 7 == 0);
    if (::testing::Test::HasFatalFailure()) return;
    if (view_.Active() && step % 7 == 0) CheckRows(view_, step, true);
    if (::testing::Test::HasFatalFailure()) return;
    CheckIndexContents(step);
    if (::testing::Test::HasFatalFailure()) return;
    CheckDelta();
    if (::testing::Test::HasFatalFailure()) return;
    if (step % 100 == 0) CheckIndexes(step);
  }

  void CheckAll(int step) {
    CheckRows(t_, step, true);
    if (::testing::Test::HasFatalFailure()) return;
    if (view_.Active()) CheckRows(view_, step, true);
    if (::testing::Test::HasFatalFailure()) return;
    CheckIndexes(step);
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  int Which(const TorvMemTable& table) const { return &table == &t_ ? 0 : 1; }
  std::vector<int>& OrderOf(const TorvMemTable& table) { return &table == &t_ ? own_ : seen_; }
  const std::vector<int>& OrderOf(const TorvMemTable& table) const { return &table == &t_ ? own_ : seen_; }
  TorvUpdateStatusSet& SelectionOf(const TorvMemTable& table) { return selection_[&table == &t_ ? 0 : 1]; }
  bool ShowsDeleted(const TorvMemTable& table) const {
    return (selection_[&table == &t_ ? 0 : 1] & (1u << kStatusDeleted)) != 0;
  }
  // The rows table shows, in its order: records kept as deleted among them
  // while its selection shows them.
  std::vector<int> Shown(const TorvMemTable& table) const {
    const bool all = ShowsDeleted(table);
    std::vector<int> ids;
    for (int id : OrderOf(table))
      if (all || !records_.at(id).deleted) ids.push_back(id);
    return ids;
  }
  bool IsDeleted(int id) const { return id >= 0 && records_.at(id).deleted; }
  // The records of a row order that a cursor can reach.
  std::vector<int> Visible(const std::vector<int>& order) const {
    std::vector<int> ids;
    for (int id : order)
      if (!records_.at(id).deleted) ids.push_back(id);
    return ids;
  }
  // A record the model holds and has not deleted.
  bool Shown(int id) const { return id >= 0 && records_.count(id) != 0 && !records_.at(id).deleted; }
  int VisibleCount() const {
    int n = 0;
    for (const auto& entry : records_) n += entry.second.deleted ? 0 : 1;
    return n;
  }
  // A record the table's row order holds (and so its Locate finds), and
  // that the other open table's holds too when both is set; the one added
  // last when newest is set.
  int PickVisibleID(const TorvMemTable& table, bool both = false, bool newest = false) {
    std::vector<int> ids = Visible(OrderOf(table));
    if (both && view_.Active()) {
      const std::vector<int> other = Visible(OrderOf(&table == &t_ ? view_ : t_));
      ids.erase(std::remove_if(ids.begin(), ids.end(),
                               [&](int id) { return std::find(other.begin(), other.end(), id) == other.end(); }),
                ids.end());
    }
    if (ids.empty()) return -1;
    if (newest) return *std::max_element(ids.begin(), ids.end());
    return ids[static_cast<std::size_t>(Pick(static_cast<int>(ids.size())))];
  }
  int PickVisibleID() { return PickVisibleID(t_); }

  // What each index of each table has missed: records added while the
  // table's indexes were switched off, until the index is loaded again.
  // The row order holds none of its missed records; they come last, in the
  // order they were added, when it is loaded.
  std::set<int>& MissedBy(const TorvMemTable& table, const std::string& index) {
    return missed_[Which(table)][index];
  }
  void Missed(int id) {
    for (TorvMemTable* table : {&t_, &view_}) {
      if (!table->Active() || enabled_[Which(*table)]) continue;
      for (int i = 0; i < table->GetIndexes().Count(); ++i)
        MissedBy(*table, table->GetIndexes().Items(i)->Name()).insert(id);
    }
  }
  // The table's index (every index when none is named) was loaded again.
  void Reloaded(const TorvMemTable& table, const char* index = nullptr) {
    if (index == nullptr || std::string(index) == kRowOrderIndexName) {
      std::set<int>& missed = MissedBy(table, kRowOrderIndexName);
      std::vector<int>& order = OrderOf(table);
      for (int id : missed)
        if (records_.count(id) != 0) order.push_back(id);
      missed.clear();
    }
    if (index == nullptr)
      missed_[Which(table)].clear();
    else
      MissedBy(table, index).clear();
    if (&table == &t_ && (index == nullptr || std::string(index) == kKept)) kept_as_loaded_.clear();
  }
  // A record's name changed from oldName: while the owner's indexes are
  // off, its filtered index holds the record as long as it took it then.
  void Edited(int id, int oldName) {
    if (t_.Active() && !enabled_[0] && kept_as_loaded_.count(id) == 0)
      kept_as_loaded_[id] = Group(oldName) != kKeptOutGroup;
    Changed(false);
  }
  // A change reached every open table: one whose indexes are on loads
  // those out of date again, and a delete does so in every table, unless a
  // record kept as deleted stays where the table shows it.
  void Changed(bool isDelete) {
    for (TorvMemTable* table : {&t_, &view_}) {
      if (!table->Active()) continue;
      if (isDelete ? !(versioning_ && ShowsDeleted(*table)) : enabled_[Which(*table)]) Reloaded(*table);
    }
  }
  // Records gone from the storage are missed by no index.
  void ForgetGone() {
    for (auto& table : missed_)
      for (auto& entry : table)
        for (auto it = entry.second.begin(); it != entry.second.end();)
          it = records_.count(*it) == 0 ? entry.second.erase(it) : std::next(it);
  }
  static int IDOf(TorvMemTable& table) { return table.FieldByName("ID").AsInteger(); }
  // The owner's cursor as the table has it (where the dataset base decides
  // it); CheckCurrent holds it to the model.
  void FollowTable() { cursor_ = t_.IsEmpty() ? -1 : IDOf(t_); }
  void First() {
    t_.First();
    const std::vector<int> ids = Shown(t_);
    cursor_ = ids.empty() ? -1 : ids.front();
  }

  void Fill(TorvMemTable& table, int id, Record& r) {
    r.name = Pick(kNameCount);
    r.memo = Pick(3) == 0 ? std::string(static_cast<std::size_t>(Pick(3000)), static_cast<char>('a' + Pick(26))) : "";
    table.FieldByName("ID").SetAsInteger(id);
    table.FieldByName("Name").SetAsString(kNames[r.name]);
    table.FieldByName("Memo").SetAsString(r.memo);
    if (id > 0) Remember(id, r);
  }

  // Every value a record ever held, for the stale view's check.
  void Remember(int id, const Record& r) {
    names_[id].insert(kNames[r.name]);
    memos_[id].insert(r.memo);
  }

  // A new record through via: before the record beforeID in via's own row
  // order (-1: appended), appended in the other open table's; missed by a
  // table whose indexes are off.
  void Added(int id, const Record& r, const TorvMemTable& via, int beforeID) {
    records_[id] = r;
    records_[id].inserted = versioning_;
    Touch(id);
    Missed(id);
    Changed(false);
    for (const TorvMemTable* table : {&t_, &view_}) {
      if (!table->Active() || !enabled_[Which(*table)]) continue;
      std::vector<int>& order = OrderOf(*table);
      if (table == &via && beforeID >= 0)
        order.insert(std::find(order.begin(), order.end(), beforeID), id);
      else
        order.push_back(id);
    }
  }

  // Under versioning a deleted record keeps its place, hidden; otherwise it
  // is gone.
  void Deleted(int id) {
    Changed(true);
    if (versioning_) {
      records_[id].deleted = true;
      Touch(id);
      return;
    }
    records_.erase(id);
    for (std::vector<int>* order : {&own_, &seen_}) order->erase(std::remove(order->begin(), order->end(), id), order->end());
    ForgetGone();
    Touch(id);
  }

  // The attached table opened again: its order as it was, without the
  // records gone since, and the records it never saw after them, in the
  // order they were added.
  void ViewOpened() {
    std::vector<int> order;
    for (int id : seen_)
      if (records_.count(id) != 0) order.push_back(id);
    for (const auto& entry : records_)
      if (std::find(order.begin(), order.end(), entry.first) == order.end()) order.push_back(entry.first);
    seen_ = order;
    missed_[1].clear();
  }

  // A new record through table; insert puts it before a record the table
  // stands on. Returns the new record's ID, or 0 when nothing was added.
  int AddThrough(TorvMemTable& table, bool insert, const std::function<void()>& post) {
    if (VisibleCount() >= kMaxRows) {
      Delete();
      return 0;
    }
    int before = -1;
    if (&table == &t_) {
      // Also a record shown as deleted takes a record before it.
      if (insert) before = cursor_;
    } else if (insert && VisibleCount() > 0) {
      before = PickVisibleID(table);
      if (before < 0) return 0;
      EXPECT_TRUE(table.Locate("ID", fw::Variant(before), 0)) << before;
    }
    const int id = next_id_++;
    Record r;
    if (before >= 0)
      table.Insert();
    else
      table.Append();
    Fill(table, id, r);
    post();
    Added(id, r, table, before);
    return id;
  }

  // The owner stands on its new record; one its row order misses leaves
  // the cursor where the dataset base puts it.
  void Placed(int id) {
    if (id == 0) return;
    if (enabled_[0])
      cursor_ = id;
    else
      FollowTable();
  }

  void Append() { Placed(AddThrough(t_, false, [&] { t_.Post(); })); }

  void Insert() { Placed(AddThrough(t_, true, [&] { t_.Post(); })); }

  // A record shown as deleted is read, never changed.
  void RefusedAsDeleted(const std::function<void()>& change) {
    ASSERT_EQ(ErrorOf(change), "Record not found") << "record " << cursor_ << " shown as deleted";
    if (t_.State() != fw::dsBrowse) t_.Cancel();
  }

  void Edit() {
    if (cursor_ < 0) return;
    t_.Edit();
    if (IsDeleted(cursor_)) {
      Record scratch;
      Fill(t_, -1, scratch);
      RefusedAsDeleted([&] { t_.Post(); });
      return;
    }
    const int oldName = records_[cursor_].name;
    Fill(t_, cursor_, records_[cursor_]);
    t_.Post();
    Touch(cursor_);
    Edited(cursor_, oldName);
  }

  // Edit and Post without writing a field: nothing changes.
  void EditUnchanged() {
    if (cursor_ < 0) return;
    t_.Edit();
    if (IsDeleted(cursor_)) {
      RefusedAsDeleted([&] { t_.Post(); });
    } else {
      t_.Post();
      Edited(cursor_, records_[cursor_].name);
    }
  }

  void Delete() {
    if (cursor_ < 0) return;
    if (IsDeleted(cursor_)) {
      RefusedAsDeleted([&] { t_.Delete(); });
      return;
    }
    const std::vector<int> before = Shown(t_);
    const auto at = std::find(before.begin(), before.end(), cursor_) - before.begin();
    t_.Delete();
    Deleted(cursor_);
    // The cursor stands on the record that took the deleted one's place,
    // or on the last; on the record itself where it stays shown.
    const std::vector<int> after = Shown(t_);
    cursor_ = after.empty() ? -1 : after[std::min<std::size_t>(static_cast<std::size_t>(at), after.size() - 1)];
  }

  // A new record with the ID and name of one that exists (in another letter
  // case, for the case-insensitive unique index) is refused.
  void Duplicate() {
    // Only indexes that are on check a post.
    if (!enabled_[0]) return;
    const int id = PickVisibleID();
    if (id < 0) return;
    const Record& r = records_[id];
    const int name = Pick(2) == 0 ? r.name : (r.name ^ 1);
    t_.Append();
    t_.FieldByName("ID").SetAsInteger(id);
    t_.FieldByName("Name").SetAsString(kNames[name]);
    ASSERT_EQ(ErrorOf([&] { t_.Post(); }), "Duplicate index value. Operation aborted.") << id << " " << kNames[name];
    t_.Cancel();
    FollowTable();
  }

  // Transactions begin, and end with or without changes in them.
  void Transaction() {
    if (!transactions_) return;
    // Levels are begun more often than ended: changes pile up in nested
    // levels.
    const int kind = Pick(6);
    if (kind <= 2 && saved_.size() < 3) {
      BeginLevel();
      return;
    }
    if (kind == 5) {
      // A level without changes.
      if (BeginLevel()) EndLevel(Pick(2) == 0);
    } else {
      if (saved_.empty()) return;
      EndLevel(kind % 2 == 1);
    }
    ASSERT_EQ(t_.GetTransactionLevel(), static_cast<int>(saved_.size()));
    First();
  }

  // Without versioning no level begins. Returns whether one began.
  bool BeginLevel() {
    if (!versioning_) {
      EXPECT_EQ(ErrorOf([&] { t_.TransactionBegin(); }), "Transactioning requires multiversion versioning.");
      return false;
    }
    t_.TransactionBegin();
    saved_.push_back(records_);
    touched_.emplace_back();
    return true;
  }

  // The delta after an accept is the delta before it; after a discard it
  // is that of the records the discard leaves.
  void EndLevel(bool accept) {
    if (accept) {
      t_.TransactionAccept();
      // What the level changed now belongs to the level around it, which
      // takes it back as it was before the first change the inner level
      // kept a version of.
      if (touched_.size() > 1) {
        std::map<int, Record>& outer = saved_[saved_.size() - 2];
        for (int id : touched_.back()) {
          if (touched_[touched_.size() - 2].insert(id).second) {
            const auto was = saved_.back().find(id);
            if (was != saved_.back().end())
              outer[id] = was->second;
            else
              outer.erase(id);
          }
        }
      }
    } else {
      t_.TransactionDiscard();
      // Records the level added under versioning are gone; those it
      // deleted or changed under versioning are as they were before its
      // first such change, each in the place it had. The rest stays.
      for (int id : touched_.back()) {
        const auto was = saved_.back().find(id);
        if (was != saved_.back().end())
          records_[id] = was->second;
        else
          records_.erase(id);
      }
      for (std::vector<int>* order : {&own_, &seen_})
        order->erase(std::remove_if(order->begin(), order->end(), [&](int id) { return records_.count(id) == 0; }),
                     order->end());
      ForgetGone();
    }
    saved_.pop_back();
    touched_.pop_back();
    // The end of a level loads every index of every open table again.
    for (TorvMemTable* table : {&t_, &view_})
      if (table->Active()) Reloaded(*table);
    CheckDelta();
  }

  // Record id was changed (added, edited or deleted). Under versioning the
  // open level keeps a version and the delta counts the change. Without
  // it the change belongs to no level: what each level takes the record
  // back to, until one keeps a version of it, is the record as it is now,
  // and a record deleted so is gone from every level.
  void Touch(int id) {
    if (versioning_) {
      records_[id].modified = true;
      if (!touched_.empty()) touched_.back().insert(id);
      return;
    }
    Unversioned(id);
  }
  void Unversioned(int id) {
    const auto now = records_.find(id);
    for (std::size_t k = saved_.size(); k-- > 0;) {
      if (now == records_.end()) {
        saved_[k].erase(id);
        touched_[k].erase(id);
      } else if (touched_[k].count(id) != 0) {
        break;
      } else {
        saved_[k][id] = now->second;
      }
    }
  }

  // Versioning goes off for a few steps and on again, inside open levels
  // too: meanwhile changes keep no versions, no discard takes them back, a
  // delete frees the record and no level begins.
  void SwitchVersioning() {
    if (!switches_versioning_ || (versioning_ && Pick(2) == 0)) return;
    SetVersioning(!versioning_);
  }
  void SetVersioning(bool on) {
    versioning_ = on;
    t_.SetEnableVersioning(on);
  }

  // The owner's record changes through a write stream on its memo, which
  // the post or cancel finds still open and cuts loose. A post stores the
  // memo the stream left in the buffer: write mode empties it as it
  // opens, read-write mode keeps it until the stream is freed, which comes
  // too late. Either way the post is a change, kept as a version. Now and
  // then the stream is freed before the post, which then stores its bytes.
  void StreamEdit() {
    if (cursor_ < 0 || IsDeleted(cursor_)) return;
    const int kind = Pick(4);  // 0, 1: post with the stream open; 2: cancel so; 3: freed first
    const bool write = kind == 3 || Pick(2) == 0;
    t_.Edit();
    std::unique_ptr<fw::TStream> stream =
        t_.CreateBlobStream(&t_.FieldByName("Memo"), write ? fw::bmWrite : fw::bmReadWrite);
    const std::string text(static_cast<std::size_t>(Pick(40) + (write ? 0 : 1)), static_cast<char>('A' + Pick(26)));
    if (!text.empty()) stream->WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    if (kind == 3) stream.reset();
    if (kind == 2) {
      t_.Cancel();
      stream.reset();
      FollowTable();
      return;
    }
    t_.Post();
    stream.reset();
    Record& r = records_[cursor_];
    if (write) r.memo = kind == 3 ? text : "";
    Remember(cursor_, r);
    Touch(cursor_);
    Edited(cursor_, r.name);
    EXPECT_EQ(t_.FieldByName("Memo").AsString(), r.memo) << "record " << cursor_;
  }

  // The delta walks every record the model holds, kept as deleted ones
  // among them, each by what happened to it since the checkpoint.
  void CheckDelta() {
    const std::map<int, char> walked = testing::DeltaByID(t_);
    for (const auto& [id, r] : records_) {
      const auto w = walked.find(id);
      ASSERT_NE(w, walked.end()) << "record " << id << " not walked, after " << last_op_;
      ASSERT_EQ(w->second, DeltaOf(r)) << "record " << id << " after " << last_op_;
    }
    ASSERT_EQ(walked.size(), records_.size()) << "after " << last_op_;
  }

  // The attached table begins an edit, writing the name or nothing; then
  // the owner changes the record, ends a level, or both, and the attached
  // table posts the buffer it filled before. The owner may first have
  // changed the record in the open level, making versions its end frees,
  // or added it there without versioning. A discard that takes the record
  // back cancels the edit; otherwise the post stores the buffer's values,
  // and the record keeps its own versions.
  void StalePost() {
    if (!view_.Active()) return;
    int id = -1;
    if (!saved_.empty() && enabled_[0] && enabled_[1] && Pick(3) == 0) {
      // A record the open level cannot take back: added without versioning.
      const bool was = versioning_;
      SetVersioning(false);
      id = AddThrough(t_, false, [&] { t_.Post(); });
      Placed(id);
      SetVersioning(was);
    }
    // Now and then the newest record: one the open level may have added,
    // with or without versioning.
    if (id <= 0) id = PickVisibleID(t_, true, Pick(2) == 0);
    if (id < 0) return;
    for (int n = Pick(3); n > 0; --n) RenameThrough(t_, id);
    ASSERT_TRUE(view_.Locate("ID", fw::Variant(id), 0)) << id;
    view_.Edit();
    const int owner = Pick(4);  // bit 0: renames the record; bit 1: ends a level
    // A name the buffer leaves unwritten is read from the record when it
    // is kept out of the record: where the owner renames, the edit writes.
    const bool writes = (owner & 1) != 0 || Pick(2) == 0;
    Record r = records_[id];
    if (writes) {
      r.name = Pick(kNameCount);
      view_.FieldByName("Name").SetAsString(kNames[r.name]);
      Remember(id, r);
    }
    if ((owner & 1) != 0) RenameThrough(t_, id);
    bool cancelled = false;
    if ((owner & 2) != 0 && !saved_.empty()) {
      const bool accept = Pick(2) == 0;
      cancelled = !accept && touched_.back().count(id) != 0;
      EndLevel(accept);
    }
    if (cancelled) {
      ASSERT_EQ(view_.State(), fw::dsBrowse) << "record " << id << " taken back";
    } else {
      ASSERT_EQ(view_.State(), fw::dsEdit) << "record " << id << " left alone";
      view_.Post();
      const int oldName = records_[id].name;
      // What the owner's steps made of the record's history stays.
      r.inserted = records_[id].inserted;
      r.modified = records_[id].modified;
      records_[id] = r;
      if (writes) Touch(id);
      Edited(id, oldName);
    }
    FollowTable();
  }

  // The attached table begins a new record, appended or inserted; before
  // it posts, the owner changes or deletes another record or ends a level.
  // The new record is still pending and lands before the record it was
  // inserted before, which survives what the owner does.
  void PendingNewRecord() {
    if (!view_.Active() || VisibleCount() >= kMaxRows) return;
    const int owner = Pick(3);  // 0 renames, 1 deletes, 2 ends a level
    const bool endsLevel = owner == 2 && !saved_.empty();
    const bool discards = endsLevel && Pick(2) == 0;
    std::vector<int> survivors;
    for (int id : Visible(seen_))
      if (!discards || touched_.back().count(id) == 0) survivors.push_back(id);
    int before = -1;
    if (Pick(2) == 0 && !survivors.empty()) {
      before = survivors[static_cast<std::size_t>(Pick(static_cast<int>(survivors.size())))];
      ASSERT_TRUE(view_.Locate("ID", fw::Variant(before), 0)) << before;
    }
    const int id = next_id_++;
    Record r;
    if (before >= 0)
      view_.Insert();
    else
      view_.Append();
    Fill(view_, id, r);
    if (endsLevel) {
      EndLevel(!discards);
    } else if (const int other = PickVisibleID(); other >= 0 && other != before) {
      if (owner == 0)
        RenameThrough(t_, other);
      else
        DeleteThrough(t_, other);
    }
    ASSERT_EQ(view_.State(), fw::dsInsert) << "record " << id << " pending";
    view_.Post();
    Added(id, r, view_, before);
    FollowTable();
  }

  // A few new records read through either table from a file of either
  // format, inside whatever levels are open: no discard takes them back.
  void Load() {
    TorvMemTable& via = view_.Active() && Pick(2) == 0 ? view_ : t_;
    const bool text = Pick(2) == 0;
    TorvMemTable source;
    DeclareFields(source);
    source.Open();
    std::vector<std::pair<int, Record>> read;
    for (int n = 1 + Pick(3); n > 0; --n) {
      const int id = next_id_++;
      Record r;
      source.Append();
      Fill(source, id, r);
      source.Post();
      read.emplace_back(id, r);
    }
    fw::TMemoryStream file;
    const TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs);
    text ? WriteTextFormat(source, file, flags) : WriteBinaryFormat(source, file, flags);
    file.SetPosition(0);
    text ? ReadTextFormat(via, file) : ReadBinaryFormat(via, file);
    // The load brings every index of every open table up to date.
    for (TorvMemTable* table : {&t_, &view_})
      if (table->Active()) Reloaded(*table);
    for (const auto& [id, r] : read) {
      records_[id] = r;
      // A text file's records are added as new ones.
      records_[id].inserted = text && versioning_;
      Unversioned(id);
      for (const TorvMemTable* table : {&t_, &view_})
        if (table->Active()) OrderOf(*table).push_back(id);
    }
    FollowTable();
  }

  // The attached table appends, inserts, changes or deletes; the owner is
  // refreshed by it.
  void ViewChange() {
    if (!view_.Active()) return;
    const int kind = Pick(5);
    if (kind <= 1) {
      AddThrough(view_, kind == 1, [&] { view_.Post(); });
    } else {
      const int id = PickVisibleID(view_);
      if (id < 0) return;
      if (kind == 2)
        DeleteThrough(view_, id);
      else
        RenameThrough(view_, id);
    }
    FollowTable();
  }

  // Table finds the record and gives it another name (a key of the keyed
  // indexes).
  void RenameThrough(TorvMemTable& table, int id) {
    ASSERT_TRUE(table.Locate("ID", fw::Variant(id), 0)) << id;
    table.Edit();
    Record& r = records_[id];
    const int oldName = r.name;
    r.name = Pick(kNameCount);
    table.FieldByName("Name").SetAsString(kNames[r.name]);
    table.Post();
    Remember(id, r);
    Touch(id);
    Edited(id, oldName);
  }

  void DeleteThrough(TorvMemTable& table, int id) {
    ASSERT_TRUE(table.Locate("ID", fw::Variant(id), 0)) << id;
    table.Delete();
    Deleted(id);
  }

  // The attached table was not refreshed: whatever its buffer shows must be
  // values its own record held, never those of a record in a reused slot.
  void ViewCheck() {
    if (!view_.Active() || view_.IsEmpty()) return;
    const int id = IDOf(view_);
    if (!view_.FieldByName("Name").IsNull()) {
      ASSERT_EQ(names_[id].count(view_.FieldByName("Name").AsString()), 1u)
          << "record " << id << " shows " << view_.FieldByName("Name").AsString();
    }
    const std::string memo = view_.FieldByName("Memo").AsString();
    if (!memo.empty()) {
      ASSERT_EQ(memos_[id].count(memo), 1u) << "record " << id << " shows another memo";
    }
    // Stand on the owner's current record: the one the owner may delete.
    if (Pick(2) == 0 && cursor_ >= 0)
      view_.Locate("ID", fw::Variant(cursor_), 0);
    else if (Pick(4) == 0)
      view_.First();
  }

  // One table edits a record, the other deletes it, then the edit is
  // posted: the delete stands and the post finds no record.
  void StaleEdit() {
    if (!view_.Active()) return;
    const int id = PickVisibleID(t_, true);
    if (id < 0) return;
    const bool viewEdits = Pick(2) == 0;
    TorvMemTable& editor = viewEdits ? view_ : t_;
    TorvMemTable& deleter = viewEdits ? t_ : view_;
    ASSERT_TRUE(editor.Locate("ID", fw::Variant(id), 0)) << id;
    editor.Edit();
    editor.FieldByName("Name").SetAsString("ghost");
    ASSERT_TRUE(deleter.Locate("ID", fw::Variant(id), 0)) << id;
    deleter.Delete();
    Deleted(id);
    ASSERT_EQ(ErrorOf([&] { editor.Post(); }), "Record not found") << "record " << id;
    editor.Cancel();
    FollowTable();
  }

  // The references of every index of each open table, in order, and
  // whether it is up to date where that is kept (an index that is not
  // maintained, or any while its table's indexes are off, is out of date
  // after any change, failed or not).
  std::vector<std::pair<int, std::vector<TorvRecord*>>> IndexStates() {
    std::vector<std::pair<int, std::vector<TorvRecord*>>> states;
    for (TorvMemTable* table : {&t_, &view_}) {
      if (!table->Active()) continue;
      for (int i = 0; i < table->GetIndexes().Count(); ++i) {
        TorvIndex& index = *table->GetIndexes().Items(i);
        const bool kept = (index.Options() & fw::ixNonMaintained) == 0 && enabled_[Which(*table)];
        states.emplace_back(kept ? index.UpToDate() : -1, std::vector<TorvRecord*>());
        for (int n = 0; n < index.Count(); ++n) states.back().second.push_back(index.Record(n));
      }
    }
    return states;
  }

  // The comparisons of every index on the storage, through the owner's
  // hook, refused from call failAt on (none while it is -1), and only
  // while a post of editor runs when one is given; the hook is gone with
  // the step, also when an assertion ends it early.
  class RefusedComparisons {
   public:
    RefusedComparisons(TorvMemTable& owner, int& failAt, const TorvMemTable* editor = nullptr) : owner_(owner) {
      owner.OnCompareFields = [&failAt, editor](fw::TDataSet& ds, const void* key, const void* other,
                                                fw::TFieldType type, int options, bool& full, int& result) {
        if (editor == nullptr || editor->State() == fw::dsEdit) {
          if (failAt == 0) throw EMemTableError(kRefused);
          if (failAt > 0) --failAt;
        }
        auto size = [type](const void* v) {
          return type == fw::ftString ? std::strlen(static_cast<const char*>(v)) + 1 : sizeof(std::int32_t);
        };
        result = CompareFieldValues(static_cast<const std::uint8_t*>(key), size(key),
                                    static_cast<const std::uint8_t*>(other), size(other), type,
                                    static_cast<TorvMemTable&>(ds).LocaleID(), options, full);
      };
    }
    RefusedComparisons(const RefusedComparisons&) = delete;
    RefusedComparisons& operator=(const RefusedComparisons&) = delete;
    ~RefusedComparisons() { owner_.OnCompareFields = nullptr; }

   private:
    TorvMemTable& owner_;
  };

  // A table switches its status selection, which it keeps across the
  // steps that follow. Now and then an edit is pending, which the switch
  // posts first, with comparisons refused from a chosen call of that post
  // on: a refused post leaves the selection, and the rows shown, as they
  // were.
  void Selection() {
    TorvMemTable& table = view_.Active() && Pick(2) == 0 ? view_ : t_;
    const TorvUpdateStatusSet wanted = kSelections[Pick(3)];
    const TorvUpdateStatusSet old = SelectionOf(table);
    int id = &table == &t_ ? cursor_ : PickVisibleID(view_);
    if (Pick(3) != 0 || IsDeleted(id)) id = -1;
    int failAt = -1;
    const RefusedComparisons refusal(t_, failAt, &table);
    Record r;
    if (id >= 0) {
      if (&table == &view_) {
        ASSERT_TRUE(table.Locate("ID", fw::Variant(id), 0)) << id;
      }
      table.Edit();
      r = records_[id];
      Fill(table, id, r);
      failAt = Pick(40);
    }
    const std::string error = ErrorOf([&] { table.SetStatusFilter(wanted); });
    failAt = -1;
    if (error == "no error") {
      if (id >= 0) {
        const int oldName = records_[id].name;
        records_[id] = r;
        Touch(id);
        Edited(id, oldName);
      }
      // Showing records kept as deleted or not loads the table's indexes.
      if (((wanted ^ old) & (1u << kStatusDeleted)) != 0) Reloaded(table);
      SelectionOf(table) = wanted;
      if (&table == &t_) {
        First();
        return;
      }
    } else {
      ASSERT_EQ(error, kRefused) << "record " << id;
      ASSERT_EQ(table.StatusFilter(), old) << "a refused post changed the selection of the "
                                           << (&table == &t_ ? "owner" : "attached table");
      table.Cancel();
    }
    FollowTable();
  }

  // Comparisons fail from a chosen call of a post's or a delete's
  // comparisons on, as in a locale the platform refuses: the change fails
  // and leaves records and indexes as they were, or, when it needs fewer
  // comparisons, it succeeds.
  void FailingPost() { FailingChange(false); }

  // Indexes are marked out of date, of both tables or of one, and a change
  // fails inside one chosen index of one table, which refuses every record
  // its load asks it for: the change fails and every index of both tables
  // holds what it held, or, when the change leaves that index alone (its
  // table's indexes are off, or it is not maintained), it succeeds.
  void FailingIndex() { FailingChange(true); }

  void FailingChange(bool inIndex) {
    TorvMemTable& via = view_.Active() && Pick(3) == 0 ? view_ : t_;
    int failAt = -1;  // counts down only while the post runs
    const RefusedComparisons refusal(t_, failAt);
    TorvMemTable* refusing = nullptr;  // with the index refused_index_, while the change runs
    if (inIndex) {
      refusing = view_.Active() && Pick(2) == 0 ? &view_ : &t_;
      const TorvIndexes& indexes = refusing->GetIndexes();
      refused_index_ = indexes.Items(Pick(indexes.Count()))->Name();
      if (Pick(2) == 0)
        t_.Storage().MarkAttachedIndexesDirty();
      else
        refusing->GetIndexes().MarkAllDirty();
    }
    struct Disarm {
      TorvMemTable*& table;
      ~Disarm() { table = nullptr; }
    } disarm{refused_table_};
    const char* const expected = inIndex ? kIndexRefused : kRefused;
    std::string error = "no error";
    const int kind = std::min(Pick(5), 3);  // deletes twice as often
    const char* const kinds[] = {"append", "insert", "edit", "delete"};
    auto failing = [&](const std::function<void()>& change) {
      const auto before = IndexStates();
      // Now and then among the first calls: a table that leaves the change
      // alone makes none, and the next one on the storage is refused.
      if (inIndex)
        refused_table_ = refusing;
      else
        failAt = Pick(3) == 0 ? Pick(6) : Pick(40);
      error = ErrorOf(change);
      failAt = -1;
      refused_table_ = nullptr;
      if (error == "no error") return;
      // Nothing was rebuilt: each index holds what it held, equal keys in
      // the same order, and none is out of date that was not before.
      const auto after = IndexStates();
      for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << "index " << i << " (of both tables) changed with a failed "
                                           << kinds[kind];
      throw EMemTableError(error);
    };
    auto post = [&] { failing([&] { via.Post(); }); };
    // The owner leaves a record shown as deleted, which no change reaches.
    if (&via == &t_ && kind >= 2 && IsDeleted(cursor_)) {
      if (const int id = PickVisibleID(); id >= 0) {
        ASSERT_TRUE(t_.Locate("ID", fw::Variant(id), 0)) << id;
        cursor_ = id;
      }
    }
    try {
      if (kind == 3) {
        const int id = &via == &t_ ? cursor_ : PickVisibleID(view_);
        if (id < 0) {
          // nothing to delete
        } else if (&via == &view_) {
          ASSERT_TRUE(via.Locate("ID", fw::Variant(id), 0)) << id;
          failing([&] { via.Delete(); });
          Deleted(id);
        } else {
          failing([&] { Delete(); });
        }
      } else if (kind < 2) {
        const int id = AddThrough(via, kind == 1, post);
        if (&via == &t_) Placed(id);
      } else if (const int id = &via == &t_ ? cursor_ : PickVisibleID(view_); id >= 0 && !IsDeleted(id)) {
        if (&via == &view_) {
          ASSERT_TRUE(via.Locate("ID", fw::Variant(id), 0)) << id;
        }
        via.Edit();
        Record r = records_[id];
        Fill(via, id, r);
        post();
        const int oldName = records_[id].name;
        records_[id] = r;
        Touch(id);
        Edited(id, oldName);
      }
    } catch (const EMemTableError&) {
      ASSERT_EQ(error, expected);
      if (kind != 3) via.Cancel();
      // A failed change or delete leaves the owner's cursor on its record.
      if (&via == &t_ && kind >= 2 && cursor_ >= 0) {
        ASSERT_EQ(IDOf(t_), cursor_) << "after a failed " << kinds[kind];
      }
      FollowTable();
    }
    if (&via == &view_) FollowTable();
  }

  // A table makes its non-maintained index current, brought up to date
  // first, then appends, changes a key and deletes with it current. Its
  // row order takes an appended record last.
  void NonMaintained() {
    TorvMemTable& via = view_.Active() && Pick(2) == 0 ? view_ : t_;
    via.UpdateIndexes();
    Reloaded(via);
    via.SetIndexName(kNonMaintained);
    // Chosen now: a record appended below is missing from the index, which
    // the Locate calls search.
    const int edited = PickVisibleID(via);
    const int deleted = PickVisibleID(via);
    const int what = 1 + Pick(7);
    if ((what & 1) != 0) AddThrough(via, false, [&] { via.Post(); });
    // A table at its size limit deletes a record instead of adding one,
    // perhaps one chosen here.
    if ((what & 2) != 0 && Shown(edited)) RenameThrough(via, edited);
    if ((what & 4) != 0 && Shown(deleted)) DeleteThrough(via, deleted);
    via.SetIndexName("");
    Reloaded(via, kRowOrderIndexName);
    FollowTable();
  }

  // Every index of both tables marked out of date and brought up to date.
  void Reload() {
    t_.Storage().MarkAttachedIndexesDirty();
    t_.Storage().UpdateAttachedIndexes(&t_);
    for (TorvMemTable* table : {&t_, &view_})
      if (table->Active()) Reloaded(*table);
    FollowTable();
  }

  // Indexes of both tables, or of one, are marked out of date; the next
  // change loads them again.
  void OutOfDate() {
    const int which = Pick(3);
    if (which == 0)
      t_.Storage().MarkAttachedIndexesDirty();
    else if (which == 1 || !view_.Active())
      t_.GetIndexes().MarkAllDirty();
    else
      view_.GetIndexes().MarkAllDirty();
  }

  // A table switches its indexes off, or on again, which loads those that
  // missed changes: the owner's cursor stays on its record, wherever that
  // stands now.
  void SwitchIndexes() {
    TorvMemTable& table = view_.Active() && Pick(2) == 0 ? view_ : t_;
    bool& enabled = enabled_[Which(table)];
    // Off for a few steps at a time: while they are off, every delete loads
    // the table's indexes again.
    if (enabled && Pick(3) != 0) return;
    enabled = !enabled;
    table.SetEnableIndexes(enabled);
    if (enabled) Reloaded(table);
    // An owner that showed no record shows one now where it has any.
    if (cursor_ < 0) FollowTable();
  }

  // The attached table closes or opens again; now and then the owner
  // closes, which discards every record, and opens empty.
  void CloseAndOpen() {
    if (Pick(4) != 0) {
      // Open the longer: most of what it is there for needs it open.
      if (view_.Active()) {
        if (Pick(2) == 0) view_.Close();
      } else {
        view_.Open();
        ViewOpened();
      }
      return;
    }
    t_.Close();
    EXPECT_FALSE(view_.Active());
    t_.Open();
    records_.clear();
    own_.clear();
    seen_.clear();
    for (auto& missed : missed_) missed.clear();
    kept_as_loaded_.clear();
    cursor_ = -1;
    // Open levels stay open, with nothing left in them to take back.
    for (std::map<int, Record>& level : saved_) level.clear();
    for (std::set<int>& level : touched_) level.clear();
    if (Pick(2) == 0) view_.Open();
  }

  // With deleted records shown, those kept as deleted stand in the row
  // order where they were and are numbered with the others; then the
  // table's own selection is back.
  void DeletedShown() {
    if (!ShowsDeleted(t_)) Reloaded(t_);
    t_.SetStatusFilter(0x0F);
    std::vector<int> expected;
    for (int id : own_) expected.push_back(id);
    std::vector<int> ids, numbers, expectedNumbers;
    for (t_.First(); !t_.Eof(); t_.Next()) {
      ids.push_back(IDOf(t_));
      numbers.push_back(t_.RecNo());
      expectedNumbers.push_back(static_cast<int>(numbers.size()));
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(numbers, expectedNumbers);
    EXPECT_EQ(t_.RecordCount(), static_cast<int>(expected.size()));
    t_.SetStatusFilter(selection_[0]);
    First();
  }

  // Each keyed index holds the records the owner shows in its order, and a
  // Lookup and a Locate in its own order (bisection past 20 references) find
  // the first equal key.
  void CheckIndexes(int step) {
    // A selection that shows records kept as deleted keeps them in every
    // index.
    for (const KeyedIndex& ix : kIndexes) {
      t_.SetIndexName(ix.name);
      Reloaded(t_, ix.name);  // when it was out of date
      const int visible = static_cast<int>(Held(t_, ix.name).size());
      TorvIndex& index = *t_.GetIndexes().FindByName(ix.name);
      ASSERT_EQ(index.Count(), visible) << ix.name << " step " << step;
      for (int i = 1; i < index.Count(); ++i)
        ASSERT_LE(index.CompareIndexRecords(index.OrderList(), index.Record(i - 1), index.Record(i), false, false), 0)
            << ix.name << " at " << i << " step " << step;
      std::vector<int> names, recNos, ids;
      for (t_.First(); !t_.Eof(); t_.Next()) {
        const std::string text = t_.FieldByName("Name").AsString();
        names.push_back(static_cast<int>(std::find_if(std::begin(kNames), std::end(kNames),
                                                      [&](const char* n) { return text == n; }) -
                                         std::begin(kNames)));
        recNos.push_back(t_.RecNo());
        ids.push_back(IDOf(t_));
      }
      ASSERT_EQ(static_cast<int>(names.size()), visible) << ix.name << " step " << step;
      for (int name = 0; name < kNameCount; ++name) {
        int expected = 0, expectedID = 0;
        for (std::size_t i = 0; i < names.size() && expected == 0; ++i)
          if (ix.caseInsensitive ? Group(names[i]) == Group(name) : names[i] == name) {
            expected = recNos[i];
            expectedID = ids[i];
          }
        const fw::Variant id = t_.Lookup(ix.keyFields, fw::Variant(kNames[name]), "ID");
        ASSERT_EQ(id.IsNull() ? 0 : id.AsInteger(), expectedID) << ix.name << " " << kNames[name] << " step " << step;
        const bool found = t_.Locate(ix.keyFields, fw::Variant(kNames[name]), 0);
        ASSERT_EQ(found ? t_.RecNo() : 0, expected) << ix.name << " " << kNames[name] << " step " << step;
      }
    }
    t_.SetIndexName("");
    Reloaded(t_, kRowOrderIndexName);
    First();
  }

  // The ID of a stored record (the first field, never null).
  int StoredID(const TorvRecord* record) {
    std::int32_t id;
    std::memcpy(&id, FieldDataPtrByIndex(t_.Storage(), const_cast<TorvRecord*>(record), 0) + 1, sizeof id);
    return id;
  }

  // The records the model says an index of table holds: those the table
  // shows (records kept as deleted only while its selection shows them)
  // and the index's filter takes, but those the index missed; in ID order.
  std::vector<int> Held(const TorvMemTable& table, const std::string& index) {
    std::vector<int> ids;
    const bool all = ShowsDeleted(table);
    const auto m = missed_[Which(table)].find(index);
    const std::set<int> none;
    const std::set<int>& missed = m != missed_[Which(table)].end() ? m->second : none;
    for (const auto& [id, r] : records_) {
      if ((!all && r.deleted) || (!missed.empty() && missed.count(id) != 0)) continue;
      if (index == kKept) {
        const auto k = kept_as_loaded_.find(id);
        if (!(k != kept_as_loaded_.end() ? k->second : Group(r.name) != kKeptOutGroup)) continue;
      }
      ids.push_back(id);
    }
    return ids;
  }

  // Every maintained index of each open table, up to date or not, holds
  // exactly the records the model says, each once, the row order in the
  // model's order and a keyed index in its key order while it is up to
  // date (looked at every seventh step). One that is not maintained holds
  // stored records only.
  void CheckIndexContents(int step) {
    const TorvCommon& storage = t_.Storage();
    for (TorvMemTable* table : {&t_, &view_}) {
      if (!table->Active()) continue;
      const char* which = table == &t_ ? "owner" : "attached";
      const std::vector<int> shown = Shown(*table);
      const std::vector<int> all = Held(*table, "");  // an index without a filter that missed nothing
      for (int i = 0; i < table->GetIndexes().Count(); ++i) {
        TorvIndex& index = *table->GetIndexes().Items(i);
        std::vector<int> ids;
        for (int n = 0; n < index.Count(); ++n) {
          const TorvRecord* r = index.Record(n);
          // A freed record is reported by the sanitizers right here.
          ASSERT_EQ(storage.RecordInSlot(r->RecordID), r)
              << which << " " << index.Name() << " holds a record gone, step " << step << " after " << last_op_;
          ids.push_back(StoredID(r));
        }
        if ((index.Options() & fw::ixNonMaintained) != 0) continue;
        if (index.RowOrder()) {
          ASSERT_EQ(ids, shown) << which << " row order index, step " << step << " after " << last_op_;
          continue;
        }
        std::vector<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        const bool plain = index.Name() != kKept && missed_[Which(*table)].count(index.Name()) == 0;
        ASSERT_EQ(sorted, plain ? all : Held(*table, index.Name()))
            << which << " " << index.Name() << (index.UpToDate() ? "" : " (out of date)") << ", step " << step
            << " after " << last_op_;
        // The key order costs a locale comparison per record: now and then.
        if (!index.UpToDate() || step % 7 != 0) continue;
        for (int n = 1; n < index.Count(); ++n)
          ASSERT_LE(index.CompareIndexRecords(index.OrderList(), index.Record(n - 1), index.Record(n), false, false),
                    0)
              << which << " " << index.Name() << " at " << n << ", step " << step;
      }
    }
  }

  void CancelChange() {
    Record scratch;
    const int kind = Pick(3);
    if (kind == 0 && cursor_ >= 0) t_.Edit();
    else if (kind == 1) t_.Append();
    else t_.Insert();
    Fill(t_, -1, scratch);
    t_.Cancel();
    // The cursor returns to a record that exists; where exactly follows the
    // dataset base, so take it from the table and check it below.
    FollowTable();
  }

  void Locate() {
    const int name = Pick(kNameCount);
    const bool caseInsensitive = Pick(2) == 0;
    int expected = -1;
    for (int id : Shown(t_)) {
      const int n = records_[id].name;
      if (caseInsensitive ? Group(n) == Group(name) : n == name) {
        expected = id;
        break;
      }
    }
    const bool found = t_.Locate("Name", fw::Variant(kNames[name]), caseInsensitive ? fw::loCaseInsensitive : 0);
    ASSERT_EQ(found, expected >= 0) << kNames[name] << " ci " << caseInsensitive << " recno " << t_.RecNo()
                                    << " count " << t_.RecordCount();
    if (found) cursor_ = expected;
  }

  // Bookmarks stay valid while their record can be reached: not after a
  // delete (kept as deleted or not, unless the selection shows it), a
  // discarded insert or the owner's close, whatever records come after.
  void Bookmark() {
    if (cursor_ >= 0 && (marks_.size() < 4 || Pick(2) == 0)) {
      marks_.push_back({t_.GetBookmark(), cursor_});
      if (marks_.size() > 8) marks_.erase(marks_.begin());
      return;
    }
    if (marks_.empty()) return;
    const auto& [mark, id] = marks_[static_cast<std::size_t>(Pick(static_cast<int>(marks_.size())))];
    const std::vector<int> visible = Shown(t_);
    const auto it = std::find(visible.begin(), visible.end(), id);
    ASSERT_EQ(t_.BookmarkValid(mark), it != visible.end())
        << "record " << id << (records_.count(id) == 0 ? " gone" : records_[id].deleted ? " deleted" : " live");
    if (it == visible.end()) {
      // The cursor stays (on an empty table the dataset base finds no
      // record to stay on).
      if (!visible.empty()) t_.GotoBookmark(mark);
      return;
    }
    const auto& [other, otherID] = marks_[static_cast<std::size_t>(Pick(static_cast<int>(marks_.size())))];
    const auto ot = std::find(visible.begin(), visible.end(), otherID);
    if (ot != visible.end()) {
      const int c = t_.CompareBookmarks(mark, other);
      ASSERT_EQ(c < 0, it < ot);
      ASSERT_EQ(c > 0, it > ot);
    }
    t_.GotoBookmark(mark);
    cursor_ = id;
  }

  void RecNo() {
    const std::vector<int> visible = Shown(t_);
    const int n = Pick(static_cast<int>(visible.size()) + 2);
    t_.SetRecNo(n);
    if (n >= 1 && n <= static_cast<int>(visible.size())) cursor_ = visible[static_cast<std::size_t>(n - 1)];
  }

  void CheckCurrent(int step) {
    const std::vector<int> visible = Shown(t_);
    if (visible.empty()) {
      ASSERT_EQ(t_.RecNo(), -1) << step;
      ASSERT_EQ(t_.RecordCount(), 0) << step;
      return;
    }
    const auto at = std::find(visible.begin(), visible.end(), cursor_);
    ASSERT_NE(at, visible.end()) << "the cursor stands on record " << cursor_ << " at step " << step << " after "
                                 << last_op_;
    ASSERT_EQ(IDOf(t_), cursor_) << step << " after " << last_op_;
    ASSERT_EQ(t_.RecNo(), at - visible.begin() + 1) << step << " after " << last_op_;
    ASSERT_EQ(t_.FieldByName("Name").AsString(), kNames[records_[cursor_].name]) << step;
  }

  // A walk of table gives its row order, each row numbered by its place;
  // the count agrees. The owner returns to its record afterwards.
  void CheckRows(TorvMemTable& table, int step, bool memos) {
    const char* which = &table == &t_ ? "owner" : "attached";
    ASSERT_EQ(table.StatusFilter(), SelectionOf(table))
        << which << " selection at step " << step << " after " << last_op_;
    const std::vector<int> expected = Shown(table);
    std::vector<int> ids, numbers, expectedNumbers;
    for (table.First(); !table.Eof(); table.Next()) {
      const int id = IDOf(table);
      ids.push_back(id);
      numbers.push_back(table.RecNo());
      expectedNumbers.push_back(static_cast<int>(numbers.size()));
      const auto r = records_.find(id);
      if (r == records_.end()) continue;  // reported below
      ASSERT_EQ(table.FieldByName("Name").AsString(), kNames[r->second.name]) << "record " << id << " step " << step;
      if (memos) {
        ASSERT_EQ(table.FieldByName("Memo").AsString(), r->second.memo) << "record " << id << " step " << step;
      }
    }
    ASSERT_EQ(ids, expected) << which << " row order at step " << step << " after " << last_op_;
    ASSERT_EQ(numbers, expectedNumbers) << which << " record numbers at step " << step << " after " << last_op_;
    ASSERT_EQ(table.RecordCount(), static_cast<int>(expected.size())) << which << " step " << step;
    if (&table == &t_ && cursor_ >= 0)
      t_.SetRecNo(static_cast<int>(std::find(expected.begin(), expected.end(), cursor_) - expected.begin()) + 1);
  }

  TorvMemTable t_;
  TorvMemTable view_;  // attached to t_
  std::mt19937 rng_;
  bool switches_versioning_;  // a run under versioning switches it off now and then
  bool versioning_;           // EnableVersioning as it is now
  bool transactions_;
  std::map<int, Record> records_;  // every record the storage keeps, by ID (IDs ascend as records are added)
  std::vector<int> own_;           // the owner's row order, records kept as deleted among them
  std::vector<int> seen_;          // the attached table's; kept while it is closed
  TorvUpdateStatusSet selection_[2] = {0, 0};  // the status selection of the owner and the attached table
  int cursor_ = -1;                // the owner's current record, -1 when it has none
  int next_id_ = 1;
  std::vector<std::pair<std::string, int>> marks_;
  // Per open level: the records as it would take them back (each as the
  // level began, changed since only without versioning), and the records it
  // keeps versions of.
  std::vector<std::map<int, Record>> saved_;
  std::vector<std::set<int>> touched_;
  std::map<int, std::set<std::string>> names_, memos_;
  const char* last_op_ = "";
  bool enabled_[2] = {true, true};  // EnableIndexes of the owner and the attached table
  // Per table, by index name: the records the index missed (see MissedBy).
  std::map<std::string, std::set<int>> missed_[2];
  // The owner's filtered index while its indexes are off: whether it took
  // each record renamed meanwhile, as it was when last loaded or changed.
  std::map<int, bool> kept_as_loaded_;
  // While a change runs: the table whose index refused_index_ refuses.
  TorvMemTable* refused_table_ = nullptr;
  std::string refused_index_;
};

struct Run {
  const char* name;
  RunKind kind;
  unsigned seed;
  int steps;
};

void RunModel(const Run& r) {
  SCOPED_TRACE(::testing::Message() << r.name << ", seed " << r.seed);
  ModelRun run(r.kind, r.seed);
  for (int step = 1; step <= r.steps; ++step) {
    run.Step(step);
    if (::testing::Test::HasFailure()) return;  // the first failure tells
  }
  run.CheckAll(r.steps);
}

// Without versioning a deleted record's slot is reused by the next new one.
TEST(MemTableModel, PlainTableMatchesTheModel) {
  RunModel({"plain, out of record", {false, false, true}, 1234567u, 3000});
}

TEST(MemTableModel, VersioningMatchesTheModel) {
  RunModel({"versioning", {true, false, false}, 20261212u, 3000});
}

TEST(MemTableModel, TransactionsMatchTheModel) {
  RunModel({"transactions", {true, true, false}, 777u, 3000});
}

TEST(MemTableModel, TransactionsOutOfRecordMatchTheModel) {
  RunModel({"transactions, out of record", {true, true, true}, 4242u, 3000});
}

}  // namespace
}  // namespace tables

// ---- tables with index sets of their own --------------------------------------------------------
//
// Three tables on one storage, each with indexes of its own: the owner a
// keyed index that is not unique; one attached table a unique index on K,
// current now and then, with AutoReposition; the other a unique index on
// Name and K without regard to case, whose indexes are switched off and on.
// Every table appends, inserts, changes keys, posts a buffer that another
// table's change left stale, and deletes; the attached tables close and
// open. Only the table with the unique index on K refreshes the others.
// Under versioning, transaction levels begin and end through any table.
// The model says which posts the tables that judge refuse and which opens,
// switches and discards fail; after every step each judging unique index holds the
// live records with distinct keys, each table stands where the model says,
// and every few steps the records are the model's.

namespace tables {
namespace {

using testing::ErrorOf;

constexpr const char* kDuplicateKey = "Duplicate index value. Operation aborted.";
constexpr int kKeys = 12;     // K ranges over 0..kKeys-1: equal keys are common
constexpr int kCrowded = 9;   // above this many records deletes come first

struct KeyedValues {
  int key = 0;
  int name = 0;  // into kNames
};

class SharedKeysRun {
 public:
  SharedKeysRun(unsigned seed, bool versioning) : rng_(seed), versioning_(versioning) {
    owner_.AddField<fw::TIntegerField>("Serial");
    owner_.AddField<fw::TIntegerField>("K");
    owner_.AddField<fw::TStringField>("Name", 20);
    owner_.AddField<fw::TStringField>("Note", 20);
    owner_.SetEnableVersioning(versioning);
    if (versioning) owner_.SetVersioningMode(mtvmAllSinceCheckPoint);
    owner_.IndexDefs().Add("byK", "K", 0);
    owner_.SetAttachedAutoRefresh(false);
    byKey_.SetAttachedTo(&owner_);
    byKey_.IndexDefs().Add("uK", "K", fw::ixUnique);
    byKey_.SetAutoReposition(true);
    byNameKey_.SetAttachedTo(&owner_);
    byNameKey_.IndexDefs().Add("uNameK", "Name;K", fw::ixUnique | fw::ixCaseInsensitive);
    byNameKey_.SetAttachedAutoRefresh(false);
    owner_.Open();
    byKey_.Open();
    byNameKey_.Open();
  }

  void Step(int step) {
    struct Op {
      int weight;
      const char* name;
      void (SharedKeysRun::*run)();
    };
    static const Op ops[] = {
        {12, "add", &SharedKeysRun::Add},          {8, "key change", &SharedKeysRun::KeyChange},
        {8, "stale post", &SharedKeysRun::StalePost}, {7, "delete", &SharedKeysRun::Delete},
        {3, "switch", &SharedKeysRun::SwitchIndexes}, {3, "close or open", &SharedKeysRun::CloseOrOpen},
        {3, "current index", &SharedKeysRun::CurrentIndex}, {4, "move", &SharedKeysRun::Move},
        {3, "repair", &SharedKeysRun::Repair},     {3, "level", &SharedKeysRun::Level},
    };
    RunWeighted(*this, ops, rng_, last_op_, step);
    if (::testing::Test::HasFatalFailure()) return;
    CheckCursors(step);
    if (::testing::Test::HasFatalFailure()) return;
    CheckUniqueIndexes(step);
    if (::testing::Test::HasFatalFailure()) return;
    if (step % 5 == 0) CheckRecords(step);
  }

 private:
  static constexpr int kFollow = -2;  // the dataset base decides where the table stands

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  int Index(const TorvMemTable& t) const { return &t == &owner_ ? 0 : &t == &byKey_ ? 1 : 2; }
  TorvMemTable& Table(int i) { return i == 0 ? owner_ : i == 1 ? byKey_ : byNameKey_; }
  TorvMemTable& PickOpenTable() {
    for (;;) {
      TorvMemTable& t = Table(Pick(3));
      if (t.Active()) return t;
    }
  }
  // A record, now and then one that another table than via stands on (a
  // change to it leaves that table's buffer stale).
  int PickSerial(const TorvMemTable& via) {
    const int other = (Index(via) + 1 + Pick(2)) % 3;
    if (Pick(2) == 0 && records_.count(at_[other]) != 0) return at_[other];
    if (records_.empty()) return -1;
    auto it = records_.begin();
    std::advance(it, Pick(static_cast<int>(records_.size())));
    return it->first;
  }
  static int Serial(TorvMemTable& t) { return t.FieldByName("Serial").AsInteger(); }
  static int NameOf(TorvMemTable& t) {
    const std::string text = t.FieldByName("Name").AsString();
    return static_cast<int>(std::find_if(std::begin(kNames), std::end(kNames),
                                         [&](const char* n) { return text == n; }) -
                            std::begin(kNames));
  }
  bool Judges(const TorvMemTable& t) const { return t.Active() && t.EnableIndexes(); }
  // Whether a table that judges would hold two equal keys with values in
  // the record serial (-1 for a new one).
  bool Refused(const KeyedValues& v, int serial) const {
    for (const auto& [other, r] : records_) {
      if (other == serial || r.key != v.key) continue;
      if (Judges(byKey_)) return true;
      if (Judges(byNameKey_) && Group(r.name) == Group(v.name)) return true;
    }
    return false;
  }
  // Whether the live records break the unique index of table (1 or 2).
  bool EqualKeys(int table) const {
    for (auto a = records_.begin(); a != records_.end(); ++a)
      for (auto b = std::next(a); b != records_.end(); ++b)
        if (a->second.key == b->second.key && (table == 1 || Group(a->second.name) == Group(b->second.name)))
          return true;
    return false;
  }

  // After a change through via: via stands on the record it posted (or,
  // refused, where the dataset base puts it; with its indexes off, its row
  // order misses a new record until they are on again), and the others
  // are refreshed only by a table that refreshes them.
  void Changed(TorvMemTable& via, int serial) {
    last_via_ = Index(via);
    for (int i = 0; i < 3; ++i)
      if (&Table(i) != &via && via.AttachedAutoRefresh()) at_[i] = kFollow;
    at_[Index(via)] = via.EnableIndexes() ? serial : kFollow;
  }

  // Moves via to the record serial: a table whose indexes are off may
  // miss a record added since they went off.
  bool Reach(TorvMemTable& via, int serial) {
    const bool found = via.Locate("Serial", fw::Variant(serial), 0);
    at_[Index(via)] = found ? serial : kFollow;
    if (!found) {
      EXPECT_FALSE(via.EnableIndexes()) << "record " << serial << " in table " << Index(via);
    }
    return found;
  }

  void Fill(TorvMemTable& t, int serial, const KeyedValues& v) {
    t.FieldByName("Serial").SetAsInteger(serial);
    t.FieldByName("K").SetAsInteger(v.key);
    t.FieldByName("Name").SetAsString(kNames[v.name]);
    t.FieldByName("Note").SetAsString("n" + std::to_string(Pick(100)));
  }

  // Posts the pending change of via with the values v for the record
  // serial, as the model says: refused with nothing changed, or stored.
  void Post(TorvMemTable& via, int serial, const KeyedValues& v) {
    const bool refused = Refused(v, serial);
    const std::string error = ErrorOf([&] { via.Post(); });
    ASSERT_EQ(error, refused ? kDuplicateKey : "no error")
        << "K " << v.key << " name " << kNames[v.name] << " record " << serial << " through table " << Index(via);
    if (refused) {
      via.Cancel();
      Changed(via, kFollow);
      return;
    }
    records_[serial] = v;
    Changed(via, serial);
  }

  void Add() {
    TorvMemTable& via = PickOpenTable();
    if (static_cast<int>(records_.size()) > kCrowded) return Delete();
    const KeyedValues v{Pick(kKeys), Pick(kNameCount)};
    if (Pick(2) == 0)
      via.Append();
    else
      via.Insert();
    const int serial = next_serial_++;
    Fill(via, serial, v);
    Post(via, serial, v);
  }

  void KeyChange() {
    TorvMemTable& via = PickOpenTable();
    const int serial = PickSerial(via);
    if (serial < 0) return;
    if (!Reach(via, serial)) return;
    KeyedValues v = records_[serial];
    const int what = 1 + Pick(3);
    if ((what & 1) != 0) v.key = Pick(kKeys);
    if ((what & 2) != 0) v.name = Pick(kNameCount);
    via.Edit();
    Fill(via, serial, v);
    Post(via, serial, v);
  }

  // The table edits the record it shows, whatever another table did to it
  // since: the buffer's values go back with a new note.
  void StalePost() {
    TorvMemTable& via = PickOpenTable();
    if (via.IsEmpty()) return;
    via.Edit();
    const int serial = Serial(via);
    const KeyedValues shown{via.FieldByName("K").AsInteger(), NameOf(via)};
    via.FieldByName("Note").SetAsString("stale " + std::to_string(Pick(100)));
    if (records_.count(serial) == 0) {
      ASSERT_EQ(ErrorOf([&] { via.Post(); }), "Record not found") << serial;
      via.Cancel();
      Changed(via, kFollow);
      return;
    }
    Post(via, serial, shown);
  }

  void Delete() {
    TorvMemTable& via = PickOpenTable();
    const int serial = PickSerial(via);
    if (serial < 0) return;
    if (!Reach(via, serial)) return;
    via.Delete();
    records_.erase(serial);
    Changed(via, kFollow);
  }

  // The owner deletes a record whose key another record has, so that a
  // table that judges can open or switch its indexes on again.
  void Repair() {
    const int table = 1 + Pick(2);
    for (const auto& [a, ra] : records_)
      for (const auto& [b, rb] : records_)
        if (a < b && ra.key == rb.key && (table == 1 || Group(ra.name) == Group(rb.name))) {
          ASSERT_TRUE(owner_.Locate("Serial", fw::Variant(b), 0)) << b;
          owner_.Delete();
          records_.erase(b);
          Changed(owner_, kFollow);
          return;
        }
  }

  // The table with the unique index on Name and K switches its indexes off
  // or on; switched on over equal keys, it closes.
  void SwitchIndexes() {
    const bool on = !byNameKey_.EnableIndexes();
    const bool fails = on && byNameKey_.Active() && EqualKeys(2);
    ASSERT_EQ(ErrorOf([&] { byNameKey_.SetEnableIndexes(on); }), fails ? kDuplicateKey : "no error");
    ASSERT_EQ(byNameKey_.Active(), !fails && byNameKey_.Active());
    at_[2] = kFollow;
  }

  // An attached table closes, or opens: over equal keys it judges, it does
  // not stay open.
  void CloseOrOpen() {
    const int i = 1 + Pick(2);
    TorvMemTable& t = Table(i);
    if (t.Active()) {
      // Open the longer: most steps need it open.
      if (Pick(3) == 0) t.Close();
      return;
    }
    const bool fails = t.EnableIndexes() && EqualKeys(i);
    ASSERT_EQ(ErrorOf([&] { t.Open(); }), fails ? kDuplicateKey : "no error") << "table " << i;
    ASSERT_EQ(t.Active(), !fails) << "table " << i;
    at_[i] = kFollow;
  }

  // A level begins, or ends with or without its changes. A discard brings
  // back records, maybe with keys equal to others that came while a table
  // was closed or its indexes off: a table that judges does not stay open
  // over them, and the discard says so.
  void Level() {
    if (!versioning_) return;
    TorvMemTable& via = PickOpenTable();
    for (int& at : at_) at = kFollow;
    if (levels_.empty() || (levels_.size() < 3 && Pick(3) == 0)) {
      via.TransactionBegin();
      levels_.push_back(records_);
      return;
    }
    if (Pick(2) == 0) {
      ASSERT_EQ(ErrorOf([&] { via.TransactionAccept(); }), "no error");
      levels_.pop_back();
      return;
    }
    records_ = levels_.back();
    levels_.pop_back();
    bool closes[3] = {};
    for (int i = 1; i < 3; ++i) closes[i] = Judges(Table(i)) && EqualKeys(i);
    ASSERT_EQ(ErrorOf([&] { via.TransactionDiscard(); }), closes[1] || closes[2] ? kDuplicateKey : "no error");
    for (int i = 1; i < 3; ++i) {
      if (closes[i]) {
        ASSERT_FALSE(Table(i).Active()) << "table " << i;
      }
    }
    ASSERT_EQ(owner_.GetTransactionLevel(), static_cast<int>(levels_.size()));
  }

  // The table with AutoReposition walks its unique index or its row order.
  void CurrentIndex() {
    if (!byKey_.Active()) return;
    byKey_.SetIndexName(byKey_.IndexName().empty() ? "uK" : "");
    at_[1] = kFollow;
  }

  void Move() {
    TorvMemTable& via = PickOpenTable();
    const int serial = PickSerial(via);
    if (serial < 0) return;
    Reach(via, serial);
  }

  // Each open table shows the record the model says; a table the dataset
  // base placed is followed from here on.
  void CheckCursors(int step) {
    for (int i = 0; i < 3; ++i) {
      TorvMemTable& t = Table(i);
      if (!t.Active()) continue;
      if (at_[i] >= 0) {
        ASSERT_FALSE(t.IsEmpty()) << "table " << i << " step " << step << " after " << last_op_;
        ASSERT_EQ(Serial(t), at_[i]) << "table " << i << " step " << step << " after " << last_op_ << " through "
                                     << last_via_;
      }
      at_[i] = t.IsEmpty() ? -1 : Serial(t);
    }
  }

  // Every maintained unique index of a table that judges holds each live
  // record once, in order, with no two equal keys.
  void CheckUniqueIndexes(int step) {
    for (int i = 1; i < 3; ++i) {
      TorvMemTable& t = Table(i);
      if (!Judges(t)) continue;
      for (int n = 0; n < t.GetIndexes().Count(); ++n) {
        TorvIndex& index = *t.GetIndexes().Items(n);
        if ((index.Options() & fw::ixUnique) == 0 || !index.UpToDate()) continue;
        ASSERT_EQ(index.Count(), static_cast<int>(records_.size()))
            << index.Name() << " step " << step << " after " << last_op_;
        for (int r = 1; r < index.Count(); ++r)
          ASSERT_LT(index.CompareIndexRecords(index.FieldList(), index.Record(r - 1), index.Record(r), false, false), 0)
              << index.Name() << " at " << r << " step " << step << " after " << last_op_;
      }
    }
  }

  // The owner's records are the model's.
  void CheckRecords(int step) {
    std::map<int, KeyedValues> seen;
    for (owner_.First(); !owner_.Eof(); owner_.Next()) seen[Serial(owner_)] = {owner_.FieldByName("K").AsInteger(), NameOf(owner_)};
    ASSERT_EQ(seen.size(), records_.size()) << "step " << step << " after " << last_op_;
    for (const auto& [serial, v] : records_) {
      ASSERT_EQ(seen.count(serial), 1u) << serial << " step " << step;
      EXPECT_EQ(seen[serial].key, v.key) << serial << " step " << step;
      EXPECT_EQ(seen[serial].name, v.name) << serial << " step " << step;
    }
    at_[0] = kFollow;
  }

  TorvMemTable owner_, byKey_, byNameKey_;
  std::mt19937 rng_;
  std::map<int, KeyedValues> records_;  // the live records by serial
  bool versioning_;
  std::vector<std::map<int, KeyedValues>> levels_;  // the records as each open level began
  int at_[3] = {-1, -1, -1};            // the serial each table shows; kFollow: where the table says
  int next_serial_ = 1;
  const char* last_op_ = "";
  int last_via_ = -1;
};

void RunSharedKeys(unsigned seed, bool versioning, int steps) {
  SCOPED_TRACE(::testing::Message() << "seed " << seed << (versioning ? ", versioning" : ""));
  SharedKeysRun run(seed, versioning);
  for (int step = 1; step <= steps; ++step) {
    run.Step(step);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(MemTableModel, TablesWithUniqueIndexesOfTheirOwnMatchTheModel) {
  for (unsigned seed : {11u, 12u, 13u}) {
    RunSharedKeys(seed, false, 3000);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(MemTableModel, TablesWithUniqueIndexesOfTheirOwnUnderVersioningMatchTheModel) {
  for (unsigned seed : {21u, 22u}) {
    RunSharedKeys(seed, true, 3000);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace tables
