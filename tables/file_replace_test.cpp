// A save that replaces a table file touches that file only, and keeps what
// made it the user's: the four ways a table replaces a file (both writers,
// the persistent close in both formats).
#include "tables/file_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_system.h"
#include "tables/file_replace_test_support.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#endif

namespace tables {
namespace {

using testing::Content;
using testing::SetContent;
using testing::Way;
using testing::Ways;

class FileReplace : public testing::TestFolder {
 protected:
  std::string File(const Way& way, const char* stem = "report") const {
    return Path((std::string(stem) + way.ext).c_str());
  }
};

// Files beside the table file whose names a temporary file might take stay
// as they were: the temporary is always a file of the save's own making.
TEST_F(FileReplace, FilesBesideTheTargetAreLeftAlone) {
  for (const Way& way : Ways()) {
    for (bool targetExists : {false, true}) {
      SCOPED_TRACE(::testing::Message() << way.name << (targetExists ? ", replacing" : ", new file"));
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      const std::string file = File(way);
      const std::vector<std::string> mine = {fw::ChangeFileExt(file, ".$$$"), file + ".1.$$$", file + ".2.$$$"};
      for (const std::string& name : mine) SetContent(name, "mine: " + name);
      if (targetExists) way.save(file, {1});
      way.save(file, {2, 3});
      EXPECT_EQ(way.load(file), (std::vector<int>{2, 3}));
      for (const std::string& name : mine) {
        ASSERT_TRUE(fw::FileExists(name)) << name;
        EXPECT_EQ(Content(name), "mine: " + name);
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()),
                static_cast<long>(mine.size()) + 1);
    }
  }
}

// A folder of the name cannot be created anew as a file: it stays as it
// was, and nothing is left beside it.
TEST_F(FileReplace, AFolderIsNotReplaced) {
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    std::filesystem::remove_all(dir_);
    const std::string folder = File(way, "folder");
    std::filesystem::create_directories(std::filesystem::path(folder) / "inside");
    EXPECT_THROW(way.save(folder, {1}), fw::EFCreateError);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder) / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
  }
}

#if !defined(_WIN32)

// The new data goes where a symbolic link points; the link stays a link.
TEST_F(FileReplace, SymbolicLinksAreFollowed) {
  for (const Way& way : Ways()) {
    for (bool relative : {false, true}) {
      SCOPED_TRACE(::testing::Message() << way.name << (relative ? ", relative link" : ", absolute link"));
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_ / "data");
      const std::string real = (dir_ / "data" / (std::string("real") + way.ext)).string();
      const std::string link = File(way, "link");
      way.save(real, {1});
      std::filesystem::create_symlink(relative ? std::filesystem::path("data") / (std::string("real") + way.ext)
                                               : std::filesystem::path(real),
                                      link);
      way.save(link, {2});
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      EXPECT_EQ(way.load(real), std::vector<int>{2});
      EXPECT_EQ(way.load(link), std::vector<int>{2});
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "data"),
                              std::filesystem::directory_iterator()),
                1);
    }
  }
}

// Links that lead to no file: one to a file not made yet gets it where it
// points; a loop cannot be created anew as a file, and stays a loop.
TEST_F(FileReplace, LinksThatLeadToNoFile) {
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    {
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      const std::string link = File(way, "dangling");
      const std::string real = File(way, "later");
      std::filesystem::create_symlink(real, link);
      way.save(link, {1});
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      EXPECT_EQ(way.load(real), std::vector<int>{1});
    }
    {
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      const std::string a = File(way, "a");
      const std::string b = File(way, "b");
      std::filesystem::create_symlink(b, a);
      std::filesystem::create_symlink(a, b);
      EXPECT_THROW(way.save(a, {1}), fw::EFCreateError);
      EXPECT_TRUE(std::filesystem::is_symlink(a));
      EXPECT_TRUE(std::filesystem::is_symlink(b));
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 2);
    }
  }
}

// The replaced file keeps its permissions, and its owner where the system
// lets the saver give it (to root).
TEST_F(FileReplace, PermissionsCarryOver) {
  const bool root = ::geteuid() == 0;
  constexpr uid_t kOther = 65534;
  for (const Way& way : Ways()) {
    for (mode_t mode : {0600, 0640, 0664, 0755}) {
      SCOPED_TRACE(::testing::Message() << way.name << ", mode " << std::oct << mode);
      const std::string file = File(way);
      std::filesystem::remove(file);
      way.save(file, {1});
      ASSERT_EQ(::chmod(file.c_str(), mode), 0);
      if (root) {
        ASSERT_EQ(::chown(file.c_str(), kOther, kOther), 0);
      }
      way.save(file, {2});
      struct stat info {};
      ASSERT_EQ(::stat(file.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, mode);
      if (root) {
        EXPECT_EQ(info.st_uid, kOther);
        EXPECT_EQ(info.st_gid, kOther);
      }
      EXPECT_EQ(way.load(file), std::vector<int>{2});
    }
  }
}

// Runs `check` in a child process with the rights of an unprivileged user
// (this process's own when it has no more); the child's answer, "" when all
// went well. nullopt when the rights cannot be dropped.
std::optional<std::string> AsUnprivilegedUser(const std::function<std::string()>& check) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    ::close(pipe[0]);
    if (::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(77);
    }
    std::string answer;
    try {
      answer = check();
    } catch (const std::exception& e) {
      answer = std::string("raised ") + e.what();
    }
    const ssize_t written = ::write(pipe[1], answer.data(), answer.size());
    ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child process failed: " + answer;
  return answer;
}

// What a save the user may not make does: "" when it raised EFCreateError
// "Cannot create file <file>" and left the folder as it was.
std::string RefusedAndUntouched(const Way& way, const std::string& file, const std::filesystem::path& folder) {
  auto listing = [&folder] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  const std::string content = Content(file);
  try {
    way.save(file, {2});
    return "saved";
  } catch (const fw::EFCreateError& e) {
    if (e.Message() != "Cannot create file " + file) return "raised " + e.Message();
  }
  if (Content(file) != content) return "file changed";
  if (listing() != before) return "folder changed";
  return "";
}

// A read-only file is not replaced: creating it anew fails, as a save
// without a temporary file would.
TEST_F(FileReplace, ReadOnlyFileIsRefused) {
  std::filesystem::permissions(dir_, std::filesystem::perms::all);
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    const std::string file = File(way);
    std::filesystem::remove(file);
    way.save(file, {1});
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::optional<std::string> answer =
        AsUnprivilegedUser([&] { return RefusedAndUntouched(way, file, dir_); });
    if (!answer) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(*answer, "");
    EXPECT_EQ(way.load(file), std::vector<int>{1});
  }
}

// In a folder the user cannot write no temporary file can be made: the
// writers write the file in place; the persistent close, which keeps its
// file whole, refuses and keeps the old file.
TEST_F(FileReplace, WritableFileInAReadOnlyFolder) {
  std::filesystem::permissions(dir_, std::filesystem::perms::all);
  const std::filesystem::path folder = dir_ / "locked";
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = (folder / (std::string("report") + way.ext)).string();
    way.save(file, {1});
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const bool persistent = std::string(way.name).find("persistent") == 0;
    const std::optional<std::string> answer = AsUnprivilegedUser([&]() -> std::string {
      if (persistent) return RefusedAndUntouched(way, file, folder);
      way.save(file, {2, 3});
      return way.load(file) == std::vector<int>{2, 3} ? "" : "not saved";
    });
    if (!answer) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(*answer, "");
    EXPECT_EQ(way.load(file), persistent ? std::vector<int>{1} : (std::vector<int>{2, 3}));
    ::chmod(folder.c_str(), 0755);
  }
}

#endif

}  // namespace
}  // namespace tables
