// Profile files on drives that refuse a write: a small full drive and a
// read-only one (testing/drives). The write raises, and the file keeps what
// it held, the user's own lines included, also for the profile functions'
// reads afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "framework/core/exceptions.h"
#include "framework/core/ini_file.h"
#include "testing/drives/small_drives.h"

namespace fw {
namespace {

namespace drives = ::testing::drives;

std::optional<std::string> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(IniFileOnSmallDrives, AWriteTheDriveRefusesRaisesAndKeepsTheFile) {
  SKIP_WITHOUT_SMALL_DRIVES();
  const std::string before = drives::NotesFile(8192);
  const std::string onFull = drives::FullDrive() + "vamblo.ini";
  const std::string onReadOnly = drives::ReadOnlyDrive() + "vamblo.ini";
  const std::optional<std::string> readOnlyBefore = Bytes(onReadOnly);
  ASSERT_TRUE(readOnlyBefore) << "the read-only drive is not there: " << onReadOnly;

  const struct {
    const char* name;
    std::string file;
    std::optional<std::string> expected;  // the file afterwards; none: no file
  } cases[] = {
      {"full drive, the file grows", onFull, before},
      {"full drive, a new file", drives::FullDrive() + "nový.ini", std::nullopt},
      {"read-only drive", onReadOnly, readOnlyBefore},
      {"read-only drive, a new file", drives::ReadOnlyDrive() + "nový.ini", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(onFull.c_str());
    std::ofstream(onFull, std::ios::binary) << before;
    {
      const drives::TFilledDrive filled;
      TIniFile ini(c.file);
      try {
        ini.WriteString("MAIN", "ClientDirectName", "Poštovní klient s dlouhým jménem");
        ADD_FAILURE() << "no error";
      } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + c.file);
      }
      const std::optional<std::string> after = Bytes(c.file);
      EXPECT_EQ(after.has_value(), c.expected.has_value());
      if (after && c.expected) {
        EXPECT_TRUE(*after == *c.expected) << after->size() << " bytes instead of " << c.expected->size();
      }
      EXPECT_EQ(ini.ReadString("MAIN", "ClientDirectName", "none"), "none");
      if (c.expected) {
        EXPECT_EQ(ini.ReadString("MAIN", "Konec", ""), "1");
      }
    }
  }

  // With room again the same write goes through.
  TIniFile ini(onFull);
  ini.WriteString("MAIN", "ClientDirectName", "Poštovní klient s dlouhým jménem");
  EXPECT_EQ(TIniFile(onFull).ReadString("MAIN", "ClientDirectName", ""), "Poštovní klient s dlouhým jménem");
  EXPECT_EQ(TIniFile(onFull).ReadString("MAIN", "Konec", ""), "1");
  DeleteFileA(onFull.c_str());
}

}  // namespace
}  // namespace fw
