// The floor: the plainest C++ that does each job, what the engine is
// measured against. Rows in a std::vector; an index is a vector of row
// pointers sorted with the engine's own collation (std::sort to build or
// rebuild it, lower_bound to search it). Work that a vector can only do row
// by row in quadratic time is done the way one would write it, in one step:
// an index is sorted once after the rows are in, rows in the middle go in
// or out as one range, and moved rows are sorted in again.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/bench_rows.h"
#include "tables/collation.h"

namespace bench {
namespace {

struct Row {
  int id;
  std::string text;
};

constexpr int kLocale = 1024;  // the tables' default locale

// The engine's order of its case-insensitive index (CompareStringA's 1/2/3).
bool TextLessNoCase(const Row* a, const Row* b) {
  return tables::CompareLocaleText(kLocale, true, a->text.data(), a->text.size(), b->text.data(),
                                   b->text.size()) == 1;
}
bool TextLessCase(const Row* a, const Row* b) {
  return tables::CompareLocaleText(kLocale, false, a->text.data(), a->text.size(), b->text.data(),
                                   b->text.size()) == 1;
}
bool IdLess(const Row* a, const Row* b) { return a->id < b->id; }

using Index = std::vector<const Row*>;

std::vector<Row> Filled(int rows) {
  const auto& texts = Texts(rows);
  std::vector<Row> table;
  for (std::size_t i = 0; i < texts.size(); ++i) table.push_back({static_cast<int>(i), texts[i]});
  return table;
}

Index Sorted(const std::vector<Row>& table, bool (*less)(const Row*, const Row*)) {
  Index index;
  index.reserve(table.size());
  for (const Row& row : table) index.push_back(&row);
  std::sort(index.begin(), index.end(), less);
  return index;
}

double Append(int rows, int indexes) {
  const auto& texts = Texts(rows);
  std::vector<Row> table;
  std::vector<Index> built;
  const double start = Now();
  for (std::size_t i = 0; i < texts.size(); ++i) table.push_back({static_cast<int>(i), texts[i]});
  if (indexes >= 1) built.push_back(Sorted(table, TextLessNoCase));
  if (indexes >= 3) {
    built.push_back(Sorted(table, IdLess));
    built.push_back(Sorted(table, TextLessCase));
  }
  const double seconds = SecondsSince(start);
  Check(table.size() == texts.size(), "rows lost");
  return seconds;
}

double AppendPost(int rows) { return Append(rows, 0); }
double AppendPostIndexed(int rows) { return Append(rows, 1); }
double AppendPostThree(int rows) { return Append(rows, 3); }

double Walk(int rows) {
  const std::vector<Row> table = Filled(rows);
  std::int64_t sum = 0;
  std::size_t chars = 0;
  const double seconds = SecondsPerRun([&] {
    for (const Row& row : table) {
      sum += row.id;
      const std::string text = row.text;  // a copy, as a field read gives one
      chars += text.size();
    }
  });
  Check(chars % (static_cast<std::size_t>(rows) * kTextSize) == 0 && sum > 0, "walk missed rows");
  return seconds;
}

double LocateMissing(int rows) {
  const std::vector<Row> table = Filled(rows);
  const Row missing{0, MissingKey()};
  return SecondsPerRun([&] {
    bool found = false;
    for (const Row& row : table) {
      if (tables::CompareLocaleText(kLocale, true, row.text.data(), row.text.size(), missing.text.data(),
                                    missing.text.size()) == 2) {
        found = true;
        break;
      }
    }
    Check(!found, "found a missing key");
  });
}

double LocateIndexed(int rows) {
  const auto& texts = Texts(rows);
  const std::vector<Row> table = Filled(rows);
  const Index index = Sorted(table, TextLessNoCase);
  std::size_t k = 0;
  return SecondsPerRun([&] {
    for (int n = 0; n < 1000; ++n) {
      const Row key{0, AsciiLower(texts[k])};
      const auto it = std::lower_bound(index.begin(), index.end(), &key, TextLessNoCase);
      Check(it != index.end() && !TextLessNoCase(&key, *it), "key not found");
      k = (k + 7919) % texts.size();
    }
  }) / 1000;
}

double Rebuild(int rows) {
  const std::vector<Row> table = Filled(rows);
  Index index;
  const double seconds = SecondsPerRun([&] { index = Sorted(table, TextLessNoCase); });
  Check(index.size() == table.size(), "index lost rows");
  return seconds;
}

double EditMoves(int rows) {
  std::vector<Row> table = Filled(rows);
  Index index = Sorted(table, TextLessNoCase);
  const int edits = EditedRowCount(rows);
  const double start = Now();
  // The edited rows leave the index, get their texts and are merged back.
  std::vector<char> edited(table.size(), 0);
  for (int i = 0; i < edits; ++i) {
    Row& row = table[static_cast<std::size_t>(i) * 10];
    row.text = EditedText(static_cast<std::size_t>(i) * 10, rows);
    edited[static_cast<std::size_t>(i) * 10] = 1;
  }
  Index moved;
  index.erase(std::remove_if(index.begin(), index.end(),
                             [&](const Row* r) {
                               if (edited[static_cast<std::size_t>(r - table.data())] == 0) return false;
                               moved.push_back(r);
                               return true;
                             }),
              index.end());
  std::sort(moved.begin(), moved.end(), TextLessNoCase);
  const auto middle = static_cast<std::ptrdiff_t>(index.size());
  index.insert(index.end(), moved.begin(), moved.end());
  std::inplace_merge(index.begin(), index.begin() + middle, index.end(), TextLessNoCase);
  const double seconds = SecondsSince(start);
  Check(index.size() == table.size(), "rows lost");
  return seconds;
}

double InsertMiddle(int rows) {
  const auto& texts = Texts(rows);
  const std::size_t half = texts.size() / 2;
  std::vector<Row> table;
  for (std::size_t i = 0; i < half; ++i) table.push_back({static_cast<int>(i), texts[i]});
  const double start = Now();
  std::vector<Row> inserted;
  inserted.reserve(texts.size() - half);
  for (std::size_t i = texts.size(); i-- > half;) inserted.push_back({static_cast<int>(i), texts[i]});
  table.insert(table.begin() + MiddleStart(rows), std::make_move_iterator(inserted.begin()),
               std::make_move_iterator(inserted.end()));
  const double seconds = SecondsSince(start);
  Check(table.size() == texts.size() && table[static_cast<std::size_t>(MiddleStart(rows))].id == rows - 1,
        "the last insert is not in the middle");
  return seconds;
}

double DeleteFront(int rows) {
  std::vector<Row> table = Filled(rows);
  const double start = Now();
  table.clear();
  return SecondsSince(start);
}

double DeleteMiddle(int rows) {
  std::vector<Row> table = Filled(rows);
  const double start = Now();
  const auto from = table.begin() + MiddleStart(rows);
  table.erase(from, from + rows / 2);
  const double seconds = SecondsSince(start);
  Check(table[static_cast<std::size_t>(MiddleStart(rows))].id == MiddleStart(rows) + rows / 2,
        "deleted the wrong rows");
  return seconds;
}

double Memo(int) {
  const std::string memo = MemoText();
  std::string stored;
  return SecondsPerRun([&] {
    stored = memo;
    const std::string back = stored;
    Check(back.size() == memo.size(), "memo changed");
  });
}

double BytesPerRow(int rows) {
  Texts(rows);
  const std::size_t before = HeapInUse();
  const std::vector<Row> table = Filled(rows);
  const Index index = Sorted(table, TextLessNoCase);
  return static_cast<double>(HeapInUse() - before) / rows;
}

}  // namespace

const SideCases& FloorCases() {
  static const SideCases cases = {AppendPost, AppendPostIndexed, AppendPostThree, Walk,
                                  LocateMissing, LocateIndexed, Rebuild, EditMoves,
                                  InsertMiddle, DeleteFront, DeleteMiddle, Memo,
                                  BytesPerRow};
  return cases;
}

}  // namespace bench
