/*
 * Tests the setup rules against tables of inputs and expected results. The cases cover identifier
 * splitting and its conversion errors, placeholder replacement in mixed case and with non-ASCII
 * text, the common-folder path, and the run decision read from INI files written to a temp path of
 * the process.
 */
#include "setup/setup_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "framework/core/exceptions.h"
#include "testing/temp_path.h"

namespace setup {
namespace {

TEST(SplitIDPrintText, TakesOnlyPiecesEndedBySemicolon) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> ids;
  };
  // "12;34" gives only 12 because 34 has no closing ';'. The 32-bit limits pass, and "  0012"
  // shows that leading blanks and zeros are accepted in text without ';'.
  const Case cases[] = {
      {"12", {12}},          {"12;", {12}},           {"12;34", {12}},
      {"12;34;", {12, 34}},  {"-5;", {-5}},           {"2147483647;", {2147483647}},
      {" +7; -2147483648;", {7, -2147483647 - 1}},    {"  0012", {12}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitIDPrintText(c.text), c.ids) << c.text;
}

TEST(SplitIDPrintText, RaisesTheConversionErrorForABadPiece) {
  // Each text has a piece that is no decimal 32-bit integer: empty text, an empty piece, values
  // just past the 32-bit limits, hex forms, a blank before the ';', an exponent, or a lone sign.
  for (const char* text : {"", "12;;", "x;", "2147483648;", "-2147483649;", ";", "abc", "$FFFFFFFF;0x10;",
                           "0x10;", "$10", "0X1F", "12 ;", "1e3;", "+;"}) {
    EXPECT_THROW(SplitIDPrintText(text), fw::EConvertError) << text;
  }
  // The error message quotes the failing piece as it stands, here the second piece.
  try {
    SplitIDPrintText("12;$FFFFFFFF;");
    FAIL();
  } catch (const fw::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'$FFFFFFFF' is not a valid integer value");
  }
}

TEST(ReplaceExePathPlaceholder, ReplacesEveryOccurrenceInAnyCaseOnce) {
  struct Case {
    const char* text;
    const char* exePath;
    const char* result;
  };
  const Case cases[] = {
      {"%QX_EXEFILEPATH%\\vamblo.exe", "C:\\P", "C:\\P\\vamblo.exe"},
      {"%qx_exefilepath%\\a %Qx_ExeFilePath%\\b", "D:", "D:\\a D:\\b"},
      {"no placeholder", "C:\\P", "no placeholder"},
      {"%QX_EXEFILEPATH%x", "", "x"},
      // The replacement is not scanned again.
      {"%QX_EXEFILEPATH%", "%QX_EXEFILEPATH%", "%QX_EXEFILEPATH%"},
      {"ěšč %QX_EXEFILEPATH% ŘŽ", "Ý", "ěšč Ý ŘŽ"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceExePathPlaceholder(c.text, c.exePath), c.result) << c.text;
}

TEST(HostCommonFilePath, BuildsUnderProgramFilesAndNeverUnderTheDriveRoot) {
  EXPECT_EQ(HostCommonFilePath("C:\\Program Files", "setup.ini"),
            "C:\\Program Files\\CIGLER SOFTWARE\\Common Files\\setup.ini");
  EXPECT_EQ(HostCommonFilePath("C:\\Program Files\\", "mon2kdbe.dll"),
            "C:\\Program Files\\CIGLER SOFTWARE\\Common Files\\mon2kdbe.dll");
  EXPECT_EQ(HostCommonFilePath("", "mon2kdbe.dll"), "");
}

TEST(ReadRunDecision, FollowsLastSelectToItsRunKey) {
  struct Case {
    const char* ini;  // nullptr: no file
    bool run;
  };
  // The cases cover the default with no file, LASTSELECT redirecting to another RUNPRNEXP key, and
  // values that are no integer falling back to true. "0x0" reads as zero and so gives false.
  const Case cases[] = {
      {nullptr, true},
      {"[MAIN]\n", true},
      {"[MAIN]\nRUNPRNEXP1=0\n", false},
      {"[MAIN]\nLASTSELECT=3\nRUNPRNEXP3=0\nRUNPRNEXP1=1\n", false},
      {"[MAIN]\nLASTSELECT=3\nRUNPRNEXP1=0\n", true},  // RUNPRNEXP3 absent
      {"[MAIN]\nRUNPRNEXP1=abc\n", true},               // no integer: the default
      {"[MAIN]\nRUNPRNEXP1=false\n", true},
      {"[MAIN]\nRUNPRNEXP1=0x0\n", false},
      {"[MAIN]\nRUNPRNEXP1=7\n", true},
      {"[MAIN]\nLASTSELECT=abc\nRUNPRNEXP1=0\n", false},  // LASTSELECT falls back to 1
  };
  const std::string path = ::testing::ProcessTempPath("o1_run_decision.ini").string();
  for (const Case& c : cases) {
    // The file is removed before each case, so a case without INI text really runs with no file
    // rather than with the previous case's file.
    std::remove(path.c_str());
    if (c.ini) std::ofstream(path) << c.ini;
    EXPECT_EQ(ReadRunDecision(fw::TIniFile(path)), c.run) << (c.ini ? c.ini : "(no file)");
  }
  // Removes the last case's file so nothing is left in the temp folder.
  std::remove(path.c_str());
}

}  // namespace
}  // namespace setup
