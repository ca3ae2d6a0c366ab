// Calls into a mail client's library, kept from taking the process down: a
// hardware exception the library raises and does not handle itself (a write
// through a null pointer, say) comes back as an exception of ours, which the
// send step shows like any other error. Windows (32-bit x86) only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "framework/core/exceptions.h"

namespace mailbridge {

// An exception the system raised inside a guarded call.
class EExternal : public fw::Exception {
 public:
  EExternal(std::string message, std::uint32_t code) : fw::Exception(std::move(message)), code_(code) {}
  std::uint32_t ExceptionCode() const noexcept { return code_; }

 private:
  std::uint32_t code_;  // the system's exception code
};

// A read, write or execution at an address the process may not use:
// "Access violation at address <code address> in module '<file name>'.
// Write of address <data address>" (or Read, or Execution; without the
// module part when the code lies in no module). Addresses in eight
// upper-case hexadecimal digits.
class EAccessViolation : public EExternal {
 public:
  using EExternal::EExternal;
};

// Any other exception code: "External exception <code>" (eight hexadecimal
// digits, upper case).
class EExternalException : public EExternal {
 public:
  using EExternal::EExternal;
};

namespace detail {
// Runs body(context) under a structured exception frame of ours and raises
// EAccessViolation or EExternalException after the frame is left, when the
// system raised an exception inside that nothing handled, one it may not
// resume included. The client's own frames above ours are abandoned, not
// unwound; what they leave in the thread is put back as the program had it:
// the floating-point unit (its stack emptied) and, after a stack overflow,
// the stack's guard page. After every call, one that returned included, the
// floating-point stack is empty, its control words are as before the call
// and the direction flag is clear.
// REQUIRES: body never throws a C++ exception.
void RunGuarded(void (*body)(void*), void* context);
}  // namespace detail

// The result of call(), run as detail::RunGuarded describes.
// REQUIRES: call() never throws (only the library's code and plain
// assignments belong inside); a C++ exception must not cross the frame.
template <typename Call>
auto GuardedClientCall(Call&& call) {
  using Result = decltype(call());
  struct Context {
    Call& call;
    Result result{};
  } context{call};
  detail::RunGuarded([](void* p) { auto& c = *static_cast<Context*>(p); c.result = c.call(); }, &context);
  return context.result;
}

}  // namespace mailbridge
