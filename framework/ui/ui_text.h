// Texts between our 1250 strings and the wide API. Every text the framework
// shows goes through here, so Czech letters read right whatever the machine's
// ANSI code page is.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace fw {

// A 1250 text as a wide string for the W functions.
std::wstring ToWide(std::string_view text1250);

// A wide text as 1250; characters 1250 lacks become '?'.
std::string FromWide(std::wstring_view wide);

// The window's text read through the wide API, as 1250.
std::string WindowText1250(HWND wnd);

// Sets the window's text through the wide API from 1250.
void SetWindowText1250(HWND wnd, std::string_view text1250);

}  // namespace fw
