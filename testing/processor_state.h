// The parts of the processor's state a call into foreign code can leave
// wrong for the code after it, as tests look at them (32-bit x86).
#pragma once

namespace testing {

// Set, string instructions (the run-time's copies among them) run
// backwards.
inline bool DirectionFlagSet() {
  unsigned int flags = 0;
  asm volatile("pushfl\n\tpopl %0" : "=r"(flags));
  return (flags & 0x400) != 0;
}

// 1/3 worked out by the floating-point unit when called: NaN while its
// stack is full.
inline double OneThird() {
  volatile double one = 1.0, three = 3.0;
  return one / three;
}

}  // namespace testing
