// Helpers for end-to-end tests of the GUI programs: start the program under
// test with a literal command line, drive its windows through uidriver.exe
// (see uidriver.cpp for the commands), and wait for it to end.
//
//   testing::TTestProcess app(testing::WinePath(VAMBLO_EXE) + " ?BODY=x?BODY");
//   testing::TUiDriver ui(app.Pid());
//   ASSERT_TRUE(ui.Wait("Pracuji..."));
//   EXPECT_TRUE(ui.Click("E-mail", "OK"));
//   DWORD code = 99;
//   EXPECT_TRUE(app.WaitExit(10000, &code));
//
// Every text argument and result is Windows-1250.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/win_handle.h"
#include "testing/wine_path.h"

namespace testing {

// Quotes one argument for a command line so that the C run-time and
// CommandLineToArgvW read it back unchanged.
std::string QuoteArgument(const std::string& argument);

// A process started for a test. Killed when the object goes while it still
// runs. Not copyable.
class TTestProcess {
 public:
  // Starts commandLine exactly as given (CreateProcessA), in folder when it
  // is not empty. Throws std::runtime_error when the start fails.
  explicit TTestProcess(const std::string& commandLine, const std::string& folder = "");
  // The same with a wide command line (CreateProcessW), which may hold
  // characters the ANSI code page lacks.
  TTestProcess(const std::wstring& commandLine, const std::string& folder);
  TTestProcess(const TTestProcess&) = delete;
  TTestProcess& operator=(const TTestProcess&) = delete;
  ~TTestProcess();

  DWORD Pid() const { return pid_; }
  bool Running() const;
  // Waits up to timeoutMs for the process to end; stores its exit code.
  // Returns false on timeout.
  bool WaitExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
  // Ends the process (exit code 255) if it still runs.
  void Kill();

 private:
  void Adopt(const PROCESS_INFORMATION& info);

  fw::TWinHandle process_;
  DWORD pid_ = 0;
};

// What one uidriver run printed and its exit code.
struct TDriverResult {
  int exitCode = -1;
  std::string output;   // lines joined with "\n", the last one without it
  bool Ok() const { return exitCode == 0; }
};

// Drives the windows of one process through uidriver.exe.
class TUiDriver {
 public:
  // pid: the process under test; timeoutMs: how long each wait lasts.
  explicit TUiDriver(DWORD pid, DWORD timeoutMs = 10000);

  // Runs uidriver with --pid and --timeout and the given arguments.
  TDriverResult Run(const std::vector<std::string>& args) const;
  // Runs whileWaiting over and over while the driver works: a test that
  // drives its own windows handles their messages there.
  void SetWhileWaiting(std::function<void()> whileWaiting) { whileWaiting_ = std::move(whileWaiting); }

  bool Wait(const std::string& window) const { return Run({"wait", window}).Ok(); }
  bool WaitGone(const std::string& window) const { return Run({"wait-gone", window}).Ok(); }
  bool Click(const std::string& window, const std::string& control) const {
    return Run({"click", window, control}).Ok();
  }
  bool Check(const std::string& window, const std::string& control) const {
    return Run({"check", window, control}).Ok();
  }
  bool Type(const std::string& window, const std::string& control, const std::string& text) const {
    return Run({"type", window, control, text}).Ok();
  }
  bool Key(const std::string& window, const std::string& key) const {
    return Run({"key", window, key}).Ok();
  }
  // Keyboard and mouse as the user works them (system input); see the
  // driver's press and mouse-click commands. Tests that use them must run
  // while no other test's window can take the front or the pointer.
  bool Press(const std::string& window, const std::string& keys) const {
    return Run({"press", window, keys}).Ok();
  }
  bool MouseClick(const std::string& window, const std::string& control) const {
    return Run({"mouse-click", window, control}).Ok();
  }
  // A click on grid row (0-based); a row past the last clicks below the rows.
  bool MouseClickRow(const std::string& window, const std::string& grid, int row) const {
    return Run({"mouse-click-row", window, grid, std::to_string(row)}).Ok();
  }
  bool SelectRow(const std::string& window, const std::string& grid, int row) const {
    return Run({"select-row", window, grid, std::to_string(row)}).Ok();
  }
  bool WaitText(const std::string& window, const std::string& control, const std::string& text) const {
    return Run({"wait-text", window, control, text}).Ok();
  }
  bool WaitState(const std::string& window, const std::string& control, const std::string& state) const {
    return Run({"wait-state", window, control, state}).Ok();
  }
  bool Close(const std::string& window) const { return Run({"close", window}).Ok(); }
  // The control's text; "<uidriver failed>" when it cannot be read.
  std::string Text(const std::string& window, const std::string& control) const;
  // The list command's output, one line per control ("" on failure).
  std::string List(const std::string& window) const;
  // The rows command's output: titles line, then rows ("" on failure).
  std::string Rows(const std::string& window, const std::string& grid) const;

  // Where uidriver.exe lies (Windows path).
  static std::string DriverPath();

 private:
  DWORD pid_;
  DWORD timeoutMs_;
  std::function<void()> whileWaiting_;
};

}  // namespace testing
