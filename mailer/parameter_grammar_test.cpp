#include "mailer/parameter_grammar.h"

#include <gtest/gtest.h>

#include "framework/core/char_tables.h"
#include "mailer/command_line.h"

namespace mailer {
namespace {

using Rows = std::vector<TParameterRow>;

Rows Parse(std::string_view joined) { return ParseParameters(joined, fw::AnsiUpperCase); }

TEST(ParseParameters, ReadsThePairsOfTheJoinedLine) {
  const std::string longText(300, 'x');
  const std::string cut(255, 'x');
  struct Case {
    std::string joined;
    Rows rows;
  } cases[] = {
      {"", {}},
      {"hello ", {}},
      {"?recipient=X?Recipient ", {{"RECIPIENT", "X"}}},
      {"?SUBJECT=Faktura 12?SUBJECT ", {{"SUBJECT", "Faktura 12"}}},
      {"?SUBJECT=Faktura   12?SUBJECT ", {{"SUBJECT", "Faktura   12"}}},
      // Text before a pair is skipped while it holds no "=".
      {"x ?BODY=Hi?BODY ", {{"BODY", "Hi"}}},
      // An "=" before the next "?" ends the parse.
      {"a=1 ?BODY=Hi?BODY ", {}},
      {"?A=1?A b=2 ?C=3?C ", {{"A", "1"}}},
      // A pair without its closing marker is dropped and ends the parse.
      {"?A=1?A ?B=2 ", {{"A", "1"}}},
      {"?A=1 ", {}},
      {"?A ", {}},
      // Values hold "=" and "?"; the first closing marker in any case ends them.
      {"?A=x=y?z?A ", {{"A", "x=y?z"}}},
      {"?A=is ?apple?A ", {{"A", "is "}}},
      {"?A=?A ", {{"A", ""}}},
      {"?=x? ", {{"", "x"}}},
      {"?A=1?A ?a=2?A ", {{"A", "1"}, {"A", "2"}}},
      {"?příjemce=Žluťoučký kůň?PŘÍJEMCE ", {{"PŘÍJEMCE", "Žluťoučký kůň"}}},
      {"?ťava=1?ŤAVA ", {{"ŤAVA", "1"}}},
      {"?A=" + longText + "?A ", {{"A", cut}}},
      {"?" + longText + "=v?" + longText + " ", {{std::string(255, 'X'), "v"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.joined), c.rows) << "joined: " << c.joined;
  }
}

TEST(ParseParameters, ReadsARealCommandLine) {
  const std::string raw =
      "C:\\vamblo.exe \"?RECIPIENT=a@b.cz?RECIPIENT\" \"?SUBJECT=Faktura\" \"12?SUBJECT\" "
      "\"?BODY=Dobrý den?BODY\" \"?ATTACHMENT=C:\\temp\\f 1.pdf?ATTACHMENT\"";
  const Rows expected = {{"RECIPIENT", "a@b.cz"},
                         {"SUBJECT", "Faktura 12"},
                         {"BODY", "Dobrý den"},
                         {"ATTACHMENT", "C:\\temp\\f 1.pdf"}};
  EXPECT_EQ(Parse(JoinArguments(SplitCommandLine(raw))), expected);
}

}  // namespace
}  // namespace mailer
