// A test helper: gathers the start-up system information and ends with the
// detected edition code as its exit code, so that a test can run it under
// the Windows versions that Wine pretends to be.
#include "setupkit/mcl_sys_info_win.h"

int main() {
  setupkit::GatherSystemInfo();
  const setupkit::TSystemInfoValues& v = setupkit::SystemInfo();
  // The flags must agree with the code; a mismatch shows as 100.
  for (int code = 1; code <= 16; ++code)
    if (v.EditionFlags.Edition[static_cast<size_t>(code)] != (code == v.Edition)) return 100;
  return v.Edition;
}
