// The guard around calls into a client library, driven with bodies that
// misbehave the way a broken client can: the process goes on after each,
// with its own state as before the call.
#include "mailbridge/client_call_guard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

#include "testing/processor_state.h"

namespace mailbridge {
namespace {

void WriteThroughNull() { *static_cast<volatile int*>(nullptr) = 1; }

// A C++ exception of a client built with another compiler that nothing in
// the client catches: raised as an exception the system may not resume.
constexpr DWORD kForeignCppException = 0xE06D7363u;
void ThrowForeignCppException() { RaiseException(kForeignCppException, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

// Leaves the floating-point stack full, as a client crashing halfway
// through a computation does.
void CrashWithFloatingPointStackFull() {
  asm volatile("fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1" ::: "memory");
  WriteThroughNull();
}

// Changes the floating-point control words the way some clients do at
// start-up (every exception unmasked, single precision, rounding down)
// and crashes.
void CrashWithControlWordsChanged() {
  const unsigned short control = 0x0440;
  asm volatile("fldcw %0" ::"m"(control));
  unsigned int mxcsr = 0x3F80 & ~0x1F80u;  // every SSE exception unmasked
  asm volatile("ldmxcsr %0" ::"m"(mxcsr));
  WriteThroughNull();
}

// Returns normally with the control words changed, as the start-up code of
// some client libraries leaves them.
void ChangeControlWords() {
  const unsigned short control = 0x0440;
  asm volatile("fldcw %0" ::"m"(control));
  unsigned int mxcsr = 0x3F80 & ~0x1F80u;
  asm volatile("ldmxcsr %0" ::"m"(mxcsr));
}

// Returns normally with the direction flag set.
void SetDirectionFlag() { asm volatile("std" ::: "memory"); }

// Returns normally with eight values on the floating-point stack.
void FillFloatingPointStack() { asm volatile("fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1" ::: "memory"); }

// Crashes with the direction flag set: string instructions of ours would
// then run backwards.
void CrashWithDirectionFlagSet() {
  asm volatile("std" ::: "memory");
  WriteThroughNull();
}

using ::testing::DirectionFlagSet;

// Recurses until the stack is gone.
int Deep(int n) {
  if (n == std::numeric_limits<int>::max()) return 0;
  volatile char fill[512];
  fill[0] = static_cast<char>(n);
  return Deep(n + 1) + fill[0];
}
void OverflowTheStack() { Deep(0); }

// The code of the exception the guard raised for body; 0 when none came.
std::uint32_t CodeRaisedFor(void (*body)()) {
  try {
    GuardedClientCall([body] {
      body();
      return 0;
    });
  } catch (const EExternal& e) {
    return e.ExceptionCode();
  }
  return 0;
}

// A sum the compiler cannot fold, worked out by the floating-point unit.
double Sum(double a, double b) {
  volatile double x = a, y = b;
  return x + y;
}

// Checks the floating-point unit works as this program keeps it: exceptions
// masked, double precision, rounding to nearest.
void ExpectFloatingPointAsKept() {
  EXPECT_EQ(Sum(1.0, 2.0), 3.0);
  EXPECT_EQ(Sum(1.0, 1e-10), 1.0000000001);
  EXPECT_EQ(Sum(1e308, 1e308), HUGE_VAL);
}

TEST(ClientCallGuard, EveryKindOfFaultComesBackAsAnExceptionOfOurs) {
  const struct {
    const char* name;
    void (*body)();
    std::uint32_t code;
  } cases[] = {
      {"write through null", WriteThroughNull, EXCEPTION_ACCESS_VIOLATION},
      {"C++ exception of another compiler", ThrowForeignCppException, kForeignCppException},
      {"floating-point stack full", CrashWithFloatingPointStackFull, EXCEPTION_ACCESS_VIOLATION},
      {"control words changed", CrashWithControlWordsChanged, EXCEPTION_ACCESS_VIOLATION},
      {"direction flag set", CrashWithDirectionFlagSet, EXCEPTION_ACCESS_VIOLATION},
      {"stack overflow", OverflowTheStack, EXCEPTION_STACK_OVERFLOW},
  };
  // Twice: the first fault of each kind must leave the guard ready for the
  // second (a stack overflow, say, takes the stack's guard page down).
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(CodeRaisedFor(c.body), c.code);
      // The floating-point unit works as before the call, and string
      // instructions run forwards.
      ExpectFloatingPointAsKept();
      EXPECT_FALSE(DirectionFlagSet());
    }
  }
}

// A client owes the caller its control words, an empty floating-point stack
// and a clear direction flag back; clients have been known not to pay.
TEST(ClientCallGuard, AClientThatReturnsLeavesTheProcessorAsTheProgramKeepsIt) {
  const struct {
    const char* name;
    void (*body)();
  } cases[] = {
      {"control words changed", ChangeControlWords},
      {"direction flag set", SetDirectionFlag},
      {"floating-point stack full", FillFloatingPointStack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CodeRaisedFor(c.body), 0u);
    EXPECT_FALSE(DirectionFlagSet());
    EXPECT_EQ(::testing::OneThird(), 1.0 / 3.0);
    ExpectFloatingPointAsKept();
  }
}

TEST(ClientCallGuard, NestedGuardsEachTakeTheFaultInsideThem) {
  int reached = 0;
  std::uint32_t inner = 0;
  try {
    GuardedClientCall([&] {
      inner = CodeRaisedFor(WriteThroughNull);
      reached = 1;
      WriteThroughNull();
      reached = 2;
      return 0;
    });
  } catch (const EAccessViolation&) {
  }
  EXPECT_EQ(inner, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(CodeRaisedFor(WriteThroughNull), static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
}

TEST(ClientCallGuard, AThreadOfItsOwn) {
  std::uint32_t code = 0;
  std::thread([&] { code = CodeRaisedFor(WriteThroughNull); }).join();
  EXPECT_EQ(code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
}

}  // namespace
}  // namespace mailbridge
