// The start-up system information against the platform's own answers.
#include "setupkit/mcl_sys_info_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace setupkit {
namespace {

TEST(SystemInformation, ValuesEqualThePlatformsAnswers) {
  GatherSystemInfo();
  const TSystemInfoValues& v = SystemInfo();
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_EQ(v.CpuCount, info.dwNumberOfProcessors);
  EXPECT_EQ(v.AllocationGranularity, info.dwAllocationGranularity);
  EXPECT_EQ(v.MemoryPageSize, info.dwPageSize);
  EXPECT_GT(v.CpuCount, 0u);

  OSVERSIONINFOA os{};
  os.dwOSVersionInfoSize = sizeof os;
  ASSERT_TRUE(GetVersionExA(&os));
  EXPECT_EQ(v.RunsOnNT, os.dwPlatformId == VER_PLATFORM_WIN32_NT);
  if (v.RunsOnNT) {
    EXPECT_EQ(v.KernelProductVersion, 0u);
  }

  // The edition is the classification of what the platform reports, and
  // only its flag (with the NT 3 family's) is set.
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
  TWindowsVersionFacts facts;
  facts.PlatformId = ex.dwPlatformId;
  facts.MajorVersion = ex.dwMajorVersion;
  facts.MinorVersion = ex.dwMinorVersion;
  facts.ServicePack = ex.szCSDVersion;
  facts.ServerR2Metric = [] { return static_cast<uint32_t>(GetSystemMetrics(SM_SERVERR2)); };
  facts.NativeProcessorArchitecture = [] { return uint16_t{0}; };
  facts.ProductType = [&] { return ex.wProductType; };
  EXPECT_EQ(v.Edition, DetectWindowsEdition(facts));
  EXPECT_EQ(v.Edition, DetectWindowsEdition());
  const TEditionFlags expected = EditionFlagsOf(v.Edition);
  EXPECT_EQ(v.EditionFlags.Edition, expected.Edition);
  EXPECT_EQ(v.EditionFlags.NT3, expected.NT3);

  SYSTEM_INFO native{};
  const bool hasNative = ReadNativeSystemInfo(native);
  EXPECT_EQ(hasNative, GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetNativeSystemInfo") != nullptr);
  EXPECT_EQ(native.dwPageSize, info.dwPageSize);
  EXPECT_EQ(native.dwNumberOfProcessors, info.dwNumberOfProcessors);
}

// Wine answers as the Windows version set for a program under AppDefaults;
// the probe program reports the edition it detects as its exit code.
TEST(SystemInformation, EditionsOfTheVersionsWinePretendsToBe) {
  const std::string key = "Software\\Wine\\AppDefaults\\setupkit_edition_probe.exe";
  struct Case {
    const char* version;
    DWORD edition;
  } cases[] = {{"win2k", kWin2000}, {"winxp", kWinXP}, {"win2003", kWinServer2003}, {"vista", kWinVista},
               {"win2008", kWinServer2008}, {"win7", kEditionUnknown}};
  for (const Case& c : cases) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.version),
                   static_cast<DWORD>(strlen(c.version) + 1));
    RegCloseKey(k);
    std::string line = std::string("Z:") + EDITION_PROBE_EXE;  // the Unix path as Wine's drive Z: sees it
    for (char& ch : line)
      if (ch == '/') ch = '\\';
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 999;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, c.edition) << c.version;
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

}  // namespace
}  // namespace setupkit
