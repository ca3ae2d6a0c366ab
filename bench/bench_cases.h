// The benchmark's cases: each operation done by each side (the table engine,
// SQLite in memory, and the floor, the plainest C++ that does the job) on a
// table of a given number of rows. A side's work for one case builds what it
// needs untimed and returns the measure of its timed part.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

enum class Side { kEngine, kSqlite, kFloor };
inline constexpr int kSideCount = 3;

// The side's name on the command line and in the table's columns.
const char* SideName(Side side);

// What a case measures: seconds of one operation, or bytes of memory.
enum class Unit { kSeconds, kBytes };

// A side's work for one case on a table of rows rows (ignored by cases
// without a size). Returns seconds, or bytes per row. Throws on a wrong
// result.
using Measure = double (*)(int rows);

// One side's work for every operation. Null where a side has no such work.
struct SideCases {
  Measure appendPost;         // append and post every row, no index
  Measure appendPostIndexed;  // ... with one case-insensitive index on the text
  Measure appendPostThree;    // ... with three indexes
  Measure walk;               // first to end, both fields read
  Measure locateMissing;      // one case-insensitive locate of a missing key, no index
  Measure locateIndexed;      // one case-insensitive locate through the index
  Measure rebuild;            // one rebuild of the index
  Measure editMoves;          // a tenth of the rows get a new text that moves them in the index
  Measure insertMiddle;       // the second half of the rows inserted at the middle of row order
  Measure deleteFront;        // every row deleted from the front
  Measure deleteMiddle;       // the middle half of the rows deleted
  Measure memo;               // a 1 MB memo written and read back
  Measure bytesPerRow;        // memory per row, one index
};

const SideCases& EngineCases();
const SideCases& SqliteCases();
const SideCases& FloorCases();

struct Operation {
  const char* key;                // the name that --cases= selects by
  const char* label;              // the table's text
  Measure SideCases::*measure;    // each side's work
  Unit unit;
  bool sized;                     // false: one size only (the memo)
};

// The operations in the table's order.
const std::vector<Operation>& Operations();

// The table sizes measured unless the command line names others.
std::vector<int> DefaultRowCounts();

// The texts of rows 0 .. rows-1, made once per size.
const std::vector<std::string>& Texts(int rows);

// The edited text of row i in the edit case: a text of another row, so
// that the record moves in the index.
std::string EditedText(std::size_t i, int rows);

// Runs op at least once and until minSeconds have passed; returns the
// seconds of one run.
template <class Op>
double SecondsPerRun(Op op, double minSeconds = 0.2);

// Seconds since start on a steady clock.
double SecondsSince(double start);
double Now();

// Throws what when ok is false: a side that did the wrong work.
void Check(bool ok, const char* what);

// Bytes of heap in use by the process (every allocator call counted).
std::size_t HeapInUse();

// Rows in the middle case: the first half is filled, the second half
// inserted (or, deleting, taken away) at this row-order position.
inline int MiddleStart(int rows) { return rows / 4; }
inline int EditedRowCount(int rows) { return rows / 10; }

template <class Op>
double SecondsPerRun(Op op, double minSeconds) {
  const double start = Now();
  int runs = 0;
  double elapsed = 0;
  do {
    op();
    ++runs;
    elapsed = SecondsSince(start);
  } while (elapsed < minSeconds);
  return elapsed / runs;
}

}  // namespace bench
