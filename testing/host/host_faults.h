// Faults of the host double that a test switches on.
//
// The switches are read afresh at every call from the environment variable
// MON2KDBE_FAULTS and, when the environment variable MON2KDBE_CONTROL names
// a file, from that file's text as well (a test can change the file while a
// program under test runs). Switches are separated by commas, blanks or line
// breaks; letter case is ignored. A switch may name one table (":table",
// the base name as given to Open); without it, it applies to every table.
//
//   register           DllRegisterServer writes nothing, returns SELFREG_E_CLASS
//   unregister         DllUnregisterServer removes nothing, returns SELFREG_E_CLASS
//   create             the class factory refuses to make an object (E_FAIL)
//   open[:table]       Open returns 1 (refused)
//   missing:table      Open returns 2, as for a table without its file
//   post[:table]       Post returns 1 and saves nothing
//   setindex[:table]   SetIndex returns 1
//   seekmiss[:table]   SeekKeys with more than one key returns 4 (not found),
//                      the cursor on the first record of the first key
//   fail:operation     the operation (as named in the call log, e.g.
//                      fail:RecordCount, fail:Value.get) fails with E_FAIL
//                      and the description "Injected failure" ("fail" alone:
//                      every operation)
#pragma once

#include <string>
#include <vector>

namespace testing {

class HostFaults {
 public:
  // Parses switches written as above.
  explicit HostFaults(const std::string& text);
  // True when switch name is on for table (table may be empty: then only a
  // switch without a table matches).
  bool Has(const std::string& name, const std::string& table = std::string()) const;

 private:
  struct Switch {
    std::string name;   // upper case
    std::string table;  // upper case; empty = every table
  };
  std::vector<Switch> switches_;
};

}  // namespace testing
