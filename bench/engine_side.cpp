// The table engine the way the programs use it: fields declared in code,
// Append/Post, First/Next with field reads, Locate, Delete, a memo written
// and read as text. The index is a case-insensitive definition on the text;
// the three-index table adds the number and the text with case.
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench_cases.h"
#include "bench/bench_rows.h"
#include "framework/data/blob_field.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/mem_table.h"

namespace bench {
namespace {

using Table = std::unique_ptr<tables::TorvMemTable>;
// The name under which the case-insensitive text index is defined, selected and looked up again.
constexpr const char* kIndexName = "ixText";

// Takes 0, 1 or 3 for indexes: 1 adds the case-insensitive text index, and 3 also adds ID and the
// case-sensitive text. All fields and index definitions are added before Open.
Table MakeTable(int indexes, bool memo = false) {
  auto t = std::make_unique<tables::TorvMemTable>();
  t->AddField<fw::TIntegerField>("ID");
  t->AddField<fw::TStringField>("Text", static_cast<int>(kTextSize));
  if (memo) t->AddField<fw::TMemoField>("Memo");
  if (indexes >= 1) t->IndexDefs().Add(kIndexName, "Text", fw::ixCaseInsensitive);
  if (indexes >= 3) {
    t->IndexDefs().Add("ixID", "ID", {});
    t->IndexDefs().Add("ixTextCase", "Text", {});
  }
  t->Open();
  return t;
}

// Fills rows from up to, but not including, to, with each ID equal to the text's position. Both
// fields are looked up once, outside the loop.
void AppendRows(tables::TorvMemTable& t, const std::vector<std::string>& texts, std::size_t from, std::size_t to) {
  fw::TField& id = t.FieldByName("ID");
  fw::TField& text = t.FieldByName("Text");
  for (std::size_t i = from; i < to; ++i) {
    t.Append();
    id.SetAsInteger(static_cast<int>(i));
    text.SetAsString(texts[i]);
    t.Post();
  }
}

// Fills the table untimed, for cases that time only later work.
Table Filled(int rows, int indexes) {
  Table t = MakeTable(indexes);
  const auto& texts = Texts(rows);
  AppendRows(*t, texts, 0, texts.size());
  return t;
}

double Append(int rows, int indexes) {
  const auto& texts = Texts(rows);
  Table t = MakeTable(indexes);
  // The texts and the empty table are made before the clock starts, so only the appends and posts
  // are timed.
  const double start = Now();
  AppendRows(*t, texts, 0, texts.size());
  const double seconds = SecondsSince(start);
  Check(t->RecordCount() == rows, "rows lost");
  return seconds;
}

double AppendPost(int rows) { return Append(rows, 0); }
double AppendPostIndexed(int rows) { return Append(rows, 1); }
double AppendPostThree(int rows) { return Append(rows, 3); }

double Walk(int rows) {
  Table t = Filled(rows, 0);
  fw::TField& id = t->FieldByName("ID");
  fw::TField& text = t->FieldByName("Text");
  std::int64_t sum = 0;
  std::size_t chars = 0;
  // SecondsPerRun repeats the walk until its minimum time passes, so sum and chars add up over
  // every run.
  const double seconds = SecondsPerRun([&] {
    for (t->First(); !t->Eof(); t->Next()) {
      sum += id.AsInteger();
      chars += text.AsString().size();
    }
  });
  // chars is therefore a multiple of rows times 40, not equal to it: three walks of 100000 rows
  // read 12000000 characters.
  Check(chars % (static_cast<std::size_t>(rows) * kTextSize) == 0 && sum > 0, "walk missed rows");
  return seconds;
}

double LocateMissing(int rows) {
  Table t = Filled(rows, 0);
  const fw::Variant missing(MissingKey());
  // The table has no index, so each locate runs through the rows. MissingKey holds '#', which no
  // row holds, so any hit fails the check.
  return SecondsPerRun([&] { Check(!t->Locate("Text", missing, fw::loCaseInsensitive), "found a missing key"); });
}

double LocateIndexed(int rows) {
  const auto& texts = Texts(rows);
  Table t = Filled(rows, 1);
  t->SetIndexName(kIndexName);
  std::size_t k = 0;
  return SecondsPerRun([&] {
    for (int n = 0; n < 1000; ++n) {
      // Lower-casing the mixed-case text means a match needs case folding.
      Check(t->Locate("Text", fw::Variant(AsciiLower(texts[k])), fw::loCaseInsensitive), "key not found");
      // Stepping by 7919 modulo the size spreads the keys over the table (0, 7919, 15838, ...).
      // Dividing by 1000 gives seconds per locate.
      k = (k + 7919) % texts.size();
    }
  }) / 1000;
}

double Rebuild(int rows) {
  Table t = Filled(rows, 1);
  tables::TorvIndex* index = t->GetIndexes().FindByName(kIndexName);
  Check(index != nullptr, "index missing");
  const double seconds = SecondsPerRun([&] {
    // The lock is scoped to the lambda body, so it is taken and released once per reload.
    tables::TorvStorageLock lock(t->Storage());
    index->ReloadIndex();
  });
  Check(index->Count() == rows, "index lost rows");
  return seconds;
}

double EditMoves(int rows) {
  Table t = Filled(rows, 1);
  fw::TField& text = t->FieldByName("Text");
  const int edits = EditedRowCount(rows);
  const double start = Now();
  // Each pass edits the current record, then steps ten records; the Eof guard stops stepping at
  // the table's end.
  t->First();
  for (int i = 0; i < edits; ++i) {
    t->Edit();
    // Record i gets the text of row i*10+rows, which no existing row holds.
    text.SetAsString(EditedText(static_cast<std::size_t>(i) * 10, rows));
    t->Post();
    for (int k = 0; k < 10 && !t->Eof(); ++k) t->Next();
  }
  const double seconds = SecondsSince(start);
  // The count is checked after the clock stops.
  Check(t->RecordCount() == rows, "rows lost");
  return seconds;
}

double InsertMiddle(int rows) {
  const auto& texts = Texts(rows);
  const std::size_t half = texts.size() / 2;
  Table t = MakeTable(0);
  AppendRows(*t, texts, 0, half);
  fw::TField& id = t->FieldByName("ID");
  fw::TField& text = t->FieldByName("Text");
  const double start = Now();
  // With 100000 rows, half is 50000 and the cursor goes to record 25001. The check below requires
  // the last insert, ID rows-1, to sit at that same position.
  t->SetRecNo(MiddleStart(rows) + 1);
  for (std::size_t i = half; i < texts.size(); ++i) {
    t->Insert();
    id.SetAsInteger(static_cast<int>(i));
    text.SetAsString(texts[i]);
    t->Post();
  }
  const double seconds = SecondsSince(start);
  Check(t->RecordCount() == rows, "rows lost");
  t->SetRecNo(MiddleStart(rows) + 1);
  Check(id.AsInteger() == rows - 1, "the last insert is not in the middle");
  return seconds;
}

double DeleteFront(int rows) {
  Table t = Filled(rows, 0);
  const double start = Now();
  t->First();
  // The cursor is never moved; the count check expects each Delete to remove the current record,
  // leaving none.
  for (int i = 0; i < rows; ++i) t->Delete();
  const double seconds = SecondsSince(start);
  Check(t->RecordCount() == 0, "rows left");
  return seconds;
}

double DeleteMiddle(int rows) {
  Table t = Filled(rows, 0);
  const double start = Now();
  t->SetRecNo(MiddleStart(rows) + 1);
  // With 100000 rows this deletes 50000 records starting at record 25001. The check then expects
  // the cursor on ID 75000, which is 25000 plus 50000.
  for (int i = 0; i < rows / 2; ++i) t->Delete();
  const double seconds = SecondsSince(start);
  Check(t->RecordCount() == rows - rows / 2, "wrong rows left");
  Check(t->FieldByName("ID").AsInteger() == MiddleStart(rows) + rows / 2, "deleted the wrong rows");
  return seconds;
}

// The row count is ignored. One row is appended untimed, then each run writes the 1 MB memo and
// reads it back.
double Memo(int) {
  const std::string memo = MemoText();
  Table t = MakeTable(0, true);
  t->Append();
  t->FieldByName("ID").SetAsInteger(1);
  t->Post();
  fw::TField& field = t->FieldByName("Memo");
  return SecondsPerRun([&] {
    t->Edit();
    field.SetAsString(memo);
    t->Post();
    Check(field.AsString().size() == memo.size(), "memo changed");
  });
}

double BytesPerRow(int rows) {
  // Making the texts before the baseline keeps the cached texts out of the figure.
  Texts(rows);
  const std::size_t before = HeapInUse();
  Table t = Filled(rows, 1);
  // The table is still alive here. 25000000 bytes over 100000 rows gives 250 bytes per row.
  return static_cast<double>(HeapInUse() - before) / rows;
}

}  // namespace

const SideCases& EngineCases() {
  // Positional initialisation: the order must match the declaration order of SideCases' members.
  static const SideCases cases = {AppendPost, AppendPostIndexed, AppendPostThree, Walk,
                                  LocateMissing, LocateIndexed, Rebuild, EditMoves,
                                  InsertMiddle, DeleteFront, DeleteMiddle, Memo,
                                  BytesPerRow};
  return cases;
}

}  // namespace bench
