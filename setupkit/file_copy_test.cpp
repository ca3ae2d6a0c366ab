/*
 * Tests CopyFileWith end to end in a scratch folder under /tmp, through FaultyFiles, which wraps
 * the POSIX copy services to count reads and writes and to fail a chosen read, a chosen write or
 * the final close. Paths go to the copy in the product's "\"-separated form from P, and the test
 * checks them on disk through Native, which turns each "\" into "/". The cases cover block counts
 * and dates, a folder as the target, failures that must leave the folder as it was, and copies
 * onto the same file. They also cover progress writes, temporary names, symbolic links and the
 * rounding of the packed date.
 */
#include "setupkit/file_copy.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "framework/core/exceptions.h"
#include "setupkit/posix_copy_file_system.h"

namespace setupkit {
namespace {

namespace fs = std::filesystem;

// The POSIX services, with reads, writes or the final close failing on
// demand, and a count of the calls.
class FaultyFiles : public TPosixCopyFileSystem {
 public:
  int failReadAt = 0;   // the n-th read fails (1-based); 0 never
  int failWriteAt = 0;  // the n-th write fails
  bool failClose = false;
  // These counters add up over every source and target this object creates, so each copy that is
  // checked uses a fresh FaultyFiles.
  int reads = 0, writes = 0;

  // Wraps whatever the POSIX service opens, and a failed open still yields nullptr, so the copy
  // sees the same open error.
  std::unique_ptr<TCopySource> OpenForRead(const std::string& path) override {
    auto inner = TPosixCopyFileSystem::OpenForRead(path);
    if (!inner) return nullptr;
    return std::make_unique<Source>(*this, std::move(inner));
  }
  // The static_cast relies on every source given here being one made by this object's OpenForRead,
  // and the base then gets back its own inner source.
  bool IsSameFile(TCopySource& source, const std::string& path) override {
    return TPosixCopyFileSystem::IsSameFile(*static_cast<Source&>(source).inner, path);
  }
  std::unique_ptr<TCopyTarget> CreateNew(const std::string& path) override {
    auto inner = TPosixCopyFileSystem::CreateNew(path);
    if (!inner) return nullptr;
    return std::make_unique<Target>(*this, std::move(inner));
  }

 private:
  struct Source : TCopySource {
    Source(FaultyFiles& o, std::unique_ptr<TCopySource> i) : owner(o), inner(std::move(i)) {}
    // The counter goes up before the check, so a failing read is counted too and the inner read is
    // skipped.
    int32_t Read(char* b, int32_t n) override { return ++owner.reads == owner.failReadAt ? -1 : inner->Read(b, n); }
    std::optional<TPackedFileDate> LastWriteDate() override { return inner->LastWriteDate(); }
    FaultyFiles& owner;
    std::unique_ptr<TCopySource> inner;
  };
  struct Target : TCopyTarget {
    Target(FaultyFiles& o, std::unique_ptr<TCopyTarget> i) : owner(o), inner(std::move(i)) {}
    // A failing write is counted but never reaches the inner target, so none of that block lands
    // in the file.
    bool Write(const char* b, int32_t n) override { return ++owner.writes != owner.failWriteAt && inner->Write(b, n); }
    bool SetLastWriteDate(TPackedFileDate d) override { return inner->SetLastWriteDate(d); }
    // The inner file is closed first in every case, so a reported close failure still leaves a
    // closed file behind.
    bool Close() override { return inner->Close() && !owner.failClose; }
    FaultyFiles& owner;
    std::unique_ptr<TCopyTarget> inner;
  };
};

// A progress control that records every write.
class RecordingBar : public TPropertyControl {
 public:
  const TControlClass& ClassType() const override { return ProgressBarClass; }
  // Records each property as "name=value" in call order and reports success.
  bool SetIntProperty(std::string_view name, int32_t value) override {
    log.push_back(std::string(name) + "=" + std::to_string(value));
    return true;
  }
  std::vector<std::string> log;
};

class FileCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's with a unique suffix, and if it fails the ASSERT stops the test
    // before any copy runs.
    char tmpl[] = "/tmp/sk-copy-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // Gives the owner full rights back first, because tests leave a read-only file and an
    // unwritable folder, and remove_all could not delete those.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  // A path in the product's form: the scratch root, then "\"-separated.
  std::string P(const std::string& rel) const { return root_ + "\\" + rel; }
  std::string Native(const std::string& rel) const {
    std::string r = rel;
    for (char& c : r)
      if (c == '\\') c = '/';
    return root_ + "/" + r;
  }
  // Writes size bytes whose pattern changes with the offset and, through i / 8192, with the block,
  // so a block in the wrong place shows up. It then sets both the access time and the modification
  // time to mtime.
  std::string Write(const std::string& rel, size_t size, time_t mtime = 1700000001) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 8192) & 0xFF);
    fs::create_directories(fs::path(Native(rel)).parent_path());
    std::ofstream(Native(rel), std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, Native(rel).c_str(), times, 0);
    return data;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Native(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // stat is not checked, so a missing file reads as a zeroed struct and gives 0.
  time_t MTime(const std::string& rel) const {
    struct stat st {};
    ::stat(Native(rel).c_str(), &st);
    return st.st_mtime;
  }
  std::vector<std::string> Entries(const std::string& rel) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Native(rel))) names.push_back(e.path().filename().string());
    return names;
  }

  std::string root_;
};

// A read shorter than 8192 ends the copy. So 8191 bytes take one read, 8192 take a second read
// that returns nothing, and 5 << 20 takes 640 full blocks plus that empty read. An empty file is
// read once and never written.
TEST_F(FileCopy, CopiesEverySizeWithItsDateIntoMissingFolders) {
  struct Case {
    size_t size;
    int reads;   // blocks read, the last one short
    int writes;  // blocks written
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {8191, 1, 1}, {8192, 2, 1}, {8193, 2, 2}, {5u << 20, 641, 640}};
  for (const Case& c : cases) {
    const std::string name = "src" + std::to_string(c.size) + ".dat";
    const std::string data = Write(name, c.size);
    FaultyFiles files;
    const std::string dest = "out\\a\\b\\" + name;
    CopyFileWith(files, P(name), P(dest), false, nullptr);
    EXPECT_EQ(Read(dest), data) << c.size;
    EXPECT_EQ(files.reads, c.reads) << c.size;
    EXPECT_EQ(files.writes, c.writes) << c.size;
    // The date goes through the packed form: rounded down to an even second.
    EXPECT_EQ(MTime(dest), 1700000000) << c.size;
  }
  // Six cases give six files, so any further entry would be a leftover temporary file.
  EXPECT_EQ(Entries("out\\a\\b").size(), 6u);  // no temporary files left
}

TEST_F(FileCopy, DestinationFolderTakesTheSourceName) {
  const std::string data = Write("PrnExpIt.DAT", 100);
  fs::create_directories(Native("data"));
  FaultyFiles files;
  CopyFileWith(files, P("PrnExpIt.DAT"), P("data"), false, nullptr);
  EXPECT_EQ(Read("data\\PrnExpIt.DAT"), data);
  // A one-letter folder is a folder, not a drive.
  fs::create_directories(Native("d\\a"));
  ::chdir(Native("d").c_str());
  // With the working folder set to d, the relative target a means the folder d\a, not a drive.
  CopyFileWith(files, P("PrnExpIt.DAT"), "a", false, nullptr);
  EXPECT_EQ(Read("d\\a\\PrnExpIt.DAT"), data);
}

// 20000 bytes take reads of 8192, 8192 and 3616, so the third read fails on the last data block
// and the second write fails on the middle block. Each failure runs once with no target and once
// with a 3-byte target that must survive.
TEST_F(FileCopy, FailuresLeaveNoTargetAndKeepAnExistingOne) {
  struct Case {
    const char* what;
    int failReadAt, failWriteAt;
    bool failClose;
    const char* message;
  } cases[] = {
      {"first read", 1, 0, false, "Stream read error"},
      {"third read", 3, 0, false, "Stream read error"},
      {"first write", 0, 1, false, "Stream write error"},
      {"second write", 0, 2, false, "Stream write error"},
      {"close", 0, 0, true, "Stream write error"},
  };
  const std::string data = Write("seed.dat", 20000);
  for (const Case& c : cases) {
    for (bool existing : {false, true}) {
      fs::remove_all(Native("t"));
      if (existing) Write("t\\seed.dat", 3, 1600000000);
      FaultyFiles files;
      files.failReadAt = c.failReadAt;
      files.failWriteAt = c.failWriteAt;
      files.failClose = c.failClose;
      RecordingBar bar;
      try {
        CopyFileWith(files, P("seed.dat"), P("t\\seed.dat"), false, &bar);
        ADD_FAILURE() << c.what << ": no error";
      } catch (const fw::EStreamError& e) {
        EXPECT_EQ(e.Message(), c.message) << c.what;
        // Only read failures raise EReadError; write and close failures raise a different
        // EStreamError.
        EXPECT_EQ(dynamic_cast<const fw::EReadError*>(&e) != nullptr, c.failReadAt != 0) << c.what;
      }
      EXPECT_EQ(Entries("t"), existing ? std::vector<std::string>{"seed.dat"} : std::vector<std::string>{})
          << c.what;
      if (existing) {
        EXPECT_EQ(Read("t\\seed.dat").size(), 3u) << c.what;
      }
      // However the copy ends, its last progress write puts the position back to 0.
      EXPECT_EQ(bar.log.back(), "Position=0") << c.what;
    }
  }
}

TEST_F(FileCopy, OpenAndCreateErrors) {
  FaultyFiles files;
  // A missing source: no folder made, nothing written.
  try {
    CopyFileWith(files, P("missing.dat"), P("new\\x.dat"), false, nullptr);
    ADD_FAILURE();
  } catch (const fw::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + P("missing.dat"));
  }
  // The source is opened before any folder is made, so a missing source leaves no folder named
  // new.
  EXPECT_FALSE(fs::exists(Native("new")));

  // A read-only target is kept unless asked otherwise.
  const std::string data = Write("s.dat", 10);
  Write("ro.dat", 4);
  // Only owner read is left on ro.dat, so without overwriteReadOnly the copy refuses it; with
  // overwriteReadOnly it replaces it.
  fs::permissions(Native("ro.dat"), fs::perms::owner_read, fs::perm_options::replace);
  try {
    CopyFileWith(files, P("s.dat"), P("ro.dat"), false, nullptr);
    ADD_FAILURE();
  } catch (const fw::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + P("ro.dat"));
  }
  EXPECT_EQ(Read("ro.dat").size(), 4u);
  CopyFileWith(files, P("s.dat"), P("ro.dat"), true, nullptr);
  EXPECT_EQ(Read("ro.dat"), data);

  // A folder that cannot be written: the create error names the target.
  fs::create_directories(Native("locked"));
  fs::permissions(Native("locked"), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  // Skipped for root, because the folder's missing write permission does not stop root.
  if (::geteuid() != 0) {
    EXPECT_THROW(CopyFileWith(files, P("s.dat"), P("locked\\s.dat"), false, nullptr), fw::EFCreateError);
  }
}

// Even with overwriteReadOnly, a copy onto the source itself fails before anything is written, so
// the source keeps all 9000 bytes.
TEST_F(FileCopy, CopyOntoItselfNeverTruncates) {
  const std::string data = Write("same.dat", 9000);
  FaultyFiles files;
  try {
    CopyFileWith(files, P("same.dat"), P("same.dat"), true, nullptr);
    ADD_FAILURE();
  } catch (const fw::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + P("same.dat"));
  }
  fs::create_directories(Native("sub"));
  Write("sub\\same.dat", 9000);
  // The target here is the folder sub, and with the source's name it becomes sub\same.dat, which
  // is the source itself.
  EXPECT_THROW(CopyFileWith(files, P("sub\\same.dat"), P("sub"), false, nullptr), fw::EFCreateError);
  EXPECT_EQ(Read("same.dat"), data);
  EXPECT_EQ(Read("sub\\same.dat").size(), 9000u);
}

// Max and Min come first, then Position 0, then the byte total after each block (8192, 16384,
// 20000), then a final 0.
TEST_F(FileCopy, ProgressSeesSizeBlocksAndZero) {
  Write("p.dat", 20000);
  FaultyFiles files;
  RecordingBar bar;
  CopyFileWith(files, P("p.dat"), P("q.dat"), false, &bar);
  EXPECT_EQ(bar.log, (std::vector<std::string>{"Max=20000", "Min=0", "Position=0", "Position=8192",
                                               "Position=16384", "Position=20000", "Position=0"}));
}

// Each expected name sits in the target's folder and is never longer than the target's file name.
// The prefix "~cp" gives way to "~" and then to nothing as the name gets shorter, and "a" has no
// one-character name left for attempt 36.
TEST(CopyTempName, BesideTheTargetAndNeverLongerThanItsName) {
  const struct {
    const char* target;
    int attempt;
    const char* expected;
  } cases[] = {
      {"C:\\d\\PrnExpIt.DAT", 0, "C:\\d\\~cp0"},
      {"C:\\d\\PrnExpIt.DAT", 37, "C:\\d\\~cp11"},
      {"C:\\d\\abc", 5, "C:\\d\\~5"},
      {"C:\\d\\a", 7, "C:\\d\\7"},
      {"C:\\d\\a", 36, ""},   // no one-character name left
      {"C:\\d\\", 0, ""},     // no name at all
      {"t.dat", 1, "~cp1"},
  };
  for (const auto& c : cases) EXPECT_EQ(CopyTempName(c.target, c.attempt), c.expected) << c.target << " " << c.attempt;
}

// The user's files under names a temporary file might take must keep their text through a failed
// copy and a successful copy, and the target must keep its mode 0640.
TEST_F(FileCopy, FilesUnderTemporaryNamesAndTheTargetsModeSurvive) {
  const std::string data = Write("s.dat", 20000);
  fs::create_directories(Native("t"));
  // The user's files under the names a temporary file might take.
  std::vector<std::string> theirs = {"t\\seed.dat.~cp"};
  for (int attempt = 0; attempt < 3; ++attempt) theirs.push_back(CopyTempName("t\\seed.dat", attempt));
  for (const std::string& rel : theirs) std::ofstream(Native(rel)) << "mine";
  Write("t\\seed.dat", 3);
  ::chmod(Native("t\\seed.dat").c_str(), 0640);
  for (bool fail : {true, false}) {
    FaultyFiles files;
    files.failWriteAt = fail ? 2 : 0;
    if (fail) {
      EXPECT_THROW(CopyFileWith(files, P("s.dat"), P("t\\seed.dat"), false, nullptr), fw::EWriteError);
      EXPECT_EQ(Read("t\\seed.dat").size(), 3u);
    } else {
      CopyFileWith(files, P("s.dat"), P("t\\seed.dat"), false, nullptr);
      EXPECT_EQ(Read("t\\seed.dat"), data);
    }
    for (const std::string& rel : theirs) EXPECT_EQ(Read(rel), "mine") << rel << (fail ? " after a failure" : "");
    // There is exactly one entry beyond the user's files, the target, so no temporary file is
    // left.
    EXPECT_EQ(Entries("t").size(), theirs.size() + 1);
    struct stat st {};
    ::stat(Native("t\\seed.dat").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);   // as a truncating open would keep it
  }
}

// A target that is a symbolic link is written through: the file it names
// gets the new data, and the link stays a link. A relative link is read
// from the link's folder, and a chain of links is followed to its end.
TEST_F(FileCopy, CopyOverALinkWritesTheFileItNames) {
  const std::string data = Write("new.bin", 10000);
  fs::create_directories(Native("t"));
  fs::create_directories(Native("real"));
  struct Case {
    const char* what;
    std::string link;    // the copy's target
    std::string real;    // the file the links lead to
    std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
  } cases[] = {
      {"relative", "t\\seed.bin", "real\\real.bin", {{"t\\seed.bin", "../real/real.bin"}}},
      {"absolute", "t\\abs.bin", "real\\abs-real.bin", {{"t\\abs.bin", Native("real\\abs-real.bin")}}},
      {"chain", "t\\one.bin", "real\\chained.bin",
       {{"t\\one.bin", "two.bin"}, {"t\\two.bin", "../real/chained.bin"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.real, 5);
    ::chmod(Native(c.real).c_str(), 0640);
    for (const auto& [link, to] : c.links) fs::create_symlink(to, Native(link));
    FaultyFiles files;
    // Each case copies onto the first link, and the real file at the end of the links goes from 5
    // bytes to the 10000 new ones.
    CopyFileWith(files, P("new.bin"), P(c.link), false, nullptr);
    EXPECT_TRUE(Read(c.real) == data);
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(Native(link))) << link;
      EXPECT_EQ(fs::read_symlink(Native(link)).string(), to) << link;
    }
    struct stat st {};
    ::stat(Native(c.real).c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
  // No temporary file stays beside the links or the files.
  EXPECT_EQ(Entries("t").size(), 4u);
  // real holds only real.bin, abs-real.bin and chained.bin, so a fourth entry would be a temporary
  // file left beside a link's target.
  EXPECT_EQ(Entries("real").size(), 3u);
}

// A date before 1980 packs to 0, and an odd second packs like the even second below it, so a Unix
// time loses at most one second on a round trip.
TEST(PackedFileDate, RoundTripsLocalTimeToEvenSeconds) {
  EXPECT_EQ(PackFileDate(1980, 1, 1, 0, 0, 0), 0x00210000u);
  EXPECT_EQ(PackFileDate(2026, 12, 12, 14, 33, 59), PackFileDate(2026, 12, 12, 14, 33, 58));
  EXPECT_EQ(PackFileDate(1979, 12, 31, 0, 0, 0), 0u);
  for (int64_t t : {int64_t{1700000000}, int64_t{1700000001}, int64_t{946684799}})
    EXPECT_EQ(UnpackFileDate(PackUnixTime(t)), t - (t % 2 != 0 ? 1 : 0)) << t;
}

}  // namespace
}  // namespace setupkit
