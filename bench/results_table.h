// Collects the benchmark's results while Google Benchmark reports them on
// the error stream, and prints them as one table: a row per operation and
// size, a column per side, and the engine's time as a multiple of SQLite's
// and of the vector's.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include <benchmark/benchmark.h>

namespace bench {

class ResultsTable : public benchmark::ConsoleReporter {
 public:
  ResultsTable();
  void ReportRuns(const std::vector<Run>& reports) override;

  // Prints the table in Markdown: times per operation (seconds, ms or us),
  // "missing" for a side that was not measured, "failed" for a case that
  // stopped with an error.
  void Print(std::ostream& out) const;

 private:
  struct Result {
    double seconds = 0;  // per iteration
    bool failed = false;
  };
  std::map<std::string, Result> results_;  // by case name
};

// The duration in a short readable form.
std::string FormatSeconds(double seconds);

}  // namespace bench
