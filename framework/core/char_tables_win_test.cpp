// The native 1250 tables against the platform's own answers for every byte,
// under the Czech locale the tests run in.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/core/char_tables.h"
#include "framework/core/char_tables_1250.h"

namespace {

TEST(CharTablesWin, NativeTablesAgreeWithThePlatform) {
  ASSERT_EQ(GetACP(), 1250u);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    WORD type = 0;
    ASSERT_TRUE(GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &c, 1, &type));
    EXPECT_EQ(fw::CharType1250(c), type);
    EXPECT_EQ(fw::CharTypeOf(c), type);
    char upper = c, lower = c;
    CharUpperBuffA(&upper, 1);
    CharLowerBuffA(&lower, 1);
    EXPECT_EQ(fw::UpperChar1250(c), upper);
    EXPECT_EQ(fw::LowerChar1250(c), lower);
    EXPECT_EQ(fw::AnsiUpperChar(c), upper);
    EXPECT_EQ(fw::AnsiLowerChar(c), lower);
  }
}

}  // namespace
