#include "framework/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/exceptions.h"

namespace fw {
namespace {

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
  EXPECT_EQ(DoubleToCurr(0.00005).Value, 0);  // half to even
  EXPECT_THROW(DoubleToCurr(1e300), EOverflow);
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

}  // namespace
}  // namespace fw
