// The setup's start-up system information: facts about the machine and the
// Windows edition, gathered once when the program starts (GatherSystemInfo)
// and read-only afterwards. Nothing in the setup's own run reads them; they
// serve any part that needs them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "setupkit/mcl_sys_info.h"

namespace setupkit {

// The values; all 0 or false until GatherSystemInfo has run.
struct TSystemInfoValues {
  uint32_t CpuCount = 0;
  uint32_t AllocationGranularity = 0;
  uint32_t MemoryPageSize = 0;
  bool RunsOnNT = false;
  // On the Windows 95 family only: the high product-version word pair of
  // kernel32.dll's version record; 0 on NT or when it cannot be read.
  uint32_t KernelProductVersion = 0;
  TWindowsEdition Edition = kEditionUnknown;
  TEditionFlags EditionFlags;
};

// The process-wide values.
const TSystemInfoValues& SystemInfo();

// Fills the values from the running system. Runs at program start, before
// the forms exist (user-interface thread); may run again, with the same result.
void GatherSystemInfo();

// Classifies the running Windows from its version data; reads the kernel
// product version of the gathered values.
TWindowsEdition DetectWindowsEdition();

// Fills `info` through GetNativeSystemInfo when kernel32.dll has it (true),
// else through GetSystemInfo (false).
bool ReadNativeSystemInfo(SYSTEM_INFO& info);

}  // namespace setupkit
