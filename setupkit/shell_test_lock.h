// Test helper: one lock, across the test processes of a Wine session, for
// the tests that open the shell's folder browser or run shell file
// operations: Wine's browser may rebuild its tree, losing its selection, when
// the shell reports a change, and shell file operations report them.
#pragma once

#include <windows.h>

namespace setupkit {

class TShellTestLock {
 public:
  TShellTestLock() : mutex_(CreateMutexA(nullptr, FALSE, "SetupKitShellTests")) {
    WaitForSingleObject(mutex_, INFINITE);
  }
  TShellTestLock(const TShellTestLock&) = delete;
  TShellTestLock& operator=(const TShellTestLock&) = delete;
  ~TShellTestLock() {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }

 private:
  HANDLE mutex_;
};

}  // namespace setupkit
