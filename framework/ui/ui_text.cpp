/*
 * Converts between 1250 byte strings and wide strings, and reads and sets window texts through the
 * W functions with that conversion.
 */
#include "framework/ui/ui_text.h"

#include <vector>

#include "framework/core/text_1250.h"

namespace fw {

std::wstring ToWide(std::string_view text1250) {
  const WideString wide = WideFrom1250(text1250);
  return std::wstring(wide.begin(), wide.end());
}

std::string FromWide(std::wstring_view wide) {
  return Cp1250FromWide(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string WindowText1250(HWND wnd) {
  const int length = GetWindowTextLengthW(wnd);
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(wnd, buffer.data(), length + 1);
  // got, not length, bounds the text: it is 0 on failure or on an empty text, and it may be
  // shorter than length suggested.
  return FromWide(std::wstring_view(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0));
}

void SetWindowText1250(HWND wnd, std::string_view text1250) {
  SetWindowTextW(wnd, ToWide(text1250).c_str());
}

}  // namespace fw
