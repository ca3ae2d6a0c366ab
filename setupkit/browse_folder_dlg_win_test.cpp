// The shell folder browser under Wine, answered from a second thread that
// finds the dialog by the window handle the component reports once the
// dialog exists, reads its state and presses its buttons.
#include "setupkit/browse_folder_dlg.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "framework/ui/application.h"
#include "setupkit/file_util_win.h"
#include "setupkit/select_directory.h"
#include "setupkit/shell_test_lock.h"

namespace setupkit {
namespace {

// Runs `answer` on a second thread with the dialog's window once it exists.
class DialogAnswer {
 public:
  explicit DialogAnswer(std::function<void(HWND)> answer)
      : thread_([this, answer] {
          for (int i = 0; i < 1000 && dialog_.load() == nullptr; ++i) Sleep(10);
          if (HWND d = dialog_.load()) answer(d);
        }) {}
  ~DialogAnswer() { thread_.join(); }
  void Found(HWND dialog) { dialog_.store(dialog); }

 private:
  std::atomic<HWND> dialog_{nullptr};
  std::thread thread_;
};

HWND OkButton(HWND dialog) { return GetDlgItem(dialog, IDOK); }

// The added Help button: a BUTTON with the identifier 0xFFFF (labels of the
// dialog may carry that identifier too).
HWND HelpButton(HWND dialog) {
  for (HWND b = FindWindowExA(dialog, nullptr, "BUTTON", nullptr); b != nullptr;
       b = FindWindowExA(dialog, b, "BUTTON", nullptr))
    if (GetDlgCtrlID(b) == 0xFFFF) return b;
  return nullptr;
}

// Selects a folder as a user would click it. Sent twice: under Wine the tree
// walk can miss a folder whose access time its own listing has just changed.
void Select(HWND dialog, const std::string& path) {
  for (int i = 0; i < 2; ++i) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
}

// Finds a visible dialog window of this process.
BOOL CALLBACK FindOwnDialog(HWND w, LPARAM p) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[16] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (pid != GetCurrentProcessId() || std::string(cls) != "#32770" || !IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(p) = w;
  return FALSE;
}

void Press(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    folder_ = "C:\\SetupKitBrowse\\Složka";
    // Both browser suites make both of their folders, so that neither adds a
    // folder on the other's way.
    for (const char* dir : {"C:\\SetupKitBrowse\\Složka", "C:\\SetupKitBrowse\\Účetnictví"}) CreateFolderPath(dir);
    ASSERT_TRUE(FolderExists(folder_));
  }
  void TearDown() override {
    CoUninitialize();
  }
  TShellTestLock lock_;
  std::string folder_;
};

TEST_F(Browser, PresetFolderIsChosenWithoutItsBackslash) {
  TBrowseFolderDlg dlg;
  dlg.DialogText = "Vyberte složku programu";
  dlg.FolderName = folder_ + "\\";
  bool okEnabled = false;
  std::string selected;
  DialogAnswer answer([&](HWND d) {
    okEnabled = IsWindowEnabled(OkButton(d)) != FALSE;
    Press(d, IDOK);
  });
  dlg.OnInitialized = [&](TBrowseFolderDlg& b) { answer.Found(b.Handle()); };
  dlg.OnSelChanged = [&](TBrowseFolderDlg& b) { selected = b.SelectedName(); };
  ASSERT_TRUE(dlg.Execute());
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(dlg.FolderName, folder_);
  EXPECT_EQ(dlg.SelectedName(), folder_);
  EXPECT_EQ(selected, folder_);
  EXPECT_FALSE(dlg.DisplayName().empty());  // the shell's own form of the name
  EXPECT_EQ(dlg.Handle(), nullptr);
}

TEST_F(Browser, DriveRootKeepsItsBackslash) {
  std::string folder = "C:\\windows";
  DialogAnswer answer([&](HWND d) {
    Select(d, "C:\\");
    Press(d, IDOK);
  });
  TBrowseFolderDlg dlg;
  dlg.FolderName = folder;
  dlg.OnInitialized = [&](TBrowseFolderDlg& b) { answer.Found(b.Handle()); };
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.FolderName, "C:\\");
}

TEST_F(Browser, CancelKeepsTheFolderAndMissingPresetDisablesOk) {
  HWND mainWnd = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
  bool okOnComputer = true, mainEnabledMeanwhile = true, helpFound = false, okAfterSelect = false;
  std::string initialSelection = "none", computerSelection = "none";
  TBrowseFolderDlg dlg(mainWnd);
  DialogAnswer answer([&](HWND d) {
    initialSelection = dlg.SelectedName();
    mainEnabledMeanwhile = IsWindowEnabled(mainWnd) != FALSE;
    helpFound = HelpButton(d) != nullptr;
    // My Computer has no file-system path: OK goes off.
    LPITEMIDLIST computer = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer);
    SendMessageA(d, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(computer));
    CoTaskMemFree(computer);
    okOnComputer = IsWindowEnabled(OkButton(d)) != FALSE;
    computerSelection = dlg.SelectedName();
    Select(d, folder_);
    okAfterSelect = IsWindowEnabled(OkButton(d)) != FALSE;
    Press(d, IDCANCEL);
  });
  dlg.FolderName = folder_ + "\\nic";
  dlg.OnInitialized = [&](TBrowseFolderDlg& b) { answer.Found(b.Handle()); };
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.FolderName, folder_ + "\\nic");
  // The missing folder is not preselected.
  EXPECT_NE(initialSelection, folder_ + "\\nic");
  EXPECT_NE(initialSelection, folder_);
  EXPECT_FALSE(okOnComputer);
  EXPECT_EQ(computerSelection, "");
  EXPECT_TRUE(okAfterSelect);
  EXPECT_FALSE(helpFound);  // HelpContext 0: no Help button
  EXPECT_FALSE(mainEnabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(mainWnd));
  DestroyWindow(mainWnd);
}

TEST_F(Browser, HelpButtonShowsTheHelpContext) {
  int helpShown = 0;
  std::string helpText;
  DialogAnswer answer([&](HWND d) {
    HWND help = HelpButton(d);
    char text[32] = {};
    GetWindowTextA(help, text, sizeof text);
    helpText = text;
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(0xFFFF, BN_CLICKED), reinterpret_cast<LPARAM>(help));
    Press(d, IDCANCEL);
  });
  TBrowseFolderDlg dlg;
  dlg.HelpContext = 42;
  dlg.OnHelp = [&](int context) { helpShown = context; };
  dlg.OnInitialized = [&](TBrowseFolderDlg& b) { answer.Found(b.Handle()); };
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(helpText, "&Help");
  EXPECT_EQ(helpShown, 42);
}

TEST_F(Browser, BrowseForFolderReturnsTheChoice) {
  std::string folder = folder_;
  HWND owner = nullptr;
  DialogAnswer answer([&](HWND d) {
    owner = GetWindow(d, GW_OWNER);
    Press(d, IDOK);
  });
  // BrowseForFolder builds its own component; the answer finds its window.
  std::thread finder([&] {
    for (int i = 0; i < 1000; ++i) {
      HWND found = nullptr;
      EnumWindows(FindOwnDialog,
          reinterpret_cast<LPARAM>(&found));
      if (found != nullptr) {
        answer.Found(found);
        return;
      }
      Sleep(10);
    }
  });
  EXPECT_TRUE(BrowseForFolder(folder, "Složka", 0));
  finder.join();
  EXPECT_EQ(folder, folder_);
  EXPECT_EQ(owner, fw::Application().Handle());   // the application's window owns it
}

// Types into the browser's edit box as the user would: the text, marked as
// the user's own.
void TypeName(HWND dialog, const std::string& name) {
  HWND edit = FindWindowExA(dialog, nullptr, "Edit", nullptr);
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
}

// A visible top-level window of this process with the caption, or nullptr.
HWND OwnWindowTitled(const std::string& caption) {
  HWND w = FindWindowA(nullptr, caption.c_str());
  DWORD pid = 0;
  if (w) GetWindowThreadProcessId(w, &pid);
  return w && pid == GetCurrentProcessId() && IsWindowVisible(w) ? w : nullptr;
}

// The same, waited for up to five seconds.
HWND WaitOwnWindowTitled(const std::string& caption) {
  for (int i = 0; i < 500; ++i) {
    if (HWND w = OwnWindowTitled(caption)) return w;
    Sleep(10);
  }
  return nullptr;
}

HWND ChildTitled(HWND parent, const std::string& text) { return FindWindowExA(parent, nullptr, nullptr, text.c_str()); }

// SelectDirectory with `answer` playing the user once the browser is up.
bool SelectWith(std::string& folder, uint8_t options, const std::function<void(HWND)>& answer) {
  DialogAnswer player(answer);
  std::thread finder([&] {
    for (int i = 0; i < 1000; ++i) {
      HWND found = nullptr;
      EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&found));
      if (found != nullptr) {
        player.Found(found);
        return;
      }
      Sleep(10);
    }
  });
  const bool chosen = SelectDirectory(folder, options, 0);
  finder.join();
  return chosen;
}

TEST_F(Browser, SelectDirectoryNamesAndCreatesFoldersByItsOptions) {
  const std::string created = folder_ + "\\Nová", named = folder_ + "\\Jiná", asked = folder_ + "\\Třetí";
  for (const std::string& dir : {created, named, asked}) RemoveDirectoryA(dir.c_str());

  // No options: no edit box, an existing folder only.
  std::string folder = folder_;
  bool editBox = true;
  EXPECT_TRUE(SelectWith(folder, 0, [&](HWND d) {
    editBox = FindWindowExA(d, nullptr, "Edit", nullptr) != nullptr;
    Press(d, IDOK);
  }));
  EXPECT_FALSE(editBox);
  EXPECT_EQ(folder, folder_);

  // Allowed and performed: the named folder is made.
  folder = folder_;
  EXPECT_TRUE(SelectWith(folder, sdAllowCreate | sdPerformCreate, [&](HWND d) {
    TypeName(d, "Nová");
    Press(d, IDOK);
  }));
  EXPECT_EQ(folder, created);
  EXPECT_TRUE(FolderExists(created));

  // Allowed only: the name comes back, nothing is made.
  folder = folder_;
  EXPECT_TRUE(SelectWith(folder, sdAllowCreate, [&](HWND d) {
    TypeName(d, "Jiná");
    Press(d, IDOK);
  }));
  EXPECT_EQ(folder, named);
  EXPECT_FALSE(FolderExists(named));

  // With the prompt: "No" keeps the browser open, "Yes" makes the folder.
  folder = folder_;
  bool stayedOpen = false;
  EXPECT_TRUE(SelectWith(folder, sdAllowCreate | sdPerformCreate | sdPrompt, [&](HWND d) {
    TypeName(d, "Třetí");
    Press(d, IDOK);
    if (HWND box = WaitOwnWindowTitled("Confirm")) PostMessageA(ChildTitled(box, "&No"), BM_CLICK, 0, 0);
    for (int i = 0; i < 100 && OwnWindowTitled("Confirm"); ++i) Sleep(10);
    stayedOpen = IsWindowVisible(d) != FALSE;
    Press(d, IDOK);
    if (HWND box = WaitOwnWindowTitled("Confirm")) PostMessageA(ChildTitled(box, "&Yes"), BM_CLICK, 0, 0);
  }));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(folder, asked);
  EXPECT_TRUE(FolderExists(asked));

  for (const std::string& dir : {created, named, asked}) RemoveDirectoryA(dir.c_str());
}

}  // namespace
}  // namespace setupkit
