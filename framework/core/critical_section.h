// A re-entrant lock: the thread that holds it may take it again, and must
// release it as often as it took it. Shared table storage is guarded by one,
// because callers that hold it call into code that takes it again.
#pragma once

#include <mutex>

namespace fw {

class TCriticalSection {
 public:
  TCriticalSection() = default;
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  // Waits until the calling thread holds the lock.
  void Enter() { mutex_.lock(); }
  // REQUIRES: the calling thread holds the lock.
  void Leave() { mutex_.unlock(); }
  // Takes the lock when no other thread holds it; true when taken.
  bool TryEnter() { return mutex_.try_lock(); }

  // The platform's alternative names of Enter and Leave.
  void Acquire() { Enter(); }
  void Release() { Leave(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a TCriticalSection for the lifetime of the guard. A null lock is
// allowed and does nothing, for storage that runs unlocked on request.
class TLockGuard {
 public:
  explicit TLockGuard(TCriticalSection* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->Enter();
  }
  explicit TLockGuard(TCriticalSection& lock) : TLockGuard(&lock) {}
  ~TLockGuard() {
    if (lock_ != nullptr) lock_->Leave();
  }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

 private:
  TCriticalSection* lock_;
};

}  // namespace fw
