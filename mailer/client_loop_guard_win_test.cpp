// The guard over Vamblo's loops while a client library is loaded: a fault
// reached through a loop's dispatch is handled as one inside a call.
#include "mailer/client_loop_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/application.h"
#include "mailbridge/client_fence.h"

namespace {

constexpr UINT kPosted = WM_APP + 7;

// The send step's dialogs, writing down the error boxes asked for; the
// first one shows a fault posted to run from its loop.
class TRecordedDialogs : public mailer::TSendDialogs {
 public:
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void ShowWarning(const std::string&) override {}
  void ShowError(const std::string& text) override {
    errors.push_back(text);
    if (faultInBox != nullptr) {
      const HWND window = faultInBox;
      faultInBox = nullptr;
      RunPosted(window);
    }
  }
  // Posts the window a message and runs the thread's loop over it.
  static void RunPosted(HWND window) {
    PostMessageW(window, kPosted, 0, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) fw::DispatchUiMessage(msg);
    }
  }
  std::vector<std::string> errors;
  HWND faultInBox = nullptr;
};

int faultingCalls = 0;

// A window procedure of "the client's" that writes through a null pointer.
LRESULT CALLBACK FaultingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPosted) {
    ++faultingCalls;
    *static_cast<volatile int*>(nullptr) = 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct TFaultingWindow {
  TFaultingWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FaultingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MclLoopGuardTest";
    RegisterClassW(&wc);
    handle = CreateWindowExW(0, L"MclLoopGuardTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~TFaultingWindow() { DestroyWindow(handle); }
  HWND handle;
};

TEST(ClientLoopGuard, AFaultFromALoopWhileALibraryIsLoadedIsShownOnceAndItsWindowRunsNoMoreOfItsCode) {
  struct Case {
    const char* name;
    bool boxUp;  // the fault comes from the loop of an error box already up
  } cases[] = {{"no box up", false}, {"box up", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faultingCalls = 0;
    mailbridge::TClientFence fence;  // as while a library is loaded
    TRecordedDialogs dialogs;
    TFaultingWindow window;
    ASSERT_NE(window.handle, nullptr);
    {
      mailer::TClientLoopGuard guard(dialogs);
      if (c.boxUp) {
        dialogs.faultInBox = window.handle;
        guard.ShowError("the call's failure");
      } else {
        TRecordedDialogs::RunPosted(window.handle);
      }
      TRecordedDialogs::RunPosted(window.handle);
    }
    EXPECT_EQ(faultingCalls, 1);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    if (c.boxUp) {
      EXPECT_EQ(dialogs.errors[0], "the call's failure");
    } else {
      const std::string around = mailer::SendErrorText("|");
      const std::string head = around.substr(0, around.find('|')) + "Access violation at address ";
      EXPECT_EQ(dialogs.errors[0].rfind(head, 0), 0u) << dialogs.errors[0];
      EXPECT_NE(dialogs.errors[0].find(". Write of address 00000000\r\r"), std::string::npos) << dialogs.errors[0];
    }
  }
}

}  // namespace
