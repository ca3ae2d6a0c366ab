/*
 * Unit tests for the mail bridge's string helpers and for WriteTextFile. Table-driven cases cover
 * suffix appending, length to the first zero byte, cutting at that byte, and the paired
 * upper/lower case tables. A fixture gives each file test its own folder named after the test and
 * removes it afterwards. The file tests check that bytes are written unchanged and that an
 * existing file is emptied. They also check that a drive which fills up raises fw::EWriteError and
 * leaves no file behind, and that a path under a missing folder raises fw::EFCreateError.
 */
#include "mailbridge/mcl_strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/core/exceptions.h"
#include "framework/core/file_size_limit_test_util.h"
#include "testing/temp_path.h"

namespace mailbridge {
namespace {

// The suffix is appended only when the text does not already end with all of it: "x\n" ends in
// just part of "\r\n", so it becomes "x\n\r\n". "bc" is shorter than "abc", so it becomes "bcabc".
// An empty suffix appends nothing.
TEST(AppendSuffixIfMissing, AppendsOnlyWhenTheEndDiffers) {
  const struct {
    const char* suffix;
    const char* text;
    const char* expected;
  } cases[] = {
      {"\r\n", "x", "x\r\n"},
      {"\r\n", "x\r\n", "x\r\n"},
      {"\r\n", "x\n", "x\n\r\n"},
      {"\r\n", "\n", "\n\r\n"},
      {"\r\n", "", "\r\n"},
      {"abc", "bc", "bcabc"},
      {"", "x", "x"},
  };
  // Streaming c.text names the failing row, since the gtest message does not show which case it
  // came from.
  for (const auto& c : cases)
    EXPECT_EQ(AppendSuffixIfMissing(c.suffix, c.text), c.expected) << c.text;
}

TEST(MclTextRoutines, LengthAndCut) {
  // A null pointer counts as an empty text, not as an error.
  EXPECT_EQ(TextLengthToNul(nullptr), 0u);
  EXPECT_EQ(TextLengthToNul(""), 0u);
  EXPECT_EQ(TextLengthToNul("abcdefg"), 7u);  // odd lengths: no word-wise overread

  // The explicit length keeps the embedded zero byte, where the C-string constructor would stop.
  std::string text("ab\0cd", 5);
  CutAtNul(text);
  EXPECT_EQ(text, "ab");
  std::string whole = "abc";
  // A text without a zero byte stays as it is.
  CutAtNul(whole);
  EXPECT_EQ(whole, "abc");
}

TEST(MclCaseTables, FollowTheCodePage) {
  const unsigned char upper[] = {'A', 'Z', 0xC8 /*Č*/, 0xD8 /*Ř*/, 0x8A /*Š*/, 0x8D /*Ť*/};
  const unsigned char lower[] = {'a', 'z', 0xE8 /*č*/, 0xF8 /*ř*/, 0x9A /*š*/, 0x9D /*ť*/};
  // Each upper byte pairs with the lower byte at the same index, so one loop checks both
  // directions and ReflectedCaseChar.
  for (size_t i = 0; i < sizeof upper; ++i) {
    EXPECT_TRUE(IsUpperChar(upper[i]));
    EXPECT_FALSE(IsLowerChar(upper[i]));
    EXPECT_TRUE(IsLowerChar(lower[i]));
    EXPECT_EQ(LowerCaseChar(static_cast<char>(upper[i])), static_cast<char>(lower[i]));
    EXPECT_EQ(UpperCaseChar(static_cast<char>(lower[i])), static_cast<char>(upper[i]));
    EXPECT_EQ(ReflectedCaseChar(static_cast<char>(upper[i])), static_cast<char>(lower[i]));
    EXPECT_EQ(ReflectedCaseChar(static_cast<char>(lower[i])), static_cast<char>(upper[i]));
  }
  // Characters without a case partner in the tables, the byte 0xDF among them, come back unchanged
  // from ReflectedCaseChar.
  for (char c : {'1', ' ', '@', static_cast<char>(0xDF) /*ß*/}) EXPECT_EQ(ReflectedCaseChar(c), c);
}

class MclWriteTextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name includes the test's name, so the tests never share a file.
    dir_ = ::testing::ProcessTempPath(std::string("mcl_write_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Read(const std::filesystem::path& p) {
    // Reading in binary mode returns "\r\n" and zero bytes exactly as they are stored.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

TEST_F(MclWriteTextFileTest, WritesBytesUnchangedAndEmptiesAnExistingFile) {
  const auto file = dir_ / "body.htm";
  const std::string bytes("<p>příliš\r\n\0x\n", 15);
  WriteTextFile(file.string(), bytes);
  EXPECT_EQ(Read(file), bytes);
  // An empty text truncates the existing file to zero bytes; it does not leave the old content or
  // delete the file.
  WriteTextFile(file.string(), "");
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

#if !defined(_WIN32)  // the Windows build has its own full drive: see the Wine tests
// A drive that fills up during the write: the error is raised, and no file
// is left that would pass for the text.
TEST_F(MclWriteTextFileTest, AFullDriveRaisesAndLeavesNoPartialFile) {
  const struct {
    const char* name;
    std::string before;  // the file's content before the write; none when empty
    std::string text;
    std::uint64_t room;  // the largest file the drive still takes
  } cases[] = {
      {"small text, nothing fits", "", "<p>ahoj</p>", 0},
      {"small text, a part fits", "", "<p>ahoj</p>", 4},
      {"large text", "", std::string(200000, 'x'), 100000},
      {"existing file", "old content", "<p>nový</p>", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir_ / "body.htm";
    // Removing the file from the previous case means the check below sees only what this case
    // left.
    std::filesystem::remove(file);
    // Only the "existing file" case writes old content first, so the final check also shows that
    // the old content does not survive a failed write.
    if (!c.before.empty()) std::ofstream(file, std::ios::binary) << c.before;
    {
      // The inner block ends full's lifetime before the existence check and before the next case.
      fw::test::TFileSizeLimit full(c.room);
      try {
        WriteTextFile(file.string(), c.text);
        // This is reached only when WriteTextFile returns normally despite the limit.
        ADD_FAILURE() << "no error";
      } catch (const fw::EWriteError& e) {
        EXPECT_EQ(e.Message(), "Stream write error");
      }
    }
    // If a file is left, its size is reported, so a partial write shows how much got through.
    EXPECT_FALSE(std::filesystem::exists(file)) << Read(file).size() << " bytes left";
  }
}
#endif

TEST_F(MclWriteTextFileTest, RaisesCreateErrorForAnImpossibleFile) {
  // The parent folder is never created, so opening the file fails before any byte is written.
  const auto file = dir_ / "missing-folder" / "body.htm";
  EXPECT_THROW(WriteTextFile(file.string(), "x"), fw::EFCreateError);
}

}  // namespace
}  // namespace mailbridge
