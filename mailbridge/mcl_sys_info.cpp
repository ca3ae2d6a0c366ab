/*
 * Maps the version data the system reports to an MclWindowsVersion code. The platform chooses the
 * family, and the major and minor version, service-pack letter and kernel product version then
 * choose the release.
 */
#include "mailbridge/mcl_sys_info.h"

#include "framework/core/text_trim.h"

namespace mailbridge {

int WindowsVersionCodeOf(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor,
                         const std::string& servicePack, std::uint32_t kernelProductVersion) {
  if (platformId == 1) {
    // Trimming lets " B " and " A " match, as the system may pad the letter.
    const std::string sp = fw::Trim(servicePack);
    if (minor < 10) return sp == "B" ? wvWin95OSR2 : wvWin95;
    if (minor < 90) {
      // On the Windows 95 family, a minor below 90 with this kernel product version still yields
      // Windows ME. For example, minor 10 with "A" and this kernel gives wvWinME rather than
      // wvWin98SE.
      if (kernelProductVersion == 0x0004005A) return wvWinME;  // kernel 4.90
      return sp == "A" ? wvWin98SE : wvWin98;
    }
    // Any minor above 90 on this family is unknown.
    if (minor == 90) return wvWinME;
    return wvUnknown;
  }
  if (platformId == 2) {
    switch (major) {
      case 3:
        if (minor == 1) return wvWinNT31;
        if (minor == 5) return wvWinNT35;
        if (minor == 51) return wvWinNT351;
        return wvUnknown;
      case 4:
        return wvWinNT4;
      case 5:
        if (minor == 0) return wvWin2000;
        if (minor == 1) return wvWinXP;
        return wvUnknown;
      default:
        return wvUnknown;
    }
  }
  return wvUnknown;
}

}  // namespace mailbridge
