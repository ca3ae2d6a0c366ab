#include "framework/core/critical_section.h"

#include <gtest/gtest.h>

#include <thread>

namespace fw {
namespace {

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
  TCriticalSection lock;
  {
    TLockGuard outer(lock);
    TLockGuard inner(&lock);  // the holder takes it again without blocking
    bool otherGotIt = true;
    std::thread other([&] { otherGotIt = lock.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
  }
  bool otherGotIt = false;
  std::thread other([&] {
    otherGotIt = lock.TryEnter();
    if (otherGotIt) lock.Leave();
  });
  other.join();
  EXPECT_TRUE(otherGotIt);
  TLockGuard none(nullptr);  // an unlocked storage passes no lock
}

}  // namespace
}  // namespace fw
