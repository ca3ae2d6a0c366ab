// The value codecs and the line, token and comma-text readers of the table's
// comma-separated text format. All work on 8-bit text; none keeps state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {
class TStream;
}

namespace tables {

// '%' becomes "%%", NUL "%0", LF "%n", CR "%c"; everything else is copied.
std::string EscapeCsvText(std::string_view text);
// The inverse of EscapeCsvText. A '%' before any other character, or at
// the end, is dropped together with that character.
std::string UnescapeCsvText(std::string_view text);
// Six bits per character, least significant bit of the first byte first,
// each plus 32: (4n + 2) / 3 characters in the range 32..95.
std::string EncodeCsvBinary(std::string_view bytes);
// The inverse: m characters give 3m / 4 bytes; left-over bits are dropped.
std::string DecodeCsvBinary(std::string_view text);
// The text in quote characters with inner quotes doubled; quote 0: unchanged.
std::string QuoteCsvValue(std::string_view text, char quote);
// The value of a quoted text (doubled quotes taken as one, up to the
// closing quote); a text not beginning with the quote gives "". Quote 0:
// unchanged.
std::string UnquoteCsvValue(std::string_view text, char quote);

// Reads a stream as lines in 8192-byte blocks. CR, LF and NUL end a line;
// runs of them count as one end, so no line is empty.
class TorvCsvLineReader {
 public:
  // Called after every 100th block with the stream position as a percentage.
  using ProgressFn = std::function<void(int percentage)>;
  // REQUIRES: stream outlives the reader; reading starts at its position.
  TorvCsvLineReader(fw::TStream& stream, ProgressFn progress = {});
  TorvCsvLineReader(const TorvCsvLineReader&) = delete;
  TorvCsvLineReader& operator=(const TorvCsvLineReader&) = delete;
  // The next line into `line`; false when none is left.
  bool ReadLine(std::string& line);

 private:
  bool Fill();

  fw::TStream& stream_;
  ProgressFn progress_;
  std::vector<char> block_;
  std::size_t pos_ = 0;    // next unread byte of block_
  std::size_t count_ = 0;  // valid bytes in block_
  std::int64_t blocks_ = 0;
  bool eof_ = false;
};

// One token of a record line.
struct TorvCsvToken {
  std::string Text;
  bool IsNull = true;
  bool Unclosed = false;  // a quoted value the line ends in before its closing quote
};

// Reads the token at `pos` of `line` and moves `pos` past it and its
// delimiter. With a quote character only quoted values carry text; an empty
// position between delimiters is null. Without one (quote 0) the token runs
// to the next delimiter and is null when empty.
// REQUIRES: pos <= line.size().
TorvCsvToken ReadCsvToken(std::string_view line, std::size_t& pos, char quote, char fieldDelimiter,
                          char recordDelimiter);

// Splits comma text: items separated by commas or blanks, an item in double
// quotes may hold both (a doubled quote stands for one). `quote`, when not
// 0, quotes items the same way beside the double quote.
std::vector<std::string> SplitCommaText(std::string_view text, char quote = '"');

}  // namespace tables
