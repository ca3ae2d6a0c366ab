// uidriver.exe: drives the windows of a program under test from outside, as
// a user would, for the end-to-end tests and the screenshot tool.
//
//   uidriver [OPTIONS] COMMAND ARGS...
//
// Options (before the command):
//   --pid N        only windows of process N (parallel tests always pass it)
//   --exe NAME     only windows of processes whose program file is NAME
//                  (e.g. vamblo.exe, letter case ignored)
//   --timeout MS   how long each wait lasts (default 10000)
//   --utf8         print texts as UTF-8 (default: Windows-1250)
//   --desktop NAME look on the Wine virtual desktop NAME (explorer /desktop=NAME)
//
// WINDOW is the exact title of a visible top-level window of the selected
// processes (any process when neither --pid nor --exe is given).
// CONTROL selects one control of that window, searched through all levels:
//   TEXT            the control whose text, with "&" removed, is TEXT
//                   ("&" in TEXT is removed too)
//   name:NAME       the control with the component name NAME
//   class:CLASS:N   the N-th (1-based) control of window class CLASS
//   id:N            the control with id N
//
// Commands:
//   wait-title TITLE [TIMEOUT_MS]  wait until window TITLE is visible
//   wait WINDOW                    the same, with --timeout
//   wait-gone WINDOW               wait until no visible window WINDOW is left
//   list WINDOW                    print the window and each control, one per
//                                  line: class, id, name, text, state words
//                                  (enabled/disabled, visible/hidden, checked,
//                                  default, tabstop, focused, rows=N
//                                  selected=R) and
//                                  x,y,w,h relative to the window's client area
//   text WINDOW CONTROL            print the control's text
//   wait-text WINDOW CONTROL TEXT  wait until the control's text is TEXT
//   wait-state WINDOW CONTROL S    wait until the control is S: enabled,
//                                  disabled, checked, unchecked, visible,
//                                  hidden, focused (the window brought to
//                                  the front)
//   click WINDOW CONTROL           press a button (waits until it is enabled)
//   answer WINDOW CONTROL          the same, for a message box
//   check WINDOW CONTROL           click a radio button, wait until it is checked
//   type WINDOW CONTROL TEXT       replace an edit's text
//   key WINDOW KEY                 post KEY (a key name, below) to the
//                                  window's focus, the window brought to the
//                                  front first
//   press WINDOW KEYS              press KEYS on the keyboard, as the user
//                                  does (system input: the key state, Alt and
//                                  the dialog manager see it), the window
//                                  brought to the front first: a key name,
//                                  after "shift+", "ctrl+" or "alt+" as held
//                                  (e.g. down, shift+home, alt+down)
//   mouse-click WINDOW CONTROL     move the mouse pointer to the middle of the
//                                  control and click its left button (system
//                                  input), the window brought to the front
//                                  first; refused when another window covers
//                                  that point
//   mouse-click-row WINDOW CONTROL ROW
//                                  the same on grid row ROW (0-based, the
//                                  middle of its first cell), the list
//                                  scrolled to show it first; ROW past the
//                                  last row: the empty space below the rows
//   rows WINDOW CONTROL            print a grid: the column titles, then one
//                                  line per row, cells separated by tabs, the
//                                  selected row preceded by "*"
//   select-row WINDOW CONTROL ROW  select grid row ROW (0-based); waits until
//                                  the grid shows it selected
//   close WINDOW                   close the window as its close button does
//
// Key names: enter, escape, tab, space, up, down, left, right, home, end,
// delete, backspace, a single letter or digit.
//
// Exit code: 0 done; 1 not found, timed out or refused; 2 wrong command line.
// Waits poll every 20 ms up to the timeout; nothing sleeps a fixed time.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/text_1250.h"
#include "framework/core/win_handle.h"

namespace {

struct TOptions {
  DWORD pid = 0;
  std::wstring exe;
  DWORD timeoutMs = 10000;
  bool utf8 = false;
};

TOptions gOptions;

// ---------------------------------------------------------------- output

void Print(const std::wstring& text) {
  std::string bytes;
  if (gOptions.utf8) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  } else {
    bytes = fw::Cp1250FromWide(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
  }
  bytes += "\n";
  fwrite(bytes.data(), 1, bytes.size(), stdout);
  fflush(stdout);
}

int Fail(const std::wstring& why) {
  Print(L"uidriver: " + why);
  return 1;
}

// ---------------------------------------------------------------- waiting

// Calls test every 20 ms until it is true or the timeout passes.
bool WaitFor(const std::function<bool()>& test, DWORD timeoutMs = gOptions.timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (test()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(20);
  }
}

// ---------------------------------------------------------------- windows

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring BaseName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Pids of the processes whose program file is gOptions.exe.
std::vector<DWORD> ProcessesOfExe() {
  std::vector<DWORD> pids;
  const fw::TWinHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return pids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const std::wstring wanted = Lower(BaseName(gOptions.exe));
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    if (Lower(BaseName(entry.szExeFile)) == wanted) pids.push_back(entry.th32ProcessID);
  }
  return pids;
}

// A control's text through WM_GETTEXT, which Windows carries across processes.
std::wstring TextOf(HWND wnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return L"";
  std::vector<wchar_t> buffer(length + 2, L'\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(wnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                           SMTO_ABORTIFHUNG, 2000, &got)) {
    return L"";
  }
  return std::wstring(buffer.data(), got);
}

std::wstring WithoutAmpersands(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&') {
      if (i + 1 < text.size() && text[i + 1] == L'&') {
        out += L'&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

std::wstring ClassOf(HWND wnd) {
  wchar_t name[128] = {};
  GetClassNameW(wnd, name, 128);
  return name;
}

std::wstring NameOf(HWND wnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(wnd, L"fwName")));
  if (!atom) return L"";
  wchar_t name[256] = {};
  const UINT n = GlobalGetAtomNameW(atom, name, 256);
  return std::wstring(name, n);
}

bool ProcessSelected(DWORD pid, const std::vector<DWORD>& exePids) {
  if (gOptions.pid) return pid == gOptions.pid;
  if (!gOptions.exe.empty()) {
    for (DWORD p : exePids) {
      if (p == pid) return true;
    }
    return false;
  }
  return true;
}

struct TTopSearch {
  std::wstring title;
  std::vector<DWORD> exePids;
  HWND found = nullptr;
};

// The enumeration callbacks let nothing leave them: a window whose text
// cannot be read is passed over, a list that cannot grow ends the walk.
BOOL CALLBACK VisitTopWindow(HWND wnd, LPARAM param) {
  auto* s = reinterpret_cast<TTopSearch*>(param);
  if (!IsWindowVisible(wnd)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  if (!ProcessSelected(pid, s->exePids)) return TRUE;
  try {
    if (TextOf(wnd) != s->title) return TRUE;
  } catch (...) {
    return TRUE;
  }
  s->found = wnd;
  return FALSE;
}

// The visible top-level window titled title of the selected processes.
HWND FindTopWindow(const std::wstring& title) {
  TTopSearch search{title, gOptions.exe.empty() ? std::vector<DWORD>() : ProcessesOfExe(), nullptr};
  EnumWindows(&VisitTopWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitTopWindow(const std::wstring& title) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindTopWindow(title)) != nullptr; });
  return found;
}

BOOL CALLBACK CollectWindow(HWND wnd, LPARAM param) {
  try {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(wnd);
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

std::vector<HWND> Descendants(HWND top) {
  std::vector<HWND> all;
  EnumChildWindows(top, &CollectWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

// The control of top that selector names, or nullptr.
HWND FindControl(HWND top, const std::wstring& selector) {
  const std::vector<HWND> controls = Descendants(top);
  if (selector.rfind(L"name:", 0) == 0) {
    const std::wstring name = selector.substr(5);
    for (HWND c : controls) {
      if (NameOf(c) == name) return c;
    }
    return nullptr;
  }
  if (selector.rfind(L"id:", 0) == 0) {
    const int id = _wtoi(selector.c_str() + 3);
    for (HWND c : controls) {
      if (GetDlgCtrlID(c) == id) return c;
    }
    return nullptr;
  }
  if (selector.rfind(L"class:", 0) == 0) {
    const std::wstring rest = selector.substr(6);
    const size_t colon = rest.rfind(L':');
    const std::wstring cls = Lower(colon == std::wstring::npos ? rest : rest.substr(0, colon));
    int n = colon == std::wstring::npos ? 1 : _wtoi(rest.c_str() + colon + 1);
    for (HWND c : controls) {
      if (Lower(ClassOf(c)) == cls && --n == 0) return c;
    }
    return nullptr;
  }
  const std::wstring wanted = WithoutAmpersands(selector);
  for (HWND c : controls) {
    if (WithoutAmpersands(TextOf(c)) == wanted) return c;
  }
  return nullptr;
}

// Waits for the window and then for the control in it.
HWND WaitControl(const std::wstring& title, const std::wstring& selector, HWND* topOut = nullptr) {
  HWND control = nullptr;
  WaitFor([&] {
    HWND top = FindTopWindow(title);
    if (!top) return false;
    if (topOut) *topOut = top;
    control = FindControl(top, selector);
    return control != nullptr;
  });
  return control;
}

bool IsButtonLike(HWND wnd) { return Lower(ClassOf(wnd)) == L"button"; }

bool IsChecked(HWND wnd) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(wnd, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  return state == BST_CHECKED;
}

HWND FocusOf(HWND top) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// The control with the focus in top, or nullptr. A window of another program
// that took the front leaves top without any focus to see or to send keys
// to (tests run side by side on one screen), so top is brought to the front
// first; the program's own activation handling then puts its focus back.
HWND FrontFocusOf(HWND top) {
  if (GetForegroundWindow() != top) SetForegroundWindow(top);
  HWND focus = FocusOf(top);
  return focus && GetAncestor(focus, GA_ROOT) == top ? focus : nullptr;
}

// ---------------------------------------------------------------- list views of another process

// A block of memory in the process that owns a window, for the list-view
// messages that take pointers.
class TRemoteBlock {
 public:
  TRemoteBlock(HWND wnd, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                           FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  TRemoteBlock(const TRemoteBlock&) = delete;
  TRemoteBlock& operator=(const TRemoteBlock&) = delete;
  ~TRemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  bool Ok() const { return address_ != nullptr; }
  char* Address() const { return static_cast<char*>(address_); }
  bool Write(size_t offset, const void* data, size_t size) {
    return offset + size <= size_ && WriteProcessMemory(process_, Address() + offset, data, size, nullptr);
  }
  bool Read(size_t offset, void* data, size_t size) {
    return offset + size <= size_ && ReadProcessMemory(process_, Address() + offset, data, size, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_;
};

constexpr size_t kTextChars = 1024;

std::wstring ListCellText(HWND list, int row, int col) {
  TRemoteBlock block(list, sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  if (!block.Ok()) return L"";
  LVITEMW item{};
  item.iSubItem = col;
  item.cchTextMax = kTextChars;
  item.pszText = reinterpret_cast<wchar_t*>(block.Address() + sizeof(LVITEMW));
  block.Write(0, &item, sizeof item);
  DWORD_PTR n = 0;
  SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(block.Address()), SMTO_ABORTIFHUNG, 2000, &n);
  std::vector<wchar_t> text(kTextChars, L'\0');
  block.Read(sizeof(LVITEMW), text.data(), kTextChars * sizeof(wchar_t));
  return std::wstring(text.data(), std::min<size_t>(n, kTextChars - 1));
}

std::vector<std::wstring> ListTitles(HWND list) {
  std::vector<std::wstring> titles;
  DWORD_PTR header = 0;
  SendMessageTimeoutW(list, LVM_GETHEADER, 0, 0, SMTO_ABORTIFHUNG, 2000, &header);
  DWORD_PTR count = 0;
  if (header) SendMessageTimeoutW(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count);
  for (int col = 0; col < static_cast<int>(count); ++col) {
    TRemoteBlock block(list, sizeof(LVCOLUMNW) + kTextChars * sizeof(wchar_t));
    if (!block.Ok()) break;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.cchTextMax = kTextChars;
    column.pszText = reinterpret_cast<wchar_t*>(block.Address() + sizeof(LVCOLUMNW));
    block.Write(0, &column, sizeof column);
    DWORD_PTR ok = 0;
    SendMessageTimeoutW(list, LVM_GETCOLUMNW, col, reinterpret_cast<LPARAM>(block.Address()), SMTO_ABORTIFHUNG, 2000, &ok);
    std::vector<wchar_t> text(kTextChars, L'\0');
    block.Read(sizeof(LVCOLUMNW), text.data(), kTextChars * sizeof(wchar_t));
    text.back() = L'\0';
    titles.emplace_back(text.data());
  }
  return titles;
}

int ListCount(HWND list) {
  DWORD_PTR n = 0;
  SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &n);
  return static_cast<int>(n);
}

int ListSelected(HWND list) {
  DWORD_PTR n = static_cast<DWORD_PTR>(-1);
  SendMessageTimeoutW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, SMTO_ABORTIFHUNG, 2000, &n);
  return static_cast<int>(static_cast<LONG_PTR>(n));
}

bool ListSelect(HWND list, int row) {
  TRemoteBlock block(list, sizeof(LVITEMW));
  if (!block.Ok()) return false;
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  block.Write(0, &item, sizeof item);
  DWORD_PTR ok = 0;
  SendMessageTimeoutW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(block.Address()), SMTO_ABORTIFHUNG,
                      gOptions.timeoutMs, &ok);
  SendMessageTimeoutW(list, LVM_ENSUREVISIBLE, row, FALSE, SMTO_ABORTIFHUNG, 2000, &ok);
  return true;
}

bool IsListView(HWND wnd) { return Lower(ClassOf(wnd)) == L"syslistview32"; }

// ---------------------------------------------------------------- commands

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\r') out += L"\\r";
    else if (c == L'\n') out += L"\\n";
    else if (c == L'\t') out += L"\\t";
    else out += c;
  }
  return out;
}

std::wstring Describe(HWND top, HWND wnd) {
  const LONG style = GetWindowLongW(wnd, GWL_STYLE);
  std::wstring line = ClassOf(wnd) + L"\t" + std::to_wstring(GetDlgCtrlID(wnd)) + L"\t" + NameOf(wnd) +
                      L"\t" + Escaped(TextOf(wnd)) + L"\t";
  line += IsWindowEnabled(wnd) ? L"enabled" : L"disabled";
  line += IsWindowVisible(wnd) ? L" visible" : L" hidden";
  if (IsButtonLike(wnd)) {
    const LONG kind = style & BS_TYPEMASK;
    if (kind == BS_DEFPUSHBUTTON) line += L" default";
    if ((kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON || kind == BS_CHECKBOX ||
         kind == BS_AUTOCHECKBOX) && IsChecked(wnd)) {
      line += L" checked";
    }
  }
  if (IsListView(wnd)) {
    line += L" rows=" + std::to_wstring(ListCount(wnd)) + L" selected=" + std::to_wstring(ListSelected(wnd));
  }
  if (style & WS_TABSTOP) line += L" tabstop";
  if (FocusOf(top) == wnd) line += L" focused";
  RECT rect;
  GetWindowRect(wnd, &rect);
  MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&rect), 2);
  line += L"\t" + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
          std::to_wstring(rect.right - rect.left) + L"," + std::to_wstring(rect.bottom - rect.top);
  return line;
}

int CmdList(const std::wstring& title) {
  HWND top = WaitTopWindow(title);
  if (!top) return Fail(L"no window " + title);
  DWORD pid = 0;
  GetWindowThreadProcessId(top, &pid);
  Print(L"window\t" + ClassOf(top) + L"\t" + Escaped(TextOf(top)) + L"\tpid=" + std::to_wstring(pid));
  for (HWND c : Descendants(top)) Print(Describe(top, c));
  return 0;
}

bool HasState(HWND wnd, const std::wstring& state) {
  if (state == L"enabled") return IsWindowEnabled(wnd);
  if (state == L"disabled") return !IsWindowEnabled(wnd);
  if (state == L"visible") return IsWindowVisible(wnd);
  if (state == L"hidden") return !IsWindowVisible(wnd);
  if (state == L"checked") return IsChecked(wnd);
  if (state == L"unchecked") return !IsChecked(wnd);
  if (state == L"focused") return FrontFocusOf(GetAncestor(wnd, GA_ROOT)) == wnd;
  return false;
}

// Waits for the control and until it is enabled and visible. nullptr, with
// why set, when it is missing or stays disabled or hidden.
HWND WaitUsableControl(const std::wstring& title, const std::wstring& selector, HWND* top, std::wstring& why) {
  HWND control = WaitControl(title, selector, top);
  if (!control) {
    why = L"no control " + selector + L" in " + title;
    return nullptr;
  }
  if (!WaitFor([&] { return IsWindowEnabled(control) && IsWindowVisible(control); })) {
    why = L"control " + selector + L" stays disabled or hidden";
    return nullptr;
  }
  return control;
}

int CmdClick(const std::wstring& title, const std::wstring& selector) {
  HWND top = nullptr;
  std::wstring why;
  HWND button = WaitUsableControl(title, selector, &top, why);
  if (!button) return Fail(why);
  return PostMessageW(button, BM_CLICK, 0, 0) ? 0 : Fail(L"cannot click " + selector);
}

int CmdCheck(const std::wstring& title, const std::wstring& selector) {
  HWND top = nullptr;
  std::wstring why;
  HWND radio = WaitUsableControl(title, selector, &top, why);
  if (!radio) return Fail(why);
  if (!IsChecked(radio)) PostMessageW(radio, BM_CLICK, 0, 0);
  return WaitFor([&] { return IsChecked(radio); }) ? 0 : Fail(L"control " + selector + L" not checked");
}

int CmdType(const std::wstring& title, const std::wstring& selector, const std::wstring& text) {
  HWND edit = WaitControl(title, selector);
  if (!edit) return Fail(L"no control " + selector + L" in " + title);
  DWORD_PTR ok = 0;
  if (!SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                           gOptions.timeoutMs, &ok)) {
    return Fail(L"cannot type into " + selector);
  }
  return WaitFor([&] { return TextOf(edit) == text; }) ? 0 : Fail(L"text of " + selector + L" did not change");
}

// The virtual key of a key name; 0 for a name not known.
UINT VirtualKeyOf(const std::wstring& name) {
  static const struct {
    const wchar_t* name;
    UINT vk;
  } keys[] = {
      {L"enter", VK_RETURN}, {L"escape", VK_ESCAPE}, {L"tab", VK_TAB},       {L"space", VK_SPACE},
      {L"up", VK_UP},        {L"down", VK_DOWN},     {L"left", VK_LEFT},     {L"right", VK_RIGHT},
      {L"home", VK_HOME},    {L"end", VK_END},       {L"delete", VK_DELETE}, {L"backspace", VK_BACK},
  };
  for (const auto& k : keys) {
    if (name == k.name) return k.vk;
  }
  if (name.size() == 1 && std::iswalnum(name[0]) && name[0] < 0x80) return std::towupper(name[0]);
  return 0;
}

// The window's focus once the window is in front, or the window itself
// when none shows: a key sent while the window has no focus would start
// from nowhere.
HWND KeyTarget(HWND top) {
  HWND target = nullptr;
  WaitFor([&] { return (target = FrontFocusOf(top)) != nullptr; }, 2000);
  return target ? target : top;
}

int CmdKey(const std::wstring& title, const std::wstring& key) {
  HWND top = WaitTopWindow(title);
  if (!top) return Fail(L"no window " + title);
  const UINT vk = VirtualKeyOf(key);
  if (!vk) return Fail(L"unknown key " + key);
  HWND target = KeyTarget(top);
  const UINT scan = MapVirtualKeyW(vk, 0);
  PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
  return 0;
}

// One key going down or up, as the keyboard sends it.
INPUT KeyInput(UINT vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = static_cast<WORD>(vk);
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, 0));
  const bool extended = vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME ||
                        vk == VK_END || vk == VK_DELETE;
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

int CmdPress(const std::wstring& title, const std::wstring& keys) {
  HWND top = WaitTopWindow(title);
  if (!top) return Fail(L"no window " + title);
  std::vector<UINT> held;
  std::wstring rest = keys;
  for (;;) {
    const size_t plus = rest.find(L'+');
    if (plus == std::wstring::npos || plus + 1 == rest.size()) break;
    const std::wstring modifier = rest.substr(0, plus);
    if (modifier == L"shift") held.push_back(VK_SHIFT);
    else if (modifier == L"ctrl") held.push_back(VK_CONTROL);
    else if (modifier == L"alt") held.push_back(VK_MENU);
    else return Fail(L"unknown key " + keys);
    rest.erase(0, plus + 1);
  }
  const UINT vk = VirtualKeyOf(rest);
  if (!vk) return Fail(L"unknown key " + keys);
  if (!WaitFor([&] { return FrontFocusOf(top) != nullptr; }, 2000)) {
    return Fail(L"window " + title + L" does not come to the front");
  }
  std::vector<INPUT> inputs;
  for (UINT modifier : held) inputs.push_back(KeyInput(modifier, false));
  inputs.push_back(KeyInput(vk, false));
  inputs.push_back(KeyInput(vk, true));
  for (auto it = held.rbegin(); it != held.rend(); ++it) inputs.push_back(KeyInput(*it, true));
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return sent == inputs.size() ? 0 : Fail(L"cannot press " + keys);
}

// Clicks the left button at the screen point that where() gives for the
// control (system input), its window brought to the front first.
int ClickAt(const std::wstring& title, const std::wstring& selector,
            const std::function<std::optional<POINT>(HWND control, std::wstring& why)>& where) {
  HWND top = nullptr;
  std::wstring why;
  HWND control = WaitUsableControl(title, selector, &top, why);
  if (!control) return Fail(why);
  if (GetForegroundWindow() != top) SetForegroundWindow(top);
  const std::optional<POINT> point = where(control, why);
  if (!point) return Fail(why);
  const POINT at = *point;
  // The press goes to whatever window lies under the pointer.
  if (!WaitFor([&] {
        HWND under = WindowFromPoint(at);
        return under == control || IsChild(control, under);
      }, 2000)) {
    return Fail(L"control " + selector + L" is covered there");
  }
  SetCursorPos(at.x, at.y);
  if (!WaitFor([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
      }, 2000)) {
    return Fail(L"the pointer does not reach " + selector);
  }
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(2, inputs, sizeof(INPUT)) == 2 ? 0 : Fail(L"cannot click " + selector);
}

int CmdMouseClick(const std::wstring& title, const std::wstring& selector) {
  return ClickAt(title, selector, [](HWND control, std::wstring&) -> std::optional<POINT> {
    RECT rect{};
    GetWindowRect(control, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  });
}

// A row's rectangle (LVIR_LABEL: its first cell) in the list's client area.
std::optional<RECT> ListRowRect(HWND list, int row) {
  TRemoteBlock block(list, sizeof(RECT));
  if (!block.Ok()) return std::nullopt;
  RECT rect{};
  rect.left = LVIR_LABEL;
  block.Write(0, &rect, sizeof rect);
  DWORD_PTR ok = 0;
  if (!SendMessageTimeoutW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.Address()), SMTO_ABORTIFHUNG,
                           gOptions.timeoutMs, &ok) || !ok) {
    return std::nullopt;
  }
  block.Read(0, &rect, sizeof rect);
  return rect;
}

// True when point (client coordinates) lies on the list's rows: inside its
// client area and below its header.
bool RowsAreaHolds(HWND list, POINT point) {
  RECT client{};
  GetClientRect(list, &client);
  DWORD_PTR header = 0;
  SendMessageTimeoutW(list, LVM_GETHEADER, 0, 0, SMTO_ABORTIFHUNG, 2000, &header);
  if (header && IsWindowVisible(reinterpret_cast<HWND>(header))) {
    RECT bar{};
    GetWindowRect(reinterpret_cast<HWND>(header), &bar);
    POINT bottom{bar.left, bar.bottom};
    ScreenToClient(list, &bottom);
    client.top = std::max(client.top, bottom.y);
  }
  return PtInRect(&client, point) != FALSE;
}

int CmdMouseClickRow(const std::wstring& title, const std::wstring& selector, int row) {
  return ClickAt(title, selector, [row, &selector](HWND list, std::wstring& why) -> std::optional<POINT> {
    if (!IsListView(list)) {
      why = L"no grid " + selector;
      return std::nullopt;
    }
    const int rows = ListCount(list);
    // A user scrolls a row into view before clicking it; a row out of view
    // has its rectangle under the header, beyond the list or over its
    // scroll bar, where a click reaches something else.
    DWORD_PTR ok = 0;
    if (row >= 0 && row < rows) {
      SendMessageTimeoutW(list, LVM_ENSUREVISIBLE, row, FALSE, SMTO_ABORTIFHUNG, gOptions.timeoutMs, &ok);
    }
    std::optional<RECT> rect = ListRowRect(list, row < rows ? row : rows - 1);
    if (!rect) {
      why = L"no row " + std::to_wstring(row) + L" in " + selector;
      return std::nullopt;
    }
    POINT at{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
    if (row >= rows) {
      RECT client{};
      GetClientRect(list, &client);
      if (client.bottom - rect->bottom < 8) {
        why = L"no empty space below the rows of " + selector;
        return std::nullopt;
      }
      at.y = (rect->bottom + client.bottom) / 2;
    }
    if (!RowsAreaHolds(list, at)) {
      why = L"row " + std::to_wstring(row) + L" of " + selector + L" is not in view";
      return std::nullopt;
    }
    ClientToScreen(list, &at);
    return at;
  });
}

int CmdRows(const std::wstring& title, const std::wstring& selector) {
  HWND list = WaitControl(title, selector);
  if (!list || !IsListView(list)) return Fail(L"no grid " + selector + L" in " + title);
  const std::vector<std::wstring> titles = ListTitles(list);
  std::wstring line;
  for (size_t i = 0; i < titles.size(); ++i) line += (i ? L"\t" : L"") + titles[i];
  Print(line);
  const int selected = ListSelected(list);
  const int rows = ListCount(list);
  for (int row = 0; row < rows; ++row) {
    line = row == selected ? L"*" : L"";
    for (size_t col = 0; col < titles.size(); ++col) {
      line += (col ? L"\t" : L"") + Escaped(ListCellText(list, row, static_cast<int>(col)));
    }
    Print(line);
  }
  return 0;
}

int CmdSelectRow(const std::wstring& title, const std::wstring& selector, int row) {
  HWND list = WaitControl(title, selector);
  if (!list || !IsListView(list)) return Fail(L"no grid " + selector + L" in " + title);
  if (!WaitFor([&] { return row >= 0 && row < ListCount(list); })) return Fail(L"grid has no row " + std::to_wstring(row));
  if (!ListSelect(list, row)) return Fail(L"cannot reach the grid's process");
  return WaitFor([&] { return ListSelected(list) == row; }) ? 0 : Fail(L"row not selected");
}

int Usage() {
  Print(L"usage: uidriver [--pid N] [--exe NAME] [--timeout MS] [--utf8] COMMAND ARGS... "
        L"(commands: wait-title, wait, wait-gone, list, text, wait-text, wait-state, click, answer, "
        L"check, type, key, press, mouse-click, mouse-click-row, rows, select-row, close)");
  return 2;
}

int Run(const std::vector<std::wstring>& args) {
  size_t i = 0;
  while (i < args.size() && args[i].rfind(L"--", 0) == 0) {
    const std::wstring& option = args[i];
    if (option == L"--utf8") {
      gOptions.utf8 = true;
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) return Usage();
    if (option == L"--desktop") {
      // The desktop appears when its first program starts: wait for it.
      HDESK desktop = nullptr;
      WaitFor([&] { return (desktop = OpenDesktopW(args[i + 1].c_str(), 0, FALSE, GENERIC_ALL)) != nullptr; }, 20000);
      if (!desktop || !SetThreadDesktop(desktop)) return Fail(L"no desktop " + args[i + 1]);
    } else if (option == L"--pid") gOptions.pid = static_cast<DWORD>(_wtoi(args[i + 1].c_str()));
    else if (option == L"--exe") gOptions.exe = args[i + 1];
    else if (option == L"--timeout") gOptions.timeoutMs = static_cast<DWORD>(_wtoi(args[i + 1].c_str()));
    else return Usage();
    i += 2;
  }
  if (i >= args.size()) return Usage();
  const std::wstring command = args[i];
  const std::vector<std::wstring> a(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  auto need = [&](size_t n) { return a.size() == n; };

  if (command == L"wait-title" && (a.size() == 1 || a.size() == 2)) {
    if (a.size() == 2) gOptions.timeoutMs = static_cast<DWORD>(_wtoi(a[1].c_str()));
    return WaitTopWindow(a[0]) ? 0 : Fail(L"no window " + a[0]);
  }
  if (command == L"wait" && need(1)) return WaitTopWindow(a[0]) ? 0 : Fail(L"no window " + a[0]);
  if (command == L"wait-gone" && need(1)) {
    return WaitFor([&] { return FindTopWindow(a[0]) == nullptr; }) ? 0 : Fail(L"window stays: " + a[0]);
  }
  if (command == L"list" && need(1)) return CmdList(a[0]);
  if (command == L"text" && need(2)) {
    HWND control = WaitControl(a[0], a[1]);
    if (!control) return Fail(L"no control " + a[1] + L" in " + a[0]);
    Print(TextOf(control));
    return 0;
  }
  if (command == L"wait-text" && need(3)) {
    HWND control = WaitControl(a[0], a[1]);
    if (!control) return Fail(L"no control " + a[1] + L" in " + a[0]);
    std::wstring last;
    if (WaitFor([&] { return (last = TextOf(control)) == a[2]; })) return 0;
    return Fail(L"text of " + a[1] + L" is \"" + Escaped(last) + L"\"");
  }
  if (command == L"wait-state" && need(3)) {
    HWND control = WaitControl(a[0], a[1]);
    if (!control) return Fail(L"no control " + a[1] + L" in " + a[0]);
    return WaitFor([&] { return HasState(control, a[2]); }) ? 0 : Fail(a[1] + L" is not " + a[2]);
  }
  if ((command == L"click" || command == L"answer") && need(2)) return CmdClick(a[0], a[1]);
  if (command == L"check" && need(2)) return CmdCheck(a[0], a[1]);
  if (command == L"type" && need(3)) return CmdType(a[0], a[1], a[2]);
  if (command == L"key" && need(2)) return CmdKey(a[0], a[1]);
  if (command == L"press" && need(2)) return CmdPress(a[0], a[1]);
  if (command == L"mouse-click" && need(2)) return CmdMouseClick(a[0], a[1]);
  if (command == L"mouse-click-row" && need(3)) return CmdMouseClickRow(a[0], a[1], _wtoi(a[2].c_str()));
  if (command == L"rows" && need(2)) return CmdRows(a[0], a[1]);
  if (command == L"select-row" && need(3)) return CmdSelectRow(a[0], a[1], _wtoi(a[2].c_str()));
  if (command == L"close" && need(1)) {
    HWND top = WaitTopWindow(a[0]);
    if (!top) return Fail(L"no window " + a[0]);
    return PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : Fail(L"cannot close " + a[0]);
  }
  return Usage();
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);
  return Run(args);
}
