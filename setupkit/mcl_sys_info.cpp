/*
 * Classifies the Windows edition from version facts and expands an edition code into flags. The
 * classifier branches on platform, then on the major and minor version, and it calls the optional
 * callbacks only on the 5.2 and 6.0 paths. The flags give one entry per code, plus NT 3 family
 * flags.
 */
#include "setupkit/mcl_sys_info.h"

namespace setupkit {

namespace {
// Only spaces are trimmed, so " C " becomes "C". A text made only of spaces becomes empty.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// An empty ProductType callback counts as not a workstation, as does a product type other than 1.
bool IsWorkstation(const TWindowsVersionFacts& f) { return f.ProductType != nullptr && f.ProductType() == 1; }
}  // namespace

TWindowsEdition DetectWindowsEdition(const TWindowsVersionFacts& f) {
  const std::string sp = Trimmed(f.ServicePack);
  if (f.PlatformId == 1) {
    // The service-pack letters are compared exactly, so "c" gives plain kWin95.
    if (f.MinorVersion < 10) return sp == "B" || sp == "C" ? kWin95OSR2 : kWin95;
    if (f.MinorVersion < 90) {
      // This kernel product version selects ME before the service-pack letters are looked at, even
      // for minor versions below 90.
      if (f.KernelProductVersion == 0x4005A) return kWinME;
      return sp == "A" || sp == "B" ? kWin98SE : kWin98;
    }
    return f.MinorVersion == 90 ? kWinME : kEditionUnknown;
  }
  if (f.PlatformId != 2) return kEditionUnknown;
  switch (f.MajorVersion) {
    case 3:
      return f.MinorVersion == 1 ? kWinNT31 : f.MinorVersion == 5 ? kWinNT35 : f.MinorVersion == 51 ? kWinNT351 : kEditionUnknown;
    case 4:
      return kWinNT4;
    case 5:
      if (f.MinorVersion == 0) return kWin2000;
      if (f.MinorVersion == 1) return kWinXP;
      if (f.MinorVersion != 2) return kEditionUnknown;
      // The R2 metric is checked first, so an R2 server never reaches the XP x64 test.
      if (f.ServerR2Metric != nullptr && f.ServerR2Metric() != 0) return kWinServer2003R2;
      // XP x64 needs a non-x86 native architecture and a workstation product type. For example,
      // architecture 9 with product type 1 gives kWinXP64, while architecture 0 with product type
      // 1 stays kWinServer2003.
      if (f.NativeProcessorArchitecture != nullptr && f.NativeProcessorArchitecture() != 0 && IsWorkstation(f))
        return kWinXP64;
      return kWinServer2003;
    case 6:
      if (f.MinorVersion != 0) return kEditionUnknown;
      return IsWorkstation(f) ? kWinVista : kWinServer2008;
    default:
      return kEditionUnknown;
  }
}

TEditionFlags EditionFlagsOf(TWindowsEdition code) {
  TEditionFlags flags;
  // Codes above 16 return no flags, which keeps the index within the 17-entry array.
  if (code == kEditionUnknown || code > kWinServer2008) return flags;
  flags.Edition[code] = true;
  if (code >= kWinNT31 && code <= kWinNT351) flags.NT3 = true;
  // NT 3.51 also sets the NT 3.5 flag, so a check for 3.5 accepts 3.51 too.
  if (code == kWinNT351) flags.Edition[kWinNT35] = true;
  return flags;
}

}  // namespace setupkit
