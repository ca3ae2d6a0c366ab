#include "mailbridge/client_call_guard.h"

#include <cstdint>

#include "framework/core/exceptions.h"

#if !defined(__i386__)
#error "the guard's exception frame is the 32-bit x86 form"
#endif

namespace {

// An exception registration record as the system walks it (its first two
// fields), followed by what the guard keeps to come back and to report.
struct TGuardFrame {
  TGuardFrame* next;      // 0: the registration before ours
  void* handler;          // 4: MclGuardHandler
  DWORD savedEsp;         // 8: the stack pointer inside MclGuardedCall, after its pushes
  DWORD savedEbp;         // 12: its frame pointer
  DWORD code = 0;         // the exception's code; 0 while none came
  DWORD address = 0;      // where it was raised
  ULONG_PTR access = 0;   // for an access violation: 0 read, 1 write, 8 execution
  ULONG_PTR target = 0;   // for an access violation: the address used
};

}  // namespace

extern "C" {
int MclGuardedCall(TGuardFrame* frame, void (*body)(void*), void* context);
void MclGuardLanding();
[[noreturn]] void MclGuardResume(TGuardFrame* frame);
EXCEPTION_DISPOSITION __cdecl MclGuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT* context,
                                              void* dispatcher);
}

// MclGuardedCall registers the frame, calls body(context), clears the
// direction flag the body may have left set and unregisters the frame,
// returning 0. When an exception reaches the frame, the handler goes on
// at MclGuardLanding through MclGuardResume, with the stack as
// MclGuardedCall had it, and never returns to the system's dispatcher: an
// exception raised as one that may not be resumed would come back as
// another. The landing drops every registration from ours on (the
// dispatcher's own included) and returns 1 from MclGuardedCall. Both keep
// ebx, esi, edi and ebp as the caller expects. Naked, so that the compiler
// adds no frame of its own around them.
__attribute__((naked)) int MclGuardedCall(TGuardFrame*, void (*)(void*), void*) {
  asm(R"(
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 8(%ebp), %eax
    movl %esp, 8(%eax)
    movl %ebp, 12(%eax)
    movl %fs:0, %ecx
    movl %ecx, 0(%eax)
    movl $_MclGuardHandler, 4(%eax)
    movl %eax, %fs:0
    pushl 16(%ebp)
    call *12(%ebp)
    cld
    addl $4, %esp
    movl 8(%ebp), %eax
    movl 0(%eax), %ecx
    movl %ecx, %fs:0
    xorl %eax, %eax
  _MclGuardedCallReturn:
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
  )");
}

__attribute__((naked)) void MclGuardResume(TGuardFrame*) {
  asm(R"(
    movl 4(%esp), %eax
    movl 8(%eax), %esp
    movl 12(%eax), %ebp
    jmp _MclGuardLanding
  )");
}

__attribute__((naked)) void MclGuardLanding() {
  asm(R"(
    movl 0(%eax), %ecx
    movl %ecx, %fs:0
    cld
    movl $1, %eax
    jmp _MclGuardedCallReturn
  )");
}

EXCEPTION_DISPOSITION __cdecl MclGuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*) {
  // An unwind passing through: nothing of ours to clean up.
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  auto* frame = static_cast<TGuardFrame*>(establisher);
  frame->code = record->ExceptionCode;
  frame->address = reinterpret_cast<DWORD>(record->ExceptionAddress);
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    frame->access = record->ExceptionInformation[0];
    frame->target = record->ExceptionInformation[1];
  }
  MclGuardResume(frame);
}

namespace mailbridge {
namespace {

// The file name, without its folder, of the module that holds the address;
// empty when none does.
std::string ModuleNameAt(DWORD address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(address), &module))
    return std::string();
  char name[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(module, name, MAX_PATH);
  const std::string path(name, length > MAX_PATH ? MAX_PATH : length);
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Arms the lowest committed page of this thread's stack as its guard page
// again. The system took the guard down when the stack ran out; without it
// the next overflow would end the process instead of raising.
void RearmStackGuard() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const std::uintptr_t page = system.dwPageSize;
  volatile char probe = 0;
  MEMORY_BASIC_INFORMATION here{};
  if (VirtualQuery(const_cast<char*>(&probe), &here, sizeof here) == 0) return;
  // From the bottom of the stack's reservation: pages never committed or
  // never to be touched (the barrier under the guard page), then the lowest
  // page the stack may use.
  char* lowest = static_cast<char*>(here.AllocationBase);
  MEMORY_BASIC_INFORMATION region{};
  for (;;) {
    if (lowest >= here.BaseAddress || VirtualQuery(lowest, &region, sizeof region) == 0) return;
    if (region.State == MEM_COMMIT && region.Protect != PAGE_NOACCESS) break;
    lowest += region.RegionSize;
  }
  if ((region.Protect & PAGE_GUARD) != 0) return;
  // The page must lie wholly below the one in use now.
  const std::uintptr_t inUse = reinterpret_cast<std::uintptr_t>(&probe) & ~(page - 1);
  if (reinterpret_cast<std::uintptr_t>(lowest) + page >= inUse) return;
  DWORD previous = 0;
  VirtualProtect(lowest, page, PAGE_READWRITE | PAGE_GUARD, &previous);
}

[[noreturn]] void RaiseFor(const TGuardFrame& frame) {
  if (frame.code != EXCEPTION_ACCESS_VIOLATION)
    throw EExternalException(fw::Format("External exception %.8lX", frame.code), frame.code);
  const char* access = frame.access == 1 ? "Write" : frame.access == 8 ? "Execution" : "Read";
  const std::string module = ModuleNameAt(frame.address);
  const std::string where = module.empty() ? fw::Format("Access violation at address %.8lX", frame.address)
                                           : fw::Format("Access violation at address %.8lX in module '%s'",
                                                        frame.address, module.c_str());
  throw EAccessViolation(
      where + fw::Format(". %s of address %.8lX", access, static_cast<unsigned long>(frame.target)), frame.code);
}

}  // namespace

namespace detail {

void RunGuarded(void (*body)(void*), void* context) {
  // The floating-point unit as this program keeps it. A client abandoned
  // halfway may leave values on its stack (every later computation of ours
  // would come out as NaN); any client, its library's start-up code above
  // all, may leave exceptions unmasked (the next inexact result would end
  // the process) or another precision or rounding.
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  const bool sse = IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE) != 0;
  std::uint32_t mxcsr = 0;
  if (sse) asm volatile("stmxcsr %0" : "=m"(mxcsr));

  TGuardFrame frame{};
  const bool abandoned = MclGuardedCall(&frame, body, context) != 0;
  // The unit starts afresh, its stack emptied, also after a call that
  // returned: a client may return with values still pushed. Nothing of the
  // call's result lies on that stack: the body stored it before it returned.
  asm volatile("fninit\n\tfldcw %0" : : "m"(control));
  if (sse) asm volatile("ldmxcsr %0" : : "m"(mxcsr));
  if (!abandoned) return;
  if (frame.code == EXCEPTION_STACK_OVERFLOW) RearmStackGuard();
  RaiseFor(frame);
}

}  // namespace detail
}  // namespace mailbridge
