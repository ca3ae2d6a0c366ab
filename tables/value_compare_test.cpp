#include "tables/value_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tables/collation.h"
#include "tables/collation_key_check.h"
#include "tables/mem_table_error.h"
#include "tables/test_table_host.h"

namespace tables {
namespace {

using testing::FakeTable;

template <typename T>
std::vector<std::uint8_t> Bytes(T v) {
  std::vector<std::uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

std::vector<std::uint8_t> Text(const char* s) { return std::vector<std::uint8_t>(s, s + std::strlen(s) + 1); }

// A BCD record: precision, sign and places, then packed digits.
std::vector<std::uint8_t> Bcd(const char* digits, int places, bool negative = false) {
  std::vector<std::uint8_t> b(34, 0);
  const int n = static_cast<int>(std::strlen(digits));
  b[0] = static_cast<std::uint8_t>(n);
  b[1] = static_cast<std::uint8_t>(places | (negative ? 0x80 : 0));
  for (int i = 0; i < n; ++i) {
    const int d = digits[i] - '0';
    b[static_cast<std::size_t>(2 + i / 2)] |= static_cast<std::uint8_t>(i % 2 == 0 ? d << 4 : d);
  }
  return b;
}

// CompareOrdinal returns byte differences and other paths return -1..1, so only the sign is
// compared.
int Sign(int v) { return (v > 0) - (v < 0); }

struct ValueCase {
  const char* name;
  fw::TFieldType type;
  std::vector<std::uint8_t> key, other;
  int options;
  int expected;  // sign
};

TEST(CompareFieldValues, OrdersEachTypeByItsValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Descending cases show the negation: 1 against 2 gives -1, which mtcoDescending turns into 1.
  const ValueCase cases[] = {
      {"smallint", fw::ftSmallint, Bytes<std::int16_t>(-2), Bytes<std::int16_t>(1), 0, -1},
      {"word is unsigned", fw::ftWord, Bytes<std::uint16_t>(65535), Bytes<std::uint16_t>(1), 0, 1},
      {"boolean false first", fw::ftBoolean, Bytes<std::uint16_t>(0), Bytes<std::uint16_t>(7), 0, -1},
      {"boolean any true", fw::ftBoolean, Bytes<std::uint16_t>(1), Bytes<std::uint16_t>(7), 0, 0},
      {"integer", fw::ftInteger, Bytes<std::int32_t>(2147483647), Bytes<std::int32_t>(-1), 0, 1},
      {"autoinc", fw::ftAutoInc, Bytes<std::int32_t>(3), Bytes<std::int32_t>(3), 0, 0},
      {"largeint", fw::ftLargeint, Bytes<std::int64_t>(4294967296LL), Bytes<std::int64_t>(0), 0, 1},
      {"date: first 4 bytes", fw::ftDate, Bytes<std::int64_t>(5 | (9LL << 32)), Bytes<std::int64_t>(5), 0, 0},
      {"time", fw::ftTime, Bytes<std::int64_t>(4), Bytes<std::int64_t>(5), 0, -1},
      {"float", fw::ftFloat, Bytes(1.5), Bytes(-2.0), 0, 1},
      {"float NaN unordered", fw::ftFloat, Bytes(nan), Bytes(1.0), 0, 0},
      {"currency", fw::ftCurrency, Bytes(1.0), Bytes(2.0), 0, -1},
      {"datetime", fw::ftDateTime, Bytes(45000.25), Bytes(45000.5), 0, -1},
      {"bcd", fw::ftBCD, Bcd("12345", 2), Bcd("1235", 1), 0, -1},
      // BCD values compare as 4-place currency: what lies beyond is not seen,
      // and a value outside the currency range compares equal to anything.
      {"bcd beyond 4 places", fw::ftBCD, Bcd("100001", 5), Bcd("100002", 5), 0, 0},
      {"bcd rounded to 4 places", fw::ftBCD, Bcd("100005", 5), Bcd("10001", 4), 0, 0},
      {"bcd beyond currency", fw::ftBCD, Bcd("100000000000000000000", 0), Bcd("1", 0), 0, 0},
      {"bcd zeros", fw::ftBCD, Bcd("0100", 2), Bcd("1", 0), 0, 0},
      {"bcd sign", fw::ftBCD, Bcd("5", 0, true), Bcd("1", 0), 0, -1},
      {"bcd negative zero", fw::ftBCD, Bcd("0", 0, true), Bcd("0", 0), 0, 0},
      {"bcd malformed", fw::ftBCD, std::vector<std::uint8_t>(34, 0xFF), Bcd("1", 0), 0, 0},
      {"memo", fw::ftMemo, Text("a"), Text("b"), 0, 0},
      {"bytes", fw::ftBytes, Text("a"), Text("b"), 0, 0},
      {"descending integer", fw::ftInteger, Bytes<std::int32_t>(1), Bytes<std::int32_t>(2), mtcoDescending, 1},
      {"descending largeint", fw::ftLargeint, Bytes<std::int64_t>(1), Bytes<std::int64_t>(2), mtcoDescending, 1},
  };
  for (const ValueCase& c : cases) {
    // full starts false, so each case proves CompareFieldValues sets it true.
    bool full = false;
    const int r = CompareFieldValues(c.key.data(), c.key.size(), c.other.data(), c.other.size(), c.type, 0x0405,
                                     c.options, full);
    EXPECT_EQ(Sign(r), c.expected) << c.name;
    EXPECT_TRUE(full) << c.name;
  }
}

struct TextCase {
  const char* key;
  const char* other;
  int options;
  int expected;
  bool full;
};

TEST(CompareFieldValues, TextPartialKeysCaseAndLocale) {
  // Traces: "Ab" against "Abc" with mtcoPartialKey cuts the other to length 2, so they are equal
  // and full is false; "Abc" against "Ab" cuts to 2 as well, but n equals otherLen, so full stays
  // true and the longer key sorts after.
  const TextCase cases[] = {
      {"Ab", "Abc", mtcoPartialKey, 0, false},
      {"Abc", "Ab", mtcoPartialKey, 1, true},
      {"Ab", "Ab", mtcoPartialKey, 0, true},
      {"", "Abc", mtcoPartialKey, 0, false},
      {"Ab", "Abc", 0, -1, true},
      {"abc", "ABC", mtcoCaseInsensitive, 0, true},
      {"abc", "ABD", mtcoCaseInsensitive | mtcoDescending, 1, true},
      {"PŘÍJEMCE", "příjemce", mtcoCaseInsensitive, 0, true},
      {"PŘÍJEMCE", "příjemce", 0, 1, true},
      // Ignoring the locale folds a-z only and compares unsigned bytes.
      {"abc", "ABC", mtcoIgnoreLocale | mtcoCaseInsensitive, 0, true},
      {"Š", "š", mtcoIgnoreLocale | mtcoCaseInsensitive, -1, true},
      {"ž", "z", mtcoIgnoreLocale, 1, true},
      {"a", "B", mtcoIgnoreLocale, 1, true},
      {"ab", "abc", mtcoIgnoreLocale, -1, true},
  };
  for (const TextCase& c : cases) {
    bool full = false;
    // Sizes count the terminating zero, so strnlen finds the whole text.
    const int r = CompareFieldValues(reinterpret_cast<const std::uint8_t*>(c.key), std::strlen(c.key) + 1,
                                     reinterpret_cast<const std::uint8_t*>(c.other), std::strlen(c.other) + 1,
                                     fw::ftString, 1024, c.options, full);
    EXPECT_EQ(Sign(r), c.expected) << c.key << " / " << c.other << " options " << c.options;
    EXPECT_EQ(full, c.full) << c.key << " / " << c.other;
  }
}

TEST(CompareFieldValues, TextEndsAtTheFieldSizeWithoutATerminator) {
  // Values from files may lack their zero: reading stops at the size.
  const std::vector<std::uint8_t> key{'a', 'b', 'c'};
  const std::vector<std::uint8_t> other{'a', 'b', 'c', 'd', 0};
  bool full;
  // The key has no zero, so strnlen stops at 3 and gives "abc", while the other is read as "abcd"
  // within 4 bytes; cutting the other to 3 bytes in the next call makes them equal.
  EXPECT_EQ(CompareFieldValues(key.data(), key.size(), other.data(), 4, fw::ftFixedChar, 0x0409, 0, full) < 0, true);
  EXPECT_EQ(CompareFieldValues(key.data(), key.size(), other.data(), 3, fw::ftString, 0x0409, mtcoIgnoreLocale, full),
            0);
}

#if !defined(_WIN32)
TEST(CompareFieldValues, ALocaleWithoutACollationFails) {
  bool full;
  try {
    // The test expects CompareLocaleText to return 0 for locale 12345; CompareText then raises the
    // error with that number appended.
    CompareFieldValues(reinterpret_cast<const std::uint8_t*>("a"), 2, reinterpret_cast<const std::uint8_t*>("b"), 2,
                       fw::ftString, 12345, 0, full);
    FAIL() << "no error";
  } catch (const EMemTableError& e) {
    EXPECT_EQ(e.Message(), "Invalid locale. 12345");
  }
}
#endif

// Orders both builds must agree on: the platform's collation in the Windows
// build, ours elsewhere.
TEST(LocaleCollation, CzechAndEnglishOrders) {
  const struct {
    int locale;
    const char* a;
    const char* b;
    bool ignoreCase;
    int expected;  // 1 less, 2 equal, 3 greater
  } cases[] = {
      {0x0405, "ch", "h", false, 3},     {0x0405, "ch", "i", false, 1},    {0x0405, "cz", "ch", false, 1},
      {0x0405, "čert", "cert", false, 3}, {0x0405, "čert", "dub", false, 1}, {0x0405, "řa", "s", false, 1},
      {0x0405, "á", "a", false, 3},      {0x0405, "áb", "ac", false, 1},   {0x0405, "abc", "ABC", false, 1},
      {0x0405, "a", "B", false, 1},      {0x0405, "ČERT", "čert", true, 2}, {0x0405, "čert", "cesta", false, 3},
      {0x0405, "šum", "sů", false, 3},   {0x0405, "žába", "zubr", false, 3}, {0x0405, "Chata", "Cibule", false, 3},
      {1024, "PŘÍJEMCE", "příjemce", true, 2}, {0x0405, "PŘÍJEMCE", "příjemce", true, 2}, {1024, "příjemce", "přijemce", true, 3},
      {0x0409, "čert", "cesta", false, 3} /* read as 1252: è */, {0x0409, "čert", "cert", false, 3}, {0x0409, "ch", "ci", false, 1},
      {0x0409, "abc", "abd", false, 1},  {0x0409, "ABC", "abc", true, 2},
  };
  for (const auto& c : cases) {
    // CompareText subtracts 2 from this 1..3 result to get a sign.
    EXPECT_EQ(CompareLocaleText(c.locale, c.ignoreCase, c.a, std::strlen(c.a), c.b, std::strlen(c.b)), c.expected)
        << c.a << " / " << c.b << " in " << c.locale;
    // Both implementations run on every case, so the two must agree as well as match the
    // expectation.
    EXPECT_EQ(CompareText1250(c.locale, c.ignoreCase, c.a, std::strlen(c.a), c.b, std::strlen(c.b)), c.expected)
        << "ours: " << c.a << " / " << c.b << " in " << c.locale;
  }
}

// The index orders its entries by the text key wherever two keys differ: a
// key that orders one pair of texts otherwise puts entries out of order.
TEST(LocaleCollation, OurTextKeyOrdersAsOurComparison) {
  // A fixed seed keeps the text set the same on every run.
  const std::vector<std::string> texts = testing::RandomCollationTexts(2500, 0x1250CAFE);
  for (int locale : {0x0405, 0x0409}) {
    for (bool ignoreCase : {false, true}) {
      SCOPED_TRACE(::testing::Message() << std::hex << locale << (ignoreCase ? " ignoring case" : ""));
      const testing::KeyCheckResult r = testing::CheckTextKeys(
          texts, [&](const std::string& t) { return TextKey1250(locale, ignoreCase, t.data(), t.size()); },
          [&](const std::string& a, const std::string& b) {
            return CompareText1250(locale, ignoreCase, a.data(), a.size(), b.data(), b.size());
          });
      EXPECT_EQ(r.wrong, 0u);
      EXPECT_EQ(r.keyless, 0u);
      // No pair may be ordered wrongly by differing keys and no text may lack a key; above nine
      // tenths of the pairs must be settled by the keys alone.
      EXPECT_GT(r.decided, r.pairs * 9 / 10);  // the key spares most comparisons
    }
  }
}

// ---- Records -----------------------------------------------------------------

class CompareRecords : public ::testing::Test {
 protected:
  CompareRecords()
      : table({{"Name", fw::ftString, 30}, {"N", fw::ftInteger}, {"F", fw::ftFloat}}, mtpfBalanced) {
    table.Open();
    // Fresh buffers start with every field null, which the first record test relies on for key's
    // N.
    key = table.NewBuffer();
    other = table.NewBuffer();
  }
  TorvFieldList List(const std::string& text) {
    TorvFieldList list;
    // The tests' expectations rely on the suffixes ":D" for descending, ":N" for ignoring a null
    // key and ":P" for a partial key.
    ParseFieldNames(table, list, text);
    return list;
  }
  int Compare(const std::string& fields, int maxCount = 0, bool ignoreNulls = false, bool partial = false) {
    return Sign(CompareRecordKeys(table.Storage(), List(fields), maxCount, key, other, ignoreNulls, partial));
  }
  FakeTable table;
  TorvRecord* key;
  TorvRecord* other;
};

TEST_F(CompareRecords, NullsSortFirstAndTheRuleIsNotNegated) {
  table.SetInt(other, "N", 5);
  // A null key against 5 takes the null branch, which sits outside the descending negation, so
  // ":D" gives -1 as well.
  EXPECT_EQ(Compare("N"), -1);
  EXPECT_EQ(Compare("N:D"), -1);
  EXPECT_EQ(Compare("N:N"), 0);                  // a null key matches anything
  EXPECT_EQ(Compare("N", 0, true), 0);
  table.SetInt(key, "N", 6);
  table.SetNull(other, "N");
  EXPECT_EQ(Compare("N:D"), 1);
  table.SetNull(key, "N");
  EXPECT_EQ(Compare("N"), 0);                    // two nulls are equal
  table.SetInt(key, "N", 4);
  table.SetInt(other, "N", 5);
  // 4 against 5 gives -1, and descending negates it to 1.
  EXPECT_EQ(Compare("N:D"), 1);
}

TEST_F(CompareRecords, FieldsInOrderWithMaximumCountAndPartialKeys) {
  table.SetText(key, "Name", "Ab");
  table.SetText(other, "Name", "Abc");
  table.SetInt(key, "N", 1);
  table.SetInt(other, "N", 2);
  EXPECT_EQ(Compare("Name;N"), -1);
  // The cut "Abc" matches "Ab" with fullCompare false, so N (1 against 2, giving -1) is never
  // reached.
  EXPECT_EQ(Compare("Name:P;N"), 0);            // matched on a cut text: later fields are skipped
  EXPECT_EQ(Compare("Name;N", 0, false, true), 0);
  table.SetText(key, "Name", "Abc");
  EXPECT_EQ(Compare("Name;N"), -1);
  // maxCount 1 stops after Name, which is equal; -1 is not positive, so every field is compared.
  EXPECT_EQ(Compare("Name;N", 1), 0);
  EXPECT_EQ(Compare("Name;N", -1), -1);
  EXPECT_EQ(Compare("N;Name:D"), -1);
  EXPECT_EQ(CompareRecordKeys(table.Storage(), List("N"), 0, nullptr, other, false, false), 0);
}

TEST_F(CompareRecords, OutOfRecordValuesComeFromTheStoredRecord) {
  table.SetText(other, "Name", "Zed");
  TorvRecord* stored = table.PostNew(other);
  // The test comment says cursor has no buffer of its own, so ReadOutOfRecord must read Name from
  // the stored record.
  TorvRecord* cursor = table.EditBuffer(stored);  // no buffer of its own
  table.SetText(key, "Name", "Zed");
  EXPECT_EQ(Sign(CompareRecordKeys(table.Storage(), List("Name"), 0, key, cursor, false, false)), 0);
  table.SetText(key, "Name", "Abe");
  EXPECT_EQ(Sign(CompareRecordKeys(table.Storage(), List("Name"), 0, key, cursor, false, false)), -1);
  // A negative RecordID makes ReadOutOfRecord raise even before any stored record is looked up.
  cursor->RecordID = -1;
  try {
    CompareRecordKeys(table.Storage(), List("Name"), 0, key, cursor, false, false);
    FAIL() << "no error";
  } catch (const EMemTableError& e) {
    EXPECT_EQ(e.Message(), "Invalid record ");
  }
}

TEST_F(CompareRecords, OnCompareFieldsReplacesTheValueComparison) {
  table.SetInt(key, "N", 1);
  table.SetInt(other, "N", 2);
  std::vector<int> optionsSeen;
  table.onCompareFields = [&](const std::uint8_t*, const std::uint8_t*, fw::TFieldType type, int options, bool&,
                              int& result) {
    EXPECT_EQ(type, fw::ftInteger);
    optionsSeen.push_back(options);
    result = 1;
    return true;
  };
  // The hook's result is returned as it is, with no further negation, and the built-in comparison
  // never runs.
  EXPECT_EQ(Compare("N:D"), 1);
  // One call, whose options hold only mtcoDescending: no partial flag is added when partial is
  // false.
  EXPECT_EQ(optionsSeen, std::vector<int>{mtcoDescending});
}

}  // namespace
}  // namespace tables
