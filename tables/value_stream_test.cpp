// The tagged value stream and the 80-bit extended codec.
#include "tables/value_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include "framework/core/exceptions.h"
#include "framework/core/streams.h"
#include "tables/extended80.h"

namespace tables {
namespace {

// Runs f against a fresh writer on a memory stream and flushes, so that the buffered bytes reach
// the stream. It returns everything written as a string.
std::string Written(const std::function<void(TorvValueWriter&)>& f) {
  fw::TMemoryStream s;
  TorvValueWriter w(s);
  f(w);
  w.Flush();
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

TEST(ValueStream, IntegerTakesTheSmallestTag) {
  // The size counts the tag. For example, 128 is outside int8, so it takes tag 3 and 3 bytes;
  // 32768 is outside int16, so it takes tag 4 and 5 bytes. Each value is also read back.
  const struct { std::int32_t v; std::uint8_t tag; std::size_t size; } cases[] = {
      {100, 2, 2}, {-128, 2, 2}, {127, 2, 2}, {128, 3, 3}, {-129, 3, 3}, {1000, 3, 3},
      {32767, 3, 3}, {32768, 4, 5}, {-32769, 4, 5}};
  for (const auto& c : cases) {
    const std::string bytes = Written([&](TorvValueWriter& w) { w.WriteInteger(c.v); });
    ASSERT_EQ(bytes.size(), c.size) << c.v;
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), c.tag) << c.v;
    fw::TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // The reader reads from the stream's current position and takes its size at construction, so
    // the position is reset before the reader is made.
    s.SetPosition(0);
    TorvValueReader r(s);
    EXPECT_EQ(r.ReadInteger(), c.v);
  }
}

TEST(ValueStream, TextTags) {
  // 255 bytes is the longest length one byte holds, giving tag 6; 300 bytes needs tag 12.
  EXPECT_EQ(Written([](TorvValueWriter& w) { w.WriteText(std::string(255, 'a')); })[0], 6);
  EXPECT_EQ(Written([](TorvValueWriter& w) { w.WriteText(std::string(300, 'a')); })[0], 12);
  const std::string czech = Written([](TorvValueWriter& w) { w.WriteText("Příliš"); });
  EXPECT_EQ(czech[0], 20);
  // Bytes keep their form, also the ones 1250 leaves undefined.
  const std::string raw("\x81\x83\x88\x90\x98", 5);
  const std::string bytes = Written([&](TorvValueWriter& w) { w.WriteBytes(raw); });
  // Tag 6, the length 5, then the five bytes exactly as given.
  EXPECT_EQ(bytes, std::string("\x06\x05", 2) + raw);
  fw::TMemoryStream s;
  s.WriteBuffer(czech.data(), static_cast<std::int32_t>(czech.size()));
  // Tag 18, a count of 2 units as four little-endian bytes, then two 16-bit units, low byte first.
  const char wide[] = {18, 2, 0, 0, 0, 0x0D, 0x01, 'a', 0};  // "ča" in UTF-16
  s.WriteBuffer(wide, sizeof wide);
  s.SetPosition(0);
  // One reader takes both values in order from the same stream.
  TorvValueReader r(s);
  EXPECT_EQ(r.ReadText(), "Příliš");
  EXPECT_EQ(r.ReadText(), "ča");
}

TEST(ValueStream, ExtendedRoundTrips) {
  const double values[] = {0.0, -0.0, 0.1, 1e308, 5e-324, -2.2250738585072014e-308, 1234.5678,
                           std::ldexp(1.0, 63), -std::ldexp(1.0, 63), std::numeric_limits<double>::infinity()};
  for (double v : values) {
    const double back = ExtendedToDouble(DoubleToExtended(v));
    // The sign is checked on its own because -0.0 == 0.0 would pass for either sign.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
    EXPECT_EQ(back, v);
  }
  // A fixed seed makes every run test the same bit patterns.
  std::mt19937_64 rng(3);
  for (int i = 0; i < 100000; ++i) {
    const double v = std::bit_cast<double>(rng());
    // NaN never compares equal, even to itself, so those patterns are skipped.
    if (std::isnan(v)) continue;
    ASSERT_EQ(ExtendedToDouble(DoubleToExtended(v)), v);
  }
  // 1.0 as the platform writes it.
  const TorvExtended80 one = DoubleToExtended(1.0);
  EXPECT_EQ(one, (TorvExtended80{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
  // 9007199254740993 is 2^53 + 1, which no double holds but the 64-bit mantissa does; the ends of
  // the int64 range are included.
  const std::int64_t ints[] = {0, 1, -1, 9007199254740993LL, INT64_MAX, INT64_MIN};
  for (std::int64_t v : ints) {
    std::int64_t back = 0;
    ASSERT_TRUE(ExtendedToInt64(Int64ToExtended(v), back));
    EXPECT_EQ(back, v);
  }
  std::int64_t out;
  // 1e300 is far outside int64, so the conversion reports failure.
  EXPECT_FALSE(ExtendedToInt64(DoubleToExtended(1e300), out));
  // Rounded to nearest, ties to even, when the mantissa has more bits.
  EXPECT_EQ(ExtendedToDouble(Int64ToExtended(9007199254740993LL)), 9007199254740992.0);
}

// An amount of ten-thousandths goes through the extended number and back
// unchanged, the currency range's ends included; as a double it becomes the
// double nearest to it, as reading its decimal text would give.
TEST(ValueStream, AmountsPassTheExtendedNumberExactly) {
  std::vector<std::int64_t> amounts = {0,
                                       1,
                                       -1,
                                       5,
                                       1234567890123456,
                                       999999999999999999,
                                       -999999999999999999,
                                       INT64_MAX,
                                       INT64_MIN,
                                       INT64_MAX - 1,
                                       INT64_MIN + 1};
  std::mt19937_64 rng(7);
  // Shifting by 0 to 63 bits spreads the random amounts over every magnitude, not only the largest
  // ones.
  for (int i = 0; i < 20000; ++i) amounts.push_back(static_cast<std::int64_t>(rng() >> (rng() % 64)));
  for (std::int64_t a : amounts) {
    std::int64_t back = 42;
    ASSERT_TRUE(ExtendedToCurrency(CurrencyToExtended(a), back)) << a;
    ASSERT_EQ(back, a);
    // The magnitude is taken in unsigned arithmetic so that INT64_MIN works too: it gives
    // 9223372036854775808.
    const std::uint64_t m = a < 0 ? ~static_cast<std::uint64_t>(a) + 1 : static_cast<std::uint64_t>(a);
    char text[40];
    // For example, -12345 becomes "-1.2345", the amount written as decimal text with four places.
    std::snprintf(text, sizeof text, "%s%llu.%04llu", a < 0 ? "-" : "", static_cast<unsigned long long>(m / 10000),
                  static_cast<unsigned long long>(m % 10000));
    // strtod yields the double nearest to the decimal text, which is what CurrencyToDouble is
    // expected to match.
    ASSERT_EQ(CurrencyToDouble(a), std::strtod(text, nullptr)) << text;
  }
  // Doubles round to the nearest ten-thousandth, halves (n/32 with n odd)
  // to the even amount, as a currency field rounds its double.
  const struct {
    // The double fed through DoubleToExtended.
    double value;
    // Whether ExtendedToCurrency is expected to succeed.
    bool fits;
    // The expected result in ten-thousandths; only checked when the value fits.
    std::int64_t amount;
  } doubles[] = {
      {0.5, true, 5000},
      {0.03125, true, 312},
      {-0.03125, true, -312},
      {0.09375, true, 938},
      {-0.09375, true, -938},
      {0.15625, true, 1562},
      {1.00005, true, 10001},  // the double lies just above the half
      {1e-300, true, 0},
      {922337203685477.5, true, 9223372036854775000},
      {922337203685477.625, false, 0},
      {-922337203685477.625, false, 0},
      {1e300, false, 0},
      {std::numeric_limits<double>::infinity(), false, 0},
      {std::nan(""), false, 0},
  };
  // Worked ties: 0.03125 is 312.5 ten-thousandths and goes to 312; 0.09375 is 937.5 and goes to
  // 938; 0.15625 is 1562.5 and goes to 1562. 922337203685477.5 is 9223372036854775000 and fits,
  // while .625 would be 9223372036854776250, which is past INT64_MAX.
  for (const auto& d : doubles) {
    SCOPED_TRACE(d.value);
    std::int64_t amount = 42;
    EXPECT_EQ(ExtendedToCurrency(DoubleToExtended(d.value), amount), d.fits);
    if (d.fits) {
      EXPECT_EQ(amount, d.amount);
    }
  }
  // Just above the half 1/32 by the last of the 64 mantissa bits, which no
  // double has: up, not to even.
  const TorvExtended80 aboveHalf = {0x01, 0, 0, 0, 0, 0, 0, 0x80, 0xFA, 0x3F};
  std::int64_t amount = 42;
  EXPECT_TRUE(ExtendedToCurrency(aboveHalf, amount));
  // 312.5 plus a little rounds up to 313, where the exact half would have gone to 312.
  EXPECT_EQ(amount, 313);
}

TEST(ValueStream, ReaderRejectsBadInput) {
  // Returns the EReadError message, or "no error" when f finishes. Empty input skips the write and
  // leaves an empty stream.
  auto reader = [](const std::string& bytes, const std::function<void(TorvValueReader&)>& f) {
    fw::TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    s.SetPosition(0);
    TorvValueReader r(s);
    try {
      f(r);
    } catch (const fw::EReadError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // The right length with the wrong fourth byte fails the signature comparison.
  EXPECT_EQ(reader("TPF1", [](TorvValueReader& r) { r.ReadSignature(); }), "Invalid stream format");
  // Only two bytes are left, so the length check fails before anything is read.
  EXPECT_EQ(reader("TP", [](TorvValueReader& r) { r.ReadSignature(); }), "Invalid stream format");
  // Tag 6 is a text tag, not an integer tag.
  EXPECT_EQ(reader("\x06", [](TorvValueReader& r) { r.ReadInteger(); }), "Invalid property value");
  EXPECT_EQ(reader("\x02", [](TorvValueReader& r) { r.ReadText(); }), "Invalid property value");
  EXPECT_EQ(reader("\x02", [](TorvValueReader& r) { r.ReadListBegin(); }), "Invalid property value");
  // A length beyond the stream is refused before anything is allocated.
  EXPECT_EQ(reader(std::string("\x0C\xFF\xFF\xFF\x7F", 5), [](TorvValueReader& r) { r.ReadText(); }),
            "Stream read error");
  // The count 0xFFFFFFFF doubled is computed in 64 bits and still exceeds the empty remainder.
  EXPECT_EQ(reader(std::string("\x12\xFF\xFF\xFF\xFF", 5), [](TorvValueReader& r) { r.ReadText(); }),
            "Stream read error");
  // Tag 4 needs four payload bytes, but only one follows, so the refill returns nothing.
  EXPECT_EQ(reader("\x04\x01", [](TorvValueReader& r) { r.ReadInteger(); }), "Stream read error");
}

}  // namespace
}  // namespace tables
