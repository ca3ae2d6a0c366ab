// The setup's environment on Windows: the system's file tests, the registry's
// Program Files folder, profile files, COM self-registration, the kit's
// date-keeping copy, the framework's Czech message dialogs, the progress box
// and the application's end.
#pragma once

#include <functional>

#include "setup/setup_environment.h"

namespace setup {

// Loads library (its own folder searched for what it needs), calls its
// DllRegisterServer and releases it. Raises fw::EOSError when it does not
// load or lacks the export, EOleSysError when the call fails.
void RegisterComServer(const std::string& library);

class TWin32SetupEnvironment : public TSetupEnvironment {
 public:
  // showWorking shows (true, text) or hides (false) the progress box; the
  // environment processes pending messages around it.
  explicit TWin32SetupEnvironment(std::function<void(bool, const std::string&)> showWorking)
      : showWorking_(std::move(showWorking)) {}

  bool DirectoryExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  std::string ProgramFilesDir() override;
  std::unique_ptr<fw::TIniFile> OpenIni(const std::string& path) override;
  void RegisterServer(const std::string& library) override { RegisterComServer(library); }
  void CopyFileKeepingDate(const std::string& source, const std::string& dest) override;
  void ShowMessage(TSetupMessageKind kind, const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void ShowWorking(bool show, const std::string& text) override;
  void Terminate() override;

 private:
  std::function<void(bool, const std::string&)> showWorking_;
};

}  // namespace setup
