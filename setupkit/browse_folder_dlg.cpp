/*
 * Drives the shell's folder browser. Execute fills a BROWSEINFOW, runs it modally and turns the
 * chosen item into FolderName. The shell calls BrowseCallback at start-up and on each selection
 * change, and Initialized subclasses the dialog window so WndProc sees the Help button and OK. The
 * handle, selection and typed folder live in members that these callbacks share. Handler
 * exceptions never unwind through the shell: Fail stores the first one and cancels the dialog, and
 * Execute rethrows it after the modal call returns.
 */
#include "setupkit/browse_folder_dlg.h"

#include <shlobj.h>

#include <utility>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"
#include "framework/core/text_1250.h"
#include "framework/ui/application.h"
#include "setupkit/file_util.h"
#include "setupkit/file_util_win.h"
#include "setupkit/sk_utils.h"
#include "setupkit/sk_utils_win.h"

namespace setupkit {

namespace {
// This window property holds the owning object, so SubclassProc can find the object from the
// window handle alone.
const wchar_t kOwnerProp[] = L"SkBrowseFolderDlg";
const char kSHelpButton[] = "&Help";
// The control identifier of the added Help button; WndProc recognises its click by this id.
constexpr int kHelpButtonId = 0xFFFF;

// An item identifier list that the shell allocated.
class ItemList {
 public:
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  // Frees the list with the COM allocator the shell used. CoTaskMemFree ignores null, so an empty
  // holder can be destroyed.
  ~ItemList() { CoTaskMemFree(pidl_); }
  LPITEMIDLIST* out() { return &pidl_; }
  // Frees the previous list before taking ownership of p.
  void reset(LPITEMIDLIST p) {
    CoTaskMemFree(pidl_);
    pidl_ = p;
  }
  LPCITEMIDLIST get() const { return pidl_; }

 private:
  LPITEMIDLIST pidl_ = nullptr;
};

// Copies each UTF-16 unit into a wchar_t, which is the same 16-bit unit on Windows.
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// Paths are data in the ANSI code page.
std::wstring WideFromAnsi(const std::string& s) {
  if (s.empty()) return std::wstring();
  // The first call measures the wide length, and the second fills a buffer of exactly that size.
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string AnsiFromWide(const wchar_t* w) {
  const int len = lstrlenW(w);
  // An empty string returns early, so the conversion is never called with a zero length.
  if (len == 0) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, w, len, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w, len, s.data(), n, nullptr, nullptr);
  return s;
}

// The file-system path of a shell item; false when it has none.
bool PathOfItem(LPCITEMIDLIST item, std::string& path) {
  // The buffer is one larger than MAX_PATH and zero-filled, so its text stays terminated.
  wchar_t buffer[MAX_PATH + 1] = {};
  if (!SHGetPathFromIDListW(item, buffer)) return false;
  path = AnsiFromWide(buffer);
  return true;
}
}  // namespace

bool TBrowseFolderDlg::Execute() {
  const HWND owner = owner_ != nullptr ? owner_ : fw::Application().Handle();
  ItemList root;
  // A root is fetched only for computer browsing (the network) or when browsing starts at My
  // Computer. Otherwise pidlRoot stays null and the shell starts at the desktop.
  if (BrowseKind == TBrowseKind::bfComputers || !DesktopRoot) {
    const int folder = BrowseKind == TBrowseKind::bfComputers ? CSIDL_NETWORK : CSIDL_DRIVES;
    const HRESULT hr = SHGetSpecialFolderLocation(owner, folder, root.out());
    // The HRESULT goes both into the message text and into the error's code.
    if (FAILED(hr)) throw fw::EOSError(fw::Format("OLE error %08X", static_cast<unsigned>(hr)), static_cast<unsigned long>(hr));
  }
  wchar_t display[MAX_PATH] = {};
  const std::wstring title = Wide(fw::WideFrom1250(DialogText));
  BROWSEINFOW bi{};
  bi.hwndOwner = owner;
  bi.pidlRoot = root.get();
  bi.pszDisplayName = display;
  // An empty title is passed as a null pointer, so the shell shows no text.
  bi.lpszTitle = title.empty() ? nullptr : title.c_str();
  bi.ulFlags = BrowseKind == TBrowseKind::bfComputers ? BIF_BROWSEFORCOMPUTER
                                                       : BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  // The shell shows the edit box only in its resizable layout; its own
  // new-folder button stays off, since a folder is made only on OK.
  if (EditBox && BrowseKind == TBrowseKind::bfFolders) bi.ulFlags |= BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
  // The callbacks receive this object through lParam, which stays valid because the object
  // outlives the modal call.
  bi.lpfn = BrowseCallback;
  bi.lParam = reinterpret_cast<LPARAM>(this);

  ItemList chosen;
  // Clears the state of any earlier run, so a stale error, selection or typed folder cannot carry
  // into this one.
  pending_ = nullptr;
  selectedName_.clear();
  typedFolder_.clear();
  {
    TModalFrame frame;
    chosen.reset(SHBrowseForFolderW(&bi));
    // handle_ and oldProc_ are reset once the shell returns, because the dialog window no longer
    // exists.
    handle_ = nullptr;
    oldProc_ = nullptr;
  }
  // A handler's error overrides any result. std::exchange leaves pending_ null before the rethrow.
  if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
  // A null item means the user cancelled, and FolderName is left as it was.
  if (chosen.get() == nullptr) return false;

  // The shell fills the display name only for a chosen item.
  displayName_ = AnsiFromWide(display);
  if (BrowseKind == TBrowseKind::bfComputers) {
    FolderName = displayName_;
  } else if (!typedFolder_.empty()) {
    FolderName = WithoutTrailingBackslash(typedFolder_);
  } else {
    std::string path;
    // A chosen item without a file-system path raises the last OS error.
    if (!PathOfItem(chosen.get(), path)) fw::RaiseLastOSError(GetLastError());
    FolderName = WithoutTrailingBackslash(path);
  }
  selectedName_ = FolderName;
  imageIndex_ = bi.iImage;
  return true;
}

int CALLBACK TBrowseFolderDlg::BrowseCallback(HWND wnd, UINT msg, LPARAM lParam, LPARAM data) {
  auto* self = reinterpret_cast<TBrowseFolderDlg*>(data);
  try {
    // Exceptions are caught here so they never unwind through the shell's code; the callback
    // returns 0 in every case.
    if (msg == BFFM_INITIALIZED) self->Initialized(wnd);
    else if (msg == BFFM_SELCHANGED) self->SelChanged(wnd, reinterpret_cast<const void*>(lParam));
  } catch (...) {
    self->Fail(std::current_exception());
  }
  return 0;
}

void TBrowseFolderDlg::Fail(std::exception_ptr error) {
  // Only the first error is kept. Posting IDCANCEL ends the shell's modal loop so that Execute can
  // rethrow the error.
  if (!pending_) pending_ = error;
  if (handle_ != nullptr) PostMessageW(handle_, WM_COMMAND, IDCANCEL, 0);
}

void TBrowseFolderDlg::Initialized(HWND wnd) {
  if (Position == TDialogPosition::dpScreenCenter) CenterWindowOnScreen(wnd);
  handle_ = wnd;
  // The property is set before subclassing, so SubclassProc finds the object from the first
  // message it receives.
  SetPropW(wnd, kOwnerProp, this);
  oldProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TBrowseFolderDlg::SubclassProc)));
  // Preselection is tried only for an existing folder; a missing one leaves the shell's own
  // starting selection.
  if (BrowseKind == TBrowseKind::bfComputers || FolderExists(FolderName)) {
    const std::wstring path = WideFromAnsi(FolderName);
    // A second try when the first did not land: under Wine the tree walk can
    // miss a folder whose access time its own listing has just changed.
    for (int attempt = 0; attempt < 2; ++attempt) {
      SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
      // selectedName_ is expected to be refreshed by SelChanged during the SendMessage. Comparing
      // it with FolderName, case-insensitively and without trailing backslashes, shows whether the
      // selection landed.
      if (BrowseKind == TBrowseKind::bfComputers ||
          fw::AnsiSameText(WithoutTrailingBackslash(selectedName_), WithoutTrailingBackslash(FolderName)))
        break;
    }
  }
  if (HelpContext != 0) AddHelpButton();
  if (OnInitialized) OnInitialized(*this);
}

void TBrowseFolderDlg::AddHelpButton() {
  // The Help button takes the size and vertical position of the dialog's first button and is
  // placed 12 pixels from the left edge.
  HWND first = FindWindowExA(handle_, nullptr, "BUTTON", nullptr);
  if (first == nullptr) return;
  RECT r{};
  GetWindowRect(first, &r);
  // Maps the button's screen rectangle into the dialog's client coordinates; the RECT's two
  // corners are treated as two POINTs.
  MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&r), 2);
  const std::wstring text = Wide(fw::WideFrom1250(ResourceText(kSHelpButton)));
  HWND help = CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON,
                              12, r.top, r.right - r.left, r.bottom - r.top, handle_,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kHelpButtonId)),
                              GetModuleHandleW(nullptr), nullptr);
  if (help == nullptr) return;
  // Gives the new button the dialog's font so it matches the other buttons.
  SendMessageW(help, WM_SETFONT, SendMessageW(handle_, WM_GETFONT, 0, 0), FALSE);
  InvalidateRect(handle_, nullptr, TRUE);
}

void TBrowseFolderDlg::SelChanged(HWND wnd, const void* item) {
  handle_ = wnd;
  if (BrowseKind == TBrowseKind::bfComputers) {
    selectedName_ = displayName_;
  } else {
    std::string path;
    // An item without a file-system path gives an empty selection. OK is enabled only when the
    // path exists as a folder.
    const bool hasPath = item != nullptr && PathOfItem(static_cast<LPCITEMIDLIST>(item), path);
    selectedName_ = hasPath ? path : std::string();
    SendMessageW(wnd, BFFM_ENABLEOK, 0, hasPath && FolderExists(path) ? TRUE : FALSE);
  }
  if (OnSelChanged) OnSelChanged(*this);
}

LRESULT TBrowseFolderDlg::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The handle and old procedure are copied first, because handling WM_NCDESTROY clears handle_
  // before this function returns.
  HWND wnd = handle_;
  WNDPROC old = oldProc_;
  // A high word of 0 in wParam means a button click. The Help click is handled here and never
  // reaches the shell's procedure.
  if (msg == WM_COMMAND && LOWORD(wParam) == kHelpButtonId && HIWORD(wParam) == 0) {
    if (HelpContext != 0 && OnHelp) OnHelp(HelpContext);
    return 0;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == IDOK && BrowseKind == TBrowseKind::bfFolders) {
    const std::string folder = FolderOnOk();
    // Returning 0 swallows the OK, so the dialog stays open when OnAcceptFolder refuses the
    // folder.
    if (OnAcceptFolder && !OnAcceptFolder(folder)) return 0;
    // The folder is remembered only when it differs from the selection. For example, typing "Data"
    // with C:\P selected gives C:\P\Data, which Execute then returns instead of the shell item's
    // path.
    typedFolder_ = folder != selectedName_ ? folder : std::string();
  }
  const LRESULT result = CallWindowProcW(old, wnd, msg, wParam, lParam);
  // After the original procedure has handled WM_NCDESTROY the window is ending, so the property is
  // removed and the handle dropped.
  if (msg == WM_NCDESTROY) {
    RemovePropW(wnd, kOwnerProp);
    handle_ = nullptr;
  }
  return result;
}

std::string TBrowseFolderDlg::FolderOnOk() const {
  HWND edit = EditBox ? FindWindowExW(handle_, nullptr, L"Edit", nullptr) : nullptr;
  // The dialog writes the selection's name there itself, which leaves the
  // modified flag clear: only the user's own typing counts.
  if (edit == nullptr || !SendMessageW(edit, EM_GETMODIFY, 0, 0)) return selectedName_;
  wchar_t text[MAX_PATH + 1] = {};
  GetWindowTextW(edit, text, MAX_PATH + 1);
  std::string typed = AnsiFromWide(text);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
  // Text of blanks only counts as nothing typed.
  if (typed.empty()) return selectedName_;
  // A drive letter or a leading backslash marks a full path, which is returned as typed. Otherwise
  // the text is joined to the selection: "Data" with "C:\" gives "C:\Data", and with "C:\P" it
  // gives "C:\P\Data".
  const bool full = (typed.size() >= 2 && typed[1] == ':') || typed[0] == '\\';
  if (full || selectedName_.empty()) return typed;
  const std::string base = selectedName_.back() == '\\' ? selectedName_ : selectedName_ + "\\";
  return base + typed;
}

LRESULT CALLBACK TBrowseFolderDlg::SubclassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<TBrowseFolderDlg*>(GetPropW(wnd, kOwnerProp));
  // Messages that arrive with no owner or no saved procedure go to the default procedure.
  if (self == nullptr || self->oldProc_ == nullptr) return DefWindowProcW(wnd, msg, wParam, lParam);
  try {
    return self->WndProc(msg, wParam, lParam);
  } catch (...) {
    self->Fail(std::current_exception());
    return 0;
  }
}

bool BrowseForFolder(std::string& folderName, const std::string& dialogText, int helpContext) {
  // Default settings apply, so the dialog is owned by the application's window and centred on the
  // screen.
  TBrowseFolderDlg dlg;
  dlg.DialogText = dialogText;
  dlg.FolderName = folderName;
  dlg.HelpContext = helpContext;
  if (!dlg.Execute()) return false;
  // FolderName is copied back only when the user chose a folder.
  folderName = dlg.FolderName;
  return true;
}

}  // namespace setupkit
