// Random runs of three tables on one storage (the owner and two attached
// tables, one with a keyed index current now and then) through nested
// transaction levels: each table adds, edits and deletes, leaves changes
// pending across the others' steps, begins, accepts and discards levels,
// edits through write streams that posts, cancels and level ends find
// still open, switches versioning and its mode, closes and opens, and
// reads files, some cut short, that another table wrote. No model of the
// records: what is checked after every step is what every path must keep,
// whatever the order of the steps: no version belongs to a level that is
// not open, the levels along a chain of versions never rise, the count of
// records kept as deleted is right, and each table's row order can be
// walked. Run natively it also runs under the sanitizers, which see any
// freed version reached.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "framework/core/streams.h"
#include "framework/data/numeric_fields.h"
#include "tables/binary_format.h"
#include "tables/mem_table_test_support.h"
#include "tables/record_storage.h"
#include "tables/text_format.h"

namespace tables {
namespace {

using testing::DeclareFields;

constexpr int kMaxSlots = 60;  // a load doubles the records: files stay small

class LevelsRun {
 public:
  explicit LevelsRun(unsigned seed) : rng_(seed) {
    DeclareFields(owner_);
    if ((seed & 1) != 0) owner_.SetPerformance(mtpfBalanced);
    owner_.AddField<fw::TAutoIncField>("Auto");
    owner_.SetEnableVersioning(true);
    owner_.SetVersioningMode(mtvmAllSinceCheckPoint);
    owner_.SetAttachedAutoRefresh((seed & 2) != 0);
    left_.SetAttachedTo(&owner_);
    right_.SetAttachedTo(&owner_);
    left_.SetAttachedAutoRefresh(false);
    right_.SetAttachedAutoRefresh((seed & 4) != 0);
    left_.IndexDefs().Add("byName", "Name", 0);
    owner_.Open();
    left_.Open();
    right_.Open();
    if ((seed & 8) != 0) left_.SetIndexName("byName");
  }

  // One step of a table picked at random; refusals are part of the run.
  void Step() {
    const int which = Pick(3);
    const int op = Pick(20);
    steps_ += " " + std::to_string(which) + ":" + std::to_string(op);
    try {
      Do(Table(which), which, op);
    } catch (const fw::Exception&) {
    }
  }

  void Check() {
    TorvCommon& storage = owner_.Storage();
    const int level = owner_.GetTransactionLevel();
    int deleted = 0;
    for (int id = 0; id < storage.RecordSlotCount(); ++id) {
      TorvRecord* record = storage.RecordInSlot(id);
      if (record == nullptr) continue;
      if (record->UpdateStatus == kStatusDeleted) ++deleted;
      int newer = level;
      for (TorvRecord* v = record; v != nullptr; v = v->PrevVersion) {
        ASSERT_GE(v->TransactionLevel, 0) << steps_;
        ASSERT_LE(v->TransactionLevel, newer) << "slot " << id << " at level " << level << ":" << steps_;
        newer = v->TransactionLevel;
      }
    }
    ASSERT_EQ(deleted, storage.DeletedCount()) << steps_;
    for (int which = 0; which < 3; ++which) {
      TorvMemTable& t = Table(which);
      if (!t.Active() || t.State() != fw::dsBrowse) continue;
      int rows = 0;
      for (t.First(); !t.Eof(); t.Next()) ++rows;
      ASSERT_EQ(rows, t.RecordCount()) << "table " << which << ":" << steps_;
    }
  }

 private:
  int Pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  TorvMemTable& Table(int which) { return which == 0 ? owner_ : which == 1 ? left_ : right_; }
  void GoSomewhere(TorvMemTable& t) {
    if (t.State() == fw::dsBrowse && t.RecordCount() > 0) t.SetRecNo(1 + Pick(t.RecordCount()));
  }
  // Typed values are posted now and then, else left pending for the others.
  void MaybePost(TorvMemTable& t) {
    if (Pick(3) != 0) t.Post();
  }

  void Do(TorvMemTable& t, int which, int op) {
    if (!t.Active()) {
      if (op < 3) t.Open();
      return;
    }
    switch (op) {
      case 0:
      case 1:
        t.Append();
        t.FieldByName("ID").SetAsInteger(next_id_++);
        t.FieldByName("Name").SetAsString(std::string(1, static_cast<char>('a' + Pick(20))));
        MaybePost(t);
        break;
      case 2:
        GoSomewhere(t);
        t.Insert();
        t.FieldByName("ID").SetAsInteger(next_id_++);
        if (Pick(2) != 0) t.FieldByName("Memo").SetAsString(std::string(static_cast<std::size_t>(Pick(50)), 'm'));
        MaybePost(t);
        break;
      case 3:
      case 4:
        if (t.IsEmpty()) break;
        GoSomewhere(t);
        t.Edit();
        // Also nothing written, as a grid posts.
        if (Pick(3) != 0) t.FieldByName("Name").SetAsString(std::string(1, static_cast<char>('a' + Pick(20))));
        if (Pick(3) != 0) t.FieldByName("Memo").SetAsString(std::string(static_cast<std::size_t>(Pick(50)), 'q'));
        MaybePost(t);
        break;
      case 5:
        if (t.State() != fw::dsBrowse) t.Post();
        break;
      case 6:
        if (t.State() != fw::dsBrowse) t.Cancel();
        break;
      case 7:
        if (t.IsEmpty() || t.State() != fw::dsBrowse) break;
        GoSomewhere(t);
        t.Delete();
        break;
      case 8:
      case 9:
        if (owner_.GetTransactionLevel() < 3) t.TransactionBegin();
        break;
      case 10:
        t.TransactionAccept();
        break;
      case 11:
      case 12:
        t.TransactionDiscard();
        break;
      case 13: {
        const int mode = Pick(4);
        owner_.SetEnableVersioning(mode != 0);
        owner_.SetVersioningMode(mode == 1 ? mtvm1SinceCheckPoint : mtvmAllSinceCheckPoint);
        break;
      }
      case 14:
        if (which != 0) {
          t.Close();
        } else if (Pick(4) == 0) {
          owner_.Close();
          owner_.Open();
          left_.Open();
          right_.Open();
        }
        break;
      case 15:
        t.Refresh();
        break;
      case 16:
      case 17:
        Load(t);
        break;
      case 18:
        t.SetStatusFilter(Pick(2) != 0 ? 0x0F : 0);
        break;
      case 19:
        StreamEdit(t);
        break;
    }
  }

  // An edit through a write stream on the memo, which a post, a cancel or
  // the end of a level may find still open; it is freed after them.
  void StreamEdit(TorvMemTable& t) {
    if (t.IsEmpty() || t.State() != fw::dsBrowse) return;
    GoSomewhere(t);
    t.Edit();
    std::unique_ptr<fw::TStream> stream =
        t.CreateBlobStream(&t.FieldByName("Memo"), Pick(2) != 0 ? fw::bmWrite : fw::bmReadWrite);
    if (Pick(3) != 0) stream->WriteBuffer("streamed", 1 + Pick(8));
    switch (Pick(5)) {
      case 0:
        t.Post();
        break;
      case 1:
        t.Cancel();
        break;
      case 2:
        t.TransactionAccept();
        break;
      case 3:
        t.TransactionDiscard();
        break;
      default:
        stream.reset();
        MaybePost(t);
        break;
    }
  }

  // table writes what it shows, older versions now and then; a table picked
  // at random reads it back, the file cut short now and then.
  void Load(TorvMemTable& table) {
    if (table.State() != fw::dsBrowse || owner_.Storage().RecordSlotCount() > kMaxSlots) return;
    TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs);
    if (Pick(2) != 0) flags = flags | SaveFlag(mtfSaveDeltas);
    const bool binary = Pick(3) != 0;
    fw::TMemoryStream file;
    if (binary)
      WriteBinaryFormat(table, file, flags);
    else
      WriteTextFormat(table, file, flags);
    if (Pick(4) == 0) file.SetSize(file.Size() * 2 / 3);
    file.SetPosition(0);
    TorvMemTable& into = Table(Pick(3));
    if (!into.Active() || into.State() != fw::dsBrowse) return;
    if (binary)
      ReadBinaryFormat(into, file);
    else
      ReadTextFormat(into, file);
  }

  TorvMemTable owner_;
  TorvMemTable left_;
  TorvMemTable right_;
  std::mt19937 rng_;
  int next_id_ = 1;
  std::string steps_;  // "table:step" of the run so far, for a failure's report
};

TEST(LevelsOfThreeTables, RandomRunsKeepEveryVersionInAnOpenLevel) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    LevelsRun run(seed);
    for (int step = 0; step < 400; ++step) {
      run.Step();
      run.Check();
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tables
