/*
 * Wraps one tooltip window tied to one control. The constructor registers the control as the tip's
 * only tool, with callback text. Each time the tip is about to show, it sends TTN_GETDISPINFO
 * through the control's WM_NOTIFY, where AnswerTextRequest supplies the short hint.
 */
#include "framework/ui/hint.h"

#include <commctrl.h>

#include "framework/core/exceptions.h"
#include "framework/ui/ui_text.h"

namespace fw {

THintTip::THintTip(HWND control)
    : tip_(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, control, nullptr,
                           GetModuleHandleW(nullptr), nullptr)),
      control_(control) {
  if (!tip_) RaiseLastOSError(GetLastError());
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V1_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = control;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  // Callback text makes the tip ask for its text on every showing instead of keeping a copy.
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

THintTip::~THintTip() { DestroyWindow(tip_); }

bool THintTip::AnswerTextRequest(LPARAM lParam, const std::string& hint) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || header->hwndFrom != tip_ || header->code != TTN_GETDISPINFOW) return false;
  auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
  text_ = ToWide(ShortHint(hint));
  info->lpszText = text_.data();
  info->szText[0] = L'\0';
  info->hinst = nullptr;
  return true;
}

void THintTip::Hide() { SendMessageW(tip_, TTM_POP, 0, 0); }

// For example "Save|Saves the file" gives "Save"; without a "|", find returns npos and the whole
// hint is kept.
std::string ShortHint(const std::string& hint) { return hint.substr(0, hint.find('|')); }

}  // namespace fw
