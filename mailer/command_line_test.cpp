#include "mailer/command_line.h"

#include <gtest/gtest.h>

#include "framework/core/text_1250.h"

namespace mailer {
namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheProgramArgumentRules) {
  struct Case {
    std::string raw;
    Args args;
  } cases[] = {
      {"vamblo.exe", {"vamblo.exe"}},
      {"", {}},
      {"v  a\t\tb \r\n c", {"v", "a", "b", "c"}},
      {"v a\x01" "b\x1f" "c", {"v", "a", "b", "c"}},
      {"\"C:\\Program Files\\vamblo.exe\" x", {"C:\\Program Files\\vamblo.exe", "x"}},
      {"v \"?SUBJECT=Faktura   12?SUBJECT\"", {"v", "?SUBJECT=Faktura   12?SUBJECT"}},
      // Quotes anywhere in an argument are dropped; the stretch keeps its blanks.
      {"v a\"b c\"d", {"v", "ab cd"}},
      // A backslash is an ordinary character, also before a quote.
      {"v a\\\"b c", {"v", "a\\b c"}},
      {"v C:\\dir\\ x", {"v", "C:\\dir\\", "x"}},
      // An empty quoted pair at the start of an argument is no argument.
      {"v \"\" x", {"v", "x"}},
      {"v \"\"", {"v"}},
      {"v \"\" \"\"\"\" \"\"", {"v"}},
      {"v \"\"a", {"v", "a"}},
      {"v a\"\"", {"v", "a"}},
      {"v \"", {"v"}},
      // Bytes above 127 (Czech letters in 1250) are text, not separators.
      {"v Dobrý\xA0" "den", {"v", "Dobrý\xA0" "den"}},
      {std::string("v a\0b c", 7), {"v", "a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.raw), c.args) << "raw: " << c.raw;
    // The line as the system received it splits by the same rules.
    std::vector<std::u16string> wide;
    for (const std::string& arg : c.args) wide.push_back(fw::WideFrom1250(arg));
    EXPECT_EQ(SplitCommandLine(fw::WideFrom1250(c.raw)), wide) << "raw: " << c.raw;
  }
}

TEST(JoinArguments, PutsOneBlankAfterEachArgumentButTheProgramName) {
  EXPECT_EQ(JoinArguments(Args{}), "");
  EXPECT_EQ(JoinArguments(Args{"v"}), "");
  EXPECT_EQ(JoinArguments(Args{"v", "?SUBJECT=Faktura", "12?SUBJECT"}), "?SUBJECT=Faktura 12?SUBJECT ");
  EXPECT_EQ(JoinArguments(std::vector<std::u16string>{u"v", u"?A=\u0416", u"x?A"}), u"?A=\u0416 x?A ");
  EXPECT_EQ(JoinArguments(SplitCommandLine("v   a   b")), "a b ");
}

}  // namespace
}  // namespace mailer
