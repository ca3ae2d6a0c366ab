// The floor: the plainest C++ that does each job, what the engine is
// measured against. Rows in a std::vector; an index is a vector of row
// pointers, each beside the key of its text's first letters, sorted with the
// engine's own collation (std::sort to build or rebuild it, lower_bound to
// search it), the texts compared only where the keys are equal. Work that a vector can only do row
// by row in quadratic time is done the way one would write it, in one step:
// an index is sorted once after the rows are in, rows in the middle go in
// or out as one range, and moved rows are sorted in again.
#include <algorithm>
#include <cstdint>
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

// An index entry: the row and the key of its text in the index's order.
struct Entry {
  std::uint64_t key;
  const Row* row;
};
using Index = std::vector<Entry>;

// The engine's order of its text indexes (CompareStringA's 1/2/3).
template <bool IgnoreCase>
bool TextLess(const Entry& a, const Entry& b) {
  if (a.key != b.key && a.key != 0 && b.key != 0) return a.key < b.key;
  return tables::CompareLocaleText(kLocale, IgnoreCase, a.row->text.data(), a.row->text.size(),
                                   b.row->text.data(), b.row->text.size()) == 1;
}
constexpr auto TextLessNoCase = TextLess<true>;
constexpr auto TextLessCase = TextLess<false>;
bool IdLess(const Entry& a, const Entry& b) { return a.row->id < b.row->id; }

Entry EntryOf(const Row& row, bool ignoreCase) {
  return {tables::LocaleTextKey(kLocale, ignoreCase, row.text.data(), row.text.size()), &row};
}

std::vector<Row> Filled(int rows) {
  const auto& texts = Texts(rows);
  std::vector<Row> table;
  for (std::size_t i = 0; i < texts.size(); ++i) table.push_back({static_cast<int>(i), texts[i]});
  return table;
}

Index Sorted(const std::vector<Row>& table, bool (*less)(const Entry&, const Entry&)) {
  const bool ignoreCase = less == TextLessNoCase;
  Index index;
  index.reserve(table.size());
  for (const Row& row : table) index.push_back(less == IdLess ? Entry{0, &row} : EntryOf(row, ignoreCase));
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
      const Entry entry = EntryOf(key, true);
      const auto it = std::lower_bound(index.begin(), index.end(), entry, TextLessNoCase);
      Check(it != index.end() && !TextLessNoCase(entry, *it), "key not found");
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
                             [&](const Entry& e) {
                               if (edited[static_cast<std::size_t>(e.row - table.data())] == 0) return false;
                               moved.push_back(EntryOf(*e.row, true));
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
