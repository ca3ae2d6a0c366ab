// Keeps a client library's code from running on the thread that calls it
// while no call into it is under way. A client may leave behind,
// on the calling thread, windows of its own with messages posted to them or
// timers running, and timers whose callback it holds; the thread's message
// loops (the program's own, its dialogs', the system's message box) would
// run that code later, outside the guard around calls (client_call_guard.h),
// where a fault ends the process and a changed processor state goes
// unnoticed. Windows (32-bit x86) only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace mailbridge {

// The library's code is the library itself and every module loaded after
// the fence was made that lies outside the system's Windows folder: a
// library may hand the work to a client of its own (the system's Simple MAPI
// library loads the default mail client), or to helpers its client brings.
// While the fence exists, a message a loop of the thread that made it takes
// from the queue, outside calls into the library, never reaches that code:
// a timer with a callback there is killed and a window whose procedure lies
// there is destroyed (as Settle does), and the message goes on as WM_NULL.
// Messages the system sends to a window straight away do not pass that way:
// Settle after every call takes such windows away first.
// Not thread-safe: the thread that made it only.
class TClientFence {
 public:
  // Takes note of the modules loaded now. Make it before loading the library.
  TClientFence();
  ~TClientFence();
  TClientFence(const TClientFence&) = delete;
  TClientFence& operator=(const TClientFence&) = delete;

  // The library itself, wherever it lies.
  void Adopt(HMODULE library);

  // Takes in the modules loaded since, then finds every window of the
  // calling thread whose procedure (or, for a dialog, dialog procedure)
  // lies in the library's code. A window that was there before the last
  // call, with a procedure of its own that the library replaced, gets that
  // procedure back; every other one is destroyed, none of that code run:
  // the system's default procedure takes over each first. Their timers and
  // the messages waiting for them go with them. Also after the library was
  // released: the address ranges are kept.
  void Settle() noexcept;

  // The result of call(), with the fence open while it runs: the library's
  // own loops inside a call see its messages as ever. Settles afterwards,
  // also when call() raised, and takes away a request to quit the call
  // left in the thread's queue (a client's window that ends "its" program
  // when it closes): the thread's loops would end at once, the error box
  // the call's outcome may need among them.
  template <typename Body>
  auto Call(Body&& call) {
    struct Scope {
      TClientFence& fence;
      bool quitWaiting = QuitWaiting();
      explicit Scope(TClientFence& f) : fence(f) {
        fence.Remember();
        ++fence.calls_;
      }
      ~Scope() {
        --fence.calls_;
        fence.Settle();
        if (!quitWaiting) DropQuit();
      }
    } scope(*this);
    return call();
  }

  // True when address lies in the library's code.
  bool Holds(std::uintptr_t address) const noexcept;
  bool CallUnderWay() const noexcept { return calls_ > 0; }
  // True while a fence of the calling thread exists: a library is loaded.
  static bool AnyOnThisThread() noexcept;

 private:
  struct TRange {
    std::uintptr_t begin;
    std::uintptr_t size;
  };
  // A window's procedure as read in its own character set.
  struct TKeptProcedure {
    HWND window;
    LONG_PTR procedure;
    bool unicode;
  };
  // True when a WM_QUIT waits in the thread's queue.
  static bool QuitWaiting() noexcept;
  // Takes every WM_QUIT from the thread's queue.
  static void DropQuit() noexcept;
  void TakeInNewModules();
  // Notes the procedures of the thread's windows before a call.
  void Remember() noexcept;

  std::vector<HMODULE> before_;  // loaded when the fence was made, in address order
  std::vector<HMODULE> seen_;    // loaded since and looked at, in address order
  std::vector<TRange> code_;     // the library's code
  std::vector<TKeptProcedure> kept_;  // the thread's windows before the last call
  int calls_ = 0;                // calls into the library under way on this thread
};

}  // namespace mailbridge
