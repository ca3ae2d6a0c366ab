// What the setup's logic asks of the world around it: file tests, INI files,
// the Program Files folder, COM self-registration, the seed-file copy,
// message boxes, the progress box and the end of the program. The program
// gives the real Windows services (setup_environment_win.h); native tests
// give their own.
#pragma once

#include <memory>
#include <string>

#include "framework/core/ini_file.h"

namespace setup {

// The kinds of the run's message boxes (each with the OK button only).
enum class TSetupMessageKind { Warning, Error };

class TSetupEnvironment {
 public:
  TSetupEnvironment() = default;
  TSetupEnvironment(const TSetupEnvironment&) = delete;
  TSetupEnvironment& operator=(const TSetupEnvironment&) = delete;
  virtual ~TSetupEnvironment() = default;

  // Paths are Windows paths in the ANSI code page.
  virtual bool DirectoryExists(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // The Program Files folder from the registry; empty when it has none.
  virtual std::string ProgramFilesDir() = 0;
  // The INI file at path (a full path), for one group of reads.
  virtual std::unique_ptr<fw::TIniFile> OpenIni(const std::string& path) = 0;
  // Loads library, calls its DllRegisterServer and releases it. Raises when
  // the library does not load, lacks the export or the call fails.
  virtual void RegisterServer(const std::string& library) = 0;
  // Copies source to dest with the source's file date, creating missing
  // folders; never leaves a partly written dest. Raises on any failure.
  virtual void CopyFileKeepingDate(const std::string& source, const std::string& dest) = 0;
  // A modal message box with the OK button.
  virtual void ShowMessage(TSetupMessageKind kind, const std::string& text) = 0;
  // A modal confirmation box with Yes and No; true for Yes (Escape and
  // closing the box count as No).
  virtual bool Confirm(const std::string& text) = 0;
  // Processes pending window messages; then shows the progress box with
  // text (painted at once) or hides it.
  virtual void ShowWorking(bool show, const std::string& text) = 0;
  // Tells the application to end once control returns to its event loop.
  virtual void Terminate() = 0;
};

// The folder field of the dialog (edtSlozkaMoney): only its text is used.
class TFolderField {
 public:
  virtual ~TFolderField() = default;
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
};

}  // namespace setup
