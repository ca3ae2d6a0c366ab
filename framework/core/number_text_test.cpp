#include "framework/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "framework/core/decimal_model.h"
#include "framework/core/exceptions.h"

namespace fw {
namespace {

using testing_support::ModelAmount;
using testing_support::ModelDouble;

// The currency type holds one more ten-thousandth below zero than above it;
// both ends read exactly and one step beyond either fails.
TEST(NumberText, CurrencyFromTextReachesBothEndsOfItsRange) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* text;
    bool ok;
    std::int64_t value;
  } cases[] = {
      {"922337203685477.5807", true, kMax},       {"+922337203685477.5807", true, kMax},
      {"922337203685477.5808", false, 0},         {"922337203685477.58075", false, 0},
      {"922337203685477.58074", true, kMax},      {"-922337203685477.5808", true, kMin},
      {" -922337203685477.5808 ", true, kMin},    {"-922337203685477.58075", true, kMin},
      {"-922337203685477.5809", false, 0},        {"-922337203685477.58085", false, 0},
      {"-922337203685478", false, 0},             {"-0922337203685477.5808", true, kMin},
      {"-99999999999999999999", false, 0},        {"-0", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCurrency value{-99};
    EXPECT_EQ(TryStrToCurr(c.text, value, FixedFormatSettings()), c.ok);
    EXPECT_EQ(value.Value, c.ok ? c.value : -99);
    if (c.ok) {
      TCurrency back{};
      EXPECT_TRUE(TryStrToCurr(CurrToStr(value, FixedFormatSettings()), back, FixedFormatSettings()));
      EXPECT_EQ(back, value);
    }
  }
}

TEST(NumberText, IntegersFromText) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"0", true, 0},           {"  42", true, 42},       {"-17", true, -17},
      {"+5", true, 5},          {"$1F", true, 31},        {"0x10", true, 16},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"", false, 0},           {"12 ", false, 0},
      {"1.5", false, 0},        {"abc", false, 0},        {"-", false, 0},
      {"99999999999999999999999", false, 0}, {"0xFFFFFFFF", true, -1}, {"$80000000", true, -2147483647 - 1},
      {"0x100000000", false, 0}, {"-0x80000001", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t value = -99;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -99);
    EXPECT_EQ(StrToIntDef(c.text, -1), c.ok ? c.value : -1);
  }
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
  }
}

TEST(NumberText, RealsAndCurrencyToTextAndBack) {
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  struct Case {
    double value;
    const char* dot;
    const char* comma;
  } cases[] = {
      {0, "0", "0"},          {0.1, "0.1", "0,1"},         {-2.5, "-2.5", "-2,5"},
      {1e15, "1E15", "1E15"}, {1e14, "100000000000000", "100000000000000"},
      {0.0001, "0.0001", "0,0001"}, {1.5e-5, "1.5E-5", "1,5E-5"},
      {123456789012345678.0, "1.23456789012346E17", "1,23456789012346E17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dot);
    EXPECT_EQ(FloatToStr(c.value, FixedFormatSettings()), c.dot);
    EXPECT_EQ(FloatToStr(c.value, comma), c.comma);
    EXPECT_EQ(StrToFloat(c.comma, comma), StrToFloat(c.dot, FixedFormatSettings()));
    EXPECT_NEAR(StrToFloat(c.dot, FixedFormatSettings()), c.value, std::abs(c.value) * 1e-14);
  }
  double v;
  EXPECT_FALSE(TryStrToFloat("1,5", v, FixedFormatSettings()));
  EXPECT_FALSE(TryStrToFloat("1e", v, FixedFormatSettings()));
  EXPECT_FALSE(TryStrToFloat("1e999", v, FixedFormatSettings()));
  EXPECT_TRUE(TryStrToFloat(" -1.5E+3 ", v, FixedFormatSettings()));
  EXPECT_EQ(v, -1500);

  TCurrency c;
  ASSERT_TRUE(TryStrToCurr("12.34567", c, FixedFormatSettings()));
  EXPECT_EQ(c.Value, 123457);
  EXPECT_EQ(CurrToStr(c, FixedFormatSettings()), "12.3457");
  ASSERT_TRUE(TryStrToCurr("-0.5", c, FixedFormatSettings()));
  EXPECT_EQ(CurrToStr(c, comma), "-0,5");
  EXPECT_FALSE(TryStrToCurr("922337203685478", c, FixedFormatSettings()));
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(Trim("\t\r\n a b \x01"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("příjemce"), "příjemce");  // bytes above 0x80 are not blanks
}

// The exact form keeps FloatToStr's notation and adds only the digits a
// value needs to read back as the same double.
TEST(NumberText, ExactRealTextReadsBackAsTheSameDouble) {
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    double value;
    const char* dot;
  } cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {0.0001, "0.0001"},
      {1.5e-5, "1.5E-5"},
      {123456789012.3456, "123456789012.3456"},
      {123456789012345678.0, "1.2345678901234568E17"},
      {kMax, "1.7976931348623157E308"},
      {-kMax, "-1.7976931348623157E308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014E-308"},
      {kTiny, "5E-324"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dot);
    const std::string dot = FloatToStrExact(c.value, FixedFormatSettings());
    EXPECT_EQ(dot, c.dot);
    const std::string withComma = FloatToStrExact(c.value, comma);
    EXPECT_EQ(withComma.find('.'), std::string::npos);
    for (const auto& [text, settings] : {std::pair{dot, FixedFormatSettings()}, std::pair{withComma, comma}}) {
      double back = 1;
      ASSERT_TRUE(TryStrToFloat(text, back, settings)) << text;
      EXPECT_EQ(std::signbit(back), std::signbit(c.value));
      EXPECT_EQ(back, c.value);
    }
  }
}

// A double becomes the amount nearest to it, from its exact value: amounts
// beyond 2^53 ten-thousandths keep their last digit, ties go to the even
// amount, and what lies beyond either end of the range raises.
TEST(NumberText, DoubleToCurrencyGivesTheNearestAmount) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  enum Outcome { kAmount, kOverflow, kInvalid };
  struct Case {
    double value;
    Outcome outcome;
    std::int64_t amount;
  } cases[] = {
      {1880812062138.657, kAmount, 18808120621386570},
      {-1880812062138.657, kAmount, -18808120621386570},
      {900719925474.0992, kAmount, 9007199254740992},  // 2^53 ten-thousandths
      {900719925474.0994, kAmount, 9007199254740994},
      {900719925474.0995, kAmount, 9007199254740995},
      {562949953421.3125, kAmount, 5629499534213125},
      {922337203685477.5, kAmount, 9223372036854775000},    // the largest double in range
      {-922337203685477.5, kAmount, -9223372036854775000},  // and the smallest
      {922337203685477.625, kOverflow, 0},
      {-922337203685477.625, kOverflow, 0},
      {1e300, kOverflow, 0},
      {-kInf, kOverflow, 0},
      {kInf, kOverflow, 0},
      {kNaN, kInvalid, 0},
      {0.00005, kAmount, 1},  // the double lies just above the half
      {0.03125, kAmount, 312},  // an exact tie: to the even amount
      {0.09375, kAmount, 938},
      {-0.03125, kAmount, -312},
      {2.5e-5, kAmount, 0},
      {1e-310, kAmount, 0},
      {-0.0, kAmount, 0},
      {0.1, kAmount, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FloatToStrExact(c.value, FixedFormatSettings()));
    switch (c.outcome) {
      case kAmount: EXPECT_EQ(DoubleToCurr(c.value).Value, c.amount); break;
      case kOverflow: EXPECT_THROW(DoubleToCurr(c.value), EOverflow); break;
      case kInvalid: EXPECT_THROW(DoubleToCurr(c.value), EInvalidOp); break;
    }
  }
}

// An amount becomes the double nearest to it, also where a double cannot
// hold every amount.
TEST(NumberText, CurrencyToDoubleGivesTheNearestDouble) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t amount;
    double value;
  } cases[] = {
      {0, 0.0},
      {1, 0.0001},
      {-1000, -0.1},
      {18808120621386570, 1880812062138.657},
      {5258986265376043509, 525898626537604.4},
      {1096615257545913404, 109661525754591.34},
      {-4364700730545789091, -436470073054578.94},
      {kMax, 922337203685477.625},
      {kMin, -922337203685477.625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(CurrToDouble(TCurrency{c.amount}), c.value);
  }
}

// The standard library's correctly rounded decimal forms serve as the model:
// a double printed with four decimals is the nearest amount, and an amount's
// text read as a double is the nearest double.
TEST(NumberText, CurrencyConversionsAgreeWithTheDecimalModel) {
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 15000; ++i) {
    // Doubles of every size around the range, and the doubles of amounts.
    const int exponent = static_cast<int>(random() % 72) - 20;
    double value = std::ldexp(static_cast<double>(random() >> 11) / 9007199254740992.0, exponent);
    if ((random() & 1) != 0) value = -value;
    const std::int64_t amount = static_cast<std::int64_t>(random()) >> (random() % 40);
    for (double d : {value, ModelDouble(amount)}) {
      SCOPED_TRACE(FloatToStrExact(d, FixedFormatSettings()));
      const std::optional<std::int64_t> expected = ModelAmount(d);
      if (expected) {
        EXPECT_EQ(DoubleToCurr(d).Value, *expected);
      } else {
        EXPECT_THROW(DoubleToCurr(d), EOverflow);
      }
    }
    SCOPED_TRACE(amount);
    EXPECT_EQ(CurrToDouble(TCurrency{amount}), ModelDouble(amount));
    // Below 2^39 a double holds every amount, so an amount comes back from
    // its double; from there on a double's step is more than a ten-thousandth,
    // so a double comes back from its amount.
    const double d = CurrToDouble(TCurrency{amount});
    if (std::fabs(d) < 549755813888.0) {
      EXPECT_EQ(DoubleToCurr(d).Value, amount);
    }
    if (std::fabs(value) >= 549755813888.0 && ModelAmount(value)) {
      EXPECT_EQ(CurrToDouble(DoubleToCurr(value)), value);
    }
  }
}

}  // namespace
}  // namespace fw
