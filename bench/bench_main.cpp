// The benchmark command: runs every case with its sides interleaved (engine,
// SQLite, floor, engine, ...) a number of rounds, so that the machine's load
// falls on every side alike, then prints the machine and the table of
// medians, their ratios and their growth from one size to the next.
//   table_bench [--rows=N,N...] [--sides=engine,sqlite,floor] [--rounds=N] [--cases=KEY,KEY...]
#include <malloc.h>
#include <sqlite3.h>
#include <sys/utsname.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_cases.h"

namespace {

using bench::Operation;
using bench::Side;

// Empty items are dropped, so "1000,,5000," gives two items.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

std::string FirstLineWith(const char* path, const std::string& prefix) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // rfind from position 0 is a starts-with test.
    if (line.rfind(prefix, 0) == 0) {
      const auto colon = line.find(':');
      // Skips the colon and the one character after it: "model name\t: X" gives "X". A line
      // without a colon is returned whole.
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  // Also returned when the file cannot be opened, since the first getline fails.
  return "unknown";
}

std::string LoadAverage() {
  std::string load;
  std::getline(std::ifstream("/proc/loadavg") >> std::ws, load);
  // Cuts at the third space, keeping the three load averages: "0.52 0.40 0.35 1/234 5678" gives
  // "0.52 0.40 0.35".
  return load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1));
}

void PrintMachine(std::ostream& out, const std::string& loadBefore, const std::string& loadAfter, int rounds) {
  utsname u{};
  uname(&u);
  const std::time_t now = std::time(nullptr);
  char when[32];
  // gmtime gives UTC, which matches the format's label.
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  out << "- Machine: " << FirstLineWith("/proc/cpuinfo", "model name") << ", "
      << std::thread::hardware_concurrency() << " logical CPUs, " << u.sysname << " " << u.release << " "
      << u.machine << "\n"
      << "- Build: g++ " << __VERSION__ << ", release; SQLite " << sqlite3_libversion()
      << " in memory; load average before the run " << loadBefore << ", after " << loadAfter << "\n"
      << "- Run: " << when << ", one thread, " << rounds
      << " rounds of each case at the largest size and, at a smaller size, as many times more as it is "
         "smaller (at most ten times more), the sides interleaved; every figure is the median of its rounds. "
         "A time is "
         "one operation on a table of that many rows: the whole fill, walk, rebuild, edit, insertion or "
         "deletion; one locate; one memo written and read back. Growth: this size's median over the previous "
         "size's, engine / SQLite / floor.\n\n";
}

// One side's results for one operation and size. Once error is set, later rounds skip the cell, so
// it keeps the first failure.
struct Cell {
  std::vector<double> values;
  std::string error;
  double Median() const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    // Takes the median of a sorted copy, averaging the middle two on an even count: {3,1,4,2}
    // gives (2+3)/2 = 2.5. An empty cell gives 0.
    return v.empty() ? 0 : (v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
  }
  // A cell that ran nothing is not Ok, so its ratios print "-".
  bool Ok() const { return error.empty() && !values.empty(); }
};

std::string FormatValue(double value, bench::Unit unit) {
  char buf[32];
  // Bytes print whole. Times scale down: 0.0042 gives "4.2 ms", and 0.00000035 gives "0.35 us".
  if (unit == bench::Unit::kBytes) std::snprintf(buf, sizeof buf, "%.0f B", value);
  else if (value >= 1) std::snprintf(buf, sizeof buf, "%.2f s", value);
  else if (value >= 1e-3) std::snprintf(buf, sizeof buf, "%.1f ms", value * 1e3);
  else std::snprintf(buf, sizeof buf, "%.2f us", value * 1e6);
  return buf;
}

std::string Ratio(const Cell* a, const Cell* b) {
  // Prints "-" when either cell is absent, failed or empty, or the divisor's median is not
  // positive.
  if (a == nullptr || b == nullptr || !a->Ok() || !b->Ok() || b->Median() <= 0) return "-";
  char buf[32];
  // Engine 2.0 s over SQLite 0.5 s prints "4.00x".
  std::snprintf(buf, sizeof buf, "%.2fx", a->Median() / b->Median());
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays in the process, so that every round but the first
  // runs on memory already mapped, at every size alike. Left to itself the
  // allocator keeps up to 64 MB: a table of 10^5 rows is refilled in place,
  // one of 10^6 rows has its pages mapped and zeroed afresh each round.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  std::vector<int> rowCounts = bench::DefaultRowCounts();
  std::vector<Side> sides = {Side::kEngine, Side::kSqlite, Side::kFloor};
  std::vector<std::string> only;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rows=", 0) == 0) {
      rowCounts.clear();
      // stoi throws on text that is not a number; nothing here catches it, so the program ends.
      for (const std::string& n : SplitCommas(arg.substr(7))) rowCounts.push_back(std::stoi(n));
    } else if (arg.rfind("--sides=", 0) == 0) {
      sides.clear();
      for (const std::string& name : SplitCommas(arg.substr(8))) {
        bool known = false;
        // Repeating a name adds the side again, and it is then measured twice per round into the
        // same cell.
        for (Side s : {Side::kEngine, Side::kSqlite, Side::kFloor}) {
          if (name == bench::SideName(s)) {
            sides.push_back(s);
            known = true;
          }
        }
        if (!known) {
          std::cerr << "unknown side " << name << "\n";
          return 1;
        }
      }
    } else if (arg.rfind("--rounds=", 0) == 0) {
      // Zero or a negative count still gives one round.
      rounds = std::max(1, std::stoi(arg.substr(9)));
    } else if (arg.rfind("--cases=", 0) == 0) {
      // Keys that match no operation select nothing; if none match, only the header is printed.
      only = SplitCommas(arg.substr(8));
    } else {
      std::cerr << "usage: table_bench [--rows=N,N...] [--sides=engine,sqlite,floor] [--rounds=N] "
                   "[--cases=KEY,...]\n";
      return 1;
    }
  }
  // Ascending order makes back() the largest size, which the round scale divides by.
  std::sort(rowCounts.begin(), rowCounts.end());

  // Indexed by the Side enumerator's value, so this order must stay engine, SQLite, floor.
  const bench::SideCases* sideCases[bench::kSideCount] = {&bench::EngineCases(), &bench::SqliteCases(),
                                                          &bench::FloorCases()};
  const std::string loadBefore = LoadAverage();
  // results[operation key][rows][side]
  std::map<std::string, std::map<int, std::map<Side, Cell>>> results;
  for (const Operation& op : bench::Operations()) {
    if (!only.empty() && std::find(only.begin(), only.end(), op.key) == only.end()) continue;
    // An unsized operation runs once, under size 0, which prints as "-".
    const std::vector<int> sizes = op.sized ? rowCounts : std::vector<int>{0};
    for (int rows : sizes) {
      auto& row = results[op.key][rows];
      // A smaller size runs briefly, so the machine's moments weigh more on
      // it; more rounds steady its median, which every growth figure divides by.
      const int scale = rows > 0 ? std::clamp(rowCounts.back() / rows, 1, 10) : 1;
      for (int round = 0; round < rounds * scale; ++round) {
        for (Side side : sides) {
          // The member pointer picks this operation's Measure out of the side's table.
          const bench::Measure measure = sideCases[static_cast<int>(side)]->*op.measure;
          Cell& cell = row[side];
          // A side without this work still gets an empty cell, printed "-".
          if (measure == nullptr || !cell.error.empty()) continue;
          try {
            // Progress goes to stderr, so stdout carries only the report.
            cell.values.push_back(measure(rows));
            std::cerr << op.key << "/" << bench::SideName(side) << "/" << rows << " round " << round + 1 << ": "
                      << FormatValue(cell.values.back(), op.unit) << "\n";
          } catch (const std::exception& e) {
            cell.error = e.what();
            std::cerr << op.key << "/" << bench::SideName(side) << "/" << rows << " failed: " << e.what() << "\n";
          }
        }
      }
    }
  }

  // The load after the run is read once every round is done.
  PrintMachine(std::cout, loadBefore, LoadAverage(), rounds);
  std::cout << "| operation | rows | engine | SQLite | floor | engine / SQLite | engine / floor | growth |\n"
            << "|---|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const Operation& op : bench::Operations()) {
    const auto found = results.find(op.key);
    if (found == results.end()) continue;
    // Reset for each operation, so growth never compares two different operations.
    const std::map<Side, Cell>* previous = nullptr;
    // The map yields sizes in ascending order, so previous is always the next smaller size.
    for (const auto& [rows, cells] : found->second) {
      auto cellOf = [&](const std::map<Side, Cell>& m, Side s) -> const Cell* {
        const auto it = m.find(s);
        return it == m.end() ? nullptr : &it->second;
      };
      auto text = [&](Side s) {
        const Cell* c = cellOf(cells, s);
        // A side left out by --sides has no cell at all.
        if (c == nullptr) return std::string("missing");
        if (!c->error.empty()) return "failed (" + c->error + ")";
        return c->values.empty() ? std::string("-") : FormatValue(c->Median(), op.unit);
      };
      std::string growth = "-";
      if (previous != nullptr) {
        growth.clear();
        for (Side s : {Side::kEngine, Side::kSqlite, Side::kFloor}) {
          if (!growth.empty()) growth += " / ";
          // Growth is this size's median over the previous size's: 0.8 s over 0.07 s prints
          // "11.43x".
          growth += Ratio(cellOf(cells, s), cellOf(*previous, s));
        }
      }
      std::cout << "| " << op.label << " | " << (rows == 0 ? std::string("-") : std::to_string(rows)) << " | "
                << text(Side::kEngine) << " | " << text(Side::kSqlite) << " | " << text(Side::kFloor) << " | "
                << Ratio(cellOf(cells, Side::kEngine), cellOf(cells, Side::kSqlite)) << " | "
                << Ratio(cellOf(cells, Side::kEngine), cellOf(cells, Side::kFloor)) << " | " << growth << " |\n";
      // The address stays valid because map nodes never move and results is not changed while
      // printing.
      previous = &cells;
    }
  }
  return 0;
}
