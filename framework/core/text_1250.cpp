/*
 * Converts between Windows-1250 bytes, UTF-16 and UTF-8. Bytes below 0x80 pass through unchanged;
 * the upper half maps through kHighHalf, and the reverse direction searches that table, falling
 * back to '?'. UTF-8 is written by AppendUtf8 and read by DecodeUtf8, which reports each malformed
 * byte as an empty optional so each caller can put '?' in its place. Cp1250FromUtf8 passes through
 * UTF-16 before reaching 1250.
 */
#include "framework/core/text_1250.h"

#include <array>
#include <cstdint>
#include <optional>

namespace fw {
namespace {

// Code points of bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,};

// The code point's range picks one to four bytes; for 0x4E2D, below 0x10000, the bytes are 0xE0|4,
// 0x80|0x38 and 0x80|0x2D, that is E4 B8 AD.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char16_t UnicodeOf1250(unsigned char c) {
  // Byte 0x80 reads kHighHalf[0] and byte 0xFF the last entry.
  return c < 0x80 ? static_cast<char16_t>(c) : kHighHalf[c - 0x80];
}

WideString WideFrom1250(std::string_view text) {
  WideString out;
  // One UTF-16 unit per byte, so this reserve is exact.
  out.reserve(text.size());
  for (char c : text) out.push_back(UnicodeOf1250(static_cast<unsigned char>(c)));
  return out;
}

std::string Cp1250FromWide(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t w : text) {
    if (w < 0x80) {
      out.push_back(static_cast<char>(w));
      continue;
    }
    // Each unit of 0x80 and above is looked up in the 128 entries; a match at position i gives
    // byte 0x80 + i, and any unit not found, surrogates included, stays '?'.
    char mapped = '?';
    for (size_t i = 0; i < kHighHalf.size(); ++i) {
      if (kHighHalf[i] == w) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    out.push_back(mapped);
  }
  return out;
}

std::string Utf8From1250(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Every 1250 byte maps below 0x10000, so each takes at most three UTF-8 bytes.
  for (char c : text) AppendUtf8(out, UnicodeOf1250(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// Calls emit with each code point of the UTF-8 text, or with none for each
// byte of a malformed or overlong sequence.
template <typename Emit>
void DecodeUtf8(std::string_view text, Emit emit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the count of continuation bytes; a continuation byte or 0xF8
    // and above as a lead gives -1.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // The lead's own payload bits seed the code point.
    std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
    // The whole sequence must fit in the text before any continuation byte is read.
    bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    // A longer form than the code point needs is no UTF-8: it could hide a
    // line break or a NUL from a reader of the bytes.
    constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    // Only reached with extra at 0 or more, so kLeast is never indexed with -1. C0 80 decodes to
    // 0, below 0x80, and is rejected; the next pass then meets 80 alone as a lead and rejects it
    // too, giving two reports. Surrogate code points pass this check, which lets a lone half come
    // back in Utf16FromUtf8.
    if (ok && (cp < kLeast[extra] || cp > 0x10FFFF)) ok = false;
    if (!ok) {
      emit(std::optional<std::uint32_t>());
      // Moving on by one byte lets the next pass try a fresh lead at the following byte.
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    emit(std::optional<std::uint32_t>(cp));
  }
}

}  // namespace

std::string Cp1250FromUtf8(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  // Code points beyond the 16-bit plane have no 1250 form anyway.
  DecodeUtf8(text, [&](std::optional<std::uint32_t> cp) {
    // A four-byte sequence gives one '?' here, not one per byte.
    wide += cp && *cp < 0x10000 ? static_cast<char16_t>(*cp) : u'?';
  });
  return Cp1250FromWide(wide);
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t w = text[i];
    // A pair needs a high half directly followed by a low half; a high half at the end or before
    // anything else stays alone.
    const bool pair = w >= 0xD800 && w < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] < 0xE000;
    if (pair) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
      AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(w) - 0xD800) << 10) + (text[++i] - 0xDC00u));
    } else {
      // A lone surrogate is encoded like any other unit below 0x10000, as three bytes.
      AppendUtf8(out, w);
    }
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  DecodeUtf8(text, [&](std::optional<std::uint32_t> cp) {
    if (!cp) {
      out += u'?';
    } else if (*cp < 0x10000) {
      out += static_cast<char16_t>(*cp);
    } else {
      // The reverse of the pairing: 0x1F600 - 0x10000 = 0xF600 splits into high 0xD83D and low
      // 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((*cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF));
    }
  });
  return out;
}

}  // namespace fw
