// Every stored type at its extremes, through both formats, with and without
// definitions: what is written reads back exactly (floats by their bits).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/date_time.h"
#include "framework/core/streams.h"
#include "framework/data/field_factory.h"
#include "framework/data/numeric_fields.h"
#include "tables/binary_format.h"
#include "tables/format_test_support.h"
#include "tables/text_format.h"

namespace tables {
namespace {

using Setter = std::function<void(fw::TField&)>;

// One field type and the setters for its values; the test appends one record per setter, in this
// order, and then one record that leaves the value null.
struct ValueCase {
  const char* name;
  fw::TFieldType type;
  std::vector<Setter> values;
};

Setter Int(std::int32_t v) {
  return [v](fw::TField& f) { f.SetAsInteger(v); };
}
Setter Big(std::int64_t v) {
  return [v](fw::TField& f) { f.SetAsLargeInt(v); };
}
// Currency fields take their values through this setter too, since they hold a double; ExactValue
// compares the result by the double's bytes.
Setter Float(double v) {
  return [v](fw::TField& f) { f.SetAsFloat(v); };
}
// An exact amount in ten-thousandths.
Setter Amount(std::int64_t tenThousandths) {
  // The cast throws std::bad_cast on any field that is not a BCD field, so only the BCD case uses
  // this setter.
  return [tenThousandths](fw::TField& f) {
    dynamic_cast<fw::TBCDField&>(f).SetAsBcdCurrency(fw::TCurrency{tenThousandths});
  };
}
// The time is added to the date's value, so one setter serves both date and date-time fields, with
// a time of 0 meaning midnight.
Setter Date(int y, int m, int d, double time = 0) {
  return [=](fw::TField& f) { f.SetAsDateTime(fw::EncodeDate(y, m, d) + time); };
}
Setter Time(int h, int n, int s, int ms = 0) {
  return [=](fw::TField& f) { f.SetAsDateTime(fw::EncodeTime(h, n, s, ms)); };
}

// These are the ends of the 64-bit count of ten-thousandths a BCD amount is built from, so no BCD
// amount can lie beyond them.
constexpr std::int64_t kCurrMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kCurrMin = std::numeric_limits<std::int64_t>::min();

const std::vector<ValueCase>& Cases() {
  // 0.1 + 0.2 and 1.0 / 3.0 are computed rather than written as literals, because neither has a
  // short decimal text that gives back the same bits.
  static const double oneThird = 1.0 / 3.0;
  static const double pointThree = 0.1 + 0.2;
  static const std::vector<ValueCase> cases = {
      {"SmallInt", fw::ftSmallint, {Int(-32768), Int(32767), Int(0)}},
      {"Integer", fw::ftInteger, {Int(INT32_MIN), Int(INT32_MAX), Int(-1)}},
      {"Word", fw::ftWord, {Int(0), Int(65535)}},
      {"LargeInt",
       fw::ftLargeint,
       {Big(INT64_MIN), Big(INT64_MAX), Big((std::int64_t{1} << 53) + 1), Big(-1)}},
      {"Float",
       fw::ftFloat,
       {Float(DBL_MAX), Float(-DBL_MAX), Float(DBL_MIN), Float(std::numeric_limits<double>::denorm_min()),
        Float(-std::numeric_limits<double>::denorm_min()), Float(pointThree), Float(oneThird), Float(-0.0),
        Float(1e15), Float(123456789012345678.0), Float(1.5e-5), Float(0.1)}},
      {"Currency",
       fw::ftCurrency,
       // The ends: the largest doubles that still read back as amounts.
       {Float(922337203685477.5), Float(-922337203685477.5), Float(123456789012.3456),
        Float(99999999999999.9999), Float(0.0001), Float(-0.0001), Float(1234.5678)}},
      {"BCD",
       fw::ftBCD,
       {Amount(kCurrMax), Amount(kCurrMin), Amount(999999999999999999), Amount(-999999999999999999),
        Amount(1234567890123456), Amount(1), Amount(-1), Amount(0)}},
      {"Date", fw::ftDate, {Date(1, 1, 1), Date(9999, 12, 31), Date(1899, 12, 30), Date(2024, 2, 29)}},
      {"DateTime",
       fw::ftDateTime,
       {Date(1, 1, 1), Date(9999, 12, 31, fw::EncodeTime(23, 59, 59, 0)), Date(1899, 12, 30),
        Date(1970, 1, 1, fw::EncodeTime(12, 0, 1, 0)), Date(9999, 12, 31, fw::EncodeTime(23, 59, 59, 999)),
        Date(1, 1, 1, fw::EncodeTime(0, 0, 0, 1)), Date(1899, 12, 30, fw::EncodeTime(0, 0, 0, 5)),
        Date(1899, 12, 29, fw::EncodeTime(6, 0, 0, 120))}},
      {"Time",
       fw::ftTime,
       {Time(0, 0, 0), Time(23, 59, 59), Time(12, 30, 0), Time(23, 59, 59, 999), Time(0, 0, 0, 1)}},
  };
  return cases;
}

// Both the source and a target loaded without definitions get this layout: an integer ID first,
// then the value field "V". An ASSERT_TRUE failure returns from this function only, not from the
// test.
void Declare(TorvMemTable& t, fw::TFieldType type) {
  t.AddField<fw::TIntegerField>("ID");
  std::unique_ptr<fw::TField> f = fw::CreateFieldForType(type);
  if (!f) f = fw::CreateMoreFieldForType(type);
  ASSERT_TRUE(f);
  f->SetFieldName("V");
  t.AddField(std::move(f));
}

// Each entry starts with the record's ID, so a dropped or shifted record shows up as a mismatched
// ID and not only as a different value.
std::vector<std::string> Values(TorvMemTable& t) {
  std::vector<std::string> out;
  for (t.First(); !t.Eof(); t.Next())
    out.push_back(t.FieldByName("ID").AsString() + ": " + testing::ExactValue(t.FieldByName("V")));
  return out;
}

// The source saved with its definitions in one format and loaded into target.
void SaveAndLoadWithDefinitions(TorvMemTable& source, TorvMemTable& target, bool binary) {
  fw::TMemoryStream s;
  const TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef);
  if (binary)
    WriteBinaryFormat(source, s, flags);
  else
    WriteTextFormat(source, s, flags);
  // Writing leaves the stream positioned at its end, so without this rewind the reader would start
  // past all the data.
  s.SetPosition(0);
  if (binary)
    ReadBinaryFormat(target, s);
  else
    ReadTextFormat(target, s);
}

// Each case is written and read back four ways: text or binary, each with and without field
// definitions in the saved data.
TEST(FormatValues, EveryStoredTypeReadsBackExactlyAtItsExtremes) {
  for (const ValueCase& c : Cases()) {
    TorvMemTable source;
    Declare(source, c.type);
    source.Open();
    int id = 0;
    for (const Setter& set : c.values) {
      source.Append();
      source.FieldByName("ID").SetAsInteger(++id);
      set(source.FieldByName("V"));
      source.Post();
    }
    // A null and a plain record after the extremes: a value that fails to
    // load would cost these too.
    source.Append();
    // Only the ID is set here, so V stays null in this last record.
    source.FieldByName("ID").SetAsInteger(++id);
    source.Post();
    // The expected values are read from the source after posting, so they reflect what the field
    // actually stored rather than what the setter passed in.
    const std::vector<std::string> expected = Values(source);
    for (bool binary : {false, true}) {
      for (bool definitions : {false, true}) {
        SCOPED_TRACE(::testing::Message() << c.name << (binary ? " binary" : " text")
                                          << (definitions ? " with definitions" : " without definitions"));
        TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData);
        if (definitions) flags |= SaveFlag(mtfSaveDef);
        fw::TMemoryStream s;
        if (binary)
          WriteBinaryFormat(source, s, flags);
        else
          WriteTextFormat(source, s, flags);
        TorvMemTable target;
        // A load without definitions needs a target with matching fields that is already open;
        // with definitions, the reader creates the fields itself.
        if (!definitions) {
          Declare(target, c.type);
          target.Open();
        }
        s.SetPosition(0);
        // A failed read is reported here and the test goes on, so the comparison below still shows
        // which records did load; for text, the saved stream is printed as well.
        try {
          if (binary)
            ReadBinaryFormat(target, s);
          else
            ReadTextFormat(target, s);
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what() << "\n" << (binary ? std::string() : testing::StreamText(s));
        }
        EXPECT_EQ(Values(target), expected) << (binary ? std::string() : testing::StreamText(s));
      }
    }
  }
}

// A currency field may hold a double with more than four decimals; both
// formats carry its amount, the one the field itself reads, halves between
// two amounts (n/32 with n odd) included.
TEST(FormatValues, CurrencyDoublesKeepTheirAmount) {
  // 0.03125 is 1/32, exactly halfway between 0.0312 and 0.0313; the other n/32 values sit at the
  // same kind of midpoint, while 1.00005 and 0.1 are not exact in binary.
  const double doubles[] = {0.03125, -0.03125, 0.15625, -0.15625, 0.09375, 1.00005, 0.1, -922337203685477.5};
  TorvMemTable source;
  Declare(source, fw::ftCurrency);
  source.Open();
  std::vector<std::string> expected;
  for (double d : doubles) {
    source.Append();
    source.FieldByName("ID").SetAsInteger(static_cast<std::int32_t>(expected.size()));
    source.FieldByName("V").SetAsFloat(d);
    source.Post();
    // The expected text comes from the field's own reading of the double, so the test checks that
    // both formats match the field's rounding rather than any fixed rounding rule.
    expected.push_back(fw::VarToStr(source.FieldByName("V").Value()));
  }
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TorvMemTable target;
    SaveAndLoadWithDefinitions(source, target, binary);
    std::vector<std::string> amounts;
    for (target.First(); !target.Eof(); target.Next()) amounts.push_back(fw::VarToStr(target.FieldByName("V").Value()));
    EXPECT_EQ(amounts, expected);
  }
}

// A definition gives the loaded field the saved field's size, a BCD field
// with no decimals (size 0) included.
TEST(FormatValues, DefinitionsKeepEveryFieldSize) {
  const std::vector<std::pair<fw::TFieldType, int>> sized = {
      {fw::ftBCD, 0}, {fw::ftBCD, 2}, {fw::ftBCD, 4}, {fw::ftString, 1}, {fw::ftFixedChar, 7},
      {fw::ftBytes, 3}, {fw::ftVarBytes, 5}};
  TorvMemTable source;
  for (std::size_t i = 0; i < sized.size(); ++i) {
    std::unique_ptr<fw::TField> f = fw::CreateFieldForType(sized[i].first);
    if (!f) f = fw::CreateMoreFieldForType(sized[i].first);
    f->SetFieldName("F" + std::to_string(i));
    // The size is set even when it is 0, so the BCD field with no decimals gets an explicit size
    // just like the others.
    f->SetSize(sized[i].second);
    source.AddField(std::move(f));
  }
  source.Open();
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TorvMemTable target;
    SaveAndLoadWithDefinitions(source, target, binary);
    // If the field count differs, this assertion ends the test, which keeps the loop below from
    // indexing fields the target does not have.
    ASSERT_EQ(target.FieldCount(), static_cast<int>(sized.size()));
    for (std::size_t i = 0; i < sized.size(); ++i) {
      EXPECT_EQ(target.Fields(static_cast<int>(i)).DataType(), source.Fields(static_cast<int>(i)).DataType()) << i;
      EXPECT_EQ(target.Fields(static_cast<int>(i)).Size(), sized[i].second) << i;
    }
  }
}

}  // namespace
}  // namespace tables
