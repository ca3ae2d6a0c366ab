/*
 * Ties a TWindow object to its window handle through a window property, so FromHandle finds the
 * object and messages reach its virtual WndProc. Windows of the framework's own class are attached
 * during WM_NCCREATE through the creation parameter; system controls are attached after
 * CreateWindowExW returns. A container routes its children's command, notify and colour messages
 * to the children's objects. The name is kept as a global atom in a second property. The
 * destructor, or an outside destruction through WM_NCDESTROY, detaches object and handle.
 */
#include "framework/ui/window.h"

#include "framework/core/exceptions.h"
#include "framework/ui/application.h"
#include "framework/ui/gdi_object.h"
#include "framework/ui/ui_text.h"

namespace fw {
namespace {

const wchar_t kObjectProp[] = L"fwObject";
const wchar_t kNameProp[] = L"fwName";

}  // namespace

namespace {

// MS Sans Serif, 8 point: the font the forms are laid out for.
TFontHandle MakeFormFont(bool bold) {
  LOGFONTW font{};
  // A negative lfHeight asks for that character height in pixels: 8 points at 96 pixels per inch
  // give -MulDiv(8, 96, 72) = -11.
  font.lfHeight = -MulDiv(8, GetDeviceCaps(TWindowDC(nullptr).Get(), LOGPIXELSY), 72);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(font.lfFaceName, L"MS Sans Serif");
  return TFontHandle(CreateFontIndirectW(&font));
}

}  // namespace

HFONT DefaultFont(bool bold) {
  static TFontHandle normal = MakeFormFont(false);
  static TFontHandle boldFont = MakeFormFont(true);
  HFONT chosen = bold ? boldFont.Get() : normal.Get();
  return chosen ? chosen : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int NextControlId() {
  static int next = 1000;
  // Ids run from 1000 to 0xFFEF and then start again at 1000, so they stay within the 16 bits that
  // WM_COMMAND carries.
  if (next >= 0xFFF0) next = 1000;
  return next++;
}

TWindow::~TWindow() {
  if (handle_) {
    HWND wnd = handle_;
    // The properties go and handle_ is cleared before DestroyWindow. The messages of the
    // destruction then find no object and go to DefWindowProcW, not to virtual methods of an
    // object being destroyed.
    RemovePropW(wnd, kNameProp);
    RemovePropW(wnd, kObjectProp);
    handle_ = nullptr;
    DestroyWindow(wnd);
  }
  if (nameAtom_) GlobalDeleteAtom(nameAtom_);
}

TWindow* TWindow::FromHandle(HWND wnd) {
  if (!wnd) return nullptr;
  return static_cast<TWindow*>(GetPropW(wnd, kObjectProp));
}

std::string TWindow::Text() const { return handle_ ? WindowText1250(handle_) : std::string(); }

void TWindow::SetText(const std::string& text) {
  if (handle_) SetWindowText1250(handle_, text);
}

bool TWindow::Enabled() const { return handle_ && IsWindowEnabled(handle_); }
void TWindow::SetEnabled(bool enabled) {
  if (handle_) EnableWindow(handle_, enabled ? TRUE : FALSE);
}
bool TWindow::Visible() const {
  return handle_ && (GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE) != 0;
}
void TWindow::SetVisible(bool visible) {
  if (handle_) ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
}

void TWindow::SetBounds(int left, int top, int width, int height) {
  if (handle_) MoveWindow(handle_, left, top, width, height, TRUE);
}

RECT TWindow::BoundsRect() const {
  RECT rect{};
  if (!handle_) return rect;
  GetWindowRect(handle_, &rect);
  HWND parent = GetParent(handle_);
  if (parent && (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD)) {
    // A child's bounds are mapped from the screen into its parent's client coordinates, passing
    // the RECT as its two corner points. A top-level window's bounds stay in screen coordinates.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  }
  return rect;
}

bool TWindow::ShowHint() const {
  // While inheriting, a child takes the value of its nearest ancestor that has an object, which
  // may itself inherit. Without such an ancestor, or when not inheriting, its own value counts.
  if (!parentShowHint_ || !handle_ || !(GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD)) return showHint_;
  for (HWND parent = GetAncestor(handle_, GA_PARENT); parent; parent = GetAncestor(parent, GA_PARENT)) {
    if (const TWindow* object = FromHandle(parent)) return object->ShowHint();
  }
  return showHint_;
}

void TWindow::SetShowHint(bool value) {
  showHint_ = value;
  parentShowHint_ = false;
}

void TWindow::SetFocus() {
  if (handle_) ::SetFocus(handle_);
}

void TWindow::PlaceBehind(const TWindow& sibling) {
  if (handle_ && sibling.handle_) {
    SetWindowPos(handle_, sibling.handle_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void TWindow::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWindow::PlaceAsGraphicControl() {
  HWND parent = GetParent(handle_);
  HWND topmostGraphic = nullptr;
  for (HWND sibling = GetWindow(parent, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    TWindow* object = FromHandle(sibling);
    if (sibling != handle_ && object && object->IsGraphicControl()) {
      topmostGraphic = sibling;
      break;
    }
  }
  HWND insertAfter = HWND_BOTTOM;
  if (topmostGraphic) {
    HWND above = GetWindow(topmostGraphic, GW_HWNDPREV);
    // GW_CHILD starts at the topmost child, so the loop found the topmost other graphic sibling,
    // and this window goes directly above it. Top to bottom [Edit, Bevel1, this]: this moves
    // between Edit and Bevel1. [Edit, this, Bevel1] leaves it in place. With nothing above, it
    // goes to HWND_TOP, and with no other graphic sibling to the bottom.
    insertAfter = above == handle_ ? GetWindow(handle_, GW_HWNDPREV) : above;
    if (!insertAfter) insertAfter = HWND_TOP;
  }
  SetWindowPos(handle_, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWindow::SetName(const std::string& name) {
  name_ = name;
  SetNameProperty();
}

void TWindow::SetNameProperty() {
  // Without a handle nothing is set; the create functions call this again, so a name set before
  // creation still arrives.
  if (!handle_) return;
  RemovePropW(handle_, kNameProp);
  if (nameAtom_) GlobalDeleteAtom(nameAtom_);
  nameAtom_ = 0;
  if (name_.empty()) return;
  nameAtom_ = GlobalAddAtomW(ToWide(name_).c_str());
  if (nameAtom_) SetPropW(handle_, kNameProp, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(nameAtom_)));
}

const wchar_t* TWindow::RegisterOwnClass(const wchar_t* className) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // The class is registered once per module; a later call finds it and returns at once.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &existing)) return className;
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.style = CS_DBLCLKS;
  cls.lpfnWndProc = &TWindow::OwnWindowProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.lpszClassName = className;
  RegisterClassExW(&cls);
  return className;
}

void TWindow::CreateOwnWindow(DWORD exStyle, DWORD style, const std::string& text, HWND parent,
                              int left, int top, int width, int height) {
  CreateOwnWindowOfClass(L"fwWindow", exStyle, style, text, parent, left, top, width, height);
}

void TWindow::CreateOwnWindowOfClass(const wchar_t* className, DWORD exStyle, DWORD style,
                                     const std::string& text, HWND parent, int left, int top,
                                     int width, int height) {
  // Only a child takes a control id; for a top-level window this argument would be a menu handle.
  HMENU id = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())) : nullptr;
  // this goes in as the creation parameter. OwnWindowProc stores the handle and the property on
  // WM_NCCREATE, before CreateWindowExW returns.
  HWND wnd = CreateWindowExW(exStyle, RegisterOwnClass(className), ToWide(text).c_str(), style, left,
                             top, width, height, parent, id, GetModuleHandleW(nullptr), this);
  if (!wnd) RaiseLastOSError(GetLastError());
  SetNameProperty();
}

void TWindow::CreateSystemWindow(const wchar_t* className, DWORD exStyle, DWORD style,
                                 const std::string& text, HWND parent, int left, int top,
                                 int width, int height) {
  HWND wnd = CreateWindowExW(exStyle, className, ToWide(text).c_str(), style, left, top, width,
                             height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())),
                             GetModuleHandleW(nullptr), nullptr);
  if (!wnd) RaiseLastOSError(GetLastError());
  handle_ = wnd;
  // The procedure of a system class is not OwnWindowProc, so the object is attached here, once
  // creation is done.
  SetPropW(wnd, kObjectProp, this);
  SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont()), FALSE);
  SetNameProperty();
}

LRESULT CALLBACK TWindow::OwnWindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message that carries the CREATESTRUCTW. Messages before it find no
  // property and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<TWindow*>(create->lpCreateParams);
    self->handle_ = wnd;
    SetPropW(wnd, kObjectProp, self);
  }
  TWindow* self = FromHandle(wnd);
  // A window whose property was removed, or whose object no longer holds this handle, gets default
  // handling only.
  if (!self || self->handle_ != wnd) return DefWindowProcW(wnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Destroyed from outside (with its parent): forget the handle.
    RemovePropW(wnd, kNameProp);
    RemovePropW(wnd, kObjectProp);
    self->handle_ = nullptr;
    return DefWindowProcW(wnd, message, wParam, lParam);
  }
  try {
    return self->WndProc(message, wParam, lParam);
  } catch (...) {
    Application().HandleException(std::current_exception());
    return 0;
  }
}

LRESULT TWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (RouteChildNotification(message, wParam, lParam, result)) return result;
  return DefWindowProcW(handle_, message, wParam, lParam);
}

bool TWindow::RouteChildNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      TWindow* child = FromHandle(reinterpret_cast<HWND>(lParam));
      // Menu and accelerator commands carry no control handle and find no object, so they fall
      // through to DefWindowProcW, as a window's own command does.
      if (!child || child == this) return false;
      child->OnCommand(HIWORD(wParam));
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      TWindow* child = header ? FromHandle(header->hwndFrom) : nullptr;
      if (!child || child == this) return false;
      result = child->OnNotify(*header);
      return true;
    }
    case WM_CTLCOLOREDIT: {
      // An edit keeps the system's colours unless its object gives its own.
      TWindow* child = FromHandle(reinterpret_cast<HWND>(lParam));
      HBRUSH brush = child && child != this ? child->OnCtlColor(reinterpret_cast<HDC>(wParam)) : nullptr;
      // With no brush from the child, DefWindowProcW gives the edit the system's colours.
      if (!brush) return false;
      result = reinterpret_cast<LRESULT>(brush);
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      TWindow* child = FromHandle(reinterpret_cast<HWND>(lParam));
      HBRUSH brush = child ? child->OnCtlColor(dc) : nullptr;
      if (!brush) {
        // Without a brush from the child, statics and buttons are painted on this container's
        // colour and brush, so they take on its background.
        SetBkColor(dc, BackgroundColor());
        brush = BackgroundBrush();
      }
      result = reinterpret_cast<LRESULT>(brush);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace fw
