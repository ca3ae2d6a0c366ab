/*
 * Holds what the sides share: the side names, the table of operations that ties each key to a
 * SideCases member pointer, the default sizes, row texts cached per size, a check that throws on a
 * wrong result, steady-clock time and a heap figure from glibc's mallinfo2. The command walks
 * Operations() and reads each side's Measure through the member pointer. The engine and floor
 * sides call Texts before starting their clocks, so making texts is never timed.
 */
#include "bench/bench_cases.h"

#include <malloc.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>

#include "bench/bench_rows.h"

namespace bench {

const char* SideName(Side side) {
  switch (side) {
    case Side::kEngine: return "engine";
    case Side::kSqlite: return "sqlite";
    case Side::kFloor: return "floor";
  }
  // Reached only for a value outside the three enumerators, such as one cast from an integer.
  return "?";
}

const std::vector<Operation>& Operations() {
  // Built once, on the first call. This order is the printed table's order, and the last field is
  // false only for the memo, which runs at one size.
  static const std::vector<Operation> ops = {
      {"append_post", "append and post, no index", &SideCases::appendPost, Unit::kSeconds, true},
      {"append_post_index", "append and post, one index", &SideCases::appendPostIndexed, Unit::kSeconds, true},
      {"append_post_three", "append and post, three indexes", &SideCases::appendPostThree, Unit::kSeconds, true},
      {"walk", "walk first to end, two fields read", &SideCases::walk, Unit::kSeconds, true},
      {"locate_missing", "locate a missing key, case-insensitive (linear)", &SideCases::locateMissing,
       Unit::kSeconds, true},
      {"locate_indexed", "locate a key through its index, case-insensitive", &SideCases::locateIndexed,
       Unit::kSeconds, true},
      {"index_rebuild", "index rebuild", &SideCases::rebuild, Unit::kSeconds, true},
      {"edit_moves", "edit a tenth of the rows, each moving in the index", &SideCases::editMoves, Unit::kSeconds,
       true},
      {"insert_middle", "insert half the rows in the middle of row order", &SideCases::insertMiddle,
       Unit::kSeconds, true},
      {"delete_front", "delete every row from the front", &SideCases::deleteFront, Unit::kSeconds, true},
      {"delete_middle", "delete the middle half of the rows", &SideCases::deleteMiddle, Unit::kSeconds, true},
      {"memo_1mb", "write and read a 1 MB memo", &SideCases::memo, Unit::kSeconds, false},
      {"bytes_per_row", "memory per row, one index (bytes)", &SideCases::bytesPerRow, Unit::kBytes, true},
  };
  return ops;
}

std::vector<int> DefaultRowCounts() { return {100000, 1000000}; }

const std::vector<std::string>& Texts(int rows) {
  // Entries are never erased, so a returned reference stays valid for the program's life;
  // made[rows] inserts a null pointer for a new size.
  static std::map<int, std::unique_ptr<std::vector<std::string>>> made;
  auto& texts = made[rows];
  if (!texts) {
    texts = std::make_unique<std::vector<std::string>>();
    texts->reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) texts->push_back(RowText(static_cast<std::size_t>(i)));
  }
  return *texts;
}

// The index is past the table's last row: with rows 100000, row 30 gets RowText(100030), a text
// that no row of that table holds.
std::string EditedText(std::size_t i, int rows) { return RowText(i + static_cast<std::size_t>(rows)); }

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double SecondsSince(double start) { return Now() - start; }

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  // Counts bytes in handed-out chunks plus bytes in separately mapped blocks, so large allocations
  // count too.
  return info.uordblks + info.hblkhd;
}

}  // namespace bench
