// The progress functions on a real progress bar window.
#include "setupkit/progress_bar_control_win.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "setupkit/file_util_win.h"

namespace setupkit {
namespace {

class ProgressBarWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The progress class has to be registered before CreateWindowExA can create such a window.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    // An unparented popup that is never shown is enough to send progress messages to.
    wnd_ = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd_, nullptr);
  }
  void TearDown() override { DestroyWindow(wnd_); }
  PBRANGE Range() const {
    PBRANGE range{};
    SendMessageA(wnd_, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    return range;
  }
  int Position() const { return static_cast<int>(SendMessageA(wnd_, PBM_GETPOS, 0, 0)); }
  HWND wnd_ = nullptr;
};

TEST_F(ProgressBarWindow, TheProgressFunctionsSetRangeAndPosition) {
  TProgressBarControl bar(wnd_);
  // Beyond 16 bits, so the full 32-bit range is used.
  EXPECT_TRUE(ProgressSetMax(&bar, 500000));
  // Min after Max, so the test also sees that setting one end keeps the other.
  EXPECT_TRUE(ProgressSetMin(&bar, 10));
  EXPECT_TRUE(ProgressSetPosition(&bar, 300000));
  EXPECT_EQ(Range().iLow, 10);
  EXPECT_EQ(Range().iHigh, 500000);
  EXPECT_EQ(Position(), 300000);

  // Only the bar's own names are properties; the gauge's are not.
  EXPECT_FALSE(bar.SetIntProperty("MaxValue", 7));
  EXPECT_FALSE(bar.SetIntProperty("Progress", 7));
  EXPECT_EQ(Range().iHigh, 500000);
  EXPECT_EQ(Position(), 300000);
}

// Starting at 5..9 shows the copy overwrites both ends: it leaves the range 0..100000, the
// source's size, and the position back at 0. 100000 is also beyond 16 bits.
TEST_F(ProgressBarWindow, TheFileCopyLeavesTheBarAtTheFileSizeAndZero) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps the temporary names of parallel test runs apart.
  const std::string base = std::string(temp) + "skbar" + std::to_string(GetCurrentProcessId());
  const std::string source = base + ".src", dest = base + ".dst";
  const std::string data(100000, 'x');
  HANDLE h = CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
  CloseHandle(h);

  TProgressBarControl bar(wnd_);
  SendMessageA(wnd_, PBM_SETRANGE32, 5, 9);
  CopyFileKeepingDate(source, dest, &bar);
  EXPECT_EQ(Range().iLow, 0);
  EXPECT_EQ(Range().iHigh, 100000);
  EXPECT_EQ(Position(), 0);
  DeleteFileA(source.c_str());
  DeleteFileA(dest.c_str());
}

}  // namespace
}  // namespace setupkit
