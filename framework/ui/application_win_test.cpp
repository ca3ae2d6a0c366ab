// The application object: the error box (caption, text rule, silent abort),
// the default title, and the event loop going on after an error.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/core/exceptions.h"
#include "framework/ui/application.h"
#include "framework/ui/dialog_watch_test_util.h"

namespace {

// Each case pairs a message with the text the box shows; the deciding comparison is between the
// unsigned byte value of the last character and ".".
TEST(ErrorBoxText, AppendsAFullStopOnlyAfterACharacterAboveIt) {
  struct {
    std::string message;
    std::string shown;
  } cases[] = {
      {"Index is out ot range", "Index is out ot range."},
      {"Hotovo.", "Hotovo."},
      {"Pozor!", "Pozor!"},            // "!" is below "."
      {"a-", "a-"},                    // "-" is below "."
      {"cesta/", "cesta/."},           // "/" is just above "."
      {"kůň", "kůň."},                 // 1250 letters count as high codes
      {"řádek\r", "řádek\r"},
      {"", ""},
  };
  // Streaming the message names the failing case.
  for (const auto& c : cases) EXPECT_EQ(fw::ErrorBoxText(c.message), c.shown) << c.message;
}

// The cases cover an upper-case name, a dot in a directory, a non-ASCII first letter, a name with
// two dots and a path with no separator or extension.
TEST(DefaultTitle, IsTheFileNameWithoutExtensionLowerCasedAfterTheFirstLetter) {
  struct {
    std::string path;
    std::string title;
  } cases[] = {
      {"C:\\Program Files\\Add-on\\VAMBLO.EXE", "Vamblo"},
      {"C:\\x\\vamblo.exe", "vamblo"},
      {"Z:\\a.b\\ČMELÁK.EXE", "Čmelák"},
      {"C:\\x\\verze.1.EXE", "verze.1"},
      {"bez_pripony", "bez_pripony"},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::DefaultTitle(c.path), c.title) << c.path;
}

class ErrorBoxTest : public ::testing::Test {
 protected:
  // Initialize runs once for the suite, before these tests create any window.
  static void SetUpTestSuite() { fw::Application().Initialize(); }
};

TEST_F(ErrorBoxTest, ShowsTheMessageUnderTheTitleWithTheFullStopRule) {
  const std::string defaultTitle = fw::Application().Title();
  // The default title comes from the test program's file name, which this test expects to be
  // framework_ui_win_test.
  EXPECT_EQ(defaultTitle, "framework_ui_win_test");
  struct {
    std::exception_ptr error;
    std::string title;
    std::string shown;
  } cases[] = {
      {std::make_exception_ptr(fw::Exception("Index is out ot range")), "", "Index is out ot range."},
      {std::make_exception_ptr(fw::EConvertError("'12;' is not a valid integer value.")), "Instalace",
       "'12;' is not a valid integer value."},
      {std::make_exception_ptr(std::runtime_error("Chyba při čtení")), "Instalace", "Chyba při čtení."},
  };
  for (const auto& c : cases) {
    // The first case keeps the default title and has to come first, since SetTitle stays in effect
    // for the rest of the process.
    if (!c.title.empty()) fw::Application().SetTitle(c.title);
    const std::string caption = c.title.empty() ? defaultTitle : c.title;
    // The callback presses Enter in the window with the expected caption, closing the modal box so
    // that HandleException can return.
    fw::test::TDialogWatcher watcher(caption, [](HWND top, DWORD thread) {
      fw::test::PressKey(top, thread, VK_RETURN);
    });
    fw::Application().HandleException(c.error);
    const auto& seen = watcher.Seen();
    // ASSERT stops this test when no box was seen, before the checks that read what was seen.
    ASSERT_TRUE(seen.found) << c.shown;
    EXPECT_EQ(seen.caption, caption);
    // The EConvertError text already ends in ".", so no second stop is expected.
    EXPECT_NE(std::find(seen.statics.begin(), seen.statics.end(), c.shown), seen.statics.end()) << c.shown;
    // MB_OK gives exactly one button.
    EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
  }
}

TEST_F(ErrorBoxTest, SilentAbortShowsNothing) {
  // Nothing may appear: HandleException returns at once (a box would block).
  fw::Application().HandleException(std::make_exception_ptr(fw::EAbort()));
  // Reaching this line means the call returned without blocking; the lookup must also find no
  // window on this thread.
  EXPECT_EQ(fw::test::FindThreadWindow(GetCurrentThreadId(), ""), nullptr);
}

}  // namespace
