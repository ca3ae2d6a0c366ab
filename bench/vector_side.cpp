// The plain baseline: rows in a std::vector, the index a std::multimap from
// the upper-cased text to the row's position.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/bench_rows.h"

namespace bench {
namespace {

struct Row {
  int id;
  std::string text;
  std::string memo;
};

// The index maps each row's upper-cased text to its position in rows. It is filled only for rows
// appended while indexed is true, so indexed must be set before Fill.
struct Table {
  std::vector<Row> rows;
  std::multimap<std::string, std::size_t> index;
  bool indexed = false;

  void Append(int id, const std::string& text) {
    rows.push_back({id, text, {}});
    if (indexed) index.emplace(AsciiUpper(text), rows.size() - 1);
  }
};

// Folds only ASCII a-z before comparing; texts of different lengths are never equal.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

void Fill(Table& t, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) t.Append(static_cast<int>(i), texts[i]);
}

void AppendCase(benchmark::State& state, int rows, bool indexed) {
  const auto& texts = Texts(rows);
  for (auto _ : state) {
    // Making and freeing the table happen with the timer paused, so only Fill is timed.
    state.PauseTiming();
    auto t = std::make_unique<Table>();
    t->indexed = indexed;
    state.ResumeTiming();
    Fill(*t, texts);
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
}

void WalkCase(benchmark::State& state, int rows) {
  Table t;
  Fill(t, Texts(rows));
  for (auto _ : state) {
    std::int64_t sum = 0;
    std::size_t chars = 0;
    for (const Row& row : t.rows) {
      sum += row.id;
      const std::string text = row.text;  // a copy, as a field read gives one
      chars += text.size();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
}

void LocateCase(benchmark::State& state, int rows, bool indexed) {
  const auto& texts = Texts(rows);
  Table t;
  t.indexed = indexed;
  Fill(t, texts);
  const std::string missing = MissingKey();
  std::size_t k = 0;
  for (auto _ : state) {
    bool found = false;
    // Indexed: looks up a stored text, lowered and then upper-cased into the index's form, and
    // must find it. Unindexed: scans every row for the missing key and must not find it. Any other
    // result ends the case with an error.
    if (indexed) {
      found = t.index.find(AsciiUpper(AsciiLower(texts[k]))) != t.index.end();
    } else {
      for (const Row& row : t.rows) {
        if (SameTextNoCase(row.text, missing)) {
          found = true;
          break;
        }
      }
    }
    if (found != indexed) state.SkipWithError("wrong locate result");
    // Only the indexed lookup uses k, which moves by 7919 modulo the row count.
    k = (k + 7919) % texts.size();
  }
}

void RebuildCase(benchmark::State& state, int rows) {
  Table t;
  t.indexed = true;
  Fill(t, Texts(rows));
  for (auto _ : state) {
    // Each iteration empties the index and rebuilds it from every row.
    t.index.clear();
    for (std::size_t i = 0; i < t.rows.size(); ++i) t.index.emplace(AsciiUpper(t.rows[i].text), i);
  }
}

// Each row's storage is freed in order and the vector emptied at the end: a
// vector erased at its front row by row would move the rest every time,
// which nobody writes for a million rows.
void DeleteFrontCase(benchmark::State& state, int rows) {
  const auto& texts = Texts(rows);
  for (auto _ : state) {
    state.PauseTiming();
    Table t;
    Fill(t, texts);
    state.ResumeTiming();
    // Swapping with an empty string releases each text's storage at this point rather than when
    // the vector is cleared.
    for (Row& row : t.rows) std::string().swap(row.text);
    t.rows.clear();
  }
}

void MemoCase(benchmark::State& state) {
  const std::string memo = MemoText();
  Table t;
  t.Append(1, "memo");
  for (auto _ : state) {
    // Each iteration stores the memo in the row and copies it back out.
    t.rows[0].memo = memo;
    const std::string back = t.rows[0].memo;
    if (back.size() != memo.size()) state.SkipWithError("memo changed");
  }
}

}  // namespace

void AddVectorCases(const std::vector<int>& rowCounts) {
  // Hands the six case functions and the row counts to AddSideCases for the vector side.
  AddSideCases(Side::kVector,
               {AppendCase, WalkCase, LocateCase, RebuildCase, DeleteFrontCase, MemoCase},
               rowCounts);
}

}  // namespace bench
