/*
 * Checks that Format neither cuts nor changes its arguments, and that each exception class with a
 * fixed text reports it through both Message() and what(). It also checks that handlers for a
 * family catch its members. Finally it checks that RaiseLastOSError builds its message from the
 * code and the system's text.
 */
#include "framework/core/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace fw {
namespace {

// Covers the smallest 32-bit int, UTF-8 text passed through byte for byte, a 10000-character
// argument, a literal %% and empty text.
TEST(Exceptions, FormatFillsIntegersAndTextsWithoutCutting) {
  const std::string longText(10000, 'x');
  struct Case {
    std::string formatted;
    std::string expected;
  } cases[] = {
      {Format("Invalid locale. %d", 12345), "Invalid locale. 12345"},
      {Format("%d is not a valid value", -2147483647 - 1), "-2147483648 is not a valid value"},
      {Format("Field '%s' not found", "Příjemce"), "Field 'Příjemce' not found"},
      {Format("%s: %d of %d", "rec", 0, 3), "rec: 0 of 3"},
      {Format("Unable to write to %s", longText.c_str()), "Unable to write to " + longText},
      {Format("100%% %s", ""), "100% "},
      {Format("%s", ""), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.formatted, c.expected);
}

TEST(Exceptions, FixedTextsAndClassFamilies) {
  struct Case {
    std::function<void()> raise;
    const char* message;
  } cases[] = {
      {[] { throw EAbort(); }, "Operation aborted"},
      {[] { throw EInvalidCast(); }, "Invalid class typecast"},
      {[] { throw EDivByZero(); }, "Division by zero"},
      {[] { throw EIntOverflow(); }, "Integer overflow"},
      {[] { throw EZeroDivide(); }, "Floating point division by zero"},
      {[] { throw EOverflow(); }, "Floating point overflow"},
      {[] { throw EInvalidOp(); }, "Invalid floating point operation"},
      {[] { throw EFOpenError("Cannot open file \"a.txt\""); }, "Cannot open file \"a.txt\""},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      // ADD_FAILURE rather than FAIL, so the remaining cases still run.
      ADD_FAILURE() << "nothing raised for " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Handlers that catch a family catch its members.
  EXPECT_THROW(throw EFOpenError("x"), EStreamError);
  EXPECT_THROW(throw EFCreateError("x"), EFileStreamError);
  EXPECT_THROW(throw EDivByZero(), EIntError);
  EXPECT_THROW(throw EZeroDivide(), EMathError);
  EXPECT_THROW(throw EVariantOverflowError("x"), EVariantError);
}

TEST(Exceptions, OperatingSystemErrorCarriesTheCodeAndTheSystemsText) {
  // Only the message layout is checked, not what each code means.
  for (unsigned long code : {2ul, 5ul, 126ul}) {
    SCOPED_TRACE(code);
    try {
      RaiseLastOSError(code);
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
      const std::string head = "System Error.  Code: " + std::to_string(code) + ".\r\n";
      ASSERT_EQ(e.Message().substr(0, head.size()), head);
      const std::string text = e.Message().substr(head.size());
#if defined(_WIN32)
      // Only Windows supplies a system text; elsewhere the part after the head is empty.
      EXPECT_FALSE(text.empty());  // the system's own words follow
#endif
      // The system's line break and closing full stop are not repeated.
      if (!text.empty()) {
        // The system text's trailing line break and full stop must have been trimmed.
        EXPECT_NE(text.back(), '\n');
        EXPECT_NE(text.back(), '.');
      }
    }
  }
  // Code 0 skips the lookup and carries 0 as the error code.
  try {
    RaiseLastOSError(0);
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), 0u);
    EXPECT_EQ(e.Message(), "A call to an OS function failed");
  }
}

}  // namespace
}  // namespace fw
