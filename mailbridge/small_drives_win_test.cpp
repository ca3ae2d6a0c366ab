// Text files on drives that refuse a write: a small full drive and a
// read-only one (testing/drives). No file is left that would pass for the
// text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/exceptions.h"
#include "mailbridge/mcl_file_utils.h"
#include "mailbridge/mcl_strings.h"
#include "testing/drives/small_drives.h"

namespace mailbridge {
namespace {

namespace drives = ::testing::drives;

TEST(WriteTextFileOnSmallDrives, ARefusedWriteRaisesAndLeavesNoFile) {
  SKIP_WITHOUT_SMALL_DRIVES();
  const struct {
    const char* name;
    std::string file;
    std::string text;
    bool createError;  // the file cannot even be made
  } cases[] = {
      {"full drive, a small text", drives::FullDrive() + "MclMapi.htm", "<p>Dobrý den</p>", false},
      {"full drive, a large text", drives::FullDrive() + "MclMapi.htm", std::string(300000, 'x'), false},
      {"read-only drive", drives::ReadOnlyDrive() + "MclMapi.htm", "<p>Dobrý den</p>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const drives::TFilledDrive filled;
    try {
      WriteTextFile(c.file, c.text);
      ADD_FAILURE() << "no error";
    } catch (const fw::EFCreateError& e) {
      EXPECT_TRUE(c.createError) << e.Message();
    } catch (const fw::EWriteError& e) {
      EXPECT_FALSE(c.createError);
      EXPECT_EQ(e.Message(), "Stream write error");
    }
    EXPECT_FALSE(FileOrFolderFound(c.file));
  }
}

}  // namespace
}  // namespace mailbridge
