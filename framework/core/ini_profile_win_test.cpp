// The native profile reader against the Windows profile functions: each
// tricky file is written to disk and every lookup must give the same answer
// both ways.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/core/ini_file.h"
#include "framework/core/ini_parse.h"
#include "framework/core/ini_unusual_files_test_cases.h"

namespace {

// One question asked of a case's file: the same section and key go to the platform and to
// FindProfileValue.
struct Lookup {
  const char* section;
  const char* key;
};

// A file to test. `text` goes to disk byte for byte and is also handed straight to the native
// reader, so both readers see the same bytes, and `name` labels any failure.
struct Case {
  const char* name;
  std::string text;
  std::vector<Lookup> lookups;
};

// The folder is named by the process id, so two test runs at once use different folders. A folder
// that already exists is used as it is. The trailing backslash lets callers append a file name.
std::string TestFolder() {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  std::string folder = std::string(temp) + "ini_profile_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

// The 64 KiB buffer is larger than every value in these cases, so nothing is cut. `n` counts the
// characters copied, without the NUL. When the key is missing the platform hands back `def` as it
// would any value.
std::string ProfileString(const std::string& file, const char* section, const char* key, const char* def) {
  std::vector<char> buffer(1 << 16);
  DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), static_cast<DWORD>(buffer.size()),
                                     file.c_str());
  return std::string(buffer.data(), n);
}

// 5000 bytes, more than the 2048 that TIniFile::ReadString tries first.
const std::string kLong(5000, 'x');

// Names differ in case only in ASCII letters here: Wine folds no others,
// while Windows folds them by the locale, as the native reader does.
const std::vector<Case>& Cases() {
  // The cases are built once and kept for the rest of the run.
  static const std::vector<Case> cases = {
      {"plain", "[MAIN]\r\nClientType=3\r\nClientDirectName=Outlook Express\r\n",
       {{"MAIN", "ClientType"}, {"main", "clienttype"}, {"MAIN", "ClientDirectName"}, {"MAIN", "Missing"},
        {"OTHER", "ClientType"}}},
      {"blanks", "  [ MAIN ]  \r\n  Key  =  spaced value  \r\n\t Tab\t=\tv\t\r\n   \r\n\r\nAfter=1\r\n",
       {{"MAIN", "Key"}, {"MAIN", "Tab"}, {"MAIN", "After"}, {" MAIN ", " Key "}}},
      {"quotes",
       "[S]\r\nA=\"a.exe\" \"x\"\r\nB='single'\r\nC=\"unbalanced\r\nD=\"\r\nE=\"\"\r\nF=' x '\r\n"
       "G=\"mixed'\r\nH = \"  padded  \"  \r\nI=x\"quoted\"\r\n",
       {{"S", "A"}, {"S", "B"}, {"S", "C"}, {"S", "D"}, {"S", "E"}, {"S", "F"}, {"S", "G"}, {"S", "H"},
        {"S", "I"}}},
      {"duplicates", "[S]\r\nK=first\r\nK=second\r\n[T]\r\nK=other\r\n[S]\r\nK=third\r\nL=later\r\n",
       {{"S", "K"}, {"T", "K"}, {"S", "L"}}},
      {"comments", "[S]\r\n;K=comment\r\nK=value ; not a comment\r\n# hash=x\r\n ;J=indented comment\r\nJ=j\r\n",
       {{"S", "K"}, {"S", "# hash"}, {"S", "J"}, {"S", ";K"}}},
      {"no equals sign", "[S]\r\nLonely\r\nK=v\r\n  Spaced lonely  \r\nLonely=later\r\n",
       {{"S", "Lonely"}, {"S", "K"}, {"S", "Spaced lonely"}}},
      {"line feeds only", "[S]\nK=lf\nL=next\n", {{"S", "K"}, {"S", "L"}}},
      {"no last line break", "[S]\r\nK=end", {{"S", "K"}}},
      {"key before any section", "K=orphan\r\n[S]\r\nX=1\r\n", {{"S", "K"}, {"S", "X"}}},
      {"empty and equals in value", "[S]\r\nE=\r\nQ=a=b\r\nR==\r\n", {{"S", "E"}, {"S", "Q"}, {"S", "R"}}},
      {"long value", "[S]\r\nLong=" + kLong + "\r\n", {{"S", "Long"}}},
      {"open section", "[S\r\nK=v\r\n[T]\r\n[U\r\nK=t\r\n", {{"S", "K"}, {"T", "K"}, {"U", "K"}}},
      {"text after section", "[S] trailing\r\nK=v\r\n[T]]\r\nK=t\r\n", {{"S", "K"}, {"T", "K"}}},
      {"czech", "[HLAVNÍ]\r\nPŘÍJEMCE=žluťoučký kůň\r\n", {{"HLAVNÍ", "PŘÍJEMCE"}, {"hlavNÍ", "pŘÍJEMCE"}}},
      {"key with inner blanks", "[S]\r\nMy Key = v\r\n", {{"S", "My Key"}, {"S", "MyKey"}}},
      {"empty section name", "[]\r\nK=empty\r\n[S]\r\nK=s\r\n", {{"S", "K"}}},
  };
  return cases;
}

TEST(IniProfileWin, NativeReaderAgreesWithTheProfileFunctions) {
  const std::string folder = TestFolder();
  int fileNo = 0;
  for (const Case& c : Cases()) {
    const std::string file = folder + "case" + std::to_string(++fileNo) + ".ini";
    {
      // Binary mode writes "\n" as it stands, so the "line feeds only" case reaches disk as
      // written. The inner block closes the stream before the platform reads the file.
      std::ofstream out(file, std::ios::binary);
      out << c.text;
    }
    for (const Lookup& l : c.lookups) {
      SCOPED_TRACE(std::string(c.name) + ": [" + l.section + "] " + l.key);
      const std::string platform = ProfileString(file, l.section, l.key, "<none>");
      const std::optional<std::string> ours = fw::FindProfileValue(c.text, l.section, l.key);
      // On failure the trace shows the case name, the section and the key.
      EXPECT_EQ(ours.value_or("<none>"), platform);
    }
    // Each file is deleted, so the folder is empty when RemoveDirectoryA runs, and that call
    // removes only an empty folder.
    DeleteFileA(file.c_str());
  }
  RemoveDirectoryA(folder.c_str());
}

// Line ends, byte-order mark, NUL and Ctrl-Z: the platform gives what the
// shared table expects, and the native reader gives the same.
TEST(IniProfileWin, NativeReaderAgreesOnUnusualFiles) {
  const std::string folder = TestFolder();
  int fileNo = 0;
  // Each unusual file is checked twice: the platform against the table's expected value, then the
  // native reader against the platform.
  for (const fw::test::TUnusualIniFile& f : fw::test::UnusualIniFiles()) {
    const std::string file = folder + "unusual" + std::to_string(++fileNo) + ".ini";
    {
      std::ofstream out(file, std::ios::binary);
      out << f.text;
    }
    for (const fw::test::TUnusualIniLookup& l : f.lookups) {
      SCOPED_TRACE(std::string(f.name) + ": [" + l.section + "] " + l.key);
      const std::string platform = ProfileString(file, l.section, l.key, fw::test::kIniMissing.c_str());
      EXPECT_EQ(platform, l.expected);
      EXPECT_EQ(fw::FindProfileValue(f.text, l.section, l.key).value_or(fw::test::kIniMissing), platform);
    }
    DeleteFileA(file.c_str());
  }
  RemoveDirectoryA(folder.c_str());
}

// missing.ini is never created, so every lookup falls back to `def`. What comes back shows how the
// platform trims and unquotes defaults, which ProfileDefault must match.
TEST(IniProfileWin, DefaultsComeBackLikeThePlatformsDefaults) {
  const std::string file = TestFolder() + "missing.ini";
  for (const char* def : {"", "plain", "trailing  ", "  leading", " both ", "\"quoted\""}) {
    SCOPED_TRACE(def);
    EXPECT_EQ(fw::ProfileDefault(def), ProfileString(file, "S", "K", def));
  }
}

// What the native writer produces reads back the same through the platform,
// whatever line ends and mark the file had.
TEST(IniProfileWin, WrittenTextReadsBackThroughTheProfileFunctions) {
  const std::string folder = TestFolder();
  // There are four starting forms. The first has CR LF breaks and no final break; the second has
  // CR breaks only; the third starts with the UTF-8 mark; the fourth is UTF-16 little-endian with
  // no [MAIN] section, so MAIN is appended there.
  const std::string starts[] = {"; settings\r\n[MAIN]\r\nClientType=1\r\n\r\n[OTHER]\r\nX=1",
                                "; settings\r[MAIN]\rClientType=1\r\r[OTHER]\rX=1\r",
                                "\xEF\xBB\xBF[MAIN]\r\nClientType=1\r\n[OTHER]\r\nX=1\r\n",
                                fw::test::Bytes("\xFF\xFE[\0O\0T\0H\0E\0R\0]\0\r\0\n\0X\0=\0" "1\0")};
  for (const std::string& start : starts) {
    // The position of `start` in `starts` tells the forms apart in a failure message.
    SCOPED_TRACE(&start - starts);
    // "main" in lower case must hit the existing [MAIN] and replace ClientType rather than add a
    // second section.
    std::string text = fw::SetProfileValue(start, "main", "ClientType", "3");
    text = fw::SetProfileValue(text, "MAIN", "ClientDirectName", "Poštovní klient");
    // In the first form X=1 has no line break, so the writer must add one before Y.
    text = fw::SetProfileValue(text, "OTHER", "Y", "2");
    // The quotes are written into the file, and both readers must drop them on reading.
    text = fw::SetProfileValue(text, "NEW", "Z", "\"kept\"");
    // The same file name is reused: ofstream truncates it on every pass.
    const std::string file = folder + "written.ini";
    {
      std::ofstream out(file, std::ios::binary);
      out << text;
    }
    for (Lookup l : std::vector<Lookup>{{"MAIN", "ClientType"}, {"MAIN", "ClientDirectName"}, {"OTHER", "X"},
                                        {"OTHER", "Y"}, {"NEW", "Z"}}) {
      SCOPED_TRACE(l.key);
      EXPECT_EQ(fw::FindProfileValue(text, l.section, l.key).value_or("<none>"),
                ProfileString(file, l.section, l.key, "<none>"));
    }
    // Beyond agreeing with each other, the two values must read back exactly as they were written.
    EXPECT_EQ(ProfileString(file, "MAIN", "ClientType", ""), "3");
    EXPECT_EQ(ProfileString(file, "MAIN", "ClientDirectName", ""), "Poštovní klient");
    DeleteFileA(file.c_str());
  }
  RemoveDirectoryA(folder.c_str());
}

// A hidden or system settings file is written as any other and keeps what
// made it so: the system refuses to create such a file anew over itself
// unless it is asked for the same attributes.
TEST(IniProfileWin, HiddenAndSystemFilesAreWrittenAndKeepTheirAttributes) {
  const std::string folder = TestFolder();
  for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                           DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(attributes);
    const std::string file = folder + "vamblo.ini";
    {
      std::ofstream out(file, std::ios::binary);
      out << "[MAIN]\r\nClientType=1\r\n";
    }
    // If the attributes cannot be set, the rest of this iteration would test nothing, so the test
    // stops.
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), attributes));
    fw::TIniFile(file).WriteString("MAIN", "ClientType", "3");
    EXPECT_EQ(ProfileString(file, "MAIN", "ClientType", ""), "3");
    // Only the hidden and system bits are compared, since writing may change other attributes such
    // as archive.
    EXPECT_EQ(GetFileAttributesA(file.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), attributes);
    // The attributes go back to normal so that the next iteration's ofstream can create the file
    // again under the same name.
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(file.c_str());
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
