/*
 * Provides the Windows side of the setup's environment. Folder and file tests, the Program Files
 * lookup, INI access and date-keeping copies pass straight to the framework and setupkit helpers.
 * Message and confirmation boxes go to fw::MessageDlg, and the end of the program to the
 * application object. RegisterComServer loads a library, calls its DllRegisterServer and releases
 * it, raising on each failure. The progress box is shown or hidden through the stored showWorking_
 * callable, with window messages processed around it.
 */
#include "setup/setup_environment_win.h"

#include <windows.h>

#include "framework/core/exceptions.h"
#include "framework/core/file_system.h"
#include "framework/ui/application.h"
#include "framework/ui/msg_dlg.h"
#include "setup/host/ole_types.h"
#include "setupkit/file_util_win.h"
#include "setupkit/mcl_registry_win.h"

namespace setup {
namespace {

// A loaded library, released with the object.
class TLibrary {
 public:
  // Owns the module handle and frees it on destruction, including when a later step in
  // RegisterComServer raises.
  explicit TLibrary(HMODULE module) : module_(module) {}
  ~TLibrary() {
    if (module_) FreeLibrary(module_);
  }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;
  HMODULE Get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace

void RegisterComServer(const std::string& library) {
  // LOAD_WITH_ALTERED_SEARCH_PATH searches the library's own folder for its dependencies.
  const TLibrary module(LoadLibraryExA(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module.Get()) fw::RaiseLastOSError(GetLastError());
  using TRegisterProc = HRESULT(STDAPICALLTYPE*)();
  const auto proc = reinterpret_cast<TRegisterProc>(
      reinterpret_cast<void*>(GetProcAddress(module.Get(), "DllRegisterServer")));
  // A missing DllRegisterServer export raises with the OS error, like a failed load.
  if (!proc) fw::RaiseLastOSError(GetLastError());
  // A failing HRESULT from the registration is raised through OleCheck.
  OleCheck(proc());
}

bool TWin32SetupEnvironment::DirectoryExists(const std::string& path) { return setupkit::FolderExists(path); }

bool TWin32SetupEnvironment::FileExists(const std::string& path) { return fw::FileExists(path); }

std::string TWin32SetupEnvironment::ProgramFilesDir() { return setupkit::ReadProgramFilesDir(); }

std::unique_ptr<fw::TIniFile> TWin32SetupEnvironment::OpenIni(const std::string& path) {
  return std::make_unique<fw::TIniFile>(path);
}

void TWin32SetupEnvironment::CopyFileKeepingDate(const std::string& source, const std::string& dest) {
  setupkit::CopyFileKeepingDate(source, dest, nullptr);
}

void TWin32SetupEnvironment::ShowMessage(TSetupMessageKind kind, const std::string& text) {
  fw::MessageDlg(text, kind == TSetupMessageKind::Warning ? fw::TMsgDlgType::mtWarning : fw::TMsgDlgType::mtError,
                 {fw::TMsgDlgBtn::mbOK});
}

bool TWin32SetupEnvironment::Confirm(const std::string& text) {
  return fw::MessageDlg(text, fw::TMsgDlgType::mtConfirmation, {fw::TMsgDlgBtn::mbYes, fw::TMsgDlgBtn::mbNo}) ==
         fw::mrYes;
}

void TWin32SetupEnvironment::ShowWorking(bool show, const std::string& text) {
  // Pending messages are handled before the box changes, so earlier window updates are not painted
  // over it.
  fw::Application().ProcessMessages();
  showWorking_(show, text);
  // Paint the box at once: the run does not return to the event loop.
  if (show) fw::Application().ProcessMessages();
}

void TWin32SetupEnvironment::Terminate() { fw::Application().Terminate(); }

}  // namespace setup
