// The folder edit on a form shaped like the setup's dialog, used as a user
// would: typing and pasting, Enter and Escape, folders dropped from the shell
// and the folder browser opened by the button and by Alt+Down. The form runs
// on the test's main thread; a second thread plays the user (and the UI
// driver presses keys from outside the process).
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/ui/application.h"
#include "framework/ui/button.h"
#include "framework/ui/form.h"
#include "framework/ui/ui_text.h"
#include "setupkit/directory_edit.h"
#include "setupkit/file_util_win.h"
#include "testing/uidriver/driver_client.h"

namespace setupkit {
namespace {

const char kTitle[] = "Instalace - složka";

// The setup's dialog in small: the folder field where the setup has it, a
// default and a cancel button.
class TFolderForm : public fw::TForm {
 public:
  TFolderForm() : fw::TForm(Args()) {
    TDirectoryEditCreateArgs e;
    e.parent = this;
    e.left = 16;
    e.top = 96;
    e.width = 385;
    e.height = 21;
    e.name = "edtSlozkaMoney";
    e.dialogKind = dkWin32;
    e.dialogText = "Zvolte složku programu Money S3";
    edtSlozkaMoney = std::make_unique<TDirectoryEdit>(e);
    btnOK = std::make_unique<fw::TButton>(fw::TButtonCreateArgs{this, 240, 150, 75, 25, "OK", true, false, false, 0, "btnOK"});
    btnStorno = std::make_unique<fw::TButton>(
        fw::TButtonCreateArgs{this, 326, 150, 75, 25, "Storno", false, true, false, 0, "btnStorno"});
    btnOK->onClicked = [this] { ++okClicks; };
    btnStorno->onClicked = [this] { ++cancelClicks; };
    SetActiveControl(*edtSlozkaMoney);
  }
  static fw::TFormCreateArgs Args() {
    fw::TFormCreateArgs a;
    a.caption = kTitle;
    a.clientWidth = 420;
    a.clientHeight = 190;
    a.borderStyle = fw::TFormBorderStyle::bsDialog;
    a.position = fw::TPosition::poScreenCenter;
    return a;
  }
  std::unique_ptr<TDirectoryEdit> edtSlozkaMoney;
  std::unique_ptr<fw::TButton> btnOK;
  std::unique_ptr<fw::TButton> btnStorno;
  std::atomic<int> okClicks{0};
  std::atomic<int> cancelClicks{0};
};

std::wstring TextOf(HWND wnd) {
  wchar_t buffer[1024] = {};
  SendMessageTimeoutW(wnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
  return buffer;
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
    if (done()) return true;
    Sleep(20);
  }
  return done();
}

// A drop of the given ANSI paths, as the shell hands it over.
HDROP MakeDrop(const std::vector<std::string>& paths) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& p : paths) size += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  char* names = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
  for (const std::string& p : paths) {
    memcpy(names, p.c_str(), p.size() + 1);
    names += p.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

BOOL CALLBACK FindDialog(HWND wnd, LPARAM param) {
  wchar_t cls[32] = {};
  GetClassNameW(wnd, cls, 32);
  if (std::wstring(cls) == L"#32770" && IsWindowVisible(wnd)) {
    *reinterpret_cast<HWND*>(param) = wnd;
    return FALSE;
  }
  return TRUE;
}

// The shell's folder browser of this thread once it is up.
HWND WaitBrowser(DWORD thread) {
  HWND found = nullptr;
  WaitFor([&] {
    EnumThreadWindows(thread, FindDialog, reinterpret_cast<LPARAM>(&found));
    return found != nullptr;
  });
  return found;
}

BOOL CALLBACK FindTree(HWND wnd, LPARAM param) {
  wchar_t cls[32] = {};
  GetClassNameW(wnd, cls, 32);
  if (std::wstring(cls) == L"SysTreeView32") {
    *reinterpret_cast<HWND*>(param) = wnd;
    return FALSE;
  }
  return TRUE;
}

// The text of the item selected in the browser's folder tree.
std::wstring BrowserSelection(HWND browser) {
  HWND tree = nullptr;
  EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
  if (!tree) return L"";
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!item) return L"";
  wchar_t text[260] = {};
  TVITEMW info{};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = 260;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
  return text;
}

class FolderEditForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool initialized = false;
    if (!initialized) fw::Application().Initialize();
    initialized = true;
  }
  void SetUp() override {
    // One shell browser at a time across the test processes of the session.
    lock_ = CreateMutexA(nullptr, FALSE, "SetupKitShellTests");
    WaitForSingleObject(lock_, INFINITE);
    folder_ = "C:\\users\\Public\\SetupKitEdit\\Účetnictví";
    CreateFolderPath(folder_);
    form_ = std::make_unique<TFolderForm>();
    edit_ = form_->edtSlozkaMoney->Handle();
  }
  void TearDown() override {
    form_.reset();
    ReleaseMutex(lock_);
    CloseHandle(lock_);
  }

  // Shows the form and runs its messages while `user` plays the user on a
  // second thread.
  void Run(const std::function<void()>& user) {
    form_->Show();
    Play(user);
  }
  // The same on the form as it stands (shown, its focus where it is).
  void Play(const std::function<void()>& user) {
    std::atomic<bool> done{false};
    std::thread player([&] {
      user();
      done = true;
      PostMessageW(form_->Handle(), WM_NULL, 0, 0);
    });
    while (!done) fw::Application().HandleMessage();
    player.join();
  }

  // From the player's thread: clicks the edit's button, as the mouse makes
  // it, and takes the folder the browser starts at (the test's folder) with
  // OK. False when no browser came.
  bool ChooseTheStartFolder() {
    HWND button = form_->edtSlozkaMoney->Button().Handle();
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(8, 8));
    return TakeTheStartFolder();
  }
  // From the player's thread: takes the folder the browser that opens
  // starts at with OK. False when no browser came.
  bool TakeTheStartFolder() {
    HWND browser = WaitBrowser(uiThread_);
    if (!browser) return false;
    // The browser walks its tree down to the start folder before OK means it.
    HWND ok = GetDlgItem(browser, IDOK);
    WaitFor([&] { return BrowserSelection(browser) == L"Účetnictví" && IsWindowEnabled(ok); });
    PostMessageW(ok, BM_CLICK, 0, 0);
    return true;
  }

  void Type(const std::wstring& chars) {
    for (wchar_t c : chars) PostMessageW(edit_, WM_CHAR, c, 1);
  }

  HANDLE lock_ = nullptr;
  const DWORD uiThread_ = GetCurrentThreadId();
  std::string folder_;
  std::unique_ptr<TFolderForm> form_;
  HWND edit_ = nullptr;
};

TEST_F(FolderEditForm, TypingPastingEnterAndEscape) {
  const std::wstring typed = L"C:\\Účty\\Firma";
  bool typedOk = false, pastedOk = false, enterOk = false, escapeOk = false;
  std::wstring afterPaste;
  Run([&] {
    testing::TUiDriver ui(GetCurrentProcessId());
    ui.Wait(kTitle);
    // Ctrl+Enter types a line feed; it must not enter the one line.
    Type(L"C:\\Účty");
    PostMessageW(edit_, WM_CHAR, L'\n', 1);
    Type(L"\\Firma");
    typedOk = WaitFor([&] { return TextOf(edit_) == typed; });

    // A paste keeps the first line only.
    SetClipboardText(L"D:\\Data\r\nE:\\Jiné");
    PostMessageW(edit_, EM_SETSEL, 0, -1);
    PostMessageW(edit_, WM_PASTE, 0, 0);
    pastedOk = WaitFor([&] { return TextOf(edit_) == L"D:\\Data"; });
    afterPaste = TextOf(edit_);

    enterOk = ui.Key(kTitle, "enter") && WaitFor([&] { return form_->okClicks == 1; });
    escapeOk = ui.Key(kTitle, "escape") && WaitFor([&] { return form_->cancelClicks == 1; });
  });
  EXPECT_TRUE(typedOk) << fw::FromWide(TextOf(edit_));
  EXPECT_TRUE(pastedOk) << fw::FromWide(afterPaste);
  EXPECT_TRUE(enterOk);
  EXPECT_TRUE(escapeOk);
  EXPECT_EQ(form_->okClicks, 1);
  EXPECT_EQ(form_->cancelClicks, 1);
  EXPECT_EQ(form_->edtSlozkaMoney->Text(), "D:\\Data");   // no line break entered either way
}

TEST_F(FolderEditForm, DroppedFoldersAndFiles) {
  const std::string file = folder_ + "\\a.txt";
  {
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
  }
  // A folder name longer than 255 characters arrives whole.
  std::string longPath = "C:\\";
  while (longPath.size() < 300) longPath += "dlouhá složka\\";
  std::atomic<int> drops{0};
  form_->edtSlozkaMoney->onDropFiles = [&] { ++drops; };
  std::string afterFolders, afterFile, afterLong, afterMultiple;
  Run([&] {
    PostMessageW(edit_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder_, "C:\\b", "C:\\c"})), 0);
    WaitFor([&] { return TextOf(edit_) == fw::ToWide(folder_); });
    afterFolders = fw::FromWide(TextOf(edit_));
    PostMessageW(edit_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({file})), 0);
    WaitFor([&] { return TextOf(edit_) == fw::ToWide(folder_ + "\\"); });
    afterFile = fw::FromWide(TextOf(edit_));
    PostMessageW(edit_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({longPath})), 0);
    WaitFor([&] { return TextOf(edit_) == fw::ToWide(longPath); });
    afterLong = fw::FromWide(TextOf(edit_));
  });
  EXPECT_EQ(afterFolders, folder_);          // only the first of three
  EXPECT_EQ(afterFile, folder_ + "\\");      // a file stands for its folder
  EXPECT_EQ(afterLong, longPath);
  EXPECT_EQ(drops, 3);

  form_->edtSlozkaMoney->MultipleDirs = true;
  form_->edtSlozkaMoney->SetText("C:\\A");
  Run([&] {
    PostMessageW(edit_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({"D:\\B", "E:\\C"})), 0);
    WaitFor([&] { return TextOf(edit_) == L"C:\\A;D:\\B;E:\\C"; });
    afterMultiple = fw::FromWide(TextOf(edit_));
  });
  EXPECT_EQ(afterMultiple, "C:\\A;D:\\B;E:\\C");
  DeleteFileA(file.c_str());
}

TEST_F(FolderEditForm, TheButtonOpensTheFolderBrowser) {
  TDirectoryEdit& edit = *form_->edtSlozkaMoney;
  edit.SetText("");
  edit.InitialDir = folder_;   // an empty text starts the browser here
  std::vector<std::string> beforeDialog;   // the text each dialog starts from
  edit.onBeforeDialog = [&](std::string& name, bool&) { beforeDialog.push_back(name); };
  const UINT errorMode = SetErrorMode(0);
  SetErrorMode(errorMode);
  bool chosen = false, cancelled = false;
  std::wstring afterCancel;
  Run([&] {
    if (!ChooseTheStartFolder()) return;
    chosen = WaitFor([&] { return TextOf(edit_) == fw::ToWide(folder_); });

    // Alt+Down opens it too; cancelling leaves the text as it is.
    PostMessageW(edit_, WM_SYSKEYDOWN, VK_DOWN, 1 | (1 << 29));
    HWND browser = WaitBrowser(uiThread_);
    if (!browser) return;
    PostMessageW(GetDlgItem(browser, IDCANCEL), BM_CLICK, 0, 0);
    cancelled = WaitFor([&] { return !IsWindow(browser); });
    afterCancel = TextOf(edit_);
  });
  EXPECT_EQ(beforeDialog, (std::vector<std::string>{"", folder_}));
  EXPECT_TRUE(chosen) << fw::FromWide(TextOf(edit_));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(fw::FromWide(afterCancel), folder_);
  EXPECT_EQ(edit.InitialDir, folder_);
  EXPECT_EQ(SetErrorMode(errorMode), errorMode);   // the error mode was restored
}

TEST_F(FolderEditForm, TheOtherDialogKindTakesTheCreateOptions) {
  TDirectoryEdit& edit = *form_->edtSlozkaMoney;
  edit.DialogKind = dkVCL;
  edit.DialogOptions = sdAllowCreate | sdPerformCreate;
  edit.SetText(folder_);
  const std::string made = folder_ + "\\Nová";
  RemoveDirectoryA(made.c_str());
  bool chosen = false;
  Run([&] {
    PostMessageW(edit_, WM_SYSKEYDOWN, VK_DOWN, 1 | (1 << 29));
    HWND browser = WaitBrowser(uiThread_);
    if (!browser) return;
    // A folder named in the browser's edit box, as the user types it.
    HWND name = FindWindowExW(browser, nullptr, L"Edit", nullptr);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Nová"));
    SendMessageW(name, EM_SETMODIFY, TRUE, 0);
    PostMessageW(GetDlgItem(browser, IDOK), BM_CLICK, 0, 0);
    chosen = WaitFor([&] { return TextOf(edit_) == fw::ToWide(made); });
  });
  EXPECT_TRUE(chosen) << fw::FromWide(TextOf(edit_));
  EXPECT_TRUE(FolderExists(made));
  EXPECT_EQ(edit.InitialDir, made);
  RemoveDirectoryA(made.c_str());
}

// The selection of the edit, read from the player's thread.
std::pair<DWORD, DWORD> SelectionOf(HWND edit) {
  DWORD from = 0, to = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  return {from, to};
}

HWND FocusOf(HWND top) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) ? info.hwndFocus : nullptr;
}

TEST_F(FolderEditForm, AFolderChosenWithMultipleDirsJoinsTheText) {
  TDirectoryEdit& edit = *form_->edtSlozkaMoney;
  edit.MultipleDirs = true;
  edit.SetText("C:\\A");
  // The browser starts at the test's folder, so that its OK returns it.
  edit.onBeforeDialog = [&](std::string& name, bool&) { name = folder_; };
  const std::wstring joined = fw::ToWide("C:\\A;" + folder_);
  bool chosen = false;
  std::pair<DWORD, DWORD> afterwards;
  Run([&] {
    // The caret after the text, as after typing it; then the button.
    PostMessageW(edit_, EM_SETSEL, 4, 4);
    if (!ChooseTheStartFolder()) return;
    chosen = WaitFor([&] { return TextOf(edit_) == joined; });
    afterwards = SelectionOf(edit_);
  });
  EXPECT_TRUE(chosen) << fw::FromWide(TextOf(edit_));
  // Coming back from the browser is no new entry: nothing got selected.
  EXPECT_NE(afterwards, (std::pair<DWORD, DWORD>{0, static_cast<DWORD>(joined.size())}));
}

// The folder edit worked with the system's mouse and keyboard (the UI
// driver's input), for each dialog kind: the press on the button that brings
// the focus from another control makes the entry's selection, as Shift+Tab
// back into the edit does, and that selection is no choice of the user's.
class FolderEditByHand : public FolderEditForm, public ::testing::WithParamInterface<TDirDialogKind> {};

TEST_P(FolderEditByHand, AChosenFolderJoinsTheListUnlessTheUserSelectedText) {
  struct Case {
    const char* title;
    bool multipleDirs;
    bool autoSelect;
    bool userSelects;   // the user selects the whole text in the edit first ...
    bool leavesIt;      // ... and then tabs to OK; else the focus starts on OK
    bool joins;         // the text becomes C:\A;folder, else folder
    bool byKeys = false;  // Shift+Tab into the edit and Alt+Down, not the mouse
    const char* key = "";  // pressed in the edit between the two
  } cases[] = {
      {"from OK, entry selects the list", true, true, false, false, true},
      {"from OK, entry selects, one folder", false, true, false, false, false},
      {"from OK without AutoSelect", true, false, false, false, true},
      {"the user's selection left behind, entry selects anew", true, true, true, true, true},
      {"the user's selection left behind, kept without AutoSelect", true, false, true, true, false},
      {"the user's selection, the edit still focused", true, true, true, false, false},
      {"the user's selection left behind, one folder", false, false, true, true, false},
      {"from OK by Shift+Tab, entry selects, Alt+Down", true, true, false, false, true, true},
      {"entry selects, the user copies the list", true, true, false, false, true, true, "ctrl+c"},
      {"entry selects, the user selects the whole text", true, true, false, false, false, true, "ctrl+a"},
      {"entry selects, the user selects up to the end", true, true, false, false, false, true, "shift+end"},
  };
  TDirectoryEdit& edit = *form_->edtSlozkaMoney;
  edit.DialogKind = GetParam();
  // The browser starts at the test's folder, so that its OK returns it.
  edit.onBeforeDialog = [&](std::string& name, bool&) { name = folder_; };
  form_->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    edit.MultipleDirs = c.multipleDirs;
    edit.AutoSelect = c.autoSelect;
    edit.SetText("C:\\A");
    // The caret after the text, as typing leaves it, and the focus elsewhere.
    SendMessageW(edit_, EM_SETSEL, 4, 4);
    form_->btnOK->SetFocus();
    SetClipboardText(L"");
    const std::wstring expected = fw::ToWide(c.joins ? "C:\\A;" + folder_ : folder_);
    bool selected = !c.userSelects, left = !c.leavesIt, clicked = false, chosen = false;
    Play([&] {
      testing::TUiDriver ui(GetCurrentProcessId());
      if (c.userSelects) {
        // A press on the text enters the edit without selecting; the keys
        // then select the whole text.
        selected = ui.MouseClick(kTitle, "name:edtSlozkaMoney") &&
                   WaitFor([&] { return FocusOf(form_->Handle()) == edit_; }) && ui.Press(kTitle, "end") &&
                   ui.Press(kTitle, "shift+home") &&
                   WaitFor([&] { return SelectionOf(edit_) == std::pair<DWORD, DWORD>{0, 4}; });
        if (c.leavesIt) {
          left = ui.Press(kTitle, "tab") && WaitFor([&] { return FocusOf(form_->Handle()) == form_->btnOK->Handle(); });
        }
      }
      if (c.byKeys) {
        clicked = ui.Press(kTitle, "shift+tab") && WaitFor([&] { return FocusOf(form_->Handle()) == edit_; }) &&
                  (!*c.key || ui.Press(kTitle, c.key)) && ui.Press(kTitle, "alt+down") && TakeTheStartFolder();
      } else {
        clicked = ui.MouseClick(kTitle, "class:TSkSpeedButton:1") && TakeTheStartFolder();
      }
      chosen = WaitFor([&] { return TextOf(edit_) == expected; }, 5000);
    });
    EXPECT_TRUE(selected);
    EXPECT_TRUE(left);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(chosen) << fw::FromWide(TextOf(edit_));
    EXPECT_EQ(edit.InitialDir, folder_);
    if (std::string(c.key) == "ctrl+c") {
      EXPECT_EQ(ClipboardText(), L"C:\\A");   // the copy reached the edit
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DialogKinds, FolderEditByHand, ::testing::Values(dkWin32, dkVCL),
                         [](const ::testing::TestParamInfo<TDirDialogKind>& info) {
                           return std::string(info.param == dkWin32 ? "dkWin32" : "dkVCL");
                         });

TEST_F(FolderEditForm, TabEntrySelectsTheTextOnlyWithAutoSelectAndDirectInput) {
  struct Case {
    bool autoSelect;
    bool directInput;
    bool selected;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  TDirectoryEdit& edit = *form_->edtSlozkaMoney;
  form_->Show();
  for (const Case& c : cases) {
    edit.AutoSelect = c.autoSelect;
    edit.SetDirectInput(c.directInput);
    edit.SetText("C:\\Data");
    SendMessageW(edit_, EM_SETSEL, 0, 0);
    form_->btnStorno->SetFocus();   // Tab from the last control comes round to the edit
    bool entered = false;
    std::pair<DWORD, DWORD> selection;
    Play([&] {
      testing::TUiDriver ui(GetCurrentProcessId());
      entered = ui.Key(kTitle, "tab") && WaitFor([&] { return FocusOf(form_->Handle()) == edit_; });
      // Posted after the Tab: once it shows, the Tab has been handled whole.
      PostMessageW(edit_, WM_NULL, 0, 0);
      Sleep(200);
      selection = SelectionOf(edit_);
    });
    EXPECT_TRUE(entered);
    const std::pair<DWORD, DWORD> expected = c.selected ? std::pair<DWORD, DWORD>{0, 7} : std::pair<DWORD, DWORD>{0, 0};
    EXPECT_EQ(selection, expected) << "AutoSelect " << c.autoSelect << ", DirectInput " << c.directInput;
  }

  // A press on the text enters without selecting it.
  edit.AutoSelect = true;
  edit.SetDirectInput(true);
  form_->btnStorno->SetFocus();
  std::pair<DWORD, DWORD> clicked{0, 7};
  Play([&] {
    PostMessageW(edit_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 8));
    PostMessageW(edit_, WM_LBUTTONUP, 0, MAKELPARAM(30, 8));
    WaitFor([&] { return FocusOf(form_->Handle()) == edit_; });
    Sleep(200);
    clicked = SelectionOf(edit_);
  });
  EXPECT_EQ(clicked.first, clicked.second);
}

TEST_F(FolderEditForm, ReadOnlyRefusesTheButtonAndTyping) {
  TDirectoryEdit& edit = *form_->edtSlozkaMoney;
  edit.SetText("C:\\Pevná");
  edit.SetReadOnly(true);
  std::atomic<int> opened{0};
  edit.onBeforeDialog = [&](std::string&, bool& action) {
    ++opened;
    action = false;
  };
  Run([&] {
    Type(L"x");
    PostMessageW(edit.Button().Handle(), BM_CLICK, 0, 0);
    PostMessageW(edit_, WM_SYSKEYDOWN, VK_DOWN, 1 | (1 << 29));
    // Posted messages run in order: once this selection shows, the keys and
    // the click before it have been handled.
    PostMessageW(edit_, EM_SETSEL, 1, 2);
    WaitFor([&] {
      DWORD from = 0, to = 0;
      SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
      return from == 1 && to == 2;
    });
  });
  EXPECT_EQ(edit.Text(), "C:\\Pevná");
  EXPECT_EQ(opened, 0);

  // Without direct input only typing is refused: the button works.
  edit.SetReadOnly(false);
  edit.SetDirectInput(false);
  Run([&] {
    Type(L"x");
    PostMessageW(edit.Button().Handle(), BM_CLICK, 0, 0);
    WaitFor([&] { return opened == 1; }, 3000);
  });
  EXPECT_EQ(edit.Text(), "C:\\Pevná");
  EXPECT_EQ(opened, 1);
}

TEST_F(FolderEditForm, ButtonPlacementHeightAndEntry) {
  TDirectoryEdit& edit = *form_->edtSlozkaMoney;
  // The button fills the client height at the right edge, with the folder
  // glyph's default width, and the text stays clear of it.
  EXPECT_EQ(edit.ButtonWidth(), 21);
  EXPECT_EQ(edit.GlyphKind(), TGlyphKind::gkDefault);
  EXPECT_EQ(edit.NumGlyphs(), 1);
  RECT host{};
  GetWindowRect(edit.ButtonHostHandle(), &host);
  MapWindowPoints(HWND_DESKTOP, edit_, reinterpret_cast<POINT*>(&host), 2);
  RECT client{};
  GetClientRect(edit_, &client);
  EXPECT_EQ(host.right, client.right);
  EXPECT_EQ(host.right - host.left, 21);
  EXPECT_EQ(host.bottom - host.top, client.bottom);
  RECT format{};
  SendMessageW(edit_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  EXPECT_LE(format.right, host.left);

  // Too low a height snaps back to the minimum.
  edit.SetBounds(16, 96, 385, 8);
  EXPECT_EQ(edit.BoundsRect().bottom - edit.BoundsRect().top, edit.MinimumHeight());
  edit.SetBounds(16, 96, 385, 21);

  // Entering by keyboard selects the whole text.
  edit.SetText("C:\\Data");
  form_->Show();
  form_->btnOK->SetFocus();
  SendMessageW(edit_, EM_SETSEL, 0, 0);
  edit.SetFocus();
  DWORD from = 9, to = 9;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 7u);

  // Without a button the ClickKey does nothing.
  int opened = 0;
  edit.onBeforeDialog = [&](std::string&, bool& action) {
    ++opened;
    action = false;
  };
  SendMessageW(edit_, WM_SYSKEYDOWN, VK_DOWN, 1 | (1 << 29));
  EXPECT_EQ(opened, 1);
  edit.SetButtonWidth(0);
  EXPECT_FALSE(IsWindowVisible(edit.ButtonHostHandle()));
  SendMessageW(edit_, WM_SYSKEYDOWN, VK_DOWN, 1 | (1 << 29));
  EXPECT_EQ(opened, 1);
  edit.SetButtonWidth(5000);   // wider than the edit: ignored
  EXPECT_EQ(edit.ButtonWidth(), 0);
}

}  // namespace
}  // namespace setupkit
