/*
 * Tests TIniFile against files written byte for byte: typed reads with their defaults, writes read
 * back, unusual files from a shared table of cases, writes into such files, and refused writes.
 * The fixture gives each test its own folder and empties it before and after, so leftovers of an
 * earlier run cannot change a result. The full-drive case runs only natively, where TFileSizeLimit
 * caps how large a file may grow.
 */
#include "framework/core/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/core/exceptions.h"
#include "framework/core/file_size_limit_test_util.h"
#include "framework/core/ini_unusual_files_test_cases.h"
#include "testing/temp_path.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name comes from the running test, so no two tests share a folder.
    folder_ = ::testing::ProcessTempPath(std::string("ini_file_") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    // Binary mode keeps "\r\n" as given, so each file holds the same bytes on every platform.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path folder_;
};

TEST_F(IniFileTest, ReadsTypedValuesWithDefaults) {
  const std::string longValue(10000, 'v');
  TIniFile ini(WriteFile("setup.ini",
                         "[MAIN]\r\nLASTSELECT = 2 \r\nRUNPRNEXP1=0\r\nRUNPRNEXP2=-1\r\nRUNPRNEXP3=false\r\n"
                         "[PRNEXP]\r\nExecProc1=\"C:\\Program Files\\x.exe\" \"%1\"\r\nIDPrint1=12;34;\r\n"
                         "Long=" + longValue + "\r\n"
                         "Hex=0x1F\r\nHexUpper=0X10\r\nDollar=$10\r\nNegative=-5\r\nWord=abc\r\nEmpty=\r\n"
                         "Mixed=12abc\r\nReal=1.5\r\nHuge=99999999999\r\nAllBits=0xFFFFFFFF\r\n"));
  // Each key is read with the default 7. "$10" and "0x1F" parse as hexadecimal. Words, empty
  // values, trailing letters, decimals and values beyond 32 bits give 7, while "0xFFFFFFFF" wraps
  // to -1.
  struct IntCase {
    const char* key;
    std::int32_t expected;
  } ints[] = {{"Hex", 31},  {"HexUpper", 16}, {"Dollar", 16},  {"Negative", -5}, {"Word", 7},
              {"Empty", 7}, {"Mixed", 7},     {"Real", 7},     {"Huge", 7},      {"Missing", 7},
              {"AllBits", -1}};
  for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger("PRNEXP", c.key, 7), c.expected) << c.key;

  // Section and key names match regardless of case, and the blanks around " 2 " are trimmed.
  EXPECT_EQ(ini.ReadInteger("main", "lastselect", 1), 2);
  // "false" is no integer, so the default decides both RUNPRNEXP3 cases; a missing key also gives
  // the default.
  struct BoolCase {
    const char* key;
    bool defaultValue, expected;
  } bools[] = {{"RUNPRNEXP1", true, false}, {"RUNPRNEXP2", false, true}, {"RUNPRNEXP3", true, true},
               {"RUNPRNEXP3", false, false}, {"RUNPRNEXP9", true, true}};
  for (const BoolCase& c : bools) EXPECT_EQ(ini.ReadBool("MAIN", c.key, c.defaultValue), c.expected) << c.key;

  // Only the outermost pair of quotes is dropped; the inner quotes stay.
  EXPECT_EQ(ini.ReadString("PRNEXP", "ExecProc1", ""), "C:\\Program Files\\x.exe\" \"%1");
  EXPECT_EQ(ini.ReadString("PRNEXP", "IDPrint1", ""), "12;34;");
  // A 10000-character value comes back whole.
  EXPECT_EQ(ini.ReadString("PRNEXP", "Long", ""), longValue);
  // The default is trimmed the same way a value is.
  EXPECT_EQ(ini.ReadString("PRNEXP", "Missing", "default  "), "default");
  EXPECT_EQ(ini.ReadString("NOSECTION", "Long", ""), "");
  TIniFile missing((folder_ / "none.ini").string());
  EXPECT_EQ(missing.ReadInteger("MAIN", "ClientType", 2), 2);
  EXPECT_EQ(missing.ReadString("MAIN", "ClientDirectName", ""), "");
}

TEST_F(IniFileTest, WritesAndReadsBack) {
  // [OTHER] comes before [MAIN], so the writes must leave another section's key untouched.
  const std::string file = WriteFile("vamblo.ini", "[OTHER]\r\nKeep=1\r\n[MAIN]\r\nClientType=1\r\n");
  {
    TIniFile ini(file);
    ini.WriteInteger("MAIN", "ClientType", 3);
    ini.WriteString("MAIN", "ClientDirectName", "Poštovní klient");
  }
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadInteger("MAIN", "ClientType", 2), 3);
  EXPECT_EQ(ini.ReadString("MAIN", "ClientDirectName", ""), "Poštovní klient");
  EXPECT_EQ(ini.ReadString("OTHER", "Keep", ""), "1");

  // A file that does not exist yet is created by the first write.
  TIniFile fresh((folder_ / "new.ini").string());
  fresh.WriteInteger("MAIN", "ClientType", 2);
  EXPECT_EQ(fresh.ReadInteger("MAIN", "ClientType", 0), 2);
}

TEST_F(IniFileTest, ReadsUnusualFilesAsTheProfileFunctionsDo) {
  int fileNo = 0;
  for (const test::TUnusualIniFile& file : test::UnusualIniFiles()) {
    const TIniFile ini(WriteFile("unusual" + std::to_string(++fileNo) + ".ini", file.text));
    for (const test::TUnusualIniLookup& l : file.lookups) {
      SCOPED_TRACE(std::string(file.name) + ": [" + l.section + "] " + l.key);
      EXPECT_EQ(ini.ReadString(l.section, l.key, test::kIniMissing), l.expected);
    }
  }
}

// A write finds the key where a read finds it, so it never adds a second
// section or key that the reads would not see.
TEST_F(IniFileTest, WritesIntoUnusualFilesWhereReadsLook) {
  struct Case {
    const char* name;
    std::string text;
    std::string mark;  // the byte-order mark the file keeps
    std::string kept;  // bytes of a character 1250 lacks, which stay
  } cases[] = {
      {"CR line ends only", "[S]\rK=old\rL=l", "", ""},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\nK=old\r\nL=l\r\nX=\xE4\xB8\xAD\r\n", "\xEF\xBB\xBF",
       "\xE4\xB8\xAD"},
      {"Ctrl-Z after the header", "[S]\x1A\r\nK=old\r\nL=l\r\n", "", ""},
      {"UTF-16 byte-order mark",
       test::Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0o\0l\0d\0\r\0\n\0L\0=\0l\0\r\0\n\0X\0=\0\x2D\x4E\r\0\n\0"),
       "\xFF\xFE", test::Bytes("=\0\x2D\x4E")},
  };
  int fileNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteFile("written" + std::to_string(++fileNo) + ".ini", c.text);
    {
      TIniFile ini(file);
      ini.WriteString("S", "K", "nový");
      ini.WriteString("S", "N", "přidaný");
    }
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "nový");
    EXPECT_EQ(ini.ReadString("S", "N", ""), "přidaný");
    EXPECT_EQ(ini.ReadString("S", "L", ""), "l");
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(0, c.mark.size()), c.mark);
    EXPECT_NE(bytes.find(c.kept), std::string::npos);
    // A single "[S]" shows the write used the existing section rather than adding one. No "old"
    // left shows that K was replaced in place.
    EXPECT_EQ(bytes.find("[S]"), bytes.rfind("[S]")) << bytes;
    EXPECT_EQ(bytes.find("old"), std::string::npos) << bytes;
  }
}

#if !defined(_WIN32)  // the Windows build has its own full drive: see the Wine tests
// The drive fills up while the file is written: the write raises and the
// file keeps what it held, the user's own lines after the section included.
TEST_F(IniFileTest, AWriteToAFullDriveRaisesAndKeepsTheFile) {
  std::string notes;
  // Over 6000 bytes of notes sit between ClientType and Konec, so a file that comes back shorter
  // loses lines after the section.
  for (int i = 0; notes.size() < 6000; ++i) notes += "; poznámka " + std::to_string(i) + "\r\n";
  const std::string before = "[MAIN]\r\nClientType=2\r\n" + notes + "Konec=1\r\n";
  const struct {
    const char* name;
    std::uint64_t room;  // the largest file the drive takes: the old one fitted
  } cases[] = {
      {"nothing more fits", before.size()},
      {"a few bytes more fit", before.size() + 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = WriteFile("vamblo.ini", before);
    {
      // The limit object lives only in this block, so the read below runs without it.
      test::TFileSizeLimit full(c.room);
      TIniFile ini(file);
      try {
        ini.WriteString("MAIN", "ClientDirectName", "Poštovní klient s dlouhým jménem");
        ADD_FAILURE() << "no error";
      } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + file);
      }
    }
    std::ifstream in(file, std::ios::binary);
    const std::string after(std::istreambuf_iterator<char>(in), {});
    // On a mismatch the message shows the sizes and the last 40 bytes, where a shortened file
    // differs.
    EXPECT_TRUE(after == before) << after.size() << " bytes instead of " << before.size() << ", ending "
                                 << after.substr(after.size() < 40 ? 0 : after.size() - 40);
  }
}
#endif

TEST_F(IniFileTest, AFailedWriteRaises) {
  // The folder does not exist, so the write fails, and the message carries the file name exactly
  // as given.
  const std::string file = (folder_ / "no such folder" / "vamblo.ini").string();
  TIniFile ini(file);
  try {
    ini.WriteInteger("MAIN", "ClientType", 1);
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + file);
  }
}

}  // namespace
}  // namespace fw
