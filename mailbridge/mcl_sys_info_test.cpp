/*
 * Table test for WindowsVersionCodeOf. It checks the letter and kernel rules of the Windows 95
 * family and each recognised Windows NT major/minor pair. It also checks that unlisted minors,
 * unlisted majors and platforms other than 1 and 2 give wvUnknown.
 */
#include "mailbridge/mcl_sys_info.h"

#include <gtest/gtest.h>

namespace mailbridge {
namespace {

TEST(WindowsVersionCode, MapsTheVersionData) {
  // Platforms 0 and 3 belong to neither family; the letter "C" shows that only "B" selects OSR2.
  const struct {
    std::uint32_t platform, major, minor;
    const char* servicePack;
    std::uint32_t kernel;
    int code;
  } cases[] = {
      {1, 4, 0, "", 0, wvWin95},
      {1, 4, 0, " B ", 0, wvWin95OSR2},
      {1, 4, 0, "C", 0, wvWin95},
      {1, 4, 10, "", 0, wvWin98},
      {1, 4, 10, " A ", 0, wvWin98SE},
      {1, 4, 10, "A", 0x0004005A, wvWinME},  // the kernel decides before the letter
      {1, 4, 89, "", 0, wvWin98},
      {1, 4, 90, "", 0, wvWinME},
      {1, 4, 91, "", 0, wvUnknown},
      {2, 3, 1, "", 0, wvWinNT31},
      {2, 3, 5, "", 0, wvWinNT35},
      {2, 3, 51, "", 0, wvWinNT351},
      {2, 3, 0, "", 0, wvUnknown},
      {2, 4, 0, "Service Pack 6", 0, wvWinNT4},
      {2, 5, 0, "", 0, wvWin2000},
      {2, 5, 1, "Service Pack 3", 0, wvWinXP},
      {2, 5, 2, "", 0, wvUnknown},
      {2, 6, 1, "", 0, wvUnknown},
      {0, 3, 11, "", 0, wvUnknown},
      {3, 4, 0, "", 0, wvUnknown},
  };
  // The failure message repeats the version data, as the row itself is not printed.
  for (const auto& c : cases)
    EXPECT_EQ(WindowsVersionCodeOf(c.platform, c.major, c.minor, c.servicePack, c.kernel), c.code)
        << c.platform << " " << c.major << "." << c.minor << " '" << c.servicePack << "'";
}

}  // namespace
}  // namespace mailbridge
