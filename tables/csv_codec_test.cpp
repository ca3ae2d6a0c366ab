// The text format's codecs and its line, token and comma-text readers.
#include "tables/csv_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "framework/core/streams.h"

namespace tables {
namespace {

using namespace std::string_literals;

// Each special character becomes a percent pair: the percent sign doubles, and carriage return,
// line feed and NUL each take a letter or digit. The string literal suffix keeps the embedded NUL
// in the input.
TEST(CsvCodec, EscapeAndUnescape) {
  EXPECT_EQ(EscapeCsvText("50 %\r\n\0x"s), "50 %%%c%n%0x");
  EXPECT_EQ(EscapeCsvText("plain"), "plain");
  EXPECT_EQ(UnescapeCsvText("50 %%%c%n%0x"), "50 %\r\n\0x"s);
  // A dangling percent sign never comes from the writer; it is dropped.
  EXPECT_EQ(UnescapeCsvText("a%"), "a");
}

TEST(CsvCodec, BinaryEncodingVectors) {
  // Three zero bytes give four characters, and the size check below follows (4n+2)/3: n = 3 gives
  // 14/3 = 4, and n = 1 gives 2, as in the two-character result for one byte.
  EXPECT_EQ(EncodeCsvBinary("\0\0\0"s), "    ");
  EXPECT_EQ(EncodeCsvBinary("\xFF"), std::string({95, 35}));
  for (std::size_t n = 0; n <= 7; ++n) EXPECT_EQ(EncodeCsvBinary(std::string(n, 'x')).size(), (4 * n + 2) / 3);
  // The fixed seed makes the 200 random round trips the same on every run; every encoded character
  // must fall in 32..95 and decode back to the exact bytes.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(rng() % 40, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    const std::string text = EncodeCsvBinary(bytes);
    for (unsigned char c : text) ASSERT_TRUE(c >= 32 && c <= 95);
    ASSERT_EQ(DecodeCsvBinary(text), bytes);
  }
}

TEST(CsvCodec, QuoteAndUnquote) {
  EXPECT_EQ(QuoteCsvValue("a\"b", '"'), "\"a\"\"b\"");
  EXPECT_EQ(QuoteCsvValue("it's", '\''), "'it''s'");
  EXPECT_EQ(QuoteCsvValue("x,y", '\0'), "x,y");
  EXPECT_EQ(UnquoteCsvValue("\"a\"\"b\",rest", '"'), "a\"b");
  // Text that does not start with the quote gives an empty result, while a NUL quote character
  // returns the text unchanged.
  EXPECT_EQ(UnquoteCsvValue("no quote", '"'), "");
  EXPECT_EQ(UnquoteCsvValue("as is", '\0'), "as is");
}

// Reads tokens until pos reaches the end, so a trailing comma ends the last token without adding
// an empty one: the quoted line below gives five tokens.
std::vector<TorvCsvToken> Tokens(const std::string& line, char quote) {
  std::vector<TorvCsvToken> out;
  std::size_t pos = 0;
  while (pos < line.size()) out.push_back(ReadCsvToken(line, pos, quote, ',', ','));
  return out;
}

TEST(CsvCodec, TokensQuotedAndUnquoted) {
  auto quoted = Tokens("\"a\",,\"\",\"x\"\"y\",junk,", '"');
  ASSERT_EQ(quoted.size(), 5u);
  EXPECT_EQ(quoted[0].Text, "a");
  EXPECT_FALSE(quoted[0].IsNull);
  // Nothing between two commas is null, while an empty quoted pair is a non-null empty text.
  EXPECT_TRUE(quoted[1].IsNull);
  EXPECT_FALSE(quoted[2].IsNull);
  EXPECT_EQ(quoted[2].Text, "");
  EXPECT_EQ(quoted[3].Text, "x\"y");
  EXPECT_TRUE(quoted[4].IsNull);  // unquoted text is no value in quoted mode
  auto plain = Tokens("a,,b", '\0');
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0].Text, "a");
  EXPECT_TRUE(plain[1].IsNull);
  EXPECT_EQ(plain[2].Text, "b");
}

TEST(CsvCodec, LinesSkipRunsOfEndsAndCrossBlocks) {
  const std::string longLine(9000, 'q');
  // A NUL inside the run of line ends is skipped with it, a lone carriage return ends a line, and
  // the last line needs no end; the 9000-character line must come back whole.
  const std::string text = "\r\none\r\n\r\n\0two\n"s + longLine + "\rlast";
  fw::TMemoryStream s;
  s.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
  s.SetPosition(0);
  TorvCsvLineReader reader(s);
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", longLine, "last"}));
}

TEST(CsvCodec, CommaText) {
  EXPECT_EQ(SplitCommaText("String,20,\"Name, full\",\"\",10,REQ"),
            (std::vector<std::string>{"String", "20", "Name, full", "", "10", "REQ"}));
  // Blanks separate unquoted items as commas do, and blanks beside a comma add no empty item.
  EXPECT_EQ(SplitCommaText("a b , c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitCommaText("\"x\"\"y\""), (std::vector<std::string>{"x\"y"}));
  // A second quote character quotes items as the double quote does.
  EXPECT_EQ(SplitCommaText("'a; b','it''s',\"c d\",DESC", '\''),
            (std::vector<std::string>{"a; b", "it's", "c d", "DESC"}));
  // With NUL as the second quote the apostrophe is plain text, so only the blank splits the item
  // and the semicolon stays in it.
  EXPECT_EQ(SplitCommaText("'a; b'", '\0'), (std::vector<std::string>{"'a;", "b'"}));
}

}  // namespace
}  // namespace tables
