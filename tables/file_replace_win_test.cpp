// What a replaced table file keeps on Windows: its attributes, and a
// read-only file is refused, in the four ways a table replaces a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "tables/file_replace_test_support.h"
#include "testing/links/file_links.h"

namespace tables {
namespace {

using testing::Content;
using testing::Way;
using testing::Ways;

using FileReplaceWin = testing::TestFolder;

TEST_F(FileReplaceWin, AttributesCarryOver) {
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  for (const Way& way : Ways()) {
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                             DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}, DWORD{FILE_ATTRIBUTE_NORMAL}}) {
      SCOPED_TRACE(::testing::Message() << way.name << ", attributes " << attributes);
      const std::string file = Path((std::string("report") + way.ext).c_str());
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(file.c_str());
      way.save(file, {1});
      ASSERT_TRUE(SetFileAttributesA(file.c_str(), attributes));
      way.save(file, {2});
      // Changed, the file is marked for archiving.
      EXPECT_EQ(GetFileAttributesA(file.c_str()) & kept, (attributes & kept) | FILE_ATTRIBUTE_ARCHIVE);
      EXPECT_EQ(way.load(file), std::vector<int>{2});
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
}

// Creating a read-only file anew fails; a save through a temporary file
// would have replaced it and left it writable.
TEST_F(FileReplaceWin, ReadOnlyFileIsRefused) {
  for (const Way& way : Ways()) {
    for (DWORD more : {DWORD{0}, DWORD{FILE_ATTRIBUTE_HIDDEN}}) {
      SCOPED_TRACE(::testing::Message() << way.name << (more != 0 ? ", hidden" : ""));
      const std::string file = Path((std::string("report") + way.ext).c_str());
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(file.c_str());
      way.save(file, {1});
      const std::string before = Content(file);
      ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY | more));
      try {
        way.save(file, {2});
        ADD_FAILURE() << "saved";
      } catch (const fw::EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + file);
      }
      EXPECT_EQ(GetFileAttributesA(file.c_str()) & (FILE_ATTRIBUTE_READONLY | more), FILE_ATTRIBUTE_READONLY | more);
      EXPECT_EQ(Content(file), before);
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
}

// A table file that is a symbolic link (made from the Unix side): each way
// of saving writes the file the link names, and the link stays a link.
TEST(FileReplaceWinLinks, SavesWriteThroughALink) {
  SKIP_WITHOUT_FILE_LINKS();
  const std::string folder = ::testing::links::LinkFolder("tables");
  const std::string real = folder + "real.bin";
  const std::string link = folder + "link.bin";
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    // The last way's file is in another format: a persistent table would
    // load it.
    DeleteFileA(real.c_str());
    way.save(real, {1});
    way.save(link, {2});
    EXPECT_EQ(way.load(real), std::vector<int>{2});
    // Still a link: what the file it names holds shows through it.
    way.save(real, {3});
    EXPECT_EQ(way.load(link), std::vector<int>{3});
  }
}

}  // namespace
}  // namespace tables
