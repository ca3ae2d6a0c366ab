// System queries of the mail bridge: the Windows version code (a pure
// function, portable) and, on Windows, environment expansion, the temporary
// folder, a process's main window and the system values gathered once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace mailbridge {

// Windows version codes: 0 not recognised, then the systems in order.
enum MclWindowsVersion : int {
  wvUnknown = 0,
  wvWin95 = 1,
  wvWin95OSR2 = 2,
  wvWin98 = 3,
  wvWin98SE = 4,
  wvWinME = 5,
  wvWinNT31 = 6,
  wvWinNT35 = 7,
  wvWinNT351 = 8,
  wvWinNT4 = 9,
  wvWin2000 = 10,
  wvWinXP = 11,
};

// The version code for the system's version data: platform identifier (1 the
// Windows 95 family, 2 Windows NT), major and minor version, service-pack
// text, and the kernel's product version (the high word pair of kernel32's
// fixed version record; read on the Windows 95 family only).
int WindowsVersionCodeOf(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor,
                         const std::string& servicePack, std::uint32_t kernelProductVersion);

#if defined(_WIN32)

// Values gathered once, on first use, before anything reads them.
struct MclSystemInfo {
  std::uint32_t ProcessorCount = 0;
  std::uint32_t PageSize = 0;
  std::uint32_t AllocationGranularity = 0;
  bool SystemIsNT = false;
  // kernel32's dwProductVersionMS on the Windows 95 family; 0 on Windows NT.
  std::uint32_t KernelProductVersion = 0;
  // VersionFlags[code] is set for this system's version code 1..11; index 0
  // is unused.
  std::array<bool, 12> VersionFlags{};
  bool IsWinNT3 = false;  // one of the three Windows NT 3 versions
};
const MclSystemInfo& SystemInfo();

// This system's version code (WindowsVersionCodeOf its version data).
int WindowsVersionCode();

// Expands %NAME% references in text through the system. On success text
// becomes the expansion and true is returned; on failure text stays.
bool ExpandEnvironmentText(std::string& text);

// The system's temporary folder without its trailing backslash; empty when
// the system gives none.
std::string TempFolderPath();

// The first top-level window, in the system's enumeration order, that belongs
// to the process and could be its main window: visible, without an owner
// (or owned by the desktop window), and either not a tool window or marked as
// an application window. Null when there is none.
HWND FindProcessMainWindow(DWORD processId);

#endif

}  // namespace mailbridge
