#include "bench/bench_cases.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "bench/bench_rows.h"

namespace bench {

const char* SideName(Side side) {
  switch (side) {
    case Side::kEngine: return "engine";
    case Side::kSqlite: return "sqlite";
    case Side::kVector: return "vector";
  }
  return "?";
}

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {kAppendPost, "append and post, no index"},
      {kAppendPostIndexed, "append and post, one index"},
      {kWalk, "walk first to end, two fields read"},
      {kLocateMissing, "locate a missing key, case-insensitive (linear)"},
      {kLocateIndexed, "locate a key through its index, case-insensitive"},
      {kIndexRebuild, "index rebuild"},
      {kDeleteFront, "delete every row from the front"},
      {kMemo, "write and read a 1 MB memo"},
  };
  return ops;
}

std::vector<int> DefaultRowCounts() { return {100000, 1000000}; }

void AddCase(const char* op, Side side, int rows, CaseFn fn, int iterations) {
  const std::string name = std::string(op) + "/" + SideName(side) + "/" + std::to_string(rows);
  auto* b = benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& state) {
    try {
      fn(state);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
  });
  b->Unit(benchmark::kMillisecond)->UseRealTime();
  if (iterations > 0) b->Iterations(iterations);
  else b->MinTime(0.5);
}

int RebuildingIterations(int rows) { return rows >= 1000000 ? 1 : 3; }

void AddSideCases(Side s, const SideCases& c, const std::vector<int>& rowCounts) {
  for (int rows : rowCounts) {
    const int fixed = RebuildingIterations(rows);
    AddCase(kAppendPost, s, rows, [c, rows](benchmark::State& st) { c.append(st, rows, false); }, fixed);
    AddCase(kAppendPostIndexed, s, rows, [c, rows](benchmark::State& st) { c.append(st, rows, true); }, fixed);
    AddCase(kWalk, s, rows, [c, rows](benchmark::State& st) { c.walk(st, rows); }, 0);
    AddCase(kLocateMissing, s, rows, [c, rows](benchmark::State& st) { c.locate(st, rows, false); }, 0);
    AddCase(kLocateIndexed, s, rows, [c, rows](benchmark::State& st) { c.locate(st, rows, true); }, 0);
    AddCase(kIndexRebuild, s, rows, [c, rows](benchmark::State& st) { c.rebuild(st, rows); }, 0);
    AddCase(kDeleteFront, s, rows, [c, rows](benchmark::State& st) { c.deleteFront(st, rows); }, fixed);
  }
  AddCase(kMemo, s, 0, [c](benchmark::State& st) { c.memo(st); }, 0);
}

const std::vector<std::string>& Texts(int rows) {
  static std::map<int, std::unique_ptr<std::vector<std::string>>> made;
  auto& texts = made[rows];
  if (!texts) {
    texts = std::make_unique<std::vector<std::string>>();
    texts->reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) texts->push_back(RowText(static_cast<std::size_t>(i)));
  }
  return *texts;
}

}  // namespace bench
