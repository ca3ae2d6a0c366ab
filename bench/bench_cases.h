// The benchmark's cases: each operation on each side (the table engine,
// SQLite in memory, a plain std::vector) for each row count, registered
// with Google Benchmark under the name "operation/side/rows".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

enum class Side { kEngine, kSqlite, kVector };

// The side's name in case names and the table's columns.
const char* SideName(Side side);

struct Operation {
  const char* key;    // the case name's first part
  const char* label;  // the table's text
};

// The operations in the table's order.
const std::vector<Operation>& Operations();

// The table sizes measured unless the command line names others.
std::vector<int> DefaultRowCounts();

// One iteration of a case: the state's timer runs around the measured work.
using CaseFn = std::function<void(benchmark::State& state)>;

// Registers a case; the memo case, which has no table size, has rows 0. An
// exception out of fn marks the case failed. With iterations 0 Google Benchmark chooses how often to
// run it; cases that rebuild their table between iterations (pausing the
// timer) give a fixed count. REQUIRES: op is a key of Operations().
void AddCase(const char* op, Side side, int rows, CaseFn fn, int iterations);

// How often a case that rebuilds its table runs at this size.
int RebuildingIterations(int rows);

// The texts of rows 0 .. rows-1, made once per size.
const std::vector<std::string>& Texts(int rows);

// One side's work for each operation.
struct SideCases {
  void (*append)(benchmark::State& state, int rows, bool indexed);
  void (*walk)(benchmark::State& state, int rows);
  void (*locate)(benchmark::State& state, int rows, bool indexed);
  void (*rebuild)(benchmark::State& state, int rows);
  void (*deleteFront)(benchmark::State& state, int rows);
  void (*memo)(benchmark::State& state);
};

// Registers every operation of one side for the given sizes.
void AddSideCases(Side side, const SideCases& cases, const std::vector<int>& rowCounts);

// Registration of each side's cases for the given sizes.
void AddEngineCases(const std::vector<int>& rowCounts);
void AddSqliteCases(const std::vector<int>& rowCounts);
void AddVectorCases(const std::vector<int>& rowCounts);

// Operation keys.
inline constexpr const char* kAppendPost = "append_post";
inline constexpr const char* kAppendPostIndexed = "append_post_index";
inline constexpr const char* kWalk = "walk";
inline constexpr const char* kLocateMissing = "locate_missing";
inline constexpr const char* kLocateIndexed = "locate_indexed";
inline constexpr const char* kIndexRebuild = "index_rebuild";
inline constexpr const char* kDeleteFront = "delete_front";
inline constexpr const char* kMemo = "memo_1mb";

}  // namespace bench
