/*
 * Parses fault-switch text into name and table pairs and answers whether a switch is on for a
 * table, comparing both in upper case.
 */
#include "testing/host/host_faults.h"

#include "testing/host/host_text.h"

namespace testing {

HostFaults::HostFaults(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    // Any comma, blank, TAB, CR or LF ends an item; runs of separators give empty items, which are
    // skipped.
    size_t end = text.find_first_of(", \t\r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string item = HostUpper(text.substr(i, end - i));
    if (!item.empty()) {
      // Only the first colon splits, so "missing:a:b" names the table "A:B".
      size_t colon = item.find(':');
      if (colon == std::string::npos)
        switches_.push_back({item, std::string()});
      else
        switches_.push_back({item.substr(0, colon), item.substr(colon + 1)});
    }
    i = end + 1;
  }
}

bool HostFaults::Has(const std::string& name, const std::string& table) const {
  std::string n = HostUpper(name), t = HostUpper(table);
  for (const Switch& s : switches_)
    if (s.name == n && (s.table.empty() || s.table == t)) return true;
  return false;
}

}  // namespace testing
