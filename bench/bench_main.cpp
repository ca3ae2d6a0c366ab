// The benchmark command: runs every case (Google Benchmark's report goes to
// the error stream), then prints the machine and the table of results.
//   table_bench [--rows=N,N...] [--sides=engine,sqlite,vector] [--benchmark_...]
#include <sqlite3.h>
#include <sys/utsname.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/results_table.h"

namespace {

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
    if (line.rfind(prefix, 0) == 0) {
      const auto colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  return "unknown";
}

void PrintMachine(std::ostream& out, const std::string& loadBefore) {
  utsname u{};
  uname(&u);
  const std::time_t now = std::time(nullptr);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  out << "- Machine: " << FirstLineWith("/proc/cpuinfo", "model name") << ", "
      << std::thread::hardware_concurrency() << " logical CPUs, " << u.sysname << " " << u.release << " "
      << u.machine << "\n"
      << "- Build: g++ " << __VERSION__ << ", release; SQLite " << sqlite3_libversion()
      << " in memory; load average before the run " << loadBefore << "\n"
      << "- Run: " << when << ", one thread. A time is one operation on a table of that many rows: the "
      << "whole fill, walk, rebuild or emptying; one locate; one memo written and read back.\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> rowCounts = bench::DefaultRowCounts();
  std::vector<std::string> sides = {"engine", "sqlite", "vector"};
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rows=", 0) == 0) {
      rowCounts.clear();
      for (const std::string& n : SplitCommas(arg.substr(7))) rowCounts.push_back(std::stoi(n));
    } else if (arg.rfind("--sides=", 0) == 0) {
      sides = SplitCommas(arg.substr(8));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;

  for (const std::string& side : sides) {
    if (side == "engine") bench::AddEngineCases(rowCounts);
    else if (side == "sqlite") bench::AddSqliteCases(rowCounts);
    else if (side == "vector") bench::AddVectorCases(rowCounts);
    else {
      std::cerr << "unknown side " << side << "\n";
      return 1;
    }
  }

  std::string load;
  std::getline(std::ifstream("/proc/loadavg") >> std::ws, load);
  load = load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1));
  bench::ResultsTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  PrintMachine(std::cout, load);
  table.Print(std::cout);
  return 0;
}
