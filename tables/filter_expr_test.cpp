// Filter expressions: the parser's text, the evaluator's operators and
// functions, the mask match, and the filter on a table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/date_time.h"
#include "framework/data/boolean_field.h"
#include "framework/data/date_time_fields.h"
#include "tables/filter_expr_eval.h"
#include "tables/filter_expr_parser.h"
#include "tables/filter_mask.h"
#include "tables/mem_table_test_support.h"

namespace tables {
namespace {

using testing::ErrorOf;

// Ten rows: ID 1..10, Name, Amount ID*10.5, Day 2024-01-ID, Flag (null for
// even IDs above 6). Row 8 has no Name and no Day.
struct FilterTable : ::testing::Test {
  TorvMemTable t;
  void SetUp() override {
    t.AddField<fw::TIntegerField>("ID");
    t.AddField<fw::TStringField>("Name", 20);
    t.AddField<fw::TFloatField>("Amount");
    t.AddField<fw::TDateField>("Day");
    t.AddField<fw::TBooleanField>("Flag");
    t.SetFormatSettings(fw::FixedFormatSettings());
    t.Open();
    const char* names[] = {"abc", "ABC", "abcdef", "abcxyz", "Bx", "  pad  ", "xyz", "", "Řeka", "a*b"};
    for (int id = 1; id <= 10; ++id) {
      t.Append();
      t.FieldByName("ID").SetAsInteger(id);
      if (id != 8) t.FieldByName("Name").SetAsString(names[id - 1]);
      t.FieldByName("Amount").SetAsFloat(id * 10.5);
      if (id != 8) t.FieldByName("Day").SetAsDateTime(fw::EncodeDate(2024, 1, id));
      if (id <= 6 || id % 2 == 1) t.FieldByName("Flag").SetAsBoolean(id % 3 == 0);
      t.Post();
    }
  }
  std::vector<int> Visible(const std::string& filter, fw::TFilterOptions options = 0) {
    t.SetFilterOptions(options);
    t.SetFilterText(filter);
    t.SetFiltered(true);
    return testing::WalkIDs(t);
  }
  // Positions the table on row id and evaluates text there.
  fw::Variant Value(const std::string& text, int id = 1) {
    t.SetFiltered(false);
    t.Locate("ID", fw::Variant(id), 0);
    TorvFilterParser parser(&t, text, 0);
    TorvFilterEvaluator evaluator(t, parser.Data());
    evaluator.Clock = [] { return fw::EncodeDate(2030, 6, 15) + fw::EncodeTime(12, 0, 0, 0); };
    return evaluator.Evaluate();
  }
};

using Ids = std::vector<int>;

TEST_F(FilterTable, OperatorsSelectTheRows) {
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"ID = 3", {3}},
      {"ID <> 3 and ID < 5", {1, 2, 4}},
      {"ID > 8 or ID <= 1", {1, 9, 10}},
      {"ID >= 9", {9, 10}},
      {"not (ID > 2)", {1, 2}},
      {"Name is null", {8}},
      {"Name is not null and ID > 8", {9, 10}},
      {"Name = null", {8}},
      {"Flag is null", {8, 10}},
      {"Flag", {3, 6, 9}},
      {"Flag = false and ID < 5", {1, 2, 4}},
      {"ID * 2 + 1 = 7", {3}},
      {"ID - 1 = 0", {1}},
      {"ID / 4 = 0.5", {2}},
      {"-ID = -4", {4}},
      {"Amount > 100", {10}},
      {"ID mod 4 = 1", {1, 5, 9}},
      {"ID % 5 = 0", {5, 10}},
      {"Name like 'abc*'", {1, 2, 3, 4}},
      {"Name like '?x'", {5}},
      {"Name not like '*c*' and ID < 6", {5}},
      {"ID in (2, 4, 11)", {2, 4}},
      {"ID in (7)", {7}},
      {"ID not in (1, 2, 3, 4, 5, 6, 7, 8)", {9, 10}},
      {"Name = 'abc'", {1}},
      {"[Name] = 'ABC'", {2}},
      {"\"ID\" = 1", {1}},
      {"Day = '05/01/2024'", {5}},
      {"Day > '08/01/2024'", {9, 10}},
      {"Name = 'a*b'", {10}},
      {"Name = 'Řeka'", {9}},
      {"true", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(Visible(c.filter), c.ids);
  }
}

TEST_F(FilterTable, CompareNodesFollowTheFilterOptions) {
  EXPECT_EQ(Visible("Name = 'abc'", fw::foCaseInsensitive), (Ids{1, 2}));
  EXPECT_EQ(Visible("Name <> 'abc' and ID < 4", fw::foCaseInsensitive), Ids{3});
  EXPECT_EQ(Visible("Name = 'abc*'"), (Ids{1, 3, 4}));
  EXPECT_EQ(Visible("Name = 'abc*'", fw::foCaseInsensitive), (Ids{1, 2, 3, 4}));
  EXPECT_EQ(Visible("Name = 'abc*'", fw::foNoPartialCompare), Ids{});
  EXPECT_EQ(Visible("Name = 'řeka'", fw::foCaseInsensitive), Ids{9});
  // A change of the options alone takes effect at the next build.
  t.SetFilterText("Name = 'abc'");
  t.SetFilterOptions(0);
  EXPECT_EQ(testing::WalkIDs(t), (Ids{1, 2}));
}

TEST_F(FilterTable, CompareNodeWithPartialLength) {
  // Hand-built: compare, case flag 0, partial 3, "abcdef" = field Name.
  TorvFilterParser parser(&t, "Name = 'abcxyz*'", 0);
  std::vector<std::uint8_t> data = parser.Data();
  ASSERT_EQ(data[kExprHeaderSize], enCompare);
  EXPECT_EQ(data[kExprHeaderSize + 10], 6);  // partial length of "abcxyz"
  data[kExprHeaderSize + 10] = 3;
  t.Locate("ID", fw::Variant(3), 0);  // abcdef
  TorvFilterEvaluator evaluator(t, data);
  EXPECT_TRUE(evaluator.Accepts());
}

TEST_F(FilterTable, Functions) {
  const struct {
    const char* text;
    int id;
    fw::Variant expected;
  } cases[] = {
      {"UPPER(Name)", 9, fw::Variant("ŘEKA")},  // letters beyond ASCII stay
      {"lower(Name)", 2, fw::Variant("abc")},
      {"TRIM(Name)", 6, fw::Variant("pad")},
      {"TRIMLEFT(Name)", 6, fw::Variant("pad  ")},
      {"TRIMRIGHT(Name)", 6, fw::Variant("  pad")},
      {"SUBSTRING(Name, 2, 3)", 3, fw::Variant("bcd")},
      {"SUBSTRING(Name, 4)", 3, fw::Variant("def")},
      {"SUBSTRING(Name, 5, 10)", 3, fw::Variant("ef")},
      {"SUBSTRING(Name, 9, 2)", 3, fw::Variant("")},
      {"YEAR(Day)", 4, fw::Variant(2024)},
      {"MONTH(Day)", 4, fw::Variant(1)},
      {"DAY(Day)", 4, fw::Variant(4)},
      {"YEAR(GETDATE())", 1, fw::Variant(2030)},
      {"HOUR(GETDATE())", 1, fw::Variant(12)},
      {"MINUTE(GETDATE())", 1, fw::Variant(0)},
      {"SECOND(GETDATE())", 1, fw::Variant(0)},
      {"DATE(Day)", 1, fw::Variant(static_cast<int>(fw::EncodeDate(2024, 1, 1)))},
      {"TIME(GETDATE())", 1, fw::Variant(0.5)},
      // A format also sets the separator it uses ('-' and '.' here, where
      // the table's settings have '/' and ':').
      {"DATE('2024-02-29', 'yyyy-mm-dd') = Day + 59", 1, fw::Variant(true)},
      {"HOUR(TIME('7.45', 'hh.nn'))", 1, fw::Variant(7)},
  };
  for (const auto& c : cases) {
    fw::Variant v = Value(c.text, c.id);
    EXPECT_TRUE(fw::VarCompareValue(v, c.expected) == fw::TVariantRelationship::vrEqual)
        << c.text << " gave " << fw::VarToStr(v);
  }
}

// A function of a null value is null; compared with a value, null is only
// unequal to it, as in a variant comparison.
TEST_F(FilterTable, FunctionsOfNullGiveNull) {
  for (const char* text :
       {"UPPER(Name)", "LOWER(Name)", "TRIM(Name)", "TRIMLEFT(Name)", "TRIMRIGHT(Name)", "SUBSTRING(Name, 2, 3)",
        "SUBSTRING(Name, 2)", "SUBSTRING('abc', ID - 8 + Day, 1)", "YEAR(Day)", "MONTH(Day)", "DAY(Day)",
        "HOUR(Day)", "MINUTE(Day)", "SECOND(Day)", "DATE(Day)", "TIME(Day)", "DATE(Name, 'dd/mm/yyyy')",
        "TIME(Name, 'hh:nn')", "YEAR(DATE(Day))"}) {
    fw::Variant v;
    EXPECT_NO_THROW(v = Value(text, 8)) << text;
    EXPECT_TRUE(v.IsNull()) << text << " gave " << fw::VarToStr(v);
  }
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"YEAR(Day) = 2024 and ID > 6", {7, 9, 10}},
      {"YEAR(Day) <> 2024", {8}},
      {"DAY(Day) >= 7", {7, 9, 10}},
      {"not (MONTH(Day) = 1)", {8}},  // null is not equal to 1, so the negation holds
      {"UPPER(Name) = 'XYZ'", {7}},
      {"TRIM(Name) <> 'pad' and ID > 6", {7, 8, 9, 10}},
      {"SUBSTRING(Name, 1, 1) in ('x', 'B')", {5, 7}},
      {"UPPER(Name) is null", {8}},
      {"YEAR(Day) is null", {8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(Visible(c.filter), c.ids);
  }
}

// Every comparison of a filter agrees with the variant comparison of its two
// operands, also when one or both are null (null equals null and has no
// order against a value), and not of a comparison is its negation. Row 8
// has a null Name, Day and Flag; row 7 has values.
TEST_F(FilterTable, ComparisonsAgreeWithTheVariantComparison) {
  using R = fw::TVariantRelationship;
  const struct {
    const char* op;
    bool equal, less, greater, unordered;  // the result for each relationship
  } ops[] = {
      {"=", true, false, false, false},  {"<>", false, true, true, true}, {"<", false, true, false, false},
      {">", false, false, true, false},  {"<=", true, true, false, false}, {">=", true, false, true, false},
  };
  const struct {
    const char* left;
    const char* right;
  } operands[] = {
      {"Name", "Name"},  {"Name", "'abc'"},   {"'xyz'", "Name"},        {"Name", "''"},
      {"Day", "Day"},    {"Day", "Day + 1"},  {"Flag", "true"},         {"Flag", "Flag"},
      {"ID", "7"},       {"ID", "Amount"},    {"UPPER(Name)", "Name"},  {"YEAR(Day)", "2024"},
  };
  for (int id : {7, 8}) {
    for (const auto& o : operands) {
      SCOPED_TRACE(std::string(o.left) + " against " + o.right + " on row " + std::to_string(id));
      const R r = fw::VarCompareValue(Value(o.left, id), Value(o.right, id));
      for (const auto& op : ops) {
        const std::string text = std::string(o.left) + " " + op.op + " " + o.right;
        SCOPED_TRACE(text);
        const bool expected = r == R::vrEqual         ? op.equal
                              : r == R::vrLessThan    ? op.less
                              : r == R::vrGreaterThan ? op.greater
                                                      : op.unordered;
        const fw::Variant v = Value(text, id);
        ASSERT_EQ(v.VarType(), fw::varBoolean);
        EXPECT_EQ(v.AsBoolean(), expected);
        const fw::Variant negated = Value("not (" + text + ")", id);
        ASSERT_EQ(negated.VarType(), fw::varBoolean);
        EXPECT_EQ(negated.AsBoolean(), !expected);
      }
    }
  }
  // The same on the table, with compare nodes among them.
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"Name = Name", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"Name = ''", {}},
      {"Name <> ''", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"Name <> 'abc'", {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"Name = 'abc*'", {1, 3, 4}},
      {"Name <> 'abc*' and ID > 6", {7, 8, 9, 10}},
      {"Flag <> true", {1, 2, 4, 5, 7, 8, 10}},
      {"not (Flag <> true)", {3, 6, 9}},
      {"Day <> '05/01/2024' and ID > 6", {7, 8, 9, 10}},
      {"not (Day <> '05/01/2024')", {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(Visible(c.filter), c.ids);
  }
  EXPECT_EQ(Visible("Name <> 'abc' and ID > 2", fw::foCaseInsensitive), (Ids{3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Visible("Name = ''", fw::foCaseInsensitive), Ids{});
}

// Large whole numbers against a real constant compare exactly, so rows
// beyond 2^53 are told apart.
TEST(FilterLargeint, ComparesExactlyWithReals) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TLargeintField>("Big");
  t.Open();
  for (int id = 1; id <= 4; ++id) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("Big").SetAsLargeInt((std::int64_t{1} << 53) - 2 + id);
    t.Post();
  }
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"Big = 9007199254740992.0", {2}},
      {"Big > 9007199254740992.0", {3, 4}},
      {"Big <= 9007199254740992.0", {1, 2}},
      {"Big <> 9007199254740992.0", {1, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    t.SetFilterText(c.filter);
    t.SetFiltered(true);
    EXPECT_EQ(testing::WalkIDs(t), c.ids);
  }
}

// A whole number beyond the 32-bit range stays a whole number up to the end
// of the 64-bit range, so a filter that names a stored Largeint value shows
// that record and no other; beyond 64 bits it is a real.
TEST(FilterLargeint, WholeNumberLiteralsStayWhole) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TLargeintField>("L");
  t.Open();
  const std::int64_t values[] = {9007199254740992, 9007199254740993, 9007199254740994, 9223372036854775806,
                                 -9223372036854775807, 2147483648};
  for (int id = 1; id <= 6; ++id) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("L").SetAsLargeInt(values[id - 1]);
    t.Post();
  }
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"L = 9007199254740993", {2}},
      {"L = 9007199254740992", {1}},
      {"L <> 9007199254740993 and ID < 4", {1, 3}},
      {"L = 9223372036854775806", {4}},
      {"L = -9223372036854775807", {5}},
      {"L = 2147483648", {6}},
      {"L in (9007199254740993)", {2}},
      {"L in (9007199254740993, 9223372036854775806)", {2, 4}},
      {"L in (9223372036854775806, 9007199254740993)", {2, 4}},
      {"L > 9007199254740992 and L < 9007199254740994", {2}},
      {"L >= 9007199254740993 and L <= 9223372036854775806", {2, 3, 4}},
      {"L - 1 = 9007199254740992", {2}},
      {"L = 9007199254740992 + 1", {2}},
      // Beyond 64 bits: a real, which no stored whole number equals.
      {"L = 9223372036854775808", {}},
      {"L < 9223372036854775808 and ID = 4", {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    t.SetFilterText(c.filter);
    t.SetFiltered(true);
    EXPECT_EQ(testing::WalkIDs(t), c.ids);
  }
}

// Dates and times written as text read under the table's format settings
// wherever a filter compares them with a date or time or converts them to
// one: in a comparison, in an in-list of one or several values, and in the
// date and time functions, with whatever date format the table has. {d1},
// {t1}, {dt1} stand for row 1's date, time and date-time as that format
// writes them.
TEST(FilterDatesAsText, ReadUnderTheTablesFormat) {
  const struct {
    const char* format;
    char separator;
  } formats[] = {
      {"dd.mm.yyyy", '.'}, {"d.m.yyyy", '.'}, {"mm/dd/yyyy", '/'}, {"dd/mm/yyyy", '/'},
      {"yyyy-mm-dd", '-'}, {"d.m.yy", '.'},
  };
  const fw::TDateTime days[] = {fw::EncodeDate(2024, 2, 29), fw::EncodeDate(2024, 3, 2), fw::EncodeDate(2023, 12, 31)};
  const fw::TDateTime times[] = {fw::EncodeTime(12, 0, 0, 0), fw::EncodeTime(8, 30, 15, 0),
                                 fw::EncodeTime(23, 59, 59, 0)};
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"D = '{d1}'", {1}},
      {"'{d1}' = D", {1}},
      {"D in ('{d1}')", {1}},
      {"D in ('{d1}', '{d2}')", {1, 2}},
      {"D in ('{d2}', '{d1}')", {1, 2}},
      {"D not in ('{d1}', '{d3}')", {2}},
      {"D + 0 = '{d2}'", {2}},
      {"D > '{d1}'", {2}},
      {"T = '{t2}'", {2}},
      {"T in ('{t1}')", {1}},
      {"T in ('{t2}', '{t1}')", {1, 2}},
      {"DT = '{dt2}'", {2}},
      {"DT in ('{dt1}')", {1}},
      {"DT in ('{dt3}', '{dt2}')", {2, 3}},
      {"YEAR('{d1}') = YEAR(D)", {1, 2}},
      {"MONTH('{d2}') = MONTH(D)", {2}},
      {"DAY('{d1}') = DAY(D)", {1}},
      {"MONTH(D) = 3", {2}},
      {"YEAR(D) = 2023", {3}},
      {"DAY(DT) = 31", {3}},
      {"HOUR('{t2}') = HOUR(T)", {2}},
      {"SECOND('{t2}') = SECOND(T)", {2}},
      {"MINUTE(T) = 59", {3}},
      {"HOUR('{dt1}') = HOUR(DT)", {1}},
      {"DATE('{d2}') = D", {2}},
      {"TIME('{t1}') = T", {1}},
  };
  for (const auto& f : formats) {
    fw::TFormatSettings fs = fw::FixedFormatSettings();
    fs.ShortDateFormat = f.format;
    fs.DateSeparator = f.separator;
    TorvMemTable t;
    t.AddField<fw::TIntegerField>("ID");
    t.AddField<fw::TDateField>("D");
    t.AddField<fw::TTimeField>("T");
    t.AddField<fw::TDateTimeField>("DT");
    t.SetFormatSettings(fs);
    t.Open();
    for (int id = 1; id <= 3; ++id) {
      t.Append();
      t.FieldByName("ID").SetAsInteger(id);
      t.FieldByName("D").SetAsDateTime(days[id - 1]);
      t.FieldByName("T").SetAsDateTime(times[id - 1]);
      t.FieldByName("DT").SetAsDateTime(days[id - 1] + times[id - 1]);
      t.Post();
    }
    for (const auto& c : cases) {
      std::string filter = c.filter;
      for (int row = 1; row <= 3; ++row) {
        const std::string n = std::to_string(row);
        const fw::TDateTime day = days[row - 1], time = times[row - 1];
        for (const auto& [name, text] :
             {std::pair{"{d" + n + "}", fw::DateToStr(day, fs)}, std::pair{"{t" + n + "}", fw::TimeToStr(time, fs)},
              std::pair{"{dt" + n + "}", fw::DateTimeToStr(day + time, fs)}})
          for (std::size_t at; (at = filter.find(name)) != std::string::npos;) filter.replace(at, name.size(), text);
      }
      SCOPED_TRACE(std::string(f.format) + ": " + filter);
      std::string error = "no error";
      Ids ids;
      error = ErrorOf([&] {
        t.SetFilterText(filter);
        t.SetFiltered(true);
        ids = testing::WalkIDs(t);
      });
      EXPECT_EQ(error, "no error");
      EXPECT_EQ(ids, c.ids);
      t.SetFiltered(false);
    }
  }
}

// The last value of an in-list stands for its text: a text that does not
// read as a date meets a date there as text, as it always did, rather than
// failing the filter on that row; a text that reads as one under the
// table's format meets it as the date it is.
TEST(FilterDatesAsText, TextsThatAreNoDatesMeetTheListsLastDateAsText) {
  fw::TFormatSettings fs = fw::FixedFormatSettings();
  fs.ShortDateFormat = "dd.mm.yyyy";
  fs.DateSeparator = '.';
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TStringField>("S", 20);
  t.AddField<fw::TDateField>("D");
  t.SetFormatSettings(fs);
  t.Open();
  const char* texts[] = {"hello", "29.02.2024", ""};
  for (int id = 1; id <= 3; ++id) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("S").SetAsString(texts[id - 1]);
    t.FieldByName("D").SetAsDateTime(fw::EncodeDate(2024, 2, 29));
    t.Post();
  }
  const struct {
    const char* filter;
    Ids ids;
  } cases[] = {
      {"S in (D)", {2}},
      {"S in ('hello', D)", {1, 2}},
      {"S in ('x', D + 1)", {}},
      {"'hello' in (D)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    Ids ids;
    EXPECT_EQ(ErrorOf([&] {
                t.SetFilterText(c.filter);
                t.SetFiltered(true);
                ids = testing::WalkIDs(t);
              }),
              "no error");
    EXPECT_EQ(ids, c.ids);
    t.SetFiltered(false);
  }
}

TEST_F(FilterTable, FunctionErrors) {
  EXPECT_EQ(ErrorOf([&] { Value("SUBSTRING(Name)"); }), "Invalid or missing parameter for function SUBSTRING");
  EXPECT_EQ(ErrorOf([&] { Value("nosuch(Name)"); }), "Invalid function name NOSUCH");
  EXPECT_EQ(ErrorOf([&] { Value("Missing = 1"); }), "Field 'Missing' not found");
  std::string many = "ID in (";
  for (int i = 0; i < 52; ++i) many += (i ? "," : "") + std::to_string(i);
  EXPECT_EQ(ErrorOf([&] { Value(many + ")"); }), "Variant or safe array index out of bounds");
}

TEST_F(FilterTable, FilterOnTheTable) {
  // Not filtered: every row shows, but FindFirst applies the filter.
  t.SetFilterText("ID > 8");
  EXPECT_EQ(t.RecordCount(), 10);
  EXPECT_TRUE(t.FindFirst());
  EXPECT_EQ(testing::CurrentID(t), 9);
  t.SetFiltered(true);
  EXPECT_EQ(t.RecordCount(), 2);
  // OnFilterRecord rejects before the expression is asked.
  t.OnFilterRecord = [](fw::TDataSet& ds, bool& accept) { accept = ds.FieldByName("ID").AsInteger() != 9; };
  EXPECT_EQ(testing::WalkIDs(t), Ids{10});
  // A blank text leaves only OnFilterRecord.
  t.SetFilterText(" \t ");
  EXPECT_EQ(t.RecordCount(), 9);
  t.OnFilterRecord = nullptr;
  EXPECT_EQ(t.RecordCount(), 10);
  // A text that does not parse leaves the filter as it was.
  t.SetFilterText("ID < 3");
  EXPECT_EQ(ErrorOf([&] { t.SetFilterText("ID <"); }), "Filter expression: unexpected end at position 5");
  EXPECT_EQ(t.Filter(), "ID < 3");
  EXPECT_EQ(t.RecordCount(), 2);
  // A filter set on a closed table is parsed when it opens.
  t.Close();
  t.SetFilterText("ID = 1");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);  // the reopened table is empty
  for (int id : {1, 2}) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.Post();
  }
  EXPECT_EQ(testing::WalkIDs(t), Ids{1});
}

TEST_F(FilterTable, AnErrorReachesTheCallerAndTheStateIsRestored) {
  t.SetFilterText("ID / (ID - 5) > 0");
  EXPECT_THROW(t.SetFiltered(true), fw::Exception);  // row 5 divides by zero
  EXPECT_EQ(t.State(), fw::dsBrowse);
  t.SetFilterText("ID > 5");
  EXPECT_EQ(t.RecordCount(), 5);
}

TEST(FilterParser, TextsThatDoNotParse) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"ID = 'abc", "Filter expression: unterminated text at position 6"},
      {"[ID = 1", "Filter expression: unterminated name at position 1"},
      {"(ID = 1", "Filter expression: ) expected at position 8"},
      {"ID = 1 )", "Filter expression: unexpected text at position 8"},
      {"ID is 1", "Filter expression: NULL expected at position 7"},
      {"ID not 1", "Filter expression: LIKE or IN expected at position 8"},
      {"ID = #", "Filter expression: unexpected character '#' at position 6"},
      {"and", "Filter expression: unexpected AND at position 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { TorvFilterParser(nullptr, c.text, 0); }), c.error) << c.text;
  // Real nesting has a limit; a long chain of one operator is no nesting.
  std::string nots, minuses;
  for (int i = 0; i < 300; ++i) {
    nots += "not ";
    minuses += "- ";
  }
  for (const std::string& deep : {std::string(5000, '('), nots + "Flag", "ID = " + minuses + "1"})
    EXPECT_EQ(ErrorOf([&] { TorvFilterParser(nullptr, deep, 0); }), "Filter expression: nested too deeply");
}

// Filters built by programs join many terms with one operator; neither the
// parser nor the evaluator goes a level deeper per term.
TEST_F(FilterTable, LongChainsOfOneOperator) {
  auto chain = [](const std::string& first, const std::string& joint, int count, auto term) {
    std::string s = first;
    for (int i = 1; i <= count; ++i) s += joint + term(i);
    return s;
  };
  auto number = [](int i) { return std::to_string(i); };
  auto one = [](int) { return std::string("1"); };
  const struct {
    std::string filter;
    Ids ids;
  } cases[] = {
      {chain("ID = 0", " OR ", 1000, [](int i) { return "ID = " + std::to_string(1000 - i); }),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {chain("ID = 0", " or ", 250, [](int i) { return "ID = " + std::to_string(i * 3); }), {3, 6, 9}},
      {chain("ID > 1", " AND ", 1000, [](int i) { return "ID <> " + std::to_string(i + 5); }), {2, 3, 4, 5}},
      {chain("ID", " + ", 2000, one) + " = 2004", {4}},
      {chain("ID", " - ", 2000, one) + " = -1993", {7}},
      {chain("ID", " * ", 2000, one) + " = 9", {9}},
      {chain("ID", " + ", 1000, number) + " = 500505", {5}},
      {chain("(ID = 2", " or ", 300, [](int i) { return "ID = " + std::to_string(i + 10); }) +
           ") and (ID < 3 or (Name = 'x'" + chain("", " or ", 300, [](int) { return std::string("Name = 'y'"); }) +
           "))",
       {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.substr(0, 40));
    EXPECT_EQ(Visible(c.filter), c.ids);
  }
}

TEST(FilterMask, MatchesAndErrors) {
  const struct {
    const char* text;
    const char* mask;
    bool match;
  } cases[] = {
      {"abc", "A*", true},    {"Bx", "[a-c]x", true}, {"dx", "[a-c]x", false}, {"bx", "[!a]x", true},
      {"ax", "[!a]x", false}, {"abc", "a?c", true},   {"ac", "a?c", false},    {"", "*", true},
      {"abc", "*c", true},    {"abcb", "*b*c", false}, {"x-y", "x[a-]y", true},  {"abc", "abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.text, c.mask), c.match) << c.text << " ~ " << c.mask;
  EXPECT_EQ(ErrorOf([] { MatchesMask("abc", "x[ab"); }), "'x[ab' is an invalid mask at (2)");
  EXPECT_EQ(ErrorOf([] { MatchesMask("abc", "[-c]"); }), "'[-c]' is an invalid mask at (2)");
  // Many stars against a long text stay cheap.
  EXPECT_FALSE(MatchesMask(std::string(10000, 'a'), "*a*a*a*a*a*b"));
}

// ---- hand-built buffers for the evaluator's own messages -------------------------------------

struct Buffer {
  std::vector<std::uint8_t> nodes, pool;
  int Node(int cls, int op, std::vector<int> words) {
    const int at = static_cast<int>(nodes.size());
    for (int v : {cls, 0, 0, 0, op, 0, 0, 0}) nodes.push_back(static_cast<std::uint8_t>(v));
    for (int w : words) {
      nodes.push_back(static_cast<std::uint8_t>(w));
      nodes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return at;
  }
  int Text(const std::string& s) {
    const int at = static_cast<int>(pool.size());
    pool.insert(pool.end(), s.begin(), s.end());
    pool.push_back(0);
    return at;
  }
  std::vector<std::uint8_t> Bytes() const {
    const int poolStart = kExprHeaderSize + static_cast<int>(nodes.size());
    std::vector<std::uint8_t> out(kExprHeaderSize, 0);
    out[8] = static_cast<std::uint8_t>(poolStart);
    out[9] = static_cast<std::uint8_t>(poolStart >> 8);
    out.insert(out.end(), nodes.begin(), nodes.end());
    out.insert(out.end(), pool.begin(), pool.end());
    return out;
  }
};

TEST_F(FilterTable, EvaluatorMessages) {
  auto run = [&](const Buffer& b) {
    const std::vector<std::uint8_t> data = b.Bytes();
    return ErrorOf([&] { TorvFilterEvaluator(t, data).Evaluate(); });
  };
  {
    Buffer b;
    b.Node(enField, 12, {0, b.Text("ID")});
    EXPECT_EQ(run(b), "Unknown operator (12)");
  }
  {
    Buffer b;
    b.Node(enConst, eoConst, {12, 0, b.Text("x")});
    EXPECT_EQ(run(b), "Unknown fieldtype (12)");
  }
  {
    Buffer b;
    b.Node(enBinary, eoNot, {12, 12});
    b.Node(enEmpty, 0, {});
    EXPECT_EQ(run(b), "Operator not supported (9).");
  }
  {
    Buffer b;
    b.Node(enCompare, eoGT, {0, 0, 16, 16});
    b.Node(enEmpty, 0, {});
    EXPECT_EQ(run(b), "Operator not supported (5).");
  }
  {
    // A node that names itself as its operand.
    Buffer b;
    b.Node(enUnary, eoNot, {0});
    EXPECT_EQ(run(b), "Invalid filter expression.");
  }
  {
    // Chains walked in a loop that lead back to where they began.
    Buffer b;
    b.Node(enBinary, eoOr, {0, 0});
    EXPECT_EQ(run(b), "Invalid filter expression.");
    Buffer list;
    list.Node(enFunc, eoFunc, {list.Text("UPPER"), 12});
    list.Node(enListElem, eoListElem, {24, 12});
    list.Node(enConst, eoConst, {1, 0, list.Text("a")});
    EXPECT_EQ(run(list), "Invalid filter expression.");
  }
  {
    Buffer b;
    b.Node(enUnary, eoNot, {400});
    EXPECT_EQ(run(b), "Invalid filter expression.");
  }
  {
    // Classes that give nothing leave the value empty.
    Buffer b;
    b.Node(7, 3, {});
    const std::vector<std::uint8_t> data = b.Bytes();
    EXPECT_TRUE(TorvFilterEvaluator(t, data).Evaluate().IsEmpty());
    EXPECT_FALSE(TorvFilterEvaluator(t, data).Accepts());
  }
}

}  // namespace
}  // namespace tables
