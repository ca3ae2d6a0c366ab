/*
 * Gathers per-iteration times from Google Benchmark runs and prints them as a Markdown table.
 * ReportRuns first lets the console reporter print each batch; the constructor points that
 * reporter at the error stream. It then keeps each iteration run under its function name, and a
 * later run with the same name replaces the earlier one. Print must come after the runs: it reads
 * the sizes from the stored names and looks up each operation, side and size by name.
 */
#include "bench/results_table.h"

#include <cstdio>
#include <iostream>
#include <set>

#include "bench/bench_cases.h"

namespace bench {

ResultsTable::ResultsTable() : benchmark::ConsoleReporter(OO_None) {
  SetOutputStream(&std::cerr);
  SetErrorStream(&std::cerr);
}

void ResultsTable::ReportRuns(const std::vector<Run>& reports) {
  benchmark::ConsoleReporter::ReportRuns(reports);
  for (const Run& run : reports) {
    if (run.run_type != Run::RT_Iteration) continue;
    Result r;
    r.failed = run.error_occurred;
    // Time per iteration: 0.5 s of real time over 1000 iterations gives 0.0005 s. With zero
    // iterations the time stays 0, and the ratios then print "-".
    if (!r.failed && run.iterations > 0) r.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    results_[run.run_name.function_name] = r;
  }
}

std::string FormatSeconds(double seconds) {
  char buf[32];
  if (seconds >= 1) std::snprintf(buf, sizeof buf, "%.2f s", seconds);
  else if (seconds >= 1e-3) std::snprintf(buf, sizeof buf, "%.1f ms", seconds * 1e3);
  else std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
  return buf;
}

void ResultsTable::Print(std::ostream& out) const {
  // The sizes measured, in order; 0 (no size) for the memo.
  std::set<int> sizes;
  // The size is the part after the last '/', so a name ending in "/1000" gives 1000. A name whose
  // last part is not a number makes std::stoi throw.
  for (const auto& entry : results_) sizes.insert(std::stoi(entry.first.substr(entry.first.rfind('/') + 1)));
  out << "| operation | rows | engine | SQLite | vector | engine / SQLite | engine / vector |\n";
  out << "|---|---:|---:|---:|---:|---:|---:|\n";
  for (const Operation& op : Operations()) {
    for (int rows : sizes) {
      const Result* found[3] = {};
      bool any = false;
      for (Side side : {Side::kEngine, Side::kSqlite, Side::kVector}) {
        const auto it = results_.find(std::string(op.key) + "/" + SideName(side) + "/" + std::to_string(rows));
        if (it != results_.end()) found[static_cast<int>(side)] = &it->second;
        any = any || it != results_.end();
      }
      // An operation that no side measured at this size prints no row.
      if (!any) continue;
      auto cell = [](const Result* r) {
        if (r == nullptr) return std::string("missing");
        return r->failed ? std::string("failed") : FormatSeconds(r->seconds);
      };
      auto ratio = [](const Result* engine, const Result* other) {
        if (engine == nullptr || other == nullptr || engine->failed || other->failed || other->seconds <= 0)
          return std::string("-");
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2fx", engine->seconds / other->seconds);
        return std::string(buf);
      };
      out << "| " << op.label << " | " << (rows == 0 ? std::string("-") : std::to_string(rows)) << " | "
          << cell(found[0]) << " | " << cell(found[1]) << " | " << cell(found[2]) << " | "
          << ratio(found[0], found[1]) << " | " << ratio(found[0], found[2]) << " |\n";
    }
  }
}

}  // namespace bench
