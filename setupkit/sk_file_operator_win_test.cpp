// The shell file operation on a scratch tree under Wine, silent.
#include "setupkit/sk_file_operator.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "framework/core/exceptions.h"
#include "framework/ui/application.h"
#include "framework/ui/form.h"
#include "setupkit/file_util_win.h"
#include "setupkit/shell_test_lock.h"

namespace setupkit {
namespace {

// The lock is a member, so it is taken when the fixture is built, before SetUp, and released after
// TearDown. Shell tests of parallel processes therefore do not overlap, and the process id keeps
// each scratch root apart.
class FileOperator : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "skop" + std::to_string(GetCurrentProcessId());
    CreateFolderPath(P("a"));
    CreateFolderPath(P("b"));
  }
  // The whole scratch root is deleted silently, and the result is not checked.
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
  // Two names joined by ";" are copied into the folder b.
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

  // The destination is written with a capital A, so it names the same folder in another case.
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
  // A file named "one" exists, so if the name were split at ";", "one" would be copied and b\one
  // would appear.
  Make("a\\one");
  ShellCopyOrMoveFile(P("a\\one;two.txt"), P("b\\one;two.txt"), false, false, false);
  EXPECT_TRUE(Exists("b\\one;two.txt"));
  EXPECT_FALSE(Exists("b\\one"));
  // The missing source makes the shell fail, which surfaces as fw::EAbort.
  EXPECT_THROW(ShellCopyOrMoveFile(P("a\\missing.txt"), P("b\\m.txt"), false, false, false), fw::EAbort);
}

BOOL CALLBACK FindDialog(HWND wnd, LPARAM param) {
  wchar_t cls[32] = {};
  GetClassNameW(wnd, cls, 32);
  // "#32770" is the window class of dialog boxes. Only a visible one counts.
  if (std::wstring(cls) != L"#32770" || !IsWindowVisible(wnd)) return TRUE;
  *reinterpret_cast<HWND*>(param) = wnd;
  return FALSE;
}

// A visible dialog of the thread (the shell's confirmation), or nullptr.
HWND ShellDialogOf(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, FindDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// What the next timer tick of the thread runs, once.
std::function<void()> pendingOnTick;
void CALLBACK RunPendingOnTick(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer set without a window gets an id chosen by the system. Killing it first makes the
  // callback run once.
  KillTimer(nullptr, id);
  pendingOnTick();
}

// Deletes the file with the shell's confirmation, which a second thread
// answers "No"; the owner of that confirmation.
HWND OwnerOfTheConfirmation(const std::string& file, const std::function<void(const std::function<void()>&)>& run) {
  const DWORD thread = GetCurrentThreadId();
  // -1 stays if no dialog shows up within the 10 seconds of polling, and the test then fails on
  // the comparison.
  HWND owner = reinterpret_cast<HWND>(-1);
  std::thread player([&] {
    for (int waited = 0; waited < 10000; waited += 20) {
      if (HWND dialog = ShellDialogOf(thread)) {
        owner = GetWindow(dialog, GW_OWNER);
        // "No" declines the deletion, so the file stays and the next case can reuse it.
        PostMessageW(dialog, WM_COMMAND, IDNO, 0);
        return;
      }
      Sleep(20);
    }
  });
  // run decides where the operation executes. The player captures by reference and is joined
  // before owner is read.
  run([&] {
    TSkFileOperator op;
    op.Operation = TFileOperation::foDelete;
    op.Source = file;
    op.Options = {};
    op.Execute();
  });
  player.join();
  return owner;
}

TEST_F(FileOperator, ShellWindowsBelongToTheMainFormOrElseTheApplication) {
  Make("a\\keep.txt");
  // No main form: the application's window.
  HWND owner = OwnerOfTheConfirmation(P("a\\keep.txt"), [](const std::function<void()>& operation) { operation(); });
  EXPECT_EQ(owner, fw::Application().Handle());
  EXPECT_TRUE(Exists("a\\keep.txt"));

  // While the main form runs: its window.
  fw::TFormCreateArgs args;
  args.caption = "Hlavní";
  fw::TForm form(args);
  owner = OwnerOfTheConfirmation(P("a\\keep.txt"), [&](const std::function<void()>& operation) {
    // The operation runs from a timer tick inside Application().Run, so the main form is up while
    // the shell asks; Terminate then ends the loop.
    pendingOnTick = [&] {
      operation();
      fw::Application().Terminate();
    };
    SetTimer(nullptr, 0, 50, RunPendingOnTick);
    fw::Application().Run(form);
  });
  EXPECT_EQ(owner, form.Handle());
  EXPECT_TRUE(Exists("a\\keep.txt"));
}

}  // namespace
}  // namespace setupkit
