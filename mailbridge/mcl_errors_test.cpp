/*
 * Checks the result-code texts against the whole table. Also checks that CheckMapiResult lets only
 * success and an accepted abort through, and that the exception family formats its texts and keeps
 * its error codes.
 */
#include "mailbridge/mcl_errors.h"

#include <gtest/gtest.h>

namespace mailbridge {
namespace {

TEST(MapiErrorText, GivesEachCodesText) {
  // The cases run from -1 to 27 plus one far value, so both edges of the table and the textless 7
  // are covered.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {-1, ""},
      {0, ""},
      {1, "User abort"},
      {2, "General MAPI failure"},
      {3, "MAPI login failure"},
      {4, "Disk full"},
      {5, "Insufficient memory"},
      {6, "Access denied"},
      {7, ""},
      {8, "Too many sessions"},
      {9, "Too many files were specified"},
      {10, "Too many recipients were specified"},
      {11, "A specified attachment was not found"},
      {12, "Attachment open failure"},
      {13, "Attachment write failure"},
      {14, "Unknown recipient"},
      {15, "Bad recipient type"},
      {16, "No messages"},
      {17, "Invalid message"},
      {18, "Text too large"},
      {19, "Invalid session"},
      {20, "Type not supported"},
      {21, "A recipient was specified ambiguously"},
      {22, "Message in use"},
      {23, "Network failure"},
      {24, "Invalid edit fields"},
      {25, "Invalid recipients"},
      {26, "Not supported"},
      {27, ""},
      {1000, ""},
  };
  // EXPECT keeps going after a mismatch, so the streamed code names each failing case.
  for (const auto& c : cases) EXPECT_STREQ(MapiErrorText(c.code), c.text) << "code " << c.code;
}

TEST(CheckMapiResult, PassesSuccessAndAcceptedAbortAndRaisesTheRest) {
  EXPECT_EQ(CheckMapiResult(0, false), 0);
  EXPECT_EQ(CheckMapiResult(0, true), 0);
  // Code 1 passes only with acceptUserAbort set; the same code without it appears among the
  // failures below.
  EXPECT_EQ(CheckMapiResult(1, true), 1);

  // Each failure expects the formatted message and an ErrorCode equal to the code. This includes 7
  // and -1, whose empty text leaves empty quotes.
  const struct {
    int code;
    bool accept;
    const char* message;
  } failures[] = {
      {1, false, "MAPI Error: (1) \"User abort\""},
      {2, true, "MAPI Error: (2) \"General MAPI failure\""},
      {7, true, "MAPI Error: (7) \"\""},
      {11, true, "MAPI Error: (11) \"A specified attachment was not found\""},
      {-1, false, "MAPI Error: (-1) \"\""},
  };
  for (const auto& f : failures) {
    try {
      CheckMapiResult(f.code, f.accept);
      // Reached only when nothing was thrown; an exception of another type escapes the catch and
      // fails the test.
      ADD_FAILURE() << "no error for code " << f.code;
    } catch (const EMclMapiError& e) {
      EXPECT_EQ(e.Message(), f.message);
      EXPECT_EQ(e.ErrorCode(), f.code);
    }
  }
}

TEST(EMclError, FamilyCarriesTheLibraryTexts) {
  const EMclMapiError index(MclTextId::IndexOutOfRange);
  EXPECT_EQ(index.Message(), "Index is out ot range");
  // An error built straight from an identifier keeps the default ErrorCode 0.
  EXPECT_EQ(index.ErrorCode(), 0);

  const EMclMapiError none(MclTextId::NoClientInstalled);
  EXPECT_EQ(none.Message(), "No Simple MAPI client installed, cannot send the message");

  // The 0 here is the ErrorCode, not a format argument; only the entry-point name fills the %s.
  const auto missing =
      EMclMapiError::CreateFromResourceFmt(MclTextId::FunctionNotExported, 0, "MAPISendMail");
  EXPECT_EQ(missing.Message(), "Function \"MAPISendMail\" is not exported by client");

  const auto key = EMclRegistryError::CreateFromResourceFmt(MclTextId::UnableToOpenKey,
                                                            "SOFTWARE\\Clients\\Mail");
  EXPECT_EQ(key.Message(), "Unable to open key \"SOFTWARE\\Clients\\Mail\" for read");
  // Binding the registry error as the base and casting it to fw::Exception shows that it belongs
  // to the same family.
  const EMclError& asBase = key;  // one family: caught as the base
  EXPECT_NE(dynamic_cast<const fw::Exception*>(&asBase), nullptr);
}

}  // namespace
}  // namespace mailbridge
