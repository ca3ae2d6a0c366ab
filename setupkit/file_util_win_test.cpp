// The file routines and the copy on the Wine prefix's disk, in a scratch
// folder of this process under the temporary folder.
#include "setupkit/file_util_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "testing/links/file_links.h"

namespace setupkit {
namespace {

class WinFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "skfiles" + std::to_string(GetCurrentProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(root_.c_str(), nullptr);
    ASSERT_TRUE(FolderExists(root_));
  }
  void TearDown() override { RemoveTree(root_); }
  // Deletes a folder with all it holds, without the shell (whose change
  // notifications would disturb other tests' folder browsers).
  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA d{};
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = d.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
        else DeleteFileA(path.c_str());
      } while (FindNextFileA(h, &d));
      FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
  }
  std::string P(const std::string& rel) const { return root_ + "\\" + rel; }
  std::string Write(const std::string& rel, size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 8192) & 0xFF);
    HANDLE h = CreateFileA(P(rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    if (size > 0) WriteFile(h, data.data(), static_cast<DWORD>(size), &done, nullptr);
    // An odd second with a fraction, so the rounding to the packed date shows.
    SYSTEMTIME st{2024, 3, 0, 15, 10, 20, 31, 500};
    FILETIME local{}, utc{};
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    SetFileTime(h, nullptr, nullptr, &utc);
    CloseHandle(h);
    return data;
  }
  std::string Read(const std::string& rel) const {
    std::string data;
    HANDLE h = CreateFileA(P(rel).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) data.append(buf, got);
    CloseHandle(h);
    return data;
  }
  SYSTEMTIME LocalWriteTime(const std::string& rel) const {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    GetFileAttributesExA(P(rel).c_str(), GetFileExInfoStandard, &a);
    FILETIME local{};
    FileTimeToLocalFileTime(&a.ftLastWriteTime, &local);
    SYSTEMTIME st{};
    FileTimeToSystemTime(&local, &st);
    return st;
  }
  int CountEntries(const std::string& rel) const {
    WIN32_FIND_DATAA d{};
    HANDLE h = FindFirstFileA((P(rel) + "\\*").c_str(), &d);
    int n = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
      if (std::string(d.cFileName) != "." && std::string(d.cFileName) != "..") ++n;
    } while (FindNextFileA(h, &d));
    FindClose(h);
    return n;
  }
  std::string root_;
};

TEST_F(WinFiles, CopyMatrixKeepsDataAndDateAndCreatesFolders) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{8191}, size_t{8192}, size_t{8193}, size_t{5} << 20}) {
    const std::string name = "src" + std::to_string(size) + ".DAT";
    const std::string data = Write(name, size);
    const std::string dest = "data\\nová složka\\" + name;
    CopyFileKeepingDate(P(name), P(dest), nullptr);
    EXPECT_EQ(Read(dest), data) << size;
    const SYSTEMTIME t = LocalWriteTime(dest);
    // 10:20:31.5 in the packed form is 10:20:30.
    EXPECT_EQ(t.wYear, 2024) << size;
    EXPECT_EQ(t.wMonth, 3) << size;
    EXPECT_EQ(t.wDay, 15) << size;
    EXPECT_EQ(t.wHour, 10) << size;
    EXPECT_EQ(t.wMinute, 20) << size;
    EXPECT_EQ(t.wSecond, 30) << size;
    EXPECT_EQ(t.wMilliseconds, 0) << size;
  }
  EXPECT_EQ(CountEntries("data\\nová složka"), 6);  // no temporary names left behind
}

TEST_F(WinFiles, CopyIntoAFolderAndOverAnExistingFile) {
  const std::string data = Write("PrnExpList.DIX", 3000);
  CreateDirectoryA(P("DATA").c_str(), nullptr);
  CopyFileKeepingDate(P("PrnExpList.DIX"), P("DATA"), nullptr);
  EXPECT_EQ(Read("DATA\\PrnExpList.DIX"), data);
  Write("other.dat", 10);
  CopyFileKeepingDate(P("other.dat"), P("DATA\\PrnExpList.DIX"), nullptr);
  EXPECT_EQ(Read("DATA\\PrnExpList.DIX").size(), 10u);
}

// The target is a symbolic link (made from the Unix side): the copy writes
// the file it names, and the link stays a link.
TEST_F(WinFiles, CopyOverALinkWritesTheFileItNames) {
  SKIP_WITHOUT_FILE_LINKS();
  using ::testing::links::ReadBytes;
  using ::testing::links::WriteBytes;
  const std::string folder = ::testing::links::LinkFolder("copy");
  ASSERT_TRUE(WriteBytes(folder + "real.bin", "old"));
  const std::string data = Write("new.bin", 16);
  CopyFileKeepingDate(P("new.bin"), folder + "link.bin", nullptr);
  EXPECT_EQ(ReadBytes(folder + "real.bin"), data);
  ASSERT_TRUE(WriteBytes(folder + "real.bin", "third"));
  EXPECT_EQ(ReadBytes(folder + "link.bin"), "third");
}

TEST_F(WinFiles, CopyErrors) {
  try {
    CopyFileKeepingDate(P("missing.dat"), P("new\\x.dat"), nullptr);
    ADD_FAILURE();
  } catch (const fw::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + P("missing.dat"));
  }
  EXPECT_FALSE(FolderExists(P("new")));

  const std::string data = Write("s.dat", 9000);
  Write("ro.dat", 4);
  SetFileAttributesA(P("ro.dat").c_str(), FILE_ATTRIBUTE_READONLY);
  try {
    CopyFileKeepingDate(P("s.dat"), P("ro.dat"), nullptr);
    ADD_FAILURE();
  } catch (const fw::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + P("ro.dat"));
  }
  EXPECT_EQ(Read("ro.dat").size(), 4u);
  CopyFileCore(P("s.dat"), P("ro.dat"), true, nullptr, false);
  EXPECT_EQ(Read("ro.dat"), data);

  // Onto itself: refused, and the file keeps its data.
  EXPECT_THROW(CopyFileKeepingDate(P("s.dat"), P("s.dat"), nullptr), fw::EFCreateError);
  EXPECT_THROW(CopyFileKeepingDate(P("s.dat"), root_, nullptr), fw::EFCreateError);
  EXPECT_EQ(Read("s.dat"), data);

  // A source that another program is writing cannot be opened deny-write.
  HANDLE writer = CreateFileA(P("s.dat").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_THROW(CopyFileKeepingDate(P("s.dat"), P("t.dat"), nullptr), fw::EFOpenError);
  CloseHandle(writer);
}

// The temporary name the copy writes under harms nothing that creating the
// target directly would not: a target path the system takes copies, files
// that already carry a temporary-looking name stay as they are, and the
// target ends with the attributes a create over it leaves.
TEST_F(WinFiles, TheTemporaryNameHarmsNothing) {
  const std::string data = Write("s.dat", 3000);

  // A target of 259 characters, the longest path the system takes.
  CreateDirectoryA(P("long").c_str(), nullptr);
  const std::string folder = P("long");
  const std::string name = std::string(259 - folder.size() - 1 - 4, 'x') + ".dat";
  ASSERT_EQ((folder + "\\" + name).size(), 259u);
  CopyFileKeepingDate(P("s.dat"), folder + "\\" + name, nullptr);
  EXPECT_EQ(Read("long\\" + name), data);
  EXPECT_EQ(CountEntries("long"), 1);

  // Files of the user's under the names a temporary file might take.
  CreateDirectoryA(P("own").c_str(), nullptr);
  const std::string target = P("own\\t.dat");
  std::vector<std::string> theirs = {target + ".~cp"};
  for (int attempt = 0; attempt < 3; ++attempt) theirs.push_back(CopyTempName(target, attempt));
  for (const std::string& path : theirs) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD done = 0;
    WriteFile(h, "mine", 4, &done, nullptr);
    CloseHandle(h);
  }
  CopyFileKeepingDate(P("s.dat"), target, nullptr);
  EXPECT_EQ(Read("own\\t.dat"), data);
  for (const std::string& path : theirs) EXPECT_EQ(Read(path.substr(root_.size() + 1)), "mine") << path;
  EXPECT_EQ(CountEntries("own"), static_cast<int>(theirs.size()) + 1);

  // The attributes, beside a twin file created over directly as the plain
  // copy would create it.
  const struct {
    const char* what;
    DWORD before;   // 0: no file yet
    bool overwriteReadOnly;
  } cases[] = {
      {"new file", 0, false},
      {"plain file", FILE_ATTRIBUTE_NORMAL, false},
      {"archive", FILE_ATTRIBUTE_ARCHIVE, false},
      {"not indexed", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, false},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
      {"system", FILE_ATTRIBUTE_SYSTEM, false},
      {"read-only, overwritten", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, true},
  };
  for (const auto& c : cases) {
    CreateDirectoryA(P("attr").c_str(), nullptr);
    for (const char* file : {"attr\\twin.dat", "attr\\copy.dat"}) {
      if (c.before == 0) continue;
      Write(file, 5);
      SetFileAttributesA(P(file).c_str(), c.before);
    }
    // The twin: read-only cleared as the copy does when asked, then created.
    if (c.overwriteReadOnly) {
      SetFileAttributesA(P("attr\\twin.dat").c_str(), GetFileAttributesA(P("attr\\twin.dat").c_str()) & ~FILE_ATTRIBUTE_READONLY);
    }
    HANDLE h = CreateFileA(P("attr\\twin.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool created = h != INVALID_HANDLE_VALUE;
    if (created) CloseHandle(h);
    bool copied = true;
    try {
      CopyFileCore(P("s.dat"), P("attr\\copy.dat"), c.overwriteReadOnly, nullptr, false);
    } catch (const fw::EFCreateError&) {
      copied = false;
    }
    EXPECT_EQ(copied, created) << c.what;
    EXPECT_EQ(GetFileAttributesA(P("attr\\copy.dat").c_str()), GetFileAttributesA(P("attr\\twin.dat").c_str()))
        << c.what;
    if (copied) {
      EXPECT_EQ(Read("attr\\copy.dat"), data) << c.what;
    }
    EXPECT_EQ(CountEntries("attr"), c.before == 0 && !created ? 0 : 2) << c.what;
    RemoveTree(P("attr"));
  }
}

TEST_F(WinFiles, QueriesAndPathForms) {
  Write("a.dat", 1234);
  EXPECT_EQ(FileSizeByName(P("a.dat")), 1234);
  EXPECT_EQ(FileSizeByName(root_), -1);
  EXPECT_EQ(FileSizeByName(P("none.dat")), -1);
  EXPECT_TRUE(FolderExists(root_));
  EXPECT_FALSE(FolderExists(P("a.dat")));
  EXPECT_TRUE(HasAttributes(P("a.dat"), 0));
  EXPECT_FALSE(HasAttributes(P("none.dat"), 0));

  CreateFolderPath(P("Účetní data dlouhá\\b\\c\\"));
  ASSERT_TRUE(FolderExists(P("Účetní data dlouhá\\b\\c")));
  const std::string longPath = P("Účetní data dlouhá\\b");
  const std::string shortPath = ToShortPathForm(longPath);
  EXPECT_EQ(ToLongPathForm(shortPath), ToLongPathForm(longPath));
  EXPECT_EQ(LongPathItem(longPath), "b");
  EXPECT_EQ(LongPathItem(P("nothing")), "");
  EXPECT_EQ(ShortPathItem(P("nothing")), "");
  // An element that is not there stays as written.
  EXPECT_EQ(ToLongPathForm(P("Účetní data dlouhá\\missing")), ToLongPathForm(P("Účetní data dlouhá")) + "\\missing");
  // "." and ".." stay what they are.
  EXPECT_EQ(ToLongPathForm("C:\\windows\\."), "C:\\windows\\.");
  EXPECT_EQ(ToShortPathForm("C:\\windows\\."), "C:\\windows\\.");
  EXPECT_EQ(ToLongPathForm("C:\\windows\\system32\\.."), "C:\\windows\\system32\\..");
}

}  // namespace
}  // namespace setupkit
