/*
 * Checks the conversions to the shell's forms: the zero-separated name lists, the operation codes
 * and flag bits, and the choice of a rename for a move within one folder.
 */
#include "setupkit/shell_lists.h"

#include <gtest/gtest.h>

namespace setupkit {
namespace {

using namespace std::string_literals;

TEST(ShellLists, NameLists) {
  EXPECT_EQ(ToZeroSeparatedList(""), "");
  // The s suffix makes the expected value a std::string including its embedded zeros; a plain
  // literal would stop at the first zero and compare only "a".
  EXPECT_EQ(ToZeroSeparatedList("a;b"), "a\0b\0\0"s);
  EXPECT_EQ(ToZeroSeparatedList("C:\\a|C:\\b;c"), "C:\\a\0C:\\b\0c\0\0"s);
  // A single path is never split: ";" is legal in a file name.
  EXPECT_EQ(ToSingleNameList("C:\\a;b.txt"), "C:\\a;b.txt\0\0"s);
  EXPECT_EQ(ToSingleNameList(""), "");
}

TEST(ShellLists, OperationAndFlagCodes) {
  EXPECT_EQ(ShellOperationCode(TFileOperation::foCopy), 2u);
  EXPECT_EQ(ShellOperationCode(TFileOperation::foDelete), 3u);
  EXPECT_EQ(ShellOperationCode(TFileOperation::foMove), 1u);
  EXPECT_EQ(ShellOperationCode(TFileOperation::foRename), 4u);

  // The expected bits are listed here independently of the table in the code, so a wrong entry
  // there shows up.
  struct Case {
    TFileOperFlag flag;
    uint16_t bit;
  } cases[] = {
      {TFileOperFlag::flAllowUndo, 0x40},       {TFileOperFlag::flConfirmMouse, 0x2},
      {TFileOperFlag::flFilesOnly, 0x80},       {TFileOperFlag::flMultiDest, 0x1},
      {TFileOperFlag::flNoConfirmation, 0x10},  {TFileOperFlag::flNoConfirmMkDir, 0x200},
      {TFileOperFlag::flRenameOnCollision, 0x8}, {TFileOperFlag::flSilent, 0x4},
      {TFileOperFlag::flSimpleProgress, 0x100}, {TFileOperFlag::flNoErrorUI, 0x400},
  };
  uint16_t all = 0;
  TFileOperFlags set;
  // Each flag alone must give exactly its bit, and all of them together the OR of every bit.
  for (const Case& c : cases) {
    EXPECT_EQ(ShellOperationFlags({c.flag}), c.bit);
    all |= c.bit;
    set.Include(c.flag);
  }
  EXPECT_EQ(ShellOperationFlags(set), all);
  EXPECT_EQ(ShellOperationFlags({TFileOperFlag::flAllowUndo, TFileOperFlag::flNoConfirmMkDir}), 0x240);
}

TEST(ShellLists, MoveWithinOneFolderIsARename) {
  struct Case {
    std::string source, dest;
    bool move;
    TFileOperation op;
  } cases[] = {
      {"C:\\A\\x.txt", "C:\\A\\y.txt", false, TFileOperation::foCopy},
      {"C:\\A\\x.txt", "C:\\a\\y.txt", true, TFileOperation::foRename},
      {"C:\\Složka\\x", "c:\\SLOŽKA\\y", true, TFileOperation::foRename},
      {"C:\\A\\x.txt", "C:\\B\\x.txt", true, TFileOperation::foMove},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveOrCopyOperation(c.source, c.dest, c.move), c.op) << c.dest;
}

}  // namespace
}  // namespace setupkit
