// Small free functions of the widget kit that need no window: integer and
// rectangle helpers, the delimited-substring reader and the text shortener.
// The window and drawing helpers that build on them are in sk_utils_win.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace setupkit {

// A rectangle; Right and Bottom are exclusive.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// A set of 8-bit characters.
class TCharSet {
 public:
  TCharSet() = default;
  // The set of the characters of `chars`.
  TCharSet(std::string_view chars) {  // NOLINT: sets are written as literals
    for (char c : chars) Include(c);
  }
  void Include(char c) { bits_[Index(c) / 64] |= uint64_t{1} << (Index(c) % 64); }
  bool Contains(char c) const { return (bits_[Index(c) / 64] >> (Index(c) % 64)) & 1u; }

 private:
  static unsigned Index(char c) { return static_cast<unsigned char>(c); }
  uint64_t bits_[4] = {};
};

// The larger of a and b; b when they are equal.
inline int32_t MaxOf(int32_t a, int32_t b) { return a > b ? a : b; }
// The smaller of a and b; b when they are equal.
inline int32_t MinOf(int32_t a, int32_t b) { return a < b ? a : b; }

inline int32_t RectWidthOf(const TRect& r) { return r.Right - r.Left; }
inline int32_t RectHeightOf(const TRect& r) { return r.Bottom - r.Top; }

// Reads the substring of s that starts at the 1-based position pos and runs up
// to (not including) the next delimiter or the end; pos then stands after that
// delimiter. Loop while pos <= s.size(): two adjacent delimiters give one empty
// substring, a trailing delimiter none after it. A pos past the end gives the
// empty text and stays; a pos below 1 is taken as 1.
std::string ExtractDelimited(std::string_view s, int32_t& pos, const TCharSet& delimiters);

// Measures the drawn width of a text in pixels.
using TTextWidth = std::function<int32_t(std::string_view)>;

// The text, shortened with "..." until width(result) <= maxWidth: the first
// form keeps all but two characters, each further one a character fewer, and
// the shortest is "..." alone, returned even when it does not fit. A text that
// fits comes back unchanged.
std::string ShortenTextToWidth(std::string_view text, const TTextWidth& width, int32_t maxWidth);

// The text of one of the kit's own messages, as it is shown.
inline std::string ResourceText(std::string_view text) { return std::string(text); }

// Moves r so that it lies within a screen of the given size, keeping its size;
// when r is larger than the screen its top-left corner stays on the screen.
void FitRectToScreenSize(TRect& r, int32_t screenWidth, int32_t screenHeight);

// The top-left corner that centres a window of the given size on the screen;
// a coordinate that would be negative (window larger than the screen) is 0.
void CenteredOrigin(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height,
                    int32_t& x, int32_t& y);

}  // namespace setupkit
