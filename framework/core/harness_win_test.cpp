// Proves the Windows test harness: the code page the tests run under, the
// wide API round trip of Czech texts, and windows under the X server.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/text_1250.h"

namespace {

// Each test below converts this text through the ANSI code page and compares it with the 1250
// conversion, so the tests agree only when that code page is 1250.
const std::string kCzech = "Příliš žluťoučký kůň úpěl ďábelské ódy";

TEST(Harness, AnsiCodePageIs1250) { EXPECT_EQ(GetACP(), 1250u); }

TEST(Harness, CzechTextRoundTripsThroughTheWideApi) {
  const fw::WideString ours = fw::WideFrom1250(kCzech);
  wchar_t wide[128] = {};
  int n = MultiByteToWideChar(CP_ACP, 0, kCzech.data(), static_cast<int>(kCzech.size()), wide, 128);
  // The lengths are compared first, because a count that differs would make the text comparison
  // below meaningless.
  ASSERT_EQ(n, static_cast<int>(ours.size()));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide), n), ours);

  char back[128] = {};
  int m = WideCharToMultiByte(CP_ACP, 0, wide, n, back, sizeof back, nullptr, nullptr);
  // Converting back through the same code page must give the original bytes exactly.
  EXPECT_EQ(std::string(back, m), kCzech);
}

TEST(Harness, WindowIsCreatedAndKeepsItsWideText) {
  const fw::WideString title = fw::WideFrom1250("Zkušební okno – příjemce");
  HWND wnd = CreateWindowExW(0, L"STATIC", reinterpret_cast<LPCWSTR>(title.c_str()),
                             WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(wnd, nullptr);
  ShowWindow(wnd, SW_SHOW);
  wchar_t buf[64] = {};
  int n = GetWindowTextW(wnd, buf, 64);
  // n is the title's length without its NUL, so it must match the converted title unit for unit.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf), n), title);
  EXPECT_TRUE(IsWindowVisible(wnd));
  DestroyWindow(wnd);
}

}  // namespace
