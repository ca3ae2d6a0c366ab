// The setup's start-up system information, portable part: the Windows
// edition classifier and the edition flags. It is the setup's own and not
// the mail bridge's version code, whose rules differ. The values gathered at
// start-up are in mcl_sys_info_win.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace setupkit {

// Windows edition codes.
using TWindowsEdition = uint8_t;
inline constexpr TWindowsEdition kEditionUnknown = 0;
inline constexpr TWindowsEdition kWin95 = 1;
inline constexpr TWindowsEdition kWin95OSR2 = 2;
inline constexpr TWindowsEdition kWin98 = 3;
inline constexpr TWindowsEdition kWin98SE = 4;
inline constexpr TWindowsEdition kWinME = 5;
inline constexpr TWindowsEdition kWinNT31 = 6;
inline constexpr TWindowsEdition kWinNT35 = 7;
inline constexpr TWindowsEdition kWinNT351 = 8;
inline constexpr TWindowsEdition kWinNT4 = 9;
inline constexpr TWindowsEdition kWin2000 = 10;
inline constexpr TWindowsEdition kWinXP = 11;
inline constexpr TWindowsEdition kWinServer2003 = 12;
inline constexpr TWindowsEdition kWinXP64 = 13;
inline constexpr TWindowsEdition kWinServer2003R2 = 14;
inline constexpr TWindowsEdition kWinVista = 15;
inline constexpr TWindowsEdition kWinServer2008 = 16;

// What the classifier reads of the running Windows. The last three are asked
// only for the editions that need them, so they are callbacks.
struct TWindowsVersionFacts {
  uint32_t PlatformId = 0;        // 1 the Windows 95 family, 2 NT
  uint32_t MajorVersion = 0;
  uint32_t MinorVersion = 0;
  std::string ServicePack;        // the service-pack text as reported
  uint32_t KernelProductVersion = 0;
  // The system metric 89 (non-zero on the R2 server build).
  std::function<uint32_t()> ServerR2Metric;
  // The native processor architecture (0 is x86).
  std::function<uint16_t()> NativeProcessorArchitecture;
  // The product type of the extended version record (1 workstation), or 0
  // when that record cannot be read.
  std::function<uint8_t()> ProductType;
};

// Classifies the running Windows; 0 when it is none of the known editions.
TWindowsEdition DetectWindowsEdition(const TWindowsVersionFacts& facts);

// One flag per edition code 1-16 (index = code; index 0 unused) and one for
// the NT 3 family.
struct TEditionFlags {
  std::array<bool, 17> Edition{};
  bool NT3 = false;
};

// The flags of a detected edition: its own flag, for the NT 3 editions also
// the NT 3 family flag, and for NT 3.51 also NT 3.5; none for code 0.
TEditionFlags EditionFlagsOf(TWindowsEdition code);

}  // namespace setupkit
