/*
 * Gives the combo edit its folder behaviour: the button runs the before-dialog hook, a folder
 * dialog of the chosen kind and the after-dialog hook, then joins the result into the text. Shell
 * drops are read in DropFiles and passed one path at a time to TakeDroppedPath. TFileDirEdit holds
 * the drop registration, the hooks and the error-mode save and restore that TDirectoryEdit's
 * dialog call is wrapped in.
 */
#include "setupkit/directory_edit.h"

#include <shellapi.h>

#include <vector>

#include "setupkit/browse_folder_dlg.h"
#include "setupkit/file_util_win.h"

namespace setupkit {
namespace {

// Directories count as no file, so DroppedFolder keeps a dropped folder whole.
bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder glyph of every folder edit, loaded once from the program's own
// module and kept until the program ends.
HBITMAP SharedFolderGlyph() {
  // A function-local static, so the image is loaded on the first call only.
  static fw::TBitmapHandle glyph(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), L"FEDITBMP", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  return glyph.Get();
}

}  // namespace

// ---------------------------------------------------------------- TFileDirEdit

TFileDirEdit::TFileDirEdit(const TComboEditCreateArgs& args) : TCustomComboEdit(args, ES_OEMCONVERT) {
  // gkDefault makes the button take its image from DefaultGlyphImage.
  SetGlyphKind(TGlyphKind::gkDefault);
}

TFileDirEdit::~TFileDirEdit() {
  if (Handle() && acceptFiles_) DragAcceptFiles(Handle(), FALSE);
}

void TFileDirEdit::SetAcceptFiles(bool value) {
  if (Handle()) DragAcceptFiles(Handle(), value ? TRUE : FALSE);
  acceptFiles_ = value;
}

HBITMAP TFileDirEdit::DefaultGlyphImage(bool& mustFree) {
  // The glyph is shared by every folder edit, so no caller may delete it.
  mustFree = false;
  return SharedFolderGlyph();
}

LRESULT TFileDirEdit::EditProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    DropFiles(reinterpret_cast<HDROP>(wParam));
    return 0;
  }
  return TCustomComboEdit::EditProc(message, wParam, lParam);
}

void TFileDirEdit::DropFiles(HDROP drop) {
  struct TRelease {
    HDROP drop;
    ~TRelease() { DragFinish(drop); }
  } release{drop};
  // The index 0xFFFFFFFF asks for the number of dropped items.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  // An empty drop changes nothing and fires no event; DragFinish still runs through release.
  if (count == 0) return;
  ResetDroppedList();
  for (UINT i = 0; i < count; ++i) {
    // The name is read whole, whatever its length.
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    // The length excludes the terminating zero, hence the extra character.
    std::vector<char> name(length + 1, '\0');
    DragQueryFileA(drop, i, name.data(), length + 1);
    TakeDroppedPath(std::string(name.data()));
    // Without MultipleDirs only the first dropped item is taken.
    if (!MultipleDirs) break;
  }
  if (onDropFiles) onDropFiles();
}

void TFileDirEdit::BeforeDialogHook(std::string& name, bool& action) {
  if (onBeforeDialog) onBeforeDialog(name, action);
}

void TFileDirEdit::AfterDialogHook(std::string& name, bool& action) {
  if (onAfterDialog) onAfterDialog(name, action);
}

void TFileDirEdit::SuppressSystemErrors() { savedErrorMode_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

void TFileDirEdit::RestoreSystemErrors() {
  SetErrorMode(savedErrorMode_);
  savedErrorMode_ = 0;
}

// ---------------------------------------------------------------- TDirectoryEdit

TDirectoryEdit::TDirectoryEdit(const TDirectoryEditCreateArgs& args)
    : TFileDirEdit(TComboEditCreateArgs{args.parent, args.left, args.top, args.width, args.height, args.text, args.name}),
      DialogKind(args.dialogKind),
      DialogText(args.dialogText) {}

void TDirectoryEdit::ButtonAction() {
  TFileDirEdit::ButtonAction();
  std::string folder = Text();
  bool action = true;
  // The hook may change the folder or cancel the dialog.
  BeforeDialogHook(folder, action);
  if (!action) return;
  folder = BrowseStartFolder(folder, InitialDir, FolderExists);
  SuppressSystemErrors();
  // The previous error mode is restored even when the dialog throws, and the exception goes on.
  try {
    if (DialogKind == dkWin32) {
      action = BrowseForFolder(folder, DialogText, HelpContext);
    } else {
      action = SelectDirectory(folder, DialogOptions, HelpContext);
    }
  } catch (...) {
    RestoreSystemErrors();
    throw;
  }
  RestoreSystemErrors();
  // Focus returns only to an enabled, visible edit.
  if (IsWindowEnabled(Handle()) && IsWindowVisible(Handle())) ::SetFocus(Handle());
  AfterDialogHook(folder, action);
  if (!action) return;
  // The whole text that entering the edit selected is no choice of the
  // user's: however the dialog was opened, the folder joins the list. Only
  // a selection the user made gives way to it.
  if (!SelectionIsOwn()) ReplaceSelection(L"");
  // Example: text "C:\A", MultipleDirs, chosen "D:\B" gives "C:\A;D:\B"; had the user selected
  // "C:\A", it is removed first and the text becomes "D:\B".
  SetText(JoinFolderText(Text(), folder, MultipleDirs));
  // InitialDir follows only a chosen folder that exists.
  if (!folder.empty() && FolderExists(folder)) InitialDir = folder;
}

void TDirectoryEdit::TakeDroppedPath(const std::string& path) {
  // A dropped file adds its folder, with the trailing backslash.
  SetText(JoinFolderText(Text(), DroppedFolder(path, FileExists), MultipleDirs));
}

std::string TDirectoryEdit::LongFormText() const {
  return ConvertFolderList(Text(), MultipleDirs, [](const std::string& p) { return ToLongPathForm(p); });
}

std::string TDirectoryEdit::ShortFormText() const {
  return ConvertFolderList(Text(), MultipleDirs, [](const std::string& p) { return ToShortPathForm(p); });
}

}  // namespace setupkit
