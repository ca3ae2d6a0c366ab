/*
 * Turns single values to and from the text form, and reads that text back as lines, tokens and
 * comma lists. The value functions are pure transforms. TorvCsvLineReader refills a fixed block
 * from the stream through Fill whenever ReadLine runs out of bytes, so a line may span blocks.
 * ReadCsvToken takes a position the caller keeps, to walk one line token by token.
 */
#include "tables/csv_codec.h"

#include "framework/core/streams.h"

namespace tables {

std::string EscapeCsvText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\0': out += "%0"; break;
      case '\n': out += "%n"; break;
      case '\r': out += "%c"; break;
      case '%': out += "%%"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeCsvText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' as the last character ends the loop, so it is dropped.
    if (++i >= text.size()) break;
    switch (text[i]) {
      case '%': out += '%'; break;
      case '0': out += '\0'; break;
      case 'c': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: break;  // never written: the pair is dropped
    }
  }
  return out;
}

std::string EncodeCsvBinary(std::string_view bytes) {
  std::string out;
  // Worked example: 1 byte gives 8 bits, so two characters and (4 + 2) / 3 = 2; 3 bytes give 24
  // bits, so four characters and (12 + 2) / 3 = 4.
  out.reserve((4 * bytes.size() + 2) / 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (unsigned char b : bytes) {
    // Unwritten bits sit at the low end and each new byte goes above them; held never exceeds 13,
    // so 32 bits are enough.
    bits |= static_cast<std::uint32_t>(b) << held;
    held += 8;
    while (held >= 6) {
      out += static_cast<char>((bits & 63u) + 32);
      bits >>= 6;
      held -= 6;
    }
  }
  // The last partial group is written with zero high bits.
  if (held > 0) out += static_cast<char>((bits & 63u) + 32);
  return out;
}

std::string DecodeCsvBinary(std::string_view text) {
  std::string out;
  out.reserve(3 * text.size() / 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (unsigned char c : text) {
    // Each character is shifted down by 32 and masked to six bits, so characters outside 32..95
    // wrap instead of failing. Two characters give 12 bits: one byte, and the 4 bits left over are
    // dropped.
    bits |= (static_cast<std::uint32_t>(c - 32) & 63u) << held;
    held += 6;
    if (held >= 8) {
      out += static_cast<char>(bits & 255u);
      bits >>= 8;
      held -= 8;
    }
  }
  return out;
}

std::string QuoteCsvValue(std::string_view text, char quote) {
  if (quote == '\0') return std::string(text);
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (char c : text) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

std::string UnquoteCsvValue(std::string_view text, char quote) {
  if (quote == '\0') return std::string(text);
  std::string out;
  // A text that does not start with the quote has no value.
  if (text.empty() || text[0] != quote) return out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        out += quote;
        ++i;
        continue;
      }
      // A single quote closes the value, and anything after it is ignored.
      break;
    }
    out += text[i];
  }
  return out;
}

// ---- lines ----------------------------------------------------------------------

namespace {
constexpr std::size_t kBlockSize = 8192;
bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }
}  // namespace

TorvCsvLineReader::TorvCsvLineReader(fw::TStream& stream, ProgressFn progress)
    : stream_(stream), progress_(std::move(progress)), block_(kBlockSize) {}

bool TorvCsvLineReader::Fill() {
  if (eof_) return false;
  const std::int32_t n = stream_.Read(block_.data(), static_cast<std::int32_t>(kBlockSize));
  pos_ = 0;
  // A negative result from Read counts as nothing read, which marks the end of the stream.
  count_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (count_ == 0) {
    eof_ = true;
    return false;
  }
  // Progress is reported on every 100th block; an unknown or zero size reports 0 rather than
  // dividing by it.
  if (++blocks_ % 100 == 0 && progress_) {
    const std::int64_t size = stream_.Size();
    progress_(size > 0 ? static_cast<int>(stream_.Position() * 100 / size) : 0);
  }
  return true;
}

bool TorvCsvLineReader::ReadLine(std::string& line) {
  line.clear();
  // Skip the ends left from the line before (and any run of them).
  for (;;) {
    // Line ends at the very end of the stream give no line, so false is returned.
    if (pos_ >= count_ && !Fill()) return false;
    if (!IsLineEnd(block_[pos_])) break;
    ++pos_;
  }
  for (;;) {
    std::size_t start = pos_;
    while (pos_ < count_ && !IsLineEnd(block_[pos_])) ++pos_;
    line.append(block_.data() + start, pos_ - start);
    // The loop stopped on a line end inside the block; it is left for the next call's skip loop.
    if (pos_ < count_) return true;
    // Running out of block bytes means the line continues in the next block; at the end of the
    // stream the partial line is still returned.
    if (!Fill()) return true;
  }
}

// ---- tokens ---------------------------------------------------------------------

TorvCsvToken ReadCsvToken(std::string_view line, std::size_t& pos, char quote, char fieldDelimiter,
                          char recordDelimiter) {
  TorvCsvToken token;
  auto isDelimiter = [&](char c) {
    // A delimiter of 0 is turned off, so NUL in the line is then ordinary text.
    return (c == fieldDelimiter && fieldDelimiter != '\0') || (c == recordDelimiter && recordDelimiter != '\0');
  };
  if (quote == '\0') {
    const std::size_t start = pos;
    while (pos < line.size() && !isDelimiter(line[pos])) ++pos;
    token.Text.assign(line.substr(start, pos - start));
    token.IsNull = token.Text.empty();
    // Only one delimiter is consumed, so two in a row give an empty, null token.
    if (pos < line.size()) ++pos;
    return token;
  }
  while (pos < line.size()) {
    const char c = line[pos];
    if (isDelimiter(c)) {
      ++pos;
      // A delimiter reached before any quote leaves the token null.
      return token;
    }
    if (c == quote) {
      token.IsNull = false;
      ++pos;
      for (;;) {
        std::size_t start = pos;
        while (pos < line.size() && line[pos] != quote) ++pos;
        token.Text.append(line.substr(start, pos - start));
        if (pos >= line.size()) {
          token.Unclosed = true;  // the rest is the value, as far as it goes
          return token;
        }
        ++pos;
        if (pos < line.size() && line[pos] == quote) {
          token.Text += quote;
          ++pos;
          continue;
        }
        break;
      }
      if (pos < line.size()) ++pos;  // the delimiter after the closing quote
      return token;
    }
    ++pos;  // characters outside quotes are no value
  }
  // The line ended before any quote or delimiter, so the token stays null.
  return token;
}

// ---- comma text -------------------------------------------------------------------

std::vector<std::string> SplitCommaText(std::string_view text, char quote) {
  std::vector<std::string> items;
  // Any character at or below the space counts as blank, control characters included.
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t pos = 0;
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  while (pos < text.size()) {
    std::string item;
    // A double quote always opens a quoted item, whatever `quote` is.
    if (text[pos] == '"' || (quote != '\0' && text[pos] == quote)) {
      const char q = text[pos];
      ++pos;
      while (pos < text.size()) {
        if (text[pos] == q) {
          if (pos + 1 < text.size() && text[pos + 1] == q) {
            item += q;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item += text[pos++];
      }
    } else {
      while (pos < text.size() && text[pos] != ',' && !isBlank(text[pos])) item += text[pos++];
    }
    items.push_back(std::move(item));
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    // Example "a,,b": the second comma starts an unquoted item that reads nothing, so the result
    // is "a", "", "b".
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      while (pos < text.size() && isBlank(text[pos])) ++pos;
      // A comma at the very end leaves one empty item behind it.
      if (pos >= text.size()) items.emplace_back();
    }
  }
  return items;
}

}  // namespace tables
