/*
 * Exercises the variant type through its public surface: conversions and refused conversions,
 * comparison across types, arithmetic with its overflow and calendar rules, exact currency
 * products, and arrays. Most tests are tables of cases run in a loop under SCOPED_TRACE, so a
 * failure names the row that broke. Two tests draw values from fixed seeds. One checks that
 * comparing whole numbers with reals yields a single consistent order. The other checks currency
 * products against a plain integer model of rounding half to even. The tests share no state and
 * can run in any order.
 */
#include "framework/core/variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"

namespace fw {
namespace {

TEST(Variant, ConvertsByThePlatformsRules) {
  struct Case {
    Variant value;
    const char* text;
    std::int64_t integer;
    double real;
    bool boolean;
  } cases[] = {
      {Variant(), "", 0, 0, false},
      {Variant(true), "True", -1, -1, true},
      {Variant(false), "False", 0, 0, false},
      {Variant(42), "42", 42, 42, true},
      {Variant::Smallint(-7), "-7", -7, -7, true},
      {Variant(std::int64_t{1} << 40), "1099511627776", std::int64_t{1} << 40, 1099511627776.0, true},
      {Variant(2.5), "2.5", 2, 2.5, true},    // half to even
      {Variant(3.5), "3.5", 4, 3.5, true},
      {Variant(-0.5), "-0.5", 0, -0.5, true},
      {Variant(1e15), "1E15", 1000000000000000, 1e15, true},
      {Variant(TCurrency{123450}), "12.345", 12, 12.345, true},
      {Variant(TCurrency{25000}), "2.5", 2, 2.5, true},
      {Variant(" 17"), " 17", 17, 17, true},
      {Variant("0x1F"), "0x1F", 31, 31, true},
      {Variant("2.75"), "2.75", 3, 2.75, true},
      {Variant::FromDate(EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 59, 0)), "29/02/2000 23:59:59",
       36586, 36585.999988425923, true},
  };
  // The expected text doubles as the trace label, so a failing row is named by its text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.AsString(), c.text);
    EXPECT_EQ(c.value.AsInt64(), c.integer);
    EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.real);
    EXPECT_EQ(c.value.AsBoolean(), c.boolean);
  }
  // Boolean words are read in any letter case; other words, such as "yes", are refused in the next
  // test.
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("FALSE").AsBoolean());
  // UserFormatSettings reads and writes a comma as the decimal separator, while the default
  // settings read "2.75" with a point.
  EXPECT_EQ(Variant("12,5").AsDouble(UserFormatSettings()), 12.5);
  EXPECT_EQ(Variant(12.5).AsString(UserFormatSettings()), "12,5");
  EXPECT_EQ(Variant("12.5").AsCurrency().Value, 125000);
  // The lowest currency parses exactly to the Int64 minimum. Its positive counterpart is one
  // ten-thousandth past the maximum and is refused as a cast error, not an overflow.
  EXPECT_EQ(Variant("-922337203685477.5808").AsCurrency().Value, std::numeric_limits<std::int64_t>::min());
  EXPECT_THROW(Variant("922337203685477.5808").AsCurrency(), EVariantTypeCastError);
  EXPECT_EQ(Variant("29/02/2000").AsDateTime(), EncodeDate(2000, 2, 29));
  // VarToStr gives "" for Null, where AsString raises, as the next test checks.
  EXPECT_EQ(VarToStr(Variant::Null()), "");
}

// Null refuses every conversion, AsString included.
TEST(Variant, RefusedConversionsRaise) {
  const Variant null = Variant::Null();
  EXPECT_THROW(null.AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(null.AsString(), EVariantTypeCastError);
  EXPECT_THROW(null.AsBoolean(), EVariantTypeCastError);
  // The exact message is checked: it names both the source and the target type by their platform
  // names.
  try {
    Variant("abc").AsInteger();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (String) into type (Integer)");
  }
  EXPECT_THROW(Variant("yes").AsBoolean(), EVariantTypeCastError);
  // A well-formed date that is not in the calendar is refused in the same way as non-numeric text.
  EXPECT_THROW(Variant("31/02/2000").AsDateTime(), EVariantTypeCastError);
  // 2^40 fits Int64 but not 32 bits, so AsInteger overflows. A NaN has no integer either and
  // raises the same overflow error.
  EXPECT_THROW(Variant(std::int64_t{1} << 40).AsInteger(), EVariantOverflowError);
  EXPECT_THROW(Variant(1e300).AsInt64(), EVariantOverflowError);
  EXPECT_THROW(Variant(std::numeric_limits<double>::quiet_NaN()).AsInt64(), EVariantOverflowError);
  EXPECT_THROW(Variant(1e300).AsCurrency(), EVariantOverflowError);
  EXPECT_THROW(Variant::Array(0, 1).AsString(), EVariantTypeCastError);
}

// Text against a number is read as a number, so "10" > 9. Two texts compare by bytes, so "10" <
// "9", and "abc" > "ABC" because lowercase letters have higher codes. Empty acts as 0 or "", and
// True equals the text "True".
TEST(Variant, ComparesMixedTypes) {
  using R = TVariantRelationship;
  struct Case {
    Variant a, b;
    R expected;
  } cases[] = {
      {Variant(5), Variant("5"), R::vrEqual},           // text read as a number
      {Variant("10"), Variant(9), R::vrGreaterThan},    // numerically, not "10" < "9"
      {Variant("10"), Variant("9"), R::vrLessThan},     // two texts by their bytes
      {Variant(2), Variant(2.5), R::vrLessThan},
      {Variant(TCurrency{25000}), Variant(2.5), R::vrEqual},
      {Variant(TCurrency{20000}), Variant(2), R::vrEqual},
      {Variant(std::int64_t{1} << 62), Variant((std::int64_t{1} << 62) + 1), R::vrLessThan},
      {Variant::Null(), Variant::Null(), R::vrEqual},
      {Variant::Null(), Variant(0), R::vrNotEqual},
      {Variant::Null(), Variant(""), R::vrNotEqual},
      {Variant(), Variant(0), R::vrEqual},
      {Variant(), Variant(""), R::vrEqual},
      {Variant(), Variant("a"), R::vrLessThan},
      {Variant(true), Variant("True"), R::vrEqual},
      {Variant(false), Variant(true), R::vrLessThan},
      {Variant("příjemce"), Variant("příjemce"), R::vrEqual},
      {Variant("abc"), Variant("ABC"), R::vrGreaterThan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VarToStr(c.a) + " vs " + VarToStr(c.b));
    EXPECT_EQ(VarCompareValue(c.a, c.b), c.expected);
  }
  // Null has no order against a value, so ==, < and >= all give false while != gives true. Here <
  // and >= are not complements.
  EXPECT_FALSE(Variant::Null() == Variant(1));
  EXPECT_TRUE(Variant::Null() != Variant(1));
  EXPECT_FALSE(Variant::Null() < Variant(1));
  EXPECT_FALSE(Variant::Null() >= Variant(1));
  // Comparing tries to read "abc" as a number and raises, rather than answering NotEqual.
  EXPECT_THROW(Variant(5) == Variant("abc"), EVariantTypeCastError);
  EXPECT_THROW(Variant::Array(0, 0) == Variant(1), EVariantInvalidOpError);
}

// A value for a failure message; a date far past the calendar has no text.
std::string Describe(const Variant& v) {
  // Dates take their own path because VarToStr would raise for a serial beyond the calendar, so
  // the serial is shown as a plain double.
  if (v.VarType() == varDate) return "date " + VarToStr(Variant(v.AsDouble()));
  return VarTypeAsText(v.VarType()) + " " + VarToStr(v);
}

// Whole numbers against reals compare by their exact values, also where the
// whole number has no double of its own (beyond 2^53), so that the order is
// one order: sorting and filtering rely on it.
TEST(Variant, WholeNumbersAgainstRealsCompareExactly) {
  using R = TVariantRelationship;
  // 2^53 is the last point where every whole number has a double. Past it, doubles step by 2, and
  // the step widens further up.
  constexpr std::int64_t k53 = std::int64_t{1} << 53;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // kMax converted to a double rounds up to 2^63, so a naive comparison would call kMax equal to
  // 9223372036854775808.0; exactly, it is less. kMax - 1023 is 2^63 - 1024, itself a double, so it
  // compares equal, and kMax - 1022 compares greater. A Single of 2^24 and a date serial follow
  // the same exact rule.
  const struct {
    Variant a, b;
    R expected;
  } cases[] = {
      {Variant(k53), Variant(9007199254740992.0), R::vrEqual},
      {Variant(9007199254740992.0), Variant(k53 + 1), R::vrLessThan},
      {Variant(k53 + 1), Variant(9007199254740994.0), R::vrLessThan},
      {Variant(-k53 - 1), Variant(-9007199254740992.0), R::vrLessThan},
      {Variant(kMax), Variant(9223372036854775808.0), R::vrLessThan},
      {Variant(kMax - 1023), Variant(9223372036854774784.0), R::vrEqual},
      {Variant(kMax - 1022), Variant(9223372036854774784.0), R::vrGreaterThan},
      {Variant(kMin), Variant(-9223372036854775808.0), R::vrEqual},
      {Variant(kMin + 1), Variant(-9223372036854775808.0), R::vrGreaterThan},
      {Variant(3), Variant(2.5), R::vrGreaterThan},
      {Variant(-3), Variant(-2.5), R::vrLessThan},
      {Variant(-2), Variant(-2.5), R::vrGreaterThan},
      {Variant(0), Variant(-0.0), R::vrEqual},
      {Variant(0), Variant(5e-324), R::vrLessThan},
      {Variant(kMax), Variant(kInf), R::vrLessThan},
      {Variant(kMin), Variant(-kInf), R::vrGreaterThan},
      {Variant(1), Variant(std::numeric_limits<double>::quiet_NaN()), R::vrNotEqual},
      {Variant("9007199254740993"), Variant(9007199254740992.0), R::vrGreaterThan},  // text read as Int64
      {Variant::Single(16777216.0f), Variant(16777217), R::vrLessThan},
      {Variant::FromDate(9007199254740992.0), Variant(k53 + 1), R::vrLessThan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.a) + " vs " + Describe(c.b));
    EXPECT_EQ(VarCompareValue(c.a, c.b), c.expected);
    // Each row is also checked with its operands swapped: less and greater trade places, while
    // equal and not-equal stay as they are.
    const R back = c.expected == R::vrLessThan      ? R::vrGreaterThan
                   : c.expected == R::vrGreaterThan ? R::vrLessThan
                                                    : c.expected;
    EXPECT_EQ(VarCompareValue(c.b, c.a), back);
  }
}

// Random whole numbers and reals near the places where doubles thin out:
// the comparison is antisymmetric and transitive over all of them.
TEST(Variant, MixedWholeAndRealComparisonIsOneOrder) {
  // The fixed seed makes the pool the same on every run.
  std::mt19937_64 random(20261213);
  // The centres sit where doubles thin out (±2^53, 2^62, ±2^63), next to ordinary values. Each
  // pool entry lies within four steps of one centre.
  const double centres[] = {0.0, 9007199254740992.0, -9007199254740992.0, 4611686018427387904.0,
                            9223372036854775808.0, -9223372036854775808.0, 1e15, 0.5};
  std::vector<Variant> pool;
  for (int i = 0; i < 160; ++i) {
    const double centre = centres[random() % std::size(centres)];
    // The step runs from -4 to 4. For reals it counts nextafter moves; for whole numbers it is
    // added.
    const int step = static_cast<int>(random() % 9) - 4;
    if (random() % 2 == 0) {
      double real = centre;
      for (int n = 0; n < std::abs(step); ++n) real = std::nextafter(real, step < 0 ? -1e300 : 1e300);
      // About a quarter of the reals become dates, so comparisons against dates must fit the same
      // order.
      pool.push_back(random() % 4 == 0 ? Variant::FromDate(real) : Variant(real));
    } else {
      std::int64_t whole;
      // The range test comes first because converting a double at or above 2^63 to Int64 is
      // undefined. The overflow check drops sums such as -2^63 plus -1.
      if (centre >= 9223372036854775808.0 || __builtin_add_overflow(static_cast<std::int64_t>(centre), step, &whole))
        continue;  // past every Int64
      pool.push_back(Variant(whole));
    }
  }
  const std::size_t n = pool.size();
  // This is a flat n-by-n matrix; the entry for i against j is at i * n + j.
  std::vector<int> order(n * n);  // -1, 0 or 1: pool[i] against pool[j]
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const TVariantRelationship r = VarCompareValue(pool[i], pool[j]);
      // No NaN enters the pool, so every pair must be ordered.
      ASSERT_NE(r, TVariantRelationship::vrNotEqual);
      order[i * n + j] = r == TVariantRelationship::vrLessThan ? -1 : (r == TVariantRelationship::vrEqual ? 0 : 1);
    }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const int ij = order[i * n + j];
      // Swapping the operands must negate the result.
      ASSERT_EQ(ij, -order[j * n + i]) << Describe(pool[i]) << " vs " << Describe(pool[j]);
      for (std::size_t k = 0; k < n; ++k) {
        const int jk = order[j * n + k];
        // a <= b <= c gives a <= c, strictly when either step is strict.
        if (ij <= 0 && jk <= 0) {
          // min gives -1 when either step is strict and 0 only when both are equal. For example,
          // ij = 0 and jk = -1 require i < k.
          ASSERT_EQ(order[i * n + k], std::min(ij, jk))
              << Describe(pool[i]) << ", " << Describe(pool[j]) << ", " << Describe(pool[k]);
        }
      }
    }
}

// 2147483647 + 1 leaves 32 bits and widens to Int64, as do -2^31 * -1 and its negation. 7 / 2
// divides as reals. Mod takes the dividend's sign, so 7 mod -3 is 1, and the Int64 minimum mod -1
// gives 0 instead of overflowing. True counts as -1, so True + 1 is 0. A Null operand wins even
// before Mod checks its divisor for zero.
TEST(Variant, ArithmeticFollowsTypesAndRaisesInsteadOfWrapping) {
  struct Case {
    Variant result;
    std::uint16_t type;
    const char* text;
  } cases[] = {
      {Variant(1) + Variant(2), varInteger, "3"},
      {Variant("5") + Variant(1), varInteger, "6"},
      {Variant("2.5") + Variant(1), varDouble, "3.5"},
      {Variant("ab") + Variant("cd"), varString, "abcd"},
      {Variant() + Variant("x"), varString, "x"},
      {Variant(2147483647) + Variant(1), varInt64, "2147483648"},
      {Variant(-2147483647 - 1) * Variant(-1), varInt64, "2147483648"},
      {-Variant(-2147483647 - 1), varInt64, "2147483648"},
      {Variant(7) / Variant(2), varDouble, "3.5"},
      {Variant(TCurrency{15000}) + Variant(1), varCurrency, "2.5"},
      {Variant(TCurrency{15000}) * Variant(TCurrency{20000}), varCurrency, "3"},
      {Variant(1.5) * Variant(2), varDouble, "3"},
      {Mod(Variant(7), Variant(-3)), varInteger, "1"},
      {Mod(Variant(std::numeric_limits<std::int64_t>::min()), Variant(-1)), varInt64, "0"},
      {Variant(true) + Variant(1), varInteger, "0"},
      {!Variant(true), varBoolean, "False"},
      {Variant::FromDate(EncodeDate(2000, 2, 28)) + Variant(1), varDate, "29/02/2000"},
      {Variant::Null() + Variant(1), varNull, ""},
      {Variant(1) * Variant::Null(), varNull, ""},
      {Mod(Variant::Null(), Variant(0)), varNull, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.result.VarType(), c.type);
    EXPECT_EQ(VarToStr(c.result), c.text);
  }
  // Int64 max plus 1, or times 2, raises rather than wrapping to a negative value.
  const Variant big(std::numeric_limits<std::int64_t>::max());
  EXPECT_THROW(big + Variant(1), EIntOverflow);
  EXPECT_THROW(big * Variant(2), EIntOverflow);
  EXPECT_THROW(-Variant(std::numeric_limits<std::int64_t>::min()), EIntOverflow);
  EXPECT_THROW(Mod(Variant(1), Variant(0)), EDivByZero);
  EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
  // 0 / 0.0 raises EInvalidOp rather than EZeroDivide, because the quotient is undefined, not
  // infinite.
  EXPECT_THROW(Variant(0) / Variant(0.0), EInvalidOp);
  EXPECT_THROW(Variant(1e308) * Variant(10), EOverflow);
  // Currency overflow raises EOverflow, not the integer EIntOverflow.
  EXPECT_THROW(Variant(TCurrency{std::numeric_limits<std::int64_t>::max()}) + Variant(1), EOverflow);
  // Only "+" joins texts. Here "x" has to be read as a number and cannot be.
  EXPECT_THROW(Variant("x") - Variant(1), EVariantTypeCastError);
  EXPECT_THROW(Variant::Array(0, 1) + Variant(1), EVariantInvalidOpError);
}

// A date result stays inside the calendar, 0001-01-01 to 9999-12-31
// 23:59:59.999: past either end it raises like any overflowing result. The
// difference of two dates is no date but a count of days.
TEST(Variant, DateArithmeticStaysInsideTheCalendar) {
  // last is noon on the final day. The row results put last at serial 2958465.5 (last * 2 =
  // 5916931) and first at -693594 (last - first = 3652058.5). That is why -first is the valid date
  // 693594.
  const Variant last = Variant::FromDate(EncodeDate(9999, 12, 31) + 0.5);
  const Variant first = Variant::FromDate(EncodeDate(1, 1, 1));
  // Each operation is wrapped in a function so that EXPECT_THROW can catch what it raises. Noon
  // plus 0.49999999 of a day lands just before midnight and prints truncated to 23:59:59. Plus 0.5
  // reaches the next midnight and raises.
  struct Case {
    std::function<Variant()> op;
    const char* text;  // nullptr: raises EOverflow
  } cases[] = {
      {[&] { return last + Variant(1); }, nullptr},
      {[&] { return Variant(1) + last; }, nullptr},
      {[&] { return last + Variant(0.49999999); }, "31/12/9999 23:59:59"},
      {[&] { return last + Variant(0.5); }, nullptr},
      {[&] { return last - Variant(-1); }, nullptr},
      {[&] { return first - Variant(1); }, nullptr},
      {[&] { return first - Variant(0.5); }, "01/01/0001 12:00:00"},  // the fraction counts forward
      {[&] { return first + Variant(-1); }, nullptr},
      {[&] { return -last; }, nullptr},
      {[&] { return -first; }, "27/12/3798"},
      // A date minus a date is the days between them, a number at any distance.
      {[&] { return last - Variant::FromDate(EncodeDate(9999, 12, 30)); }, "1.5"},
      {[&] { return last - first; }, "3652058.5"},
      {[&] { return first - last; }, "-3652058.5"},
      {[&] { return last + last; }, nullptr},
      {[&] { return last * Variant(2); }, "5916931"},  // a product is no date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "overflow");
    // A null text marks a row that must raise EOverflow.
    if (c.text == nullptr) {
      EXPECT_THROW(c.op(), EOverflow);
    } else {
      EXPECT_EQ(VarToStr(c.op()), c.text);
    }
  }
}

// Currency times currency is the exact product rounded to a ten-thousandth
// (ties to the even amount), up to both ends of the range.
TEST(Variant, CurrencyProductIsExact) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Amounts are in ten-thousandths. kMax * 1 is 922337203685477.5807 and rounds to
  // 922337203685478. Ties go to even: 3 * 5000 (1.5) gives 2, 1 * 5000 (0.5) gives 0, and -3 *
  // 5000 gives -2. -2^62 * 20000 is exactly -2^63 and fits, while +2^62 does not.
  struct Case {
    std::int64_t a, b;
    bool fits;
    std::int64_t product;
  } cases[] = {
      {kMax, 10000, true, kMax},
      {kMin, 10000, true, kMin},
      {kMax, -10000, true, -kMax},
      {kMax, 9999, true, 9222449699651090329},
      {kMin, -9999, true, 9222449699651090330},
      {kMax, 1, true, 922337203685478},
      {123456789012345678, 98765, true, 1219320976680432089},
      {-4611686018427387904, 20000, true, kMin},
      {4611686018427387904, 20000, false, 0},
      {-4611686018427387904, -20000, false, 0},
      {kMin, -10000, false, 0},
      {3, 5000, true, 2},
      {1, 5000, true, 0},
      {-1, 5000, true, 0},
      {-3, 5000, true, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " * " + std::to_string(c.b));
    const Variant a{TCurrency{c.a}}, b{TCurrency{c.b}};
    if (!c.fits) {
      EXPECT_THROW(a * b, EOverflow);
      continue;
    }
    const Variant product = a * b;
    EXPECT_EQ(product.VarType(), varCurrency);
    EXPECT_EQ(product.AsCurrency().Value, c.product);
  }
  // Factors below 2^31 have a product that 64 bits hold: the model rounds it.
  std::mt19937_64 random(31);
  for (int i = 0; i < 2000; ++i) {
    // Truncating to 32 bits and widening keeps |a * b| at most 2^62, so the model's product never
    // overflows.
    const std::int64_t a = static_cast<std::int32_t>(random()), b = static_cast<std::int32_t>(random());
    const std::int64_t p = a * b;
    // Division truncates toward zero and the remainder keeps p's sign, so ties are handled on each
    // side. For p = 35000, q is 3 and r is 5000; q is odd, so it rounds to 4. For 25000 it stays
    // at 2, and for -35000 it goes to -4.
    std::int64_t q = p / 10000, r = p % 10000;
    if (r > 5000 || (r == 5000 && (q & 1) != 0)) ++q;
    if (r < -5000 || (r == -5000 && (q & 1) != 0)) --q;
    EXPECT_EQ((Variant(TCurrency{a}) * Variant(TCurrency{b})).AsCurrency().Value, q) << a << " * " << b;
  }
}

// Covers bounds, copies that are independent of their source, indexes out of range, and a
// two-dimensional grid.
TEST(Variant, ArraysKnowTheirBoundsAndDimensions) {
  Variant values = Variant::Array(0, 50);
  EXPECT_EQ(values.DimCount(), 1);
  EXPECT_EQ(values.LowBound(), 0);
  EXPECT_EQ(values.HighBound(), 50);
  EXPECT_TRUE(values[50].IsEmpty());
  values[0] = Variant("a");
  values[1] = Variant(2);
  // The copy holds its own elements, so writing copy[0] leaves values[0] unchanged.
  Variant copy = values;  // arrays copy by value
  copy[0] = Variant("changed");
  EXPECT_EQ(values[0].AsString(), "a");
  EXPECT_EQ(copy[1].AsInteger(), 2);
  EXPECT_THROW(values[51], EVariantBadIndexError);
  EXPECT_THROW(values[-1], EVariantBadIndexError);

  // The first dimension runs 1..2 and the second 0..2; At takes one index per dimension, in that
  // order.
  Variant grid = Variant::ArrayOf({{1, 2}, {0, 2}});
  EXPECT_EQ(grid.DimCount(), 2);
  EXPECT_EQ(grid.HighBound(2), 2);
  grid.At({2, 1}) = Variant(21);
  EXPECT_EQ(grid.At({2, 1}).AsInteger(), 21);
  EXPECT_TRUE(grid.At({1, 1}).IsEmpty());
  // operator[] needs a one-dimensional array, so on the grid it raises a bad-index error.
  EXPECT_THROW(grid[1], EVariantBadIndexError);
  EXPECT_EQ(grid.VarType(), varArray | varVariant);
  // A scalar reports zero dimensions, yet asking it for bounds raises an invalid-operation error.
  EXPECT_EQ(Variant(1).DimCount(), 0);
  EXPECT_THROW(Variant(1).LowBound(), EVariantInvalidOpError);
}

}  // namespace
}  // namespace fw
