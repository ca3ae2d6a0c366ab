/*
 * Checks the edition classifier through a table of version facts, one per edition and per border
 * case, and checks the flags derived from an edition code.
 */
#include "setupkit/mcl_sys_info.h"

#include <gtest/gtest.h>

namespace setupkit {
namespace {

TEST(DetectWindowsEdition, ClassifiesEveryKnownEdition) {
  struct Case {
    uint32_t platform, major, minor;
    std::string sp;
    uint32_t kernel;
    uint32_t r2;
    uint16_t arch;
    uint8_t product;
    TWindowsEdition expected;
  } cases[] = {
      {1, 4, 0, "", 0, 0, 0, 0, kWin95},
      {1, 4, 0, " C ", 0, 0, 0, 0, kWin95OSR2},
      {1, 4, 0, "B", 0, 0, 0, 0, kWin95OSR2},
      {1, 4, 0, "c", 0, 0, 0, 0, kWin95},  // letters are compared exactly
      {1, 4, 10, "", 0, 0, 0, 0, kWin98},
      {1, 4, 10, " A", 0, 0, 0, 0, kWin98SE},
      {1, 4, 10, "B", 0, 0, 0, 0, kWin98SE},
      {1, 4, 10, "", 0x4005A, 0, 0, 0, kWinME},
      {1, 4, 90, "", 0, 0, 0, 0, kWinME},
      {1, 4, 91, "", 0, 0, 0, 0, kEditionUnknown},
      {2, 3, 1, "", 0, 0, 0, 0, kWinNT31},
      {2, 3, 5, "", 0, 0, 0, 0, kWinNT35},
      {2, 3, 51, "", 0, 0, 0, 0, kWinNT351},
      {2, 3, 2, "", 0, 0, 0, 0, kEditionUnknown},
      {2, 4, 0, "Service Pack 6", 0, 0, 0, 0, kWinNT4},
      {2, 5, 0, "", 0, 0, 0, 0, kWin2000},
      {2, 5, 1, "", 0, 0, 0, 0, kWinXP},
      {2, 5, 2, "", 0, 0, 0, 3, kWinServer2003},
      {2, 5, 2, "", 0, 1, 0, 1, kWinServer2003R2},
      {2, 5, 2, "", 0, 0, 9, 1, kWinXP64},
      {2, 5, 2, "", 0, 0, 9, 3, kWinServer2003},
      {2, 5, 2, "", 0, 0, 0, 1, kWinServer2003},  // x86 workstation 5.2 is not XP x64
      {2, 5, 3, "", 0, 0, 0, 0, kEditionUnknown},
      {2, 6, 0, "", 0, 0, 0, 1, kWinVista},
      {2, 6, 0, "", 0, 0, 0, 3, kWinServer2008},
      {2, 6, 0, "", 0, 0, 0, 0, kWinServer2008},  // no extended record
      {2, 6, 1, "", 0, 0, 0, 1, kEditionUnknown},
      {2, 10, 0, "", 0, 0, 0, 1, kEditionUnknown},
      {3, 5, 1, "", 0, 0, 0, 0, kEditionUnknown},
  };
  // Each case builds a fresh facts record, so callbacks from the previous case never carry over.
  for (const Case& c : cases) {
    TWindowsVersionFacts f;
    f.PlatformId = c.platform;
    f.MajorVersion = c.major;
    f.MinorVersion = c.minor;
    f.ServicePack = c.sp;
    f.KernelProductVersion = c.kernel;
    // The lambdas capture c by reference; c stays valid because DetectWindowsEdition calls them
    // before the loop moves on.
    f.ServerR2Metric = [&] { return c.r2; };
    f.NativeProcessorArchitecture = [&] { return c.arch; };
    f.ProductType = [&] { return c.product; };
    // The message prints the platform, version and service-pack text, so a failing row can be
    // found in the table.
    EXPECT_EQ(DetectWindowsEdition(f), c.expected)
        << c.platform << " " << c.major << "." << c.minor << " '" << c.sp << "'";
  }
}

TEST(DetectWindowsEdition, EditionFlags) {
  // NT 3.51 gets its own flag, the NT 3.5 flag and the family flag, but not the NT 3.1 flag.
  TEditionFlags nt351 = EditionFlagsOf(kWinNT351);
  EXPECT_TRUE(nt351.Edition[kWinNT351]);
  EXPECT_TRUE(nt351.Edition[kWinNT35]);
  EXPECT_FALSE(nt351.Edition[kWinNT31]);
  EXPECT_TRUE(nt351.NT3);

  TEditionFlags xp = EditionFlagsOf(kWinXP);
  // Apart from the NT 3 editions, exactly one flag is set, at the code's own index.
  for (int code = 0; code <= 16; ++code) EXPECT_EQ(xp.Edition[code], code == kWinXP) << code;
  EXPECT_FALSE(xp.NT3);

  // Code 0 yields an all-false record, with index 0 unused.
  TEditionFlags none = EditionFlagsOf(kEditionUnknown);
  for (bool f : none.Edition) EXPECT_FALSE(f);
  EXPECT_FALSE(none.NT3);
}

}  // namespace
}  // namespace setupkit
