// The shell's folder-browse dialog with a preset folder, an optional Help
// button and an OK button that is enabled only for existing folders.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace setupkit {

enum class TBrowseKind { bfFolders, bfComputers };
enum class TDialogPosition { dpDefault, dpScreenCenter };

class TBrowseFolderDlg {
 public:
  using TNotifyEvent = std::function<void(TBrowseFolderDlg&)>;

  // owner: the window the dialog belongs to; none: the application's window.
  explicit TBrowseFolderDlg(HWND owner = nullptr) : owner_(owner) {}
  TBrowseFolderDlg(const TBrowseFolderDlg&) = delete;
  TBrowseFolderDlg& operator=(const TBrowseFolderDlg&) = delete;
  virtual ~TBrowseFolderDlg() = default;

  TBrowseKind BrowseKind = TBrowseKind::bfFolders;
  bool DesktopRoot = true;    // browse from the desktop, else from My Computer
  std::string DialogText;     // shown above the tree; the program's own 1250 text
  std::string FolderName;     // in: the folder to preselect; out: the chosen one
  int HelpContext = 0;        // not 0: a Help button shows this topic
  TDialogPosition Position = TDialogPosition::dpScreenCenter;
  TNotifyEvent OnInitialized;  // the dialog window exists (Handle() is set)
  TNotifyEvent OnSelChanged;   // after each change of the selection
  // Shows the application's help for a context; the Help button calls it.
  std::function<void(int)> OnHelp;
  // Folders only: an edit box under the tree in which the user may name a
  // folder, also one that does not exist yet; a name typed there is taken
  // within the selected folder, a full path as it stands.
  bool EditBox = false;
  // Asked on OK with the folder the dialog would return; false keeps the
  // dialog open.
  std::function<bool(const std::string& folder)> OnAcceptFolder;

  // The display name of the chosen item.
  const std::string& DisplayName() const { return displayName_; }
  // The selection while the dialog is open; the chosen folder after it.
  const std::string& SelectedName() const { return selectedName_; }
  // The system image index of the chosen item.
  int ImageIndex() const { return imageIndex_; }
  // The dialog's window while it is open, else none.
  HWND Handle() const { return handle_; }

  // Runs the dialog modally (the thread's other windows are disabled
  // meanwhile). True when the user chose an item: FolderName is then the
  // chosen folder without a trailing "\" (a drive root keeps it). A cancelled
  // dialog returns false and leaves FolderName as it was.
  // Throws fw::EOSError when the shell gives no root folder or no path for
  // the chosen folder; an exception of an event handler ends the dialog and
  // is raised here.
  bool Execute();

 protected:
  // The dialog's window procedure while the component holds it: handles the
  // Help button and the window's end, hands everything else on.
  virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  static int CALLBACK BrowseCallback(HWND wnd, UINT msg, LPARAM lParam, LPARAM data);
  static LRESULT CALLBACK SubclassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Initialized(HWND wnd);
  void SelChanged(HWND wnd, const void* item);
  void AddHelpButton();
  void Fail(std::exception_ptr error);
  // The folder OK stands for: the typed name when the user typed one into
  // the edit box, else the selection.
  std::string FolderOnOk() const;

  HWND owner_;
  HWND handle_ = nullptr;        // the dialog while it is open
  WNDPROC oldProc_ = nullptr;    // the dialog's own window procedure
  std::string displayName_;
  std::string selectedName_;
  int imageIndex_ = 0;
  std::string typedFolder_;      // the folder named in the edit box at OK
  std::exception_ptr pending_;   // an error of a handler, raised after the dialog
};

// Lets the user pick a folder in a browser owned by the application's window:
// true with folderName set to the chosen folder; false, with folderName
// unchanged, when the user cancels.
bool BrowseForFolder(std::string& folderName, const std::string& dialogText, int helpContext);

}  // namespace setupkit
