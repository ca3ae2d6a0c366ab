/*
 * Adapts a platform progress bar window to TPropertyControl: SetIntProperty looks the name up in
 * kProperties and calls the matching setter, which sends the bar its message. The range setters
 * read the current range first, so setting one end keeps the other.
 */
#include "setupkit/progress_bar_control_win.h"

#include <commctrl.h>

namespace setupkit {
namespace {

// With wParam TRUE the call also fills the PBRANGE with both ends, which is all that is used here.
PBRANGE RangeOf(HWND wnd) {
  PBRANGE range{};
  SendMessageA(wnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  return range;
}

void SetMax(HWND wnd, int32_t value) {
  // PBM_SETRANGE32 rather than PBM_SETRANGE, whose ends are 16-bit; the current low end is sent
  // unchanged, e.g. low 10 and Max 500000 give 10..500000.
  SendMessageA(wnd, PBM_SETRANGE32, static_cast<WPARAM>(RangeOf(wnd).iLow), static_cast<LPARAM>(value));
}
void SetMin(HWND wnd, int32_t value) {
  SendMessageA(wnd, PBM_SETRANGE32, static_cast<WPARAM>(value), static_cast<LPARAM>(RangeOf(wnd).iHigh));
}
void SetPosition(HWND wnd, int32_t value) { SendMessageA(wnd, PBM_SETPOS, static_cast<WPARAM>(value), 0); }

// The bar's published integer properties with their setters.
struct TIntProperty {
  std::string_view name;
  void (*write)(HWND, int32_t);
};
// The only names answered; any other, such as a gauge's "MaxValue", finds no entry.
constexpr TIntProperty kProperties[] = {{"Max", SetMax}, {"Min", SetMin}, {"Position", SetPosition}};

}  // namespace

bool TProgressBarControl::SetIntProperty(std::string_view name, int32_t value) {
  for (const TIntProperty& p : kProperties) {
    if (p.name == name) {
      p.write(wnd_, value);
      return true;
    }
  }
  return false;
}

}  // namespace setupkit
