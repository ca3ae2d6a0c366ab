/*
 * Implements the window-free helpers. The delimited reader scans from a caller-held 1-based
 * position and moves that position past the delimiter it stops on. The shortener trims one
 * character per step, checking each step against a width measure the caller supplies. The two
 * placement routines fit or centre rectangles with plain integer arithmetic.
 */
#include "setupkit/sk_utils.h"

namespace setupkit {

std::string ExtractDelimited(std::string_view s, int32_t& pos, const TCharSet& delimiters) {
  if (pos < 1) pos = 1;
  const size_t len = s.size();
  size_t i = static_cast<size_t>(pos);
  const size_t start = i;
  while (i <= len && !delimiters.Contains(s[i - 1])) ++i;
  // The scan skipped i - start characters. For "a;;b" read from 1 it stops at i = 2, giving "a",
  // and pos becomes 3.
  std::string result = i > start ? std::string(s.substr(start - 1, i - start)) : std::string();
  if (i <= len) ++i;  // the delimiter is consumed
  pos = static_cast<int32_t>(i);
  return result;
}

std::string ShortenTextToWidth(std::string_view text, const TTextWidth& width, int32_t maxWidth) {
  std::string result(text);
  const int32_t len = static_cast<int32_t>(text.size());
  for (int32_t i = 1; i <= len && width(result) > maxWidth;) {
    ++i;
    result = std::string(text.substr(0, static_cast<size_t>(MaxOf(0, len - i)))) + "...";
  }
  return result;
}

void FitRectToScreenSize(TRect& r, int32_t screenWidth, int32_t screenHeight) {
  // The right edge is fixed before the left. A span wider than the screen therefore ends with lo =
  // 0 and hi beyond size.
  auto fit = [](int32_t& lo, int32_t& hi, int32_t size) {
    if (hi > size) {
      lo -= hi - size;
      hi = size;
    }
    if (lo < 0) {
      hi -= lo;
      lo = 0;
    }
  };
  fit(r.Left, r.Right, screenWidth);
  fit(r.Top, r.Bottom, screenHeight);
}

void CenteredOrigin(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height,
                    int32_t& x, int32_t& y) {
  x = MaxOf(0, (screenWidth - width) / 2);
  y = MaxOf(0, (screenHeight - height) / 2);
}

}  // namespace setupkit
