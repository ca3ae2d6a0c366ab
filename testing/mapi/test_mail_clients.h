// Helpers for tests that hand mail to the test clients (Windows only).
//
// The clients, built beside this library:
//   mcl_recording_client.dll   the twelve functions; records each call (see
//                              recording_client.cpp for the environment and
//                              the record format)
//   mcl_partial_client.dll     lacks MAPISendDocuments: listed, not usable
//   mcl_unresolved_client.dll  imports from a library that does not exist:
//                              usable by its exports, but fails to load (126)
//
// Two ways to register them:
// - ScratchRegistry redirects this process's HKEY_LOCAL_MACHINE and
//   HKEY_CURRENT_USER to fresh empty keys for the test's life, so a test can
//   lay out SOFTWARE\Clients\Mail exactly as it needs without disturbing
//   tests that run beside it. The system library mapi32.dll, when loaded
//   after the redirection, reads the redirected keys too.
// - mcl_mapi_register.exe (a program, for other processes such as vamblo.exe)
//   writes the real prefix registry: see mapi_register.cpp.
#pragma once

#include <windows.h>

#include <string>

namespace testing::mapi {

// Windows paths of the test clients and the registrar.
std::string RecordingClientPath();
std::string PartialClientPath();
std::string UnresolvedClientPath();
std::string RegistrarPath();

// Redirects this process's HKLM and HKCU to two fresh, empty keys under
// HKCU\Software\MclMapiTests; restores both and deletes the keys when it
// goes. One per process at a time.
class ScratchRegistry {
 public:
  ScratchRegistry();
  ~ScratchRegistry();
  ScratchRegistry(const ScratchRegistry&) = delete;
  ScratchRegistry& operator=(const ScratchRegistry&) = delete;

 private:
  std::string path_;  // the scratch key under the real HKCU
};

// Writes a REG_SZ (or REG_EXPAND_SZ) value, creating the key; an empty name
// writes the key's default value. Raises std::runtime_error on failure.
void WriteRegistryText(HKEY root, const std::string& key, const std::string& name,
                       const std::string& value, DWORD type = REG_SZ);

// HKLM\SOFTWARE\Clients\Mail\<keyName>: default value displayName, DLLPath.
void RegisterMailClient(const std::string& keyName, const std::string& displayName,
                        const std::string& dllPath);
// The default value of HKLM\SOFTWARE\Clients\Mail.
void SetDefaultMailClient(const std::string& keyName);

// Points the recording client at a fresh record file in the temporary folder
// and sets the result it returns (or a crash); undoes all and deletes the
// file when it goes.
class RecordingSession {
 public:
  explicit RecordingSession(int result = 0);
  ~RecordingSession();
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  void SetResult(int result);
  // Has the client crash inside its send and save calls, or not.
  void SetCrash(bool crash);
  // What the client's send and save calls leave behind (MCL_MAPI_LEAVE in
  // recording_client.cpp); empty for nothing.
  void SetLeftovers(const std::string& list);
  const std::string& Path() const { return path_; }
  // The record so far; empty when nothing was called.
  std::string Record() const;

 private:
  std::string path_;
};

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace testing::mapi
