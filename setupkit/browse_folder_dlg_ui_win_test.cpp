// The shell folder browser answered by the UI driver, from outside the
// process as a user would: it waits for the dialog by its title, checks the
// OK button's state and presses buttons by their identifiers or texts.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "setupkit/browse_folder_dlg.h"
#include "setupkit/file_util_win.h"
#include "setupkit/shell_test_lock.h"
#include "testing/uidriver/driver_client.h"

namespace setupkit {
namespace {

class BrowserUi : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    folder_ = "C:\\SetupKitBrowse\\Účetnictví";
    // Both browser suites make both of their folders, so that neither adds a
    // folder on the other's way.
    for (const char* dir : {"C:\\SetupKitBrowse\\Složka", "C:\\SetupKitBrowse\\Účetnictví"}) CreateFolderPath(dir);
  }
  void TearDown() override {
    CoUninitialize();
  }
  TShellTestLock lock_;

  // Runs the dialog while `drive` answers it through the UI driver; the
  // driver gets the dialog's title, which depends on the system's language.
  bool RunDriven(TBrowseFolderDlg& dlg, const std::function<void(const testing::TUiDriver&, const std::string&)>& drive) {
    std::atomic<bool> ready{false};
    std::string title;
    dlg.OnInitialized = [&](TBrowseFolderDlg& b) {
      char text[256] = {};
      GetWindowTextA(b.Handle(), text, sizeof text);
      title = text;
      ready = true;
    };
    std::thread driver([&] {
      while (!ready) Sleep(5);
      drive(testing::TUiDriver(GetCurrentProcessId()), title);
    });
    const bool chosen = dlg.Execute();
    driver.join();
    return chosen;
  }
  std::string folder_;
};

TEST_F(BrowserUi, TheUserConfirmsThePresetFolder) {
  TBrowseFolderDlg dlg;
  dlg.DialogText = "Zvolte složku programu Money S3";
  dlg.FolderName = folder_;
  bool waited = false, clicked = false;
  std::string label;
  ASSERT_TRUE(RunDriven(dlg, [&](const testing::TUiDriver& ui, const std::string& title) {
    waited = ui.Wait(title) && ui.WaitState(title, "id:1", "enabled");
    label = ui.List(title);
    clicked = ui.Click(title, "id:1");
  }));
  EXPECT_TRUE(waited);
  EXPECT_TRUE(clicked);
  EXPECT_NE(label.find("Zvolte složku programu Money S3"), std::string::npos) << label;
  EXPECT_EQ(dlg.FolderName, folder_);
}

TEST_F(BrowserUi, HelpAndCancel) {
  TBrowseFolderDlg dlg;
  dlg.FolderName = folder_ + "\\chybí";
  dlg.HelpContext = 7;
  int help = 0;
  dlg.OnHelp = [&](int context) { help = context; };
  bool clickedHelp = false, cancelled = false;
  EXPECT_FALSE(RunDriven(dlg, [&](const testing::TUiDriver& ui, const std::string& title) {
    clickedHelp = ui.Click(title, "Help");
    cancelled = ui.Click(title, "id:2") && ui.WaitGone(title);
  }));
  EXPECT_TRUE(clickedHelp);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(help, 7);
  EXPECT_EQ(dlg.FolderName, folder_ + "\\chybí");
}

}  // namespace
}  // namespace setupkit
