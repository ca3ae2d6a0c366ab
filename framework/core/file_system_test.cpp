#include "framework/core/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Every name of one file gives its identity, an existing file's or one the
// name would create, from whatever folder is current; another file's differs.
TEST(FileSystem, OneFileHasOneIdentityWhateverNameReachesIt) {
  namespace fs = std::filesystem;
  const fs::path folder = ::testing::ProcessTempPath("fw_file_identity_test");
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  const fs::path home = fs::current_path();
  fs::current_path(folder);
  std::vector<std::string> sameNames = {"f.dat", "./f.dat", "sub/../f.dat", (folder / "f.dat").string()};
#if defined(_WIN32)
  sameNames.push_back("F.DAT");
  sameNames.push_back(".\\SUB\\..\\f.Dat");
#else
  fs::create_symlink("f.dat", folder / "link.dat");
  fs::create_symlink("../link.dat", folder / "sub" / "chain.dat");
  sameNames.push_back("link.dat");
  sameNames.push_back("sub/chain.dat");
#endif
  std::string beforeCreated;
  for (bool exists : {false, true}) {
    if (exists) std::ofstream(folder / "f.dat") << "f";
    const std::string identity = FileIdentity("f.dat");
    EXPECT_FALSE(identity.empty());
    // The file a name creates keeps the identity the name had.
    if (exists)
      EXPECT_EQ(identity, beforeCreated);
    else
      beforeCreated = identity;
    for (const std::string& name : sameNames) EXPECT_EQ(FileIdentity(name), identity) << name << exists;
    EXPECT_NE(FileIdentity("sub/f.dat"), identity) << exists;
    EXPECT_NE(FileIdentity("g.dat"), identity) << exists;
    // From another folder the relative name reaches another file; the
    // absolute one still this one.
    fs::current_path(folder / "sub");
    EXPECT_NE(FileIdentity("f.dat"), identity) << exists;
    EXPECT_EQ(FileIdentity("../f.dat"), identity) << exists;
    EXPECT_EQ(FileIdentity(ExpandFileName("../f.dat")), identity) << exists;
    fs::current_path(folder);
  }
  EXPECT_EQ(FileIdentity(""), "");
  EXPECT_EQ(ExpandFileName(""), "");
  fs::current_path(home);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace fw
