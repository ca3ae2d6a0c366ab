// The mail bridge's Windows utilities against the real system (Wine): the
// registry, file presence, module and version queries, main-window search,
// environment and the code page's character tables.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailbridge/mcl_errors.h"
#include "mailbridge/mcl_file_utils.h"
#include "mailbridge/mcl_registry.h"
#include "mailbridge/mcl_strings.h"
#include "mailbridge/mcl_sys_info.h"

namespace mailbridge {
namespace {

// A key of this process's own under the real HKCU, deleted afterwards.
class MclRegistryTest : public ::testing::Test {
 protected:
  // Joining the process id and tick count gives each run a fresh key under Software\MclUtilsTests,
  // so parallel or repeated runs do not share values.
  void SetUp() override {
    key_ = "Software\\MclUtilsTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount());
  }
  // The children go first and the key itself (the empty suffix) last, because RegDeleteKeyA does
  // not delete a key that still has subkeys. Keys a test never made just fail quietly.
  void TearDown() override {
    for (const char* child : {"\\b", "\\A", "\\c", ""}) RegDeleteKeyA(HKEY_CURRENT_USER, (key_ + child).c_str());
  }
  // The size is stored exactly as given, so a test can store text without its terminating zero or
  // with zeros inside it. An ASSERT failure here only returns from this helper, not from the test.
  void WriteRaw(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY h;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  std::string key_;
};

TEST_F(MclRegistryTest, ReadRegistryTextTakesOnlyTextValues) {
  const DWORD number = 42;
  // A null name writes the key's default value; it is read back below through the empty name.
  WriteRaw(nullptr, REG_SZ, "výchozí", 8);
  WriteRaw("sz", REG_SZ, "C:\\x", 5);
  WriteRaw("expand", REG_EXPAND_SZ, "%WINDIR%\\x", 11);
  WriteRaw("dword", REG_DWORD, &number, sizeof number);
  WriteRaw("unterminated", REG_SZ, "abcdef", 3);  // stored without its zero byte
  // The six bytes are "ab", a zero, "cd" and the literal's own zero. Reading is expected to stop
  // at the first zero and give "ab".
  WriteRaw("inner zero", REG_SZ, "ab\0cd", 6);
  WriteRaw("empty", REG_SZ, "", 1);

  const struct {
    std::string key;
    const char* name;
    const char* expected;
  } cases[] = {
      {key_, "", "výchozí"},
      {"\\" + key_, "sz", "C:\\x"},  // one leading backslash is skipped
      {key_, "expand", "%WINDIR%\\x"},
      {key_, "dword", "default"},
      {key_, "unterminated", "abc"},
      {key_, "inner zero", "ab"},
      {key_, "empty", ""},
      {key_, "missing", "default"},
      {key_ + "\\missing", "sz", "default"},
  };
  // A REG_DWORD value, a missing value and a missing key all yield the default. REG_EXPAND_SZ text
  // comes back with %WINDIR% unexpanded.
  for (const auto& c : cases)
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, c.key, c.name, "default"), c.expected) << c.name;
}

TEST_F(MclRegistryTest, SubkeysAreListedAndMissingKeysReported) {
  for (const char* child : {"b", "A", "c"}) {
    HKEY h;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (key_ + "\\" + child).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
    RegCloseKey(h);
  }
  // Starting with a stale entry shows that the call replaces the list rather than appending to it.
  std::vector<std::string> names = {"stale"};
  EXPECT_TRUE(ListRegistrySubkeys(HKEY_CURRENT_USER, key_, names));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));  // the registry's order
  EXPECT_TRUE(RegistryKeyPresent(HKEY_CURRENT_USER, key_ + "\\b"));
  EXPECT_FALSE(RegistryKeyPresent(HKEY_CURRENT_USER, key_ + "\\d"));

  // The list is made stale again to show that a failing call also clears it before it throws.
  names = {"stale"};
  try {
    ListRegistrySubkeys(HKEY_CURRENT_USER, "\\" + key_ + "\\d", names);
    ADD_FAILURE() << "no error";
  } catch (const EMclRegistryError& e) {
    // The message quotes the key exactly as passed, leading backslash included.
    EXPECT_EQ(e.Message(), "Unable to open key \"\\" + key_ + "\\d\" for read");
  }
  EXPECT_TRUE(names.empty());
}

// A folder of this test's own in the temporary folder.
class MclFileUtilsTest : public ::testing::Test {
 protected:
  // Each fixture gets its own folder in the temporary folder. ASSERT stops the test when the
  // folder cannot be made.
  void SetUp() override {
    dir_ = TempFolderPath() + "\\mcl_files_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(GetTickCount());
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }
  // Attributes are reset first so that the hidden and system bits a test set cannot hold up
  // deletion. When DeleteFileA fails, the entry is removed as a folder. The fixture folder goes
  // last, once it is empty.
  void TearDown() override {
    for (const auto& name : created_) {
      SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileA(name.c_str())) RemoveDirectoryA(name.c_str());
    }
    RemoveDirectoryA(dir_.c_str());
  }
  // The file is created normal and gets its attributes afterwards. Every path is recorded for
  // TearDown, folders too.
  std::string File(const std::string& name, const std::string& bytes, DWORD attributes = 0) {
    const std::string path = dir_ + "\\" + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    if (attributes) SetFileAttributesA(path.c_str(), attributes);
    created_.push_back(path);
    return path;
  }
  std::string Folder(const std::string& name) {
    const std::string path = dir_ + "\\" + name;
    EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    created_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> created_;
};

// A wildcard resolves to the matching file's size, a folder counts as found with size 0, and
// anything missing gives -1 and not found.
TEST_F(MclFileUtilsTest, FoundFileSizeAndPresence) {
  File("five.txt", "12345");
  File("hidden.txt", "123", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  Folder("sub");
  const struct {
    std::string name;
    std::int32_t size;
    bool found;
  } cases[] = {
      {dir_ + "\\five.txt", 5, true},
      {dir_ + "\\hidden.txt", 3, true},
      {dir_ + "\\f*.t?t", 5, true},
      {dir_ + "\\sub", 0, true},
      {dir_ + "\\missing.txt", -1, false},
      {"Q:\\no\\drive.txt", -1, false},
  };
  // SetErrorMode returns the mode that was in force. Setting the same mode again after each probe
  // proves the utilities put back whatever mode they changed, for instance while probing drive Q:.
  const UINT mine = SEM_NOGPFAULTERRORBOX;
  const UINT before = SetErrorMode(mine);
  for (const auto& c : cases) {
    EXPECT_EQ(FoundFileSize(c.name), c.size) << c.name;
    EXPECT_EQ(FileOrFolderFound(c.name), c.found) << c.name;
    EXPECT_EQ(SetErrorMode(mine), mine) << "error mode not restored";
  }
  SetErrorMode(before);
}

// The sparse file comes from seeking to offset 0xFFFFFFFF and setting the end there. Its size then
// reads as -1, the same value a missing file gives, yet the file must still be found.
TEST_F(MclFileUtilsTest, AFileWhoseSizeReadsAsMinusOneIsStillFound) {
  // 4 GiB - 1 bytes, sparse: its low 32 size bits are all set.
  const std::string path = File("huge.bin", "");
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LONG high = 0;
  SetFilePointer(h, static_cast<LONG>(0xFFFFFFFFu), &high, FILE_BEGIN);
  const bool sized = SetEndOfFile(h);
  CloseHandle(h);
  if (!sized) GTEST_SKIP() << "the file system cannot hold a 4 GiB file";
  EXPECT_EQ(FoundFileSize(path), -1);
  EXPECT_TRUE(FileOrFolderFound(path));
}

// MclMapi.htm is taken by a file and MclMapiTemp1.htm by a folder, so the first free name is
// Temp2. A base with nothing present keeps its plain name, without a number.
TEST_F(MclFileUtilsTest, FreeNumberedFileNameCountsFoldersAsPresent) {
  File("MclMapi.htm", "x");
  Folder("MclMapiTemp1.htm");
  EXPECT_EQ(FreeNumberedFileName(dir_ + "\\MclMapi", "htm", "Temp"), dir_ + "\\MclMapiTemp2.htm");
  EXPECT_EQ(FreeNumberedFileName(dir_ + "\\Jiný", "htm", "Temp"), dir_ + "\\Jiný.htm");
}

// Relative names are resolved against dir_, so the current folder is moved there and restored at
// the end.
TEST_F(MclFileUtilsTest, ExpandFileNameMakesPathsAbsolute) {
  char before[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryA(dir_.c_str()));
  EXPECT_EQ(ExpandFileName("příloha.txt"), dir_ + "\\příloha.txt");
  // ".." climbs from dir_ to the temporary folder, and ".\\" is dropped.
  EXPECT_EQ(ExpandFileName("..\\x\\.\\y.txt"), TempFolderPath() + "\\x\\y.txt");
  EXPECT_EQ(ExpandFileName("C:\\a\\b.txt"), "C:\\a\\b.txt");
  SetCurrentDirectoryA(before);
}

// A relative name short enough for the command line can lead past MAX_PATH
// from the current folder; it still gets its full path, never stays relative.
TEST_F(MclFileUtilsTest, ExpandFileNameGoesPastMaxPath) {
  char before[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryA(dir_.c_str()));
  // 254 characters for the first name and 7 + 240 + 4 for the second; with dir_ in front, both
  // full paths run past MAX_PATH (260).
  for (const std::string& relative : {std::string(250, 'p') + ".txt", "složka\\" + std::string(240, 'q') + ".pdf"}) {
    const std::string full = ExpandFileName(relative);
    EXPECT_EQ(full, dir_ + "\\" + relative);
    EXPECT_GT(full.size(), static_cast<size_t>(MAX_PATH));
  }
  SetCurrentDirectoryA(before);
}

// A 1000-character value shows that the expansion is not cut short. An unset variable's reference
// is left as written, and the call still succeeds.
TEST(MclSysInfo, EnvironmentTempFolderModuleAndVersion) {
  SetEnvironmentVariableA("MCL_UTILS_LONG", std::string(1000, 'x').c_str());
  std::string text = "%MCL_UTILS_LONG%\\a";
  EXPECT_TRUE(ExpandEnvironmentText(text));
  EXPECT_EQ(text, std::string(1000, 'x') + "\\a");
  std::string unknown = "%MCL_NOT_SET_ANYWHERE%";
  EXPECT_TRUE(ExpandEnvironmentText(unknown));
  EXPECT_EQ(unknown, "%MCL_NOT_SET_ANYWHERE%");
  // A null value deletes the variable, so it does not leak into later tests.
  SetEnvironmentVariableA("MCL_UTILS_LONG", nullptr);

  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  // GetTempPathA ends with a backslash, while TempFolderPath returns the path without one.
  EXPECT_EQ(TempFolderPath() + "\\", temp);

  // A null module gives the path of the running executable.
  const std::string self = ReadModuleFileName(nullptr);
  EXPECT_NE(self.find("mailbridge_utils_win_test.exe"), std::string::npos) << self;
  const std::string kernel = ReadModuleFileName(GetModuleHandleA("kernel32.dll"));
  VS_FIXEDFILEINFO info{};
  ASSERT_TRUE(ReadFixedVersionInfo(kernel, info)) << kernel;
  EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
  EXPECT_FALSE(ReadFixedVersionInfo(TempFolderPath() + "\\mcl-no-such-file.dll", info));

  const MclSystemInfo& sys = SystemInfo();
  EXPECT_TRUE(sys.SystemIsNT);
  EXPECT_EQ(sys.KernelProductVersion, 0u);
  EXPECT_GE(sys.ProcessorCount, 1u);
  EXPECT_GT(sys.PageSize, 0u);
  const int code = WindowsVersionCode();
  // Slots 1 to 11 are checked, and only the slot equal to WindowsVersionCode() may be set.
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(sys.VersionFlags[static_cast<size_t>(i)], i == code);
}

// The system expands at most 32767 characters, the terminating zero
// included; past that it reports the size it would need and fills nothing.
TEST(MclSysInfo, ExpansionPastTheSystemsLimitFailsAndKeepsTheText) {
  // The value is 20000 characters. The failing cases reach 40000, 32767 + 1, 40000 and 20000 +
  // 12767 + 1 characters counting the zero, while the case after the loop reaches only 32000 + 1.
  SetEnvironmentVariableA("MCL_UTILS_HALF", std::string(20000, 'h').c_str());
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"text past the limit", std::string(40000, 't')},
      {"text just past the limit", std::string(32767, 't')},
      {"expansion past the limit", "%MCL_UTILS_HALF%%MCL_UTILS_HALF%"},
      {"expansion just past the limit", "%MCL_UTILS_HALF%" + std::string(12767, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    EXPECT_FALSE(ExpandEnvironmentText(text));
    // A failed expansion leaves the caller's text exactly as it was.
    EXPECT_EQ(text, c.text);
  }
  std::string within = "%MCL_UTILS_HALF%" + std::string(12000, 'x');
  EXPECT_TRUE(ExpandEnvironmentText(within));
  EXPECT_EQ(within, std::string(20000, 'h') + std::string(12000, 'x'));
  SetEnvironmentVariableA("MCL_UTILS_HALF", nullptr);
}

// Every window belongs to this process: one hidden, one a tool window, one owned by another
// window. None of them qualifies, so the first search finds nothing.
TEST(FindProcessMainWindow, SkipsHiddenOwnedAndToolWindows) {
  auto make = [](DWORD exStyle, DWORD style, HWND owner) {
    return CreateWindowExA(exStyle, "STATIC", "mcl", style, 0, 0, 50, 50, owner, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  };
  HWND hidden = make(0, WS_POPUP, nullptr);
  HWND tool = make(WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE, nullptr);
  HWND owned = make(0, WS_POPUP | WS_VISIBLE, hidden);
  ASSERT_TRUE(hidden && tool && owned);
  EXPECT_EQ(FindProcessMainWindow(GetCurrentProcessId()), nullptr);
  // WS_EX_APPWINDOW lets a tool window count as the main window.
  HWND appTool = make(WS_EX_TOOLWINDOW | WS_EX_APPWINDOW, WS_POPUP | WS_VISIBLE, nullptr);
  EXPECT_EQ(FindProcessMainWindow(GetCurrentProcessId()), appTool);
  // An id other than this process's own must not match any of these windows.
  EXPECT_EQ(FindProcessMainWindow(GetCurrentProcessId() + 4), nullptr);
  // The owned window goes before its owner, because destroying an owner also destroys the windows
  // it owns.
  for (HWND w : {appTool, owned, tool, hidden}) DestroyWindow(w);
}

// Each of the 256 byte values is compared with the system's class and case mapping under the
// user's locale. The comparison runs only when the ANSI code page is 1250.
TEST(MclCharTables, EqualTheSystemsOwn) {
  ASSERT_EQ(GetACP(), 1250u);
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    WORD type = 0;
    GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &ch, 1, &type);
    EXPECT_EQ(IsUpperChar(static_cast<unsigned char>(c)), (type & C1_UPPER) != 0) << c;
    EXPECT_EQ(IsLowerChar(static_cast<unsigned char>(c)), (type & C1_LOWER) != 0) << c;
    char upper = ch;
    char lower = ch;
    CharUpperBuffA(&upper, 1);
    CharLowerBuffA(&lower, 1);
    EXPECT_EQ(UpperCaseChar(ch), upper) << c;
    EXPECT_EQ(LowerCaseChar(ch), lower) << c;
  }
}

}  // namespace
}  // namespace mailbridge
