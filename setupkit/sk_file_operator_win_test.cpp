// The shell file operation on a scratch tree under Wine, silent.
#include "setupkit/sk_file_operator.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/exceptions.h"
#include "setupkit/file_util_win.h"
#include "setupkit/shell_test_lock.h"

namespace setupkit {
namespace {

class FileOperator : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "skop" + std::to_string(GetCurrentProcessId());
    CreateFolderPath(P("a"));
    CreateFolderPath(P("b"));
  }
  void TearDown() override {
    TSkFileOperator op;
    op.Operation = TFileOperation::foDelete;
    op.Source = root_;
    op.SingleNames = true;
    op.Options = {TFileOperFlag::flNoConfirmation, TFileOperFlag::flSilent, TFileOperFlag::flNoErrorUI};
    op.Execute();
  }
  std::string P(const std::string& rel) const { return root_ + "\\" + rel; }
  void Make(const std::string& rel) {
    HANDLE h = CreateFileA(P(rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(h, "data", 4, &done, nullptr);
    CloseHandle(h);
  }
  bool Exists(const std::string& rel) const { return HasAttributes(P(rel), 0); }
  TShellTestLock lock_;
  std::string root_;
};

TEST_F(FileOperator, CopyMoveRenameDelete) {
  Make("a\\x.txt");
  Make("a\\y.txt");
  TSkFileOperator op;
  op.Options = {TFileOperFlag::flNoConfirmation, TFileOperFlag::flSilent, TFileOperFlag::flNoErrorUI,
                TFileOperFlag::flNoConfirmMkDir};
  op.Source = P("a\\x.txt") + ";" + P("a\\y.txt");
  op.Destination = P("b");
  EXPECT_TRUE(op.Execute());
  EXPECT_FALSE(op.Aborted());
  EXPECT_TRUE(Exists("b\\x.txt"));
  EXPECT_TRUE(Exists("b\\y.txt"));

  op.Operation = TFileOperation::foDelete;
  op.Source = P("b\\x.txt") + "|" + P("b\\y.txt");
  op.Destination.clear();
  EXPECT_TRUE(op.Execute());
  EXPECT_FALSE(Exists("b\\x.txt"));
  EXPECT_FALSE(Exists("b\\y.txt"));

  ShellCopyOrMoveFile(P("a\\x.txt"), P("A\\z.txt"), false, false, true);  // one folder: a rename
  EXPECT_FALSE(Exists("a\\x.txt"));
  EXPECT_TRUE(Exists("a\\z.txt"));
  ShellCopyOrMoveFile(P("a\\z.txt"), P("b\\z.txt"), false, false, true);
  EXPECT_FALSE(Exists("a\\z.txt"));
  EXPECT_TRUE(Exists("b\\z.txt"));
  ShellCopyOrMoveFile(P("a\\y.txt"), P("b\\y.txt"), false, false, false);
  EXPECT_TRUE(Exists("a\\y.txt"));
  EXPECT_TRUE(Exists("b\\y.txt"));
}

TEST_F(FileOperator, SingleNamesAreNotSplitAndFailuresAbort) {
  Make("a\\one;two.txt");
  Make("a\\one");
  ShellCopyOrMoveFile(P("a\\one;two.txt"), P("b\\one;two.txt"), false, false, false);
  EXPECT_TRUE(Exists("b\\one;two.txt"));
  EXPECT_FALSE(Exists("b\\one"));
  EXPECT_THROW(ShellCopyOrMoveFile(P("a\\missing.txt"), P("b\\m.txt"), false, false, false), fw::EAbort);
}

}  // namespace
}  // namespace setupkit
