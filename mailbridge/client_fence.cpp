#include "mailbridge/client_fence.h"

#include <psapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace mailbridge {
namespace {

// The fences of this thread and what they share: the one message hook and
// a hidden window of ours that reads timer callbacks (TimerCallback).
struct TThreadFences {
  std::vector<TClientFence*> fences;
  HHOOK hook = nullptr;
  HWND probe = nullptr;
};
thread_local TThreadFences threadFences;

// The address of the callback of the timer a WM_TIMER comes from. The
// message may carry a handle of the system's own in its place (Wine gives
// one for every timer), as GetWindowLongPtr gives for a window procedure of
// the other character set: set as a window procedure of our hidden window
// and read back in that window's set, it comes back as the address. No
// message reaches the window in between.
std::uintptr_t TimerCallback(LPARAM callback) {
  const HWND probe = threadFences.probe;
  if (probe == nullptr) return static_cast<std::uintptr_t>(callback);
  const LONG_PTR own = SetWindowLongPtrA(probe, GWLP_WNDPROC, callback);
  const LONG_PTR address = GetWindowLongPtrA(probe, GWLP_WNDPROC);
  SetWindowLongPtrA(probe, GWLP_WNDPROC, own);
  return static_cast<std::uintptr_t>(address);
}

// The system's dialog class: its windows keep a dialog procedure of their
// own beside the window procedure.
constexpr DWORD kDialogClassAtom = 0x8002;

// The procedures the system calls for the window. Read in the window's own
// character set: read in the other, the system gives a handle of its own
// instead of the address.
std::uintptr_t WindowProcedure(HWND window) {
  return static_cast<std::uintptr_t>(IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                             : GetWindowLongPtrA(window, GWLP_WNDPROC));
}
std::uintptr_t DialogProcedure(HWND window) {
  if (GetClassLongW(window, GCW_ATOM) != kDialogClassAtom) return 0;
  return static_cast<std::uintptr_t>(IsWindowUnicode(window) ? GetWindowLongPtrW(window, DWLP_DLGPROC)
                                                             : GetWindowLongPtrA(window, DWLP_DLGPROC));
}

// The image of a loaded module.
std::uintptr_t ImageSize(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew)->OptionalHeader.SizeOfImage;
}

// The modules of the process, in address order.
std::vector<HMODULE> LoadedModules() {
  std::vector<HMODULE> modules(64);
  for (;;) {
    DWORD needed = 0;
    const auto bytes = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
    if (!EnumProcessModules(GetCurrentProcess(), modules.data(), bytes, &needed)) return {};
    const std::size_t count = needed / sizeof(HMODULE);
    if (needed <= bytes) {
      modules.resize(count);
      break;
    }
    modules.resize(count + 16);
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

// True for a module of the system's: one in the Windows folder or below it.
// The system's folder, not the private one a terminal server gives a
// program that does not declare itself aware of it (ours do not): with that
// one, every system library loaded after the client's would count as the
// client's.
bool SystemModule(HMODULE module) {
  wchar_t folder[MAX_PATH + 2] = {};
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  if (folder[length - 1] != L'\\') folder[length] = L'\\';
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD pathLength = GetModuleFileNameW(module, path, MAX_PATH);
  const auto folderLength = static_cast<int>(wcslen(folder));
  return pathLength > static_cast<DWORD>(folderLength) &&
         CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, path, folderLength, folder, folderLength) == CSTR_EQUAL;
}

bool RunsCodeOf(const TClientFence& fence, HWND window) {
  return fence.Holds(WindowProcedure(window)) || fence.Holds(DialogProcedure(window));
}

struct TWindowSearch {
  DWORD thread;
  std::vector<HWND>* found;
};

BOOL CALLBACK AddWindowOfThread(HWND window, LPARAM data) noexcept {
  const auto& search = *reinterpret_cast<TWindowSearch*>(data);
  if (GetWindowThreadProcessId(window, nullptr) != search.thread) return TRUE;
  try {
    search.found->push_back(window);
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

// Every window of the calling thread: its top-level windows, its
// message-only windows (which no enumeration of top-level windows lists)
// and all their descendants.
std::vector<HWND> ThreadWindows() {
  std::vector<HWND> windows;
  TWindowSearch search{GetCurrentThreadId(), &windows};
  EnumThreadWindows(search.thread, AddWindowOfThread, reinterpret_cast<LPARAM>(&search));
  for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) != nullptr;) {
    AddWindowOfThread(window, reinterpret_cast<LPARAM>(&search));
  }
  const std::size_t roots = windows.size();
  for (std::size_t i = 0; i < roots; ++i) {
    EnumChildWindows(windows[i], AddWindowOfThread, reinterpret_cast<LPARAM>(&search));
  }
  return windows;
}

// The message a loop of this thread has just taken from its queue: turned
// into WM_NULL when it would run a fenced library's code.
void Intercept(MSG& message) noexcept {
  for (TClientFence* fence : threadFences.fences) {
    if (fence->CallUnderWay()) continue;
    if (message.message == WM_TIMER && message.lParam != 0 && fence->Holds(TimerCallback(message.lParam))) {
      KillTimer(message.hwnd, message.wParam);
    } else if (message.hwnd != nullptr && RunsCodeOf(*fence, message.hwnd)) {
      fence->Settle();
    } else {
      continue;
    }
    message.hwnd = nullptr;
    message.message = WM_NULL;
    message.wParam = 0;
    message.lParam = 0;
    return;
  }
}

LRESULT CALLBACK FenceHook(int code, WPARAM removal, LPARAM data) noexcept {
  if (code == HC_ACTION && removal == PM_REMOVE) Intercept(*reinterpret_cast<MSG*>(data));
  return CallNextHookEx(nullptr, code, removal, data);
}

}  // namespace

TClientFence::TClientFence() : before_(LoadedModules()) {
  TThreadFences& local = threadFences;
  local.fences.push_back(this);
  // Without the hook (the system refused it) Settle after each call still
  // takes the library's windows away.
  if (local.hook == nullptr) {
    local.hook = SetWindowsHookExW(WH_GETMESSAGE, FenceHook, nullptr, GetCurrentThreadId());
  }
  if (local.probe == nullptr) {
    local.probe = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
}

TClientFence::~TClientFence() {
  TThreadFences& local = threadFences;
  local.fences.erase(std::find(local.fences.begin(), local.fences.end(), this));
  if (!local.fences.empty()) return;
  if (local.hook != nullptr) UnhookWindowsHookEx(local.hook);
  if (local.probe != nullptr) DestroyWindow(local.probe);
  local.hook = nullptr;
  local.probe = nullptr;
}

void TClientFence::Adopt(HMODULE library) {
  code_.push_back({reinterpret_cast<std::uintptr_t>(library), ImageSize(library)});
}

bool TClientFence::Holds(std::uintptr_t address) const noexcept {
  for (const TRange& range : code_) {
    if (address - range.begin < range.size) return true;
  }
  return false;
}

bool TClientFence::AnyOnThisThread() noexcept { return !threadFences.fences.empty(); }

bool TClientFence::QuitWaiting() noexcept {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE | PM_NOYIELD) != FALSE;
}

void TClientFence::DropQuit() noexcept {
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE | PM_NOYIELD)) {
  }
}

void TClientFence::TakeInNewModules() {
  for (HMODULE module : LoadedModules()) {
    if (std::binary_search(before_.begin(), before_.end(), module) ||
        std::binary_search(seen_.begin(), seen_.end(), module))
      continue;
    seen_.insert(std::upper_bound(seen_.begin(), seen_.end(), module), module);
    if (!SystemModule(module)) code_.push_back({reinterpret_cast<std::uintptr_t>(module), ImageSize(module)});
  }
}

void TClientFence::Remember() noexcept {
  try {
    kept_.clear();
    for (HWND window : ThreadWindows()) {
      kept_.push_back({window, static_cast<LONG_PTR>(WindowProcedure(window)), IsWindowUnicode(window) != FALSE});
    }
  } catch (...) {
    kept_.clear();  // a failed allocation: no window counts as the program's
  }
}

void TClientFence::Settle() noexcept {
  try {
    TakeInNewModules();
    std::vector<HWND> doomed;
    for (HWND window : ThreadWindows()) {
      if (!RunsCodeOf(*this, window)) continue;
      const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                     [window](const TKeptProcedure& k) { return k.window == window; });
      if (kept != kept_.end() && !Holds(static_cast<std::uintptr_t>(kept->procedure))) {
        if (kept->unicode) {
          SetWindowLongPtrW(window, GWLP_WNDPROC, kept->procedure);
        } else {
          SetWindowLongPtrA(window, GWLP_WNDPROC, kept->procedure);
        }
        if (!RunsCodeOf(*this, window)) continue;
      }
      // Every procedure is replaced before any window goes: destroying a
      // window destroys its children, which must by then run none of the
      // library's code either.
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
      doomed.push_back(window);
    }
    for (HWND window : doomed) {
      if (IsWindow(window)) DestroyWindow(window);
    }
  } catch (...) {
    // Only a failed allocation can come here; the windows then stay.
  }
}

}  // namespace mailbridge
