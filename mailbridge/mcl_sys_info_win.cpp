/*
 * Windows side of the system queries. SystemInfo fills one MclSystemInfo on first use: processor
 * and memory figures from GetSystemInfo, the platform from GetVersionExA and, on the Windows 95
 * family only, kernel32's product version from its fixed version record. The version data then
 * goes through WindowsVersionCodeOf to set one version flag. The remaining functions wrap single
 * system calls: environment expansion with size checks, the temporary folder without its trailing
 * backslash, and a top-level window enumeration that stops at the first main-window candidate of a
 * process.
 */
#include <windows.h>

#include <vector>

#include "mailbridge/mcl_file_utils.h"
#include "mailbridge/mcl_strings.h"
#include "mailbridge/mcl_sys_info.h"

namespace mailbridge {

namespace {

OSVERSIONINFOA VersionData() {
  OSVERSIONINFOA version{};
  // GetVersionExA requires the structure's size to be filled in before the call.
  version.dwOSVersionInfoSize = sizeof version;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  GetVersionExA(&version);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  return version;
}

int VersionCodeOf(const OSVERSIONINFOA& version, std::uint32_t kernelProductVersion) {
  // szCSDVersion is a fixed char array. Taking all of it and then cutting at the first zero never
  // reads past the array, even if no zero ends it.
  std::string servicePack(version.szCSDVersion, sizeof version.szCSDVersion);
  CutAtNul(servicePack);
  return WindowsVersionCodeOf(version.dwPlatformId, version.dwMajorVersion,
                              version.dwMinorVersion, servicePack, kernelProductVersion);
}

MclSystemInfo GatherSystemInfo() {
  MclSystemInfo info;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  info.ProcessorCount = system.dwNumberOfProcessors;
  info.PageSize = system.dwPageSize;
  info.AllocationGranularity = system.dwAllocationGranularity;

  const OSVERSIONINFOA version = VersionData();
  info.SystemIsNT = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  if (!info.SystemIsNT) {
    VS_FIXEDFILEINFO fixed{};
    const std::string kernel = ReadModuleFileName(GetModuleHandleA("kernel32.dll"));
    // If the version record cannot be read, KernelProductVersion stays 0, so the service-pack
    // letter alone decides between 98 and 98 SE.
    if (ReadFixedVersionInfo(kernel, fixed)) info.KernelProductVersion = fixed.dwProductVersionMS;
  }
  const int code = VersionCodeOf(version, info.KernelProductVersion);
  // Code 0 (unknown) sets no flag; codes 1..11 index the 12-element array directly.
  if (code > 0) info.VersionFlags[static_cast<size_t>(code)] = true;
  info.IsWinNT3 = code == wvWinNT31 || code == wvWinNT35 || code == wvWinNT351;
  return info;
}

struct MainWindowSearch {
  DWORD processId;
  HWND found;
};

// Returning TRUE continues the enumeration; FALSE stops it at the first window that passes every
// test.
BOOL CALLBACK CheckMainWindowCandidate(HWND wnd, LPARAM param) {
  auto* search = reinterpret_cast<MainWindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(wnd, &owner);
  if (owner != search->processId || !IsWindowVisible(wnd)) return TRUE;
  const HWND ownerWnd = GetWindow(wnd, GW_OWNER);
  // A window owned by the desktop window counts as unowned.
  if (ownerWnd != nullptr && ownerWnd != GetDesktopWindow()) return TRUE;
  const LONG exStyle = GetWindowLongA(wnd, GWL_EXSTYLE);
  if ((exStyle & WS_EX_TOOLWINDOW) != 0 && (exStyle & WS_EX_APPWINDOW) == 0) return TRUE;
  search->found = wnd;
  return FALSE;
}

}  // namespace

const MclSystemInfo& SystemInfo() {
  // A function-local static is initialised once, on the first call; later calls return the same
  // object.
  static const MclSystemInfo info = GatherSystemInfo();
  return info;
}

// The version data is read again on each call, but the kernel product version comes from the
// cached SystemInfo.
int WindowsVersionCode() { return VersionCodeOf(VersionData(), SystemInfo().KernelProductVersion); }

bool ExpandEnvironmentText(std::string& text) {
  // The system expands at most this many characters, its zero included;
  // asked for more it reports the size it would need and fills nothing.
  constexpr DWORD kLimit = 32767;
  // A text already at the limit cannot fit together with its terminating zero.
  if (text.size() >= kLimit) return false;
  // With a null buffer and size 0, the call only reports the size the expansion needs, its zero
  // included; 0 means it failed.
  const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (needed == 0 || needed > kLimit) return false;
  // One spare byte: the ANSI form may report a size one short.
  std::vector<char> buffer(static_cast<size_t>(needed) + 2, '\0');
  const DWORD written =
      ExpandEnvironmentStringsA(text.c_str(), buffer.data(), static_cast<DWORD>(buffer.size() - 1));
  // A result larger than the size given means the buffer was too small, so text is left unchanged.
  if (written == 0 || written > buffer.size() - 1) return false;
  // written counts the terminating zero; CutAtNul then removes it and anything after it.
  text.assign(buffer.data(), written);
  CutAtNul(text);
  return true;
}

std::string TempFolderPath() {
  char buffer[MAX_PATH + 2] = {};
  // On success the result is the length without the zero; a result above the buffer size is the
  // size the path would need.
  const DWORD length = GetTempPathA(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH + 1) return std::string();
  return DropTrailingBackslash(std::string(buffer, length));
}

HWND FindProcessMainWindow(DWORD processId) {
  MainWindowSearch search{processId, nullptr};
  // The address of the local search record travels through LPARAM; found stays null when no window
  // passes.
  EnumWindows(CheckMainWindowCandidate, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace mailbridge
