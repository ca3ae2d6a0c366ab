// Owners of a Win32 kernel handle and of an open registry key: each closes
// what it holds when it goes, so no path out of a scope, thrown or returned,
// leaks one. Windows only.
#pragma once

#include <windows.h>

#include <utility>

namespace fw {

// A kernel object handle (file, pipe, process, thread, snapshot), closed with
// CloseHandle. INVALID_HANDLE_VALUE, which some creators return for failure,
// is taken for no handle; so a pseudo handle (GetCurrentProcess) must not be
// given to it. Movable, not copyable.
class TWinHandle {
 public:
  TWinHandle() = default;
  explicit TWinHandle(HANDLE handle) { Reset(handle); }
  ~TWinHandle() { Reset(); }
  TWinHandle(TWinHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  TWinHandle& operator=(TWinHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  TWinHandle(const TWinHandle&) = delete;
  TWinHandle& operator=(const TWinHandle&) = delete;

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Closes the handle held and takes handle instead.
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

 private:
  HANDLE handle_ = nullptr;  // nullptr when none is held
};

// An open registry key, closed with RegCloseKey. Movable, not copyable.
class TRegKey {
 public:
  TRegKey() = default;
  explicit TRegKey(HKEY key) : key_(key) {}
  ~TRegKey() { Reset(); }
  TRegKey(TRegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  TRegKey& operator=(TRegKey&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.key_, nullptr));
    return *this;
  }
  TRegKey(const TRegKey&) = delete;
  TRegKey& operator=(const TRegKey&) = delete;

  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  // Closes the key held and takes key instead.
  void Reset(HKEY key = nullptr) {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = key;
  }

 private:
  HKEY key_ = nullptr;  // nullptr when none is open
};

}  // namespace fw
