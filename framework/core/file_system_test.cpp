#include "framework/core/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "testing/temp_path.h"

namespace fw {
namespace {

TEST(FileSystem, ChangesTheExtension) {
  struct Case {
    const char* name;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"C:\\Data\\table.csv", ".$$$", "C:\\Data\\table.$$$"},
      {"C:\\Data\\table", ".bak", "C:\\Data\\table.bak"},
      {"C:\\Data.dir\\table", ".bak", "C:\\Data.dir\\table.bak"},
      {"table.tar.gz", ".x", "table.tar.x"},
      {"table.", ".bak", "table.bak"},
      {"table.csv", "", "table"},
      {"", ".x", ".x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.expected) << c.name;
}

TEST(FileSystem, ExistsRemovesAndRenames) {
  namespace fs = std::filesystem;
  const fs::path folder = ::testing::ProcessTempPath("fw_file_system_test");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string a = (folder / "a.dat").string(), b = (folder / "b.dat").string();
  std::ofstream(a) << "a";
  std::ofstream(b) << "b";
  EXPECT_TRUE(FileExists(a));
  EXPECT_FALSE(FileExists(folder.string()));  // a folder is no file
  EXPECT_FALSE(RenameFile(a, b));             // an existing target stays
  EXPECT_TRUE(RemoveFile(b));
  EXPECT_FALSE(RemoveFile(b));
  EXPECT_TRUE(RenameFile(a, b));
  EXPECT_FALSE(FileExists(a));
  EXPECT_TRUE(FileExists(b));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace fw
