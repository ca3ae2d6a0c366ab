/*
 * Writes and reads the double's call log: FormatHostCallLogLine joins an entry into TAB-separated
 * columns, ParseHostCallLogLine splits one line back into an entry, and ReadHostCallLog parses
 * every non-empty line of a file.
 */
#include "testing/host/host_call_log.h"

#include "testing/host/host_text.h"

namespace testing {

std::string FormatHostCallLogLine(const HostCallLogEntry& entry) {
  std::string line(1, entry.route);
  line += "\t" + EscapeHostText(entry.operation) + "\t" + entry.result + "\t";
  // All types share one column, separated by blanks, e.g. types 0008 and 0003 give "0008 0003".
  for (size_t i = 0; i < entry.types.size(); ++i) line += (i ? " " : "") + entry.types[i];
  for (const std::string& v : entry.values) line += "\t" + EscapeHostText(v);
  return line;
}

HostCallLogEntry ParseHostCallLogLine(const std::string& line) {
  const std::vector<std::string> parts = SplitHostColumns(line);
  HostCallLogEntry e;
  // A line with fewer than four columns, or with a route column that is not exactly one character,
  // leaves the default entry with route '?'.
  if (parts.size() < 4 || parts[0].size() != 1) return e;
  e.route = parts[0][0];
  // A column whose escapes do not decode is kept as its raw text.
  e.operation = UnescapeHostText(parts[1]).value_or(parts[1]);
  e.result = parts[2];
  size_t s = 0;
  // Splits the types column at each blank; an empty column gives no types, and "0008 600C" gives
  // two.
  while (s < parts[3].size()) {
    size_t blank = parts[3].find(' ', s);
    e.types.push_back(parts[3].substr(s, blank == std::string::npos ? std::string::npos : blank - s));
    if (blank == std::string::npos) break;
    s = blank + 1;
  }
  for (size_t i = 4; i < parts.size(); ++i) e.values.push_back(UnescapeHostText(parts[i]).value_or(parts[i]));
  return e;
}

std::vector<HostCallLogEntry> ReadHostCallLog(const std::string& path) {
  std::vector<HostCallLogEntry> entries;
  // A file that cannot be read counts as empty text and gives no entries.
  for (const std::string& line : HostFileLines(ReadHostFile(path).value_or(std::string())))
    if (!line.empty()) entries.push_back(ParseHostCallLogLine(line));
  return entries;
}

}  // namespace testing
