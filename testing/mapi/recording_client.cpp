// A Simple MAPI client for tests: exports the twelve Simple MAPI functions
// under their plain names and writes down what it is handed.
//
// Environment (read at each call, so a test may change it between calls):
//   MCL_MAPI_RECORD  file the record is appended to; a Windows path, or a
//                    Unix path beginning with "/" (taken as Z:, Wine's view
//                    of the Unix root). Unset or empty: nothing is written.
//   MCL_MAPI_RESULT  decimal result of MAPISendMail and MAPISaveMail; unset
//                    or empty gives 0 (success). 1 is the user's abort,
//                    2 a general failure.
//   MCL_MAPI_CRASH   not empty: MAPISendMail and MAPISaveMail record the
//                    call with the result "crash" and then write through a
//                    null pointer, as a broken client does.
//   MCL_MAPI_LEAVE   what MAPISendMail and MAPISaveMail leave behind on the
//                    calling thread, as clients have been seen to; a list
//                    separated by commas of:
//                    "window"          a visible window of the client's, with
//                                      a message posted to it and a timer
//                                      of its own running
//                    "message window"  the same as a message-only window
//                    "timer"           a timer of the thread with a callback
//                                      of the client's
//                    "parent subclassed"  the caller's window, passed as the
//                                      parent, with the client's procedure
//                                      in place of its own and a message
//                                      posted to it
//                    "comctl subclass"  the caller's window, passed as the
//                                      parent, with a procedure of the
//                                      client's chained to it through the
//                                      common controls (its window
//                                      procedure stays theirs) and a
//                                      message posted to it
//                    "quit"            a request to quit the thread's
//                                      loops in its queue, both ways: by
//                                      PostQuitMessage and by a posted
//                                      WM_QUIT
//                    "direction flag"  the direction flag set, on return
//                    "floating-point stack"  eight values on the x87 stack,
//                                      on return
//                    The windows' procedure and the timer's callback, when
//                    they run after the call, record it (a "WindowProc" or
//                    "TimerProc" block) and write through a null pointer.
// Every other function records its call and returns 26 (not supported),
// MAPIFreeBuffer 0.
//
// Record format: Windows-1250 text, lines ending in LF; one block per call,
// appended. A block is the function's name on a line of its own, then
// "key: value" lines, then "end". Texts are written in double quotes, or
// (none) for a null pointer; inside the quotes every byte is kept as it is
// except the control bytes, which are written <CR>, <LF>, <TAB> or <xHH>
// (two upper-case hex digits). A send or save block:
//
//   MAPISendMail
//   session: 0
//   window: present             ("none" when the window handle is 0)
//   flags: 0x00000009
//   subject: "Faktura 12"
//   note: "Dobrý den<CR><LF>"
//   message type: (none)
//   originator: (none)          (or: class 0, name "…", address "…")
//   recipients: 2
//   recipient 1: class 1, name "x", address "SMTP:x"
//   recipient 2: class 2, name "Jan", address (none)
//   files: 1
//   file 1: position -1, path "C:\T\a.pdf", name (none), present yes
//   message id: "…"             (MAPISaveMail only: the identifier passed in)
//   result: 0
//   end
//
// "present" tells whether the attachment's path named an existing file or
// folder while the call ran; positions are signed 32-bit numbers. Any other
// call:
//
//   MAPILogoff
//   result: 26
//   end
#include <windows.h>
#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(MCL_CLIENT_UNRESOLVED)
// From a library that is never built: this client maps, but cannot load.
extern "C" __declspec(dllimport) int MclAbsentFunction(void);
#endif

namespace {

std::string Env(const char* name) {
  char buffer[1024] = {};
  const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer - 1);
  if (n == 0 || n >= sizeof buffer - 1) return std::string();
  return std::string(buffer, n);
}

std::string RecordPath() {
  std::string path = Env("MCL_MAPI_RECORD");
  if (!path.empty() && path[0] == '/') {
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
  return path;
}

bool CrashRequested() { return !Env("MCL_MAPI_CRASH").empty(); }

// Ends the call the way a broken client does.
void Crash() { *static_cast<volatile int*>(nullptr) = 1; }

ULONG ChosenResult() {
  const std::string text = Env("MCL_MAPI_RESULT");
  return text.empty() ? 0 : static_cast<ULONG>(std::strtol(text.c_str(), nullptr, 10));
}

std::string Quoted(const char* text) {
  if (text == nullptr) return "(none)";
  std::string out = "\"";
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (c == '\t') {
      out += "<TAB>";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<x%02X>", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(long long value) { return std::to_string(value); }

std::string Hex(ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

std::string Recipient(const MapiRecipDesc& r) {
  return "class " + Number(r.ulRecipClass) + ", name " + Quoted(r.lpszName) + ", address " +
         Quoted(r.lpszAddress);
}

void Append(const std::string& block) {
  const std::string path = RecordPath();
  if (path.empty()) return;
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
  CloseHandle(file);
}

std::string MessageBlock(const char* function, LHANDLE session, ULONG_PTR window,
                         const MapiMessage* message, FLAGS flags) {
  std::string b = std::string(function) + "\n";
  b += "session: " + Number(static_cast<long long>(session)) + "\n";
  b += std::string("window: ") + (window != 0 ? "present" : "none") + "\n";
  b += "flags: " + Hex(flags) + "\n";
  if (message == nullptr) return b + "message: (none)\n";
  b += "subject: " + Quoted(message->lpszSubject) + "\n";
  b += "note: " + Quoted(message->lpszNoteText) + "\n";
  b += "message type: " + Quoted(message->lpszMessageType) + "\n";
  b += "originator: " +
       (message->lpOriginator ? Recipient(*message->lpOriginator) : std::string("(none)")) + "\n";
  b += "recipients: " + Number(message->nRecipCount) + "\n";
  for (ULONG i = 0; i < message->nRecipCount && message->lpRecips != nullptr; ++i)
    b += "recipient " + Number(i + 1) + ": " + Recipient(message->lpRecips[i]) + "\n";
  b += "files: " + Number(message->nFileCount) + "\n";
  for (ULONG i = 0; i < message->nFileCount && message->lpFiles != nullptr; ++i) {
    const MapiFileDesc& f = message->lpFiles[i];
    const bool present =
        f.lpszPathName != nullptr && GetFileAttributesA(f.lpszPathName) != INVALID_FILE_ATTRIBUTES;
    b += "file " + Number(i + 1) + ": position " + Number(static_cast<LONG>(f.nPosition)) +
         ", path " + Quoted(f.lpszPathName) + ", name " + Quoted(f.lpszFileName) + ", present " +
         (present ? "yes" : "no") + "\n";
  }
  return b;
}

ULONG PlainCall(const char* function, ULONG result) {
  Append(std::string(function) + "\nresult: " + Number(result) + "\nend\n");
  return result;
}

// --- what a send or save leaves behind (MCL_MAPI_LEAVE)

constexpr UINT kPostedMessage = WM_APP + 1;
constexpr UINT_PTR kWindowTimer = 1;
constexpr UINT kTimerMs = 10;

bool LeaveRequested(const std::string& what) {
  const std::string list = "," + Env("MCL_MAPI_LEAVE") + ",";
  return list.find("," + what + ",") != std::string::npos;
}

WNDPROC staticProc = nullptr;  // the system's procedure of the windows made below

LRESULT CALLBACK ClientWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPostedMessage || message == WM_TIMER) {
    Append("WindowProc\nmessage: " + Hex(message) + "\nend\n");
    Crash();
  }
  return CallWindowProcA(staticProc, window, message, wParam, lParam);
}

WNDPROC parentProc = nullptr;  // the caller's window's own procedure

LRESULT CALLBACK ClientParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPostedMessage) {
    Append("WindowProc\nmessage: " + Hex(message) + "\nend\n");
    Crash();
  }
  return CallWindowProcA(parentProc, window, message, wParam, lParam);
}

VOID CALLBACK ClientTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  Append("TimerProc\nend\n");
  Crash();
}

// A window of the system's plain class, with the client's procedure in its
// place; a message posted to it and a timer of its own.
void LeaveWindow(HWND parent, DWORD style) {
  HWND window = CreateWindowExA(0, "STATIC", "Mcl client window", style, 0, 0, 200, 100, parent, nullptr,
                                nullptr, nullptr);
  if (window == nullptr) return;
  staticProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClientWindowProc)));
  PostMessageA(window, kPostedMessage, 0, 0);
  SetTimer(window, kWindowTimer, kTimerMs, nullptr);
}

// The system's common controls chain a procedure to a window by
// SetWindowSubclass, which exports only by ordinal; the window procedure
// stays theirs.
constexpr WORD kSetWindowSubclassOrdinal = 410;
constexpr WORD kDefSubclassProcOrdinal = 413;
using SubclassProc = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
using SetSubclass = BOOL(WINAPI*)(HWND, SubclassProc, UINT_PTR, DWORD_PTR);
using DefSubclass = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

LRESULT CALLBACK ClientSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR) {
  if (message == kPostedMessage) {
    Append("WindowProc\nmessage: " + Hex(message) + "\nend\n");
    Crash();
  }
  const auto next = reinterpret_cast<DefSubclass>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("comctl32.dll"), MAKEINTRESOURCEA(kDefSubclassProcOrdinal))));
  return next(window, message, wParam, lParam);
}

void LeaveThings(ULONG_PTR parent) {
  if (LeaveRequested("comctl subclass") && parent != 0) {
    const HMODULE comctl = LoadLibraryA("comctl32.dll");
    const auto subclass = reinterpret_cast<SetSubclass>(
        reinterpret_cast<void*>(GetProcAddress(comctl, MAKEINTRESOURCEA(kSetWindowSubclassOrdinal))));
    if (subclass != nullptr && subclass(reinterpret_cast<HWND>(parent), ClientSubclassProc, 1, 0)) {
      PostMessageA(reinterpret_cast<HWND>(parent), kPostedMessage, 0, 0);
    }
  }
  if (LeaveRequested("quit")) {
    PostQuitMessage(0);
    PostMessageA(nullptr, WM_QUIT, 0, 0);
  }
  if (LeaveRequested("parent subclassed") && parent != 0) {
    const auto window = reinterpret_cast<HWND>(parent);
    parentProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClientParentProc)));
    PostMessageA(window, kPostedMessage, 0, 0);
  }
  if (LeaveRequested("window")) LeaveWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  if (LeaveRequested("message window")) LeaveWindow(HWND_MESSAGE, 0);
  if (LeaveRequested("timer")) SetTimer(nullptr, 0, kTimerMs, ClientTimerProc);
}

// Returns result with the processor state MCL_MAPI_LEAVE asks for. Nothing
// after the instructions below may copy strings or compute; the environment
// is read before them.
__attribute__((noinline)) ULONG ReturnLeaving(ULONG result) {
  const bool stackFull = LeaveRequested("floating-point stack");
  const bool directionFlag = LeaveRequested("direction flag");
  if (stackFull) asm volatile("fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1" ::: "memory");
  if (directionFlag) asm volatile("std" ::: "memory");
  return result;
}

ULONG SendMail(LHANDLE session, ULONG_PTR window, lpMapiMessage message, FLAGS flags) {
  const std::string block = MessageBlock("MAPISendMail", session, window, message, flags);
  LeaveThings(window);
  if (CrashRequested()) {
    Append(block + "result: crash\nend\n");
    Crash();
  }
  const ULONG result = ChosenResult();
  Append(block + "result: " + Number(result) + "\nend\n");
  return result;
}

ULONG SaveMail(LHANDLE session, ULONG_PTR window, lpMapiMessage message, FLAGS flags, LPSTR messageId) {
  std::string b = MessageBlock("MAPISaveMail", session, window, message, flags);
  b += "message id: " + Quoted(messageId) + "\n";
  LeaveThings(window);
  if (CrashRequested()) {
    Append(b + "result: crash\nend\n");
    Crash();
  }
  const ULONG result = ChosenResult();
  Append(b + "result: " + Number(result) + "\nend\n");
  if (result == 0 && messageId != nullptr) lstrcpyA(messageId, "MclRecorded-1");
  return result;
}

}  // namespace

extern "C" {

// The state MCL_MAPI_LEAVE asks for is left once everything of the call
// (its destructors included) has run.
ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR window, lpMapiMessage message, FLAGS flags,
                          ULONG) {
  return ReturnLeaving(SendMail(session, window, message, flags));
}

ULONG WINAPI MAPISaveMail(LHANDLE session, ULONG_PTR window, lpMapiMessage message, FLAGS flags,
                          ULONG, LPSTR messageId) {
  return ReturnLeaving(SaveMail(session, window, message, flags, messageId));
}

ULONG WINAPI MAPIAddress(LHANDLE, ULONG_PTR, LPSTR, ULONG, LPSTR, ULONG, lpMapiRecipDesc, FLAGS,
                         ULONG, LPULONG, lpMapiRecipDesc*) {
  return PlainCall("MAPIAddress", MAPI_E_NOT_SUPPORTED);
}
ULONG WINAPI MAPIDeleteMail(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG) {
  return PlainCall("MAPIDeleteMail", MAPI_E_NOT_SUPPORTED);
}
ULONG WINAPI MAPIDetails(LHANDLE, ULONG_PTR, lpMapiRecipDesc, FLAGS, ULONG) {
  return PlainCall("MAPIDetails", MAPI_E_NOT_SUPPORTED);
}
ULONG WINAPI MAPIFindNext(LHANDLE, ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPSTR) {
  return PlainCall("MAPIFindNext", MAPI_E_NOT_SUPPORTED);
}
ULONG WINAPI MAPIFreeBuffer(LPVOID) {
#if defined(MCL_CLIENT_UNRESOLVED)
  if (MclAbsentFunction() != 0) return MAPI_E_FAILURE;
#endif
  return PlainCall("MAPIFreeBuffer", SUCCESS_SUCCESS);
}
ULONG WINAPI MAPILogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) {
  return PlainCall("MAPILogoff", MAPI_E_NOT_SUPPORTED);
}
ULONG WINAPI MAPILogon(ULONG_PTR, LPSTR, LPSTR, FLAGS, ULONG, LPLHANDLE) {
  return PlainCall("MAPILogon", MAPI_E_NOT_SUPPORTED);
}
ULONG WINAPI MAPIReadMail(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, lpMapiMessage*) {
  return PlainCall("MAPIReadMail", MAPI_E_NOT_SUPPORTED);
}
ULONG WINAPI MAPIResolveName(LHANDLE, ULONG_PTR, LPSTR, FLAGS, ULONG, lpMapiRecipDesc*) {
  return PlainCall("MAPIResolveName", MAPI_E_NOT_SUPPORTED);
}
ULONG WINAPI MAPISendDocuments(ULONG_PTR, LPSTR, LPSTR, LPSTR, ULONG) {
  return PlainCall("MAPISendDocuments", MAPI_E_NOT_SUPPORTED);
}

}  // extern "C"
