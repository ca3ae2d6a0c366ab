#include "mailer/parameter_grammar.h"

#include <gtest/gtest.h>

#include "framework/core/char_tables.h"
#include "framework/core/text_1250.h"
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
      {"?A=" + longText + "?A ", {{"A", cut, true}}},
      {"?A=" + cut + "?A ", {{"A", cut, false}}},
      {"?" + longText + "=v?" + longText + " ", {{std::string(255, 'X'), "v"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.joined), c.rows) << "joined: " << c.joined;
  }
}

// Upper case for the tests: what 1250 holds by its tables, anything else
// unchanged.
std::u16string WideUpper(std::u16string_view text) {
  std::u16string upper;
  for (char16_t c : text) {
    const std::string narrow = fw::Cp1250FromWide(std::u16string(1, c));
    upper += narrow == "?" && c != u'?' ? c : fw::WideFrom1250(fw::AnsiUpperCase(narrow))[0];
  }
  return upper;
}

// Characters 1250 lacks stay inside their value as "?" and never start or
// close a pair; the field size counts the 1250 characters.
TEST(ParseParameters, ReadsTheWideCommandLineAndConvertsEachText) {
  const std::u16string longText(300, u'\u0416');
  struct Case {
    std::u16string raw;
    Rows rows;
  } cases[] = {
      {u"v \"?SUBJECT=Cena \u0416 100 K\u010D?SUBJECT\" ?BODY=x?BODY",
       {{"SUBJECT", "Cena ? 100 Kč"}, {"BODY", "x"}}},
      {u"v ?SUBJECT=\u0416\u0416?SUBJECT", {{"SUBJECT", "??"}}},
      {u"v \"?BODY=Cen\u00EDk \u2193Body?BODY\"", {{"BODY", "Ceník ?Body"}}},
      {u"v ?p\u0159\u00EDjemce\u0416=a@b.cz?P\u0158\u00CDJEMCE\u0416", {{"PŘÍJEMCE?", "a@b.cz"}}},
      {u"v ?A=" + longText + u"?A", {{"A", std::string(255, '?'), true}}},
      {u"v ?A=\u0416=1?a ?B=2?B", {{"A", "?=1"}, {"B", "2"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseParameters(JoinArguments(SplitCommandLine(c.raw)), WideUpper), c.rows)
        << fw::Utf8FromUtf16(c.raw);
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
