/*
 * Starts processes for end-to-end tests and drives them through uidriver.exe run as a child.
 * TTestProcess keeps only the process handle, closing the thread handle in Adopt, and kills the
 * process if it still runs when the object goes. TUiDriver::Run builds the driver's command line
 * with QuoteArgument and routes the child's stdout and stderr into a pipe. It polls both the
 * process and the pipe until the driver exits, then returns the exit code and the output with
 * carriage returns and trailing newlines removed. Text, List and Rows map a failed run to their
 * own failure values.
 */
#include "testing/uidriver/driver_client.h"

#include <stdexcept>

namespace testing {

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

TTestProcess::TTestProcess(const std::string& commandLine, const std::string& folder) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  // The call takes a writable command-line buffer, so a copy is passed.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    throw std::runtime_error("cannot start: " + commandLine);
  }
  Adopt(info);
}

TTestProcess::TTestProcess(const std::wstring& commandLine, const std::string& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring line = commandLine;
  // One wide character per input byte is enough for a CP_ACP conversion. A failed or empty
  // conversion returns 0, which leaves the folder empty, so the child starts in the caller's
  // folder.
  std::wstring wideFolder(folder.size(), L'\0');
  wideFolder.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, folder.data(), static_cast<int>(folder.size()),
                                                            wideFolder.data(), static_cast<int>(wideFolder.size()))));
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      wideFolder.empty() ? nullptr : wideFolder.c_str(), &startup, &info)) {
    throw std::runtime_error("cannot start a wide command line");
  }
  Adopt(info);
}

// Only the process handle is needed afterwards, so the thread handle is closed at once.
void TTestProcess::Adopt(const PROCESS_INFORMATION& info) {
  CloseHandle(info.hThread);
  process_.Reset(info.hProcess);
  pid_ = info.dwProcessId;
}

TTestProcess::~TTestProcess() { Kill(); }

// A zero-timeout wait: WAIT_TIMEOUT means still running. A failed wait, for example on a null
// handle, counts as not running.
bool TTestProcess::Running() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

bool TTestProcess::WaitExit(DWORD timeoutMs, DWORD* exitCode) {
  // Timeout and wait failure both return false and leave exitCode untouched.
  if (WaitForSingleObject(process_.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(process_.Get(), &code);
  if (exitCode) *exitCode = code;
  return true;
}

// The wait of up to 5 s lets termination finish before the destructor returns.
void TTestProcess::Kill() {
  if (process_ && Running()) {
    TerminateProcess(process_.Get(), 255);
    WaitForSingleObject(process_.Get(), 5000);
  }
}

TUiDriver::TUiDriver(DWORD pid, DWORD timeoutMs) : pid_(pid), timeoutMs_(timeoutMs) {}

std::string TUiDriver::DriverPath() { return WinePath(UIDRIVER_EXE); }

// For example, Run({"wait", "E-mail"}) builds "<driver path>" --pid 1234 --timeout 10000 wait
// E-mail; arguments without blanks or quotes are passed unquoted.
TDriverResult TUiDriver::Run(const std::vector<std::string>& args) const {
  TDriverResult result;
  std::string line = QuoteArgument(DriverPath()) + " --pid " + std::to_string(pid_) + " --timeout " +
                     std::to_string(timeoutMs_);
  for (const std::string& a : args) line += " " + QuoteArgument(a);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readHandle = nullptr;
  HANDLE writeHandle = nullptr;
  // If no pipe can be made, the result keeps exitCode -1 and empty output, so Ok() is false.
  if (!CreatePipe(&readHandle, &writeHandle, &inherit, 0)) return result;
  const fw::TWinHandle readEnd(readHandle);
  fw::TWinHandle writeEnd(writeHandle);
  // Only the write end may be inherited; a child holding the read end too would be pointless.
  SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = writeEnd.Get();
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION info{};
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &info);
  // The parent drops its write end right after the start, whether or not the start succeeded.
  writeEnd.Reset();
  if (!started) {
    result.output = "cannot start " + DriverPath();
    return result;
  }
  const fw::TWinHandle process(info.hProcess);
  const fw::TWinHandle thread(info.hThread);
  // Read until the driver has ended and its output is drained. The pipe's end
  // is no signal: under Wine the console helper of the driver may keep the
  // write end open after the driver exited, and a read would wait forever.
  char buffer[4096];
  for (bool ended = false; !ended;) {
    if (whileWaiting_) whileWaiting_();
    // A 1 ms wait keeps the callback running often; ended is computed before the drain, so one
    // last drain runs after exit and catches the final output.
    ended = WaitForSingleObject(process.Get(), whileWaiting_ ? 1 : 10) == WAIT_OBJECT_0;
    DWORD available = 0;
    while (PeekNamedPipe(readEnd.Get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      DWORD got = 0;
      // Each read is capped at the buffer size and at what PeekNamedPipe reported, so ReadFile
      // never blocks.
      const DWORD want = available < sizeof buffer ? available : static_cast<DWORD>(sizeof buffer);
      if (!ReadFile(readEnd.Get(), buffer, want, &got, nullptr) || got == 0) break;
      result.output.append(buffer, got);
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  result.exitCode = static_cast<int>(code);
  // Carriage returns are dropped everywhere and trailing newlines removed: "a\r\nb\r\n" becomes
  // "a\nb".
  std::string cleaned;
  for (char c : result.output) {
    if (c != '\r') cleaned += c;
  }
  while (!cleaned.empty() && cleaned.back() == '\n') cleaned.pop_back();
  result.output = cleaned;
  return result;
}

std::string TUiDriver::Text(const std::string& window, const std::string& control) const {
  const TDriverResult r = Run({"text", window, control});
  // On failure the driver's own output follows the marker, so a failing assertion shows why.
  return r.Ok() ? r.output : "<uidriver failed> " + r.output;
}

std::string TUiDriver::List(const std::string& window) const {
  const TDriverResult r = Run({"list", window});
  return r.Ok() ? r.output : "";
}

std::string TUiDriver::Rows(const std::string& window, const std::string& grid) const {
  const TDriverResult r = Run({"rows", window, grid});
  return r.Ok() ? r.output : "";
}

}  // namespace testing
