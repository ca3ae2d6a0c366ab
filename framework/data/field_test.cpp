// Field values: cut to size, nulls, conversions and their errors, validation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>

#include "framework/core/decimal_model.h"
#include "framework/data/bcd.h"
#include "framework/data/blob_field.h"
#include "framework/data/boolean_field.h"
#include "framework/data/date_time_fields.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/recording_dataset.h"
#include "framework/data/string_field.h"

using namespace fw;
using fw::testing_support::TRecordingDataSet;

namespace {

// Each test gets a dataset with six persistent fields created before Open, already opened and
// appending one record. The field pointers point into fields the dataset owns, so they stay valid
// while ds lives.
struct FieldValues : ::testing::Test {
  TRecordingDataSet ds;
  TStringField* name;
  TIntegerField* number;
  TSmallintField* small;
  TWordField* word;
  TLargeintField* big;
  TFloatField* real;
  FieldValues() {
    // Names and types here must agree with the AddField calls below.
    // DefinitionTypeMustMatchTheField shows Open failing when one of them differs.
    ds.defs = {{"Nazev", ftString, 5},     {"Cislo", ftInteger, 0}, {"Male", ftSmallint, 0},
               {"Slovo", ftWord, 0},       {"Velke", ftLargeint, 0}, {"Realne", ftFloat, 0}};
    name = &ds.AddField<TStringField>("Nazev", 5);
    number = &ds.AddField<TIntegerField>("Cislo");
    small = &ds.AddField<TSmallintField>("Male");
    word = &ds.AddField<TWordField>("Slovo");
    big = &ds.AddField<TLargeintField>("Velke");
    real = &ds.AddField<TFloatField>("Realne");
    // Settings are set before Open so every expected text below is compared under one known set of
    // separators and date formats.
    ds.SetFormatSettings(FixedFormatSettings());
    ds.Open();
    // Append leaves an editable record whose fields all start null, which NullsReadAsEmptyAndZero
    // relies on.
    ds.Append();
  }
  // Returns the message of an Exception thrown by f, or "no error". Any other exception type
  // escapes and fails the test.
  std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no error";
  }
};

TEST_F(FieldValues, PersistentFieldsStayAfterClose) {
  EXPECT_FALSE(ds.DefaultFields());
  // FieldNo follows the order of defs, from 1 for Nazev to 6 for Realne, and drops to 0 once the
  // dataset is closed.
  EXPECT_EQ(name->FieldNo(), 1);
  EXPECT_EQ(real->FieldNo(), 6);
  // Cancel discards the appended record before Close.
  ds.Cancel();
  ds.Close();
  EXPECT_EQ(ds.FieldCount(), 6);
  EXPECT_EQ(name->FieldNo(), 0);
  EXPECT_TRUE(name->IsNull());  // a closed dataset has no values
}

TEST_F(FieldValues, TextIsCutToSize) {
  name->SetAsString("abcdefgh");
  // Size 5 keeps the first five characters and silently drops the rest.
  EXPECT_EQ(name->AsString(), "abcde");
  name->SetAsString("příliš");  // 1250 bytes: one byte per letter
  EXPECT_EQ(name->AsString(), "příli");
  name->SetAsString("");
  EXPECT_FALSE(name->IsNull());  // an empty text is a value, not null
  EXPECT_EQ(name->AsString(), "");
}

TEST_F(FieldValues, NullsReadAsEmptyAndZero) {
  // Every field kind reads null as the empty text. The numeric getters give 0 for null.
  for (TField* f : std::initializer_list<TField*>{name, number, small, word, big, real}) {
    EXPECT_TRUE(f->IsNull()) << f->FieldName();
    EXPECT_EQ(f->AsString(), "") << f->FieldName();
  }
  EXPECT_EQ(number->AsInteger(), 0);
  EXPECT_EQ(real->AsFloat(), 0.0);
  number->SetAsInteger(5);
  EXPECT_FALSE(number->IsNull());
  number->SetAsString("");  // empty text makes a number null
  EXPECT_TRUE(number->IsNull());
  name->SetAsString("x");
  name->Clear();
  EXPECT_TRUE(name->IsNull());
}

TEST_F(FieldValues, Conversions) {
  struct Case {
    TField* field;
    const char* in;
    const char* out;
  };
  // Each input is written as text and read back as text. " -7" shows a leading blank is accepted,
  // "$1F" is hexadecimal 31, "2.25e2" reads back as "225" and "1e20" as "1E20". A string field
  // keeps "12" unchanged.
  Case cases[] = {
      {number, "42", "42"},         {number, " -7", "-7"},          {number, "$1F", "31"},
      {small, "-32768", "-32768"},  {word, "65535", "65535"},       {big, "9223372036854775807", "9223372036854775807"},
      {real, "1.5", "1.5"},         {real, "2.25e2", "225"},        {real, "1e20", "1E20"},
      {real, "0.1", "0.1"},         {name, "12", "12"},
  };
  for (const Case& c : cases) {
    c.field->SetAsString(c.in);
    EXPECT_EQ(c.field->AsString(), c.out) << c.field->FieldName() << " " << c.in;
  }
  number->SetAsFloat(2.6);
  // An integer field rounds a float rather than truncating it: 2.6 gives 3.
  EXPECT_EQ(number->AsInteger(), 3);
  real->SetAsInteger(7);
  EXPECT_EQ(real->AsString(), "7");
  name->SetAsInteger(123456);
  EXPECT_EQ(name->AsString(), "12345");  // cut like any text
  name->SetAsString("77");
  EXPECT_EQ(name->AsInteger(), 77);
  EXPECT_EQ(name->AsFloat(), 77.0);
  big->SetAsLargeInt(int64_t{1} << 40);
  EXPECT_EQ(big->AsLargeInt(), int64_t{1} << 40);
}

TEST_F(FieldValues, ConversionErrors) {
  struct Case {
    std::function<void()> op;
    const char* message;
  };
  // Setter errors carry the "rec: " prefix and the field name. Getter errors carry only the text,
  // as EConvertError gives it. The last integer case fails because 1 << 40 = 1099511627776 is
  // beyond the 32-bit integer range.
  Case cases[] = {
      {[&] { number->SetAsString("abc"); },
       "rec: 'abc' is not a valid integer value for field 'Cislo'"},
      {[&] { number->SetAsString("99999999999"); },
       "rec: 99999999999 is not a valid value for field 'Cislo'. The allowed range is "
       "-2147483648 to 2147483647"},
      {[&] { small->SetAsInteger(70000); },
       "rec: 70000 is not a valid value for field 'Male'. The allowed range is -32768 to 32767"},
      {[&] { word->SetAsInteger(-1); },
       "rec: -1 is not a valid value for field 'Slovo'. The allowed range is 0 to 65535"},
      {[&] { real->SetAsString("1,2,3"); },
       "rec: '1,2,3' is not a valid floating point value for field 'Realne'"},
      {[&] { name->SetAsString("12x"); (void)name->AsInteger(); }, "'12x' is not a valid integer value"},
      {[&] { name->SetAsString("x"); (void)name->AsFloat(); }, "'x' is not a valid floating point value"},
      {[&] { big->SetAsLargeInt(int64_t{1} << 40); (void)big->AsInteger(); },
       "'1099511627776' is not a valid integer value"},
      {[&] { (void)real->AsBoolean(); },
       "rec: Cannot access field 'Realne' as type Boolean"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.op), c.message);
  // A range set on the field replaces the type's range.
  number->SetMinValue(1);
  number->SetMaxValue(10);
  EXPECT_EQ(ErrorOf([&] { number->SetAsInteger(11); }),
            "rec: 11 is not a valid value for field 'Cislo'. The allowed range is 1 to 10");
  number->SetAsInteger(10);
  EXPECT_EQ(number->AsInteger(), 10);
}

// Float text follows the dataset's DecimalSeparator. With ',' the text "2,5" round-trips, and
// "2.5" is refused as a database error.
TEST_F(FieldValues, NumbersFollowTheDatasetSettings) {
  TFormatSettings czech = FixedFormatSettings();
  czech.DecimalSeparator = ',';
  ds.SetFormatSettings(czech);
  real->SetAsString("2,5");
  EXPECT_EQ(real->AsString(), "2,5");
  EXPECT_THROW(real->SetAsString("2.5"), EDatabaseError);
}

TEST_F(FieldValues, VariantValues) {
  EXPECT_TRUE(number->Value().IsNull());
  // The variant's text is converted, and the field then reports the variant type of its own kind:
  // varInteger here, varSmallint for the smallint field.
  number->SetValue(Variant("42"));
  EXPECT_EQ(number->AsInteger(), 42);
  EXPECT_EQ(number->Value().VarType(), varInteger);
  EXPECT_EQ(small->Value().IsNull(), true);
  small->SetValue(Variant(7));
  EXPECT_EQ(small->Value().VarType(), varSmallint);
  name->SetValue(Variant(12.5));
  EXPECT_EQ(name->AsString(), "12.5");
  EXPECT_EQ(name->Value().VarType(), varString);
  real->SetValue(Variant(true));
  EXPECT_EQ(real->AsFloat(), -1.0);  // the platform's true is -1
  big->SetValue(Variant(int64_t{1} << 50));
  EXPECT_EQ(big->Value().AsInt64(), int64_t{1} << 50);
  number->SetValue(Variant::Null());
  EXPECT_TRUE(number->IsNull());
  number->SetValue(Variant());
  EXPECT_TRUE(number->IsNull());
  // A bad variant conversion raises the variant error classes, not EDatabaseError. 1 << 40
  // overflows a smallint.
  EXPECT_THROW(number->SetValue(Variant("abc")), EVariantTypeCastError);
  EXPECT_THROW(small->SetValue(Variant(int64_t{1} << 40)), EVariantOverflowError);
  // Several fields at once through the dataset.
  ds.SetFieldValues("Nazev;Cislo", [] {
    Variant a = Variant::Array(0, 1);
    a[0] = Variant("xy");
    a[1] = Variant(5);
    return a;
  }());
  // Reading the same name list back gives a one-dimensional array in the same order.
  Variant both = ds.FieldValues("Nazev;Cislo");
  ASSERT_EQ(both.DimCount(), 1);
  EXPECT_EQ(both[0].AsString(), "xy");
  EXPECT_EQ(both[1].AsInteger(), 5);
}

TEST_F(FieldValues, ConvertErrorsHaveTheirClass) {
  name->SetAsString("x");
  // Reading a bad text through a getter raises EConvertError, while writing one through a field
  // setter raises EDatabaseError.
  EXPECT_THROW((void)name->AsInteger(), EConvertError);
  EXPECT_THROW(number->SetAsString("x"), EDatabaseError);
}

TEST_F(FieldValues, ValidationRejectsAndKeepsTheOldValue) {
  name->SetAsString("old");
  std::string seenDuringValidate;
  // OnValidate runs with the pending value readable through the field. Throwing from it rejects
  // the set, so the old value stays and OnChange does not fire.
  name->OnValidate = [&](TField& f) {
    seenDuringValidate = f.AsString();
    if (f.AsString() == "bad") throw EDatabaseError("Nazev nesmí být bad");
  };
  int changes = 0;
  name->OnChange = [&](TField&) { ++changes; };
  EXPECT_EQ(ErrorOf([&] { name->SetAsString("bad"); }), "Nazev nesmí být bad");
  EXPECT_EQ(seenDuringValidate, "bad");  // the pending value is visible to the handler
  EXPECT_EQ(name->AsString(), "old");
  EXPECT_EQ(changes, 0);
  name->SetAsString("good");
  EXPECT_EQ(name->AsString(), "good");
  // OnChange fires once for each accepted set.
  EXPECT_EQ(changes, 1);
}

TEST_F(FieldValues, ChangeMarksTheDatasetModified) {
  // Post then Edit starts a clean edit, so Modified is false until a field changes.
  ds.Post();
  ds.Edit();
  EXPECT_FALSE(ds.Modified());
  number->SetAsInteger(1);
  EXPECT_TRUE(ds.Modified());
}

TEST_F(FieldValues, DisplayNameIsTheLabelElseTheName) {
  EXPECT_EQ(number->DisplayName(), "Cislo");
  // Once a display label is set, errors name the field by its label instead of its name.
  number->SetDisplayLabel("Číslo");
  EXPECT_EQ(ErrorOf([&] { number->SetAsString("x"); }),
            "rec: 'x' is not a valid integer value for field 'Číslo'");
}

TEST_F(FieldValues, DefinitionTypeMustMatchTheField) {
  ds.Cancel();
  ds.Close();
  // defs[1] is Cislo. After Close its definition says string, while the persistent field is still
  // an integer field, so Open refuses and the dataset stays inactive.
  ds.defs[1].type = ftString;
  EXPECT_EQ(ErrorOf([&] { ds.Open(); }),
            "rec: Type mismatch for field 'Cislo', expecting: Integer actual: String");
  EXPECT_FALSE(ds.Active());
}

}  // namespace

namespace {

TEST(FieldKinds, BooleanAndBytes) {
  TRecordingDataSet ds;
  // No AddField calls here, so Open creates default fields from defs.
  ds.defs = {{"Ano", ftBoolean, 0}, {"Bajty", ftBytes, 4}, {"Promenne", ftVarBytes, 4}};
  ds.Open();
  EXPECT_EQ(ds.FieldCount(), 3);
  TField& flag = ds.FieldByName("Ano");
  TField& bytes = ds.FieldByName("Bajty");
  TField& var = ds.FieldByName("Promenne");
  EXPECT_EQ(flag.DataType(), ftBoolean);
  EXPECT_EQ(bytes.DataSize(), 4);
  // The variable-length bytes field reports two bytes more than its declared size of 4.
  EXPECT_EQ(var.DataSize(), 6);
  ds.Append();
  EXPECT_EQ(flag.AsString(), "");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"true", "True"}, {"F", "False"}, {"tr", "True"}, {"", ""}};
  for (const Case& c : cases) {
    flag.SetAsString(c.in);
    EXPECT_EQ(flag.AsString(), c.out) << c.in;
  }
  try {
    flag.SetAsString("ano");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "rec: 'ano' is not a valid boolean value for field 'Ano'");
  }
  // Display values replace True/False for both parsing and output: "ne" matches the second word,
  // and AsString gives "Ne".
  static_cast<TBooleanField&>(flag).SetDisplayValues("Ano;Ne");
  flag.SetAsString("ne");
  EXPECT_FALSE(flag.AsBoolean());
  EXPECT_EQ(flag.AsString(), "Ne");
  flag.SetAsBoolean(true);
  EXPECT_EQ(flag.AsInteger(), 1);

  // The fixed bytes field cuts the text to 4 bytes and pads a short value with zero bytes. The var
  // bytes field cuts but does not pad.
  bytes.SetAsString(std::string("ab\0cdef", 7));
  EXPECT_EQ(bytes.AsString(), std::string("ab\0c", 4));
  bytes.SetAsString("x");
  EXPECT_EQ(bytes.AsString(), std::string("x\0\0\0", 4));
  var.SetAsString("xyz12");
  EXPECT_EQ(var.AsString(), "xyz1");
  var.SetAsString("q");
  EXPECT_EQ(var.AsString(), "q");
}

}  // namespace

namespace {

TEST(FieldKinds, DateAndTime) {
  TRecordingDataSet ds;
  ds.defs = {{"Den", ftDate, 0}, {"Cas", ftTime, 0}, {"Okamzik", ftDateTime, 0}};
  ds.SetFormatSettings(FixedFormatSettings());
  ds.Open();
  TField& day = ds.FieldByName("Den");
  TField& time = ds.FieldByName("Cas");
  TField& stamp = ds.FieldByName("Okamzik");
  EXPECT_EQ(day.DataSize(), 8);
  ds.Append();
  // A leap day just before midnight shows each field keeping only its own part.
  TDateTime when = EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 58, 0);
  for (TField* f : {&day, &time, &stamp}) f->SetAsDateTime(when);
  EXPECT_EQ(day.AsString(), "29/02/2000");  // the date part only
  EXPECT_EQ(time.AsString(), "23:59:58");   // the time part only
  EXPECT_EQ(stamp.AsString(), "29/02/2000 23:59:58");
  EXPECT_DOUBLE_EQ(stamp.AsDateTime(), when);
  EXPECT_EQ(stamp.Value().VarType(), varDate);
  // Native values are the time stamp's parts.
  unsigned char buf[8] = {};
  // GetData fills the native buffer; the first 4 bytes hold the date part of the value's time
  // stamp.
  ASSERT_TRUE(day.GetData(buf));
  int32_t days;
  std::memcpy(&days, buf, 4);
  EXPECT_EQ(days, DateTimeToTimeStamp(when).Date);
  // Midnight is a value, not null.
  time.SetAsString("00:00:00");
  EXPECT_FALSE(time.IsNull());
  EXPECT_EQ(time.AsString(), "00:00:00");
  stamp.SetAsString("");
  EXPECT_TRUE(stamp.IsNull());
  // An impossible date raises EConvertError and leaves the stored 29/02/2000 in place.
  EXPECT_THROW(day.SetAsString("31/02/2000"), EConvertError);
  EXPECT_EQ(day.AsString(), "29/02/2000");
  // The display format changes only DisplayText.
  static_cast<TDateTimeField&>(day).SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(day.DisplayText(), "2000-02-29");
}

}  // namespace

namespace {

TEST(FieldKinds, MemoGoesThroughBlobStreams) {
  TRecordingDataSet ds;
  ds.defs = {{"Nazev", ftString, 10}, {"Poznamka", ftMemo, 0}};
  ds.Open();
  auto& memo = static_cast<TMemoField&>(ds.FieldByName("Poznamka"));
  EXPECT_TRUE(memo.IsBlob());
  EXPECT_EQ(memo.DataType(), ftMemo);
  ds.Append();
  std::string big(100000, 'x');
  big[99999] = 'ž';
  // Writing a memo goes through the dataset's blob stream; BlobSize reports the 100000 bytes
  // written.
  memo.SetAsString(big);
  EXPECT_TRUE(ds.Modified());
  EXPECT_TRUE(memo.Modified());
  EXPECT_EQ(memo.BlobSize(), 100000);
  // TakeLog is called first to drop earlier calls, so the next TakeLog shows only what Post did,
  // in order.
  ds.TakeLog();
  ds.Post();
  // The post hands the written blob to CloseBlob once.
  EXPECT_EQ(ds.TakeLog(), "DoBeforePost PostEditBuffer CloseBlob(Poznamka) FetchRecord(current)=OK DoAfterPost");
  EXPECT_FALSE(memo.Modified());
  EXPECT_EQ(memo.AsString(), big);
  // An empty text makes the memo null.
  ds.Edit();
  memo.SetAsString("");
  EXPECT_TRUE(memo.IsNull());
  ds.Cancel();
  // The stored value is kept because Cancel drops the edit in which the memo was set to empty.
  EXPECT_EQ(memo.AsString(), big);  // cancel keeps the stored value
  // Writing outside edit state is refused by the dataset's stream.
  EXPECT_THROW(memo.SetAsString("y"), EDatabaseError);
  TMemoryStream out;
  memo.SaveToStream(out);
  EXPECT_EQ(out.Size(), 100000);
  ds.Edit();
  TMemoryStream in;
  in.WriteBuffer("abc", 3);
  // LoadFromStream replaces the memo's value with the stream's three bytes while in edit state.
  memo.LoadFromStream(in);
  EXPECT_EQ(memo.Value().AsString(), "abc");
  ds.Post();
}

}  // namespace

namespace {

TEST(FieldKinds, BcdKeepsExactAmounts) {
  // The record layout the table engine reads: precision, sign and places,
  // packed digits high nibble first.
  TBcd b;
  // Trace: the leading and trailing zeros are dropped, leaving digits 12345, so Precision is 5.
  // The sign bit 0x80 is combined with 2 places, and the nibbles pack as 1,2 / 3,4 / 5,0.
  ASSERT_TRUE(TryStrToBcd("-0123.450", b, FixedFormatSettings()));
  EXPECT_EQ(b.Precision, 5);
  EXPECT_EQ(b.SignSpecialPlaces, 0x80 | 2);
  EXPECT_EQ(b.Fraction[0], 0x12);
  EXPECT_EQ(b.Fraction[1], 0x34);
  EXPECT_EQ(b.Fraction[2], 0x50);
  std::string text;
  ASSERT_TRUE(TryBcdToStr(b, text, FixedFormatSettings()));
  EXPECT_EQ(text, "-123.45");
  // A second point is refused, and so is a text of 65 nines, which is too many digits for the
  // type.
  EXPECT_FALSE(TryStrToBcd("1.2.3", b, FixedFormatSettings()));
  EXPECT_FALSE(TryStrToBcd(std::string(65, '9'), b, FixedFormatSettings()));
  // The currency range reaches one step further below zero than above.
  for (const char* edge : {"-922337203685477.5808", "922337203685477.5807"}) {
    TCurrency c;
    ASSERT_TRUE(TryStrToBcd(edge, b, FixedFormatSettings()));
    ASSERT_TRUE(TryBcdToCurr(b, c)) << edge;
    EXPECT_EQ(CurrToStr(c, FixedFormatSettings()), edge);
  }
  TCurrency beyond;
  ASSERT_TRUE(TryStrToBcd("-922337203685477.5809", b, FixedFormatSettings()));
  EXPECT_FALSE(TryBcdToCurr(b, beyond));

  TRecordingDataSet ds;
  ds.defs = {{"Castka", ftBCD, 2}};
  ds.SetFormatSettings(FixedFormatSettings());
  ds.Open();
  TField& amount = ds.FieldByName("Castka");
  // For ftBCD the definition's size is the number of places; DataSize is the 34-byte native
  // record.
  EXPECT_EQ(amount.Size(), 2);
  EXPECT_EQ(amount.DataSize(), 34);
  ds.Append();
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"12.345", "12.35"}, {"-0.005", "-0.01"}, {"1000000", "1000000"}, {"0", "0"}};
  for (const Case& c : cases) {
    amount.SetAsString(c.in);
    EXPECT_EQ(amount.AsString(), c.out) << c.in;
  }
  amount.SetAsFloat(0.1);
  // The field reports its value as varCurrency even when it was written as a float.
  EXPECT_EQ(amount.Value().VarType(), varCurrency);
  EXPECT_EQ(amount.AsString(), "0.1");
  EXPECT_THROW(amount.SetAsString("abc"), EDatabaseError);
}

}  // namespace

namespace {

// Every value a setter takes reads back; one that cannot is refused with the
// range error and the field keeps its old value. Dates run from 0001-01-01
// to 9999-12-31 23:59:59.999; a currency field holds a double that must read
// back as an amount; a BCD field keeps what its places round to.
TEST(FieldKinds, SettersRefuseWhatCannotBeReadBack) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  TRecordingDataSet ds;
  ds.defs = {{"Den", ftDate, 0},       {"Cas", ftTime, 0},         {"Okamzik", ftDateTime, 0},
             {"Mena", ftCurrency, 0},  {"Castka4", ftBCD, 4},      {"Castka3", ftBCD, 3},
             {"Castka2", ftBCD, 2},    {"Castka0", ftBCD, 0}};
  ds.SetFormatSettings(FixedFormatSettings());
  ds.Open();
  ds.Append();
  // The limits are shown in the message as text under the fixed settings. A date field also shows
  // the end of the last day.
  const std::string dateRange = ". The allowed range is 01/01/0001 to 31/12/9999 23:59:59";
  const std::string amountRange = ". The allowed range is -922337203685477.5808 to 922337203685477.5807";
  // One setter call per case. A refused case expects the exact message, where a double is printed
  // at 15 digits (kMax appears as 922337203685478). A taken case expects the read-back text.
  // Example: Okamzik with -1.99999999999 is the moment -0.00000000001 on the line (see Moment),
  // which rounds to midnight of 30/12/1899. With 3 places kMax is refused, with 2 places it rounds
  // to .58, and with 0 places "-922337203685477.4999" rounds to -922337203685477.
  struct Case {
    const char* field;
    std::function<void(TField&)> set;
    std::string error;  // empty: taken
    const char* value;  // what the taken value reads back as
  } cases[] = {
      {"Den", [](TField& f) { f.SetAsDateTime(2958466.0); },
       "rec: 2958466 is not a valid value for field 'Den'" + dateRange, nullptr},
      {"Den", [](TField& f) { f.SetValue(Variant(2958466.0)); },
       "rec: 2958466 is not a valid value for field 'Den'" + dateRange, nullptr},
      {"Den", [](TField& f) { f.SetAsFloat(std::numeric_limits<double>::quiet_NaN()); },
       "rec: NAN is not a valid value for field 'Den'" + dateRange, nullptr},
      {"Den", [](TField& f) { f.SetAsDateTime(2958465.75); }, "", "31/12/9999"},
      {"Cas", [](TField& f) { f.SetAsDateTime(2958466.5); },
       "rec: 2958466.5 is not a valid value for field 'Cas'" + dateRange, nullptr},
      {"Okamzik", [](TField& f) { f.SetAsDateTime(2958466.5); },
       "rec: 2958466.5 is not a valid value for field 'Okamzik'" + dateRange, nullptr},
      {"Okamzik", [](TField& f) { f.SetAsDateTime(2958465.9999999999); },
       "rec: 2958466 is not a valid value for field 'Okamzik'" + dateRange, nullptr},
      {"Okamzik", [](TField& f) { f.SetAsDateTime(2958465 + 86399999 / 86400000.0); }, "",
       "31/12/9999 23:59:59"},
      {"Okamzik", [](TField& f) { f.SetAsDateTime(-693594.0); },
       "rec: -693594 is not a valid value for field 'Okamzik'" + dateRange, nullptr},
      {"Okamzik", [](TField& f) { f.SetValue(Variant::FromDate(-693593.5)); }, "", "01/01/0001 12:00:00"},
      {"Okamzik", [](TField& f) { f.SetAsDateTime(-1.99999999999); }, "", "30/12/1899"},
      {"Mena", [](TField& f) { f.SetValue(Variant(TCurrency{kMax})); },
       "rec: 922337203685478 is not a valid value for field 'Mena'" + amountRange, nullptr},
      {"Mena", [](TField& f) { f.SetValue(Variant(TCurrency{kMin})); },
       "rec: -922337203685478 is not a valid value for field 'Mena'" + amountRange, nullptr},
      {"Mena", [](TField& f) { f.SetAsString("922337203685477.6"); },
       "rec: 922337203685478 is not a valid value for field 'Mena'" + amountRange, nullptr},
      {"Mena", [](TField& f) { f.SetAsFloat(922337203685477.5); }, "", "922337203685477.5"},
      {"Mena", [](TField& f) { f.SetAsFloat(-922337203685477.5); }, "", "-922337203685477.5"},
      {"Mena", [](TField& f) { f.SetAsFloat(1880812062138.657); }, "", "1880812062138.657"},
      {"Mena", [](TField& f) { f.SetValue(Variant(TCurrency{18808120621386570})); }, "", "1880812062138.657"},
      // Beyond 2^53 ten-thousandths not every amount has a double of its own.
      {"Mena", [](TField& f) { f.SetValue(Variant(TCurrency{18808120621386571})); },
       "rec: 1880812062138.6571 is not a valid value for field 'Mena'" + amountRange, nullptr},
      {"Mena", [](TField& f) { f.SetValue(Variant(TCurrency{18808120621386572})); }, "", "1880812062138.6572"},
      {"Castka4", [](TField& f) { f.SetAsFloat(922337203685477.5); }, "", "922337203685477.5"},
      {"Castka4", [](TField& f) { f.SetAsFloat(1880812062138.657); }, "", "1880812062138.657"},
      {"Castka4", [](TField& f) { f.SetAsFloat(922337203685477.625); },
       "rec: 922337203685478 is not a valid value for field 'Castka4'" + amountRange, nullptr},
      {"Castka4", [](TField& f) { f.SetValue(Variant(TCurrency{kMin})); }, "", "-922337203685477.5808"},
      {"Castka3", [](TField& f) { f.SetValue(Variant(TCurrency{kMax})); },
       "rec: 922337203685477.5807 is not a valid value for field 'Castka3'. The allowed range is "
       "-922337203685477.58 to 922337203685477.58",
       nullptr},
      {"Castka3", [](TField& f) { f.SetValue(Variant(TCurrency{kMin})); },
       "rec: -922337203685477.5808 is not a valid value for field 'Castka3'. The allowed range is "
       "-922337203685477.58 to 922337203685477.58",
       nullptr},
      {"Castka2", [](TField& f) { f.SetValue(Variant(TCurrency{kMax})); }, "", "922337203685477.58"},
      {"Castka2", [](TField& f) { f.SetValue(Variant(TCurrency{kMin})); }, "", "-922337203685477.58"},
      {"Castka0", [](TField& f) { f.SetValue(Variant(TCurrency{kMax})); },
       "rec: 922337203685477.5807 is not a valid value for field 'Castka0'. The allowed range is "
       "-922337203685477 to 922337203685477",
       nullptr},
      {"Castka0", [](TField& f) { f.SetAsString("-922337203685477.4999"); }, "", "-922337203685477"},
  };
  for (const Case& c : cases) {
    TField& field = ds.FieldByName(c.field);
    SCOPED_TRACE(std::string(c.field) + " " + (c.value ? c.value : c.error));
    // Every case starts from 2 so a refused setter can be checked against a known old text.
    field.SetAsFloat(2);
    const std::string old = VarToStr(field.Value());
    std::string error;
    try {
      c.set(field);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.error);
    // A taken value must read back as the expected text and must also convert through AsString
    // without throwing.
    if (c.error.empty()) {
      EXPECT_EQ(VarToStr(field.Value()), c.value);
      EXPECT_NO_THROW((void)field.AsString());
    } else {
      EXPECT_EQ(VarToStr(field.Value()), old);
    }
  }
}

}  // namespace

namespace {

// A moment on one line: days from 1899-12-30 with the time of day added
// forward, so that -1.25 (1899-12-29 06:00) is -0.75.
double Moment(TDateTime value) {
  // Keeps the day count and adds the time of day forward whatever the sign. 2.5 stays 2.5, and
  // -0.5 becomes -0 + 0.5 = 0.5.
  const double whole = std::trunc(value);
  return whole + std::fabs(value - whole);
}

// Random doubles into currency and date-time fields against models: a
// currency field takes a double exactly when it has an amount in the range
// and gives that amount back, as its float too; a date-time field takes a
// moment inside the calendar and gives it back to the millisecond.
TEST(FieldKinds, TakenValuesAgreeWithTheirModels) {
  TRecordingDataSet ds;
  ds.defs = {{"Mena", ftCurrency, 0}, {"Okamzik", ftDateTime, 0}};
  ds.SetFormatSettings(FixedFormatSettings());
  ds.Open();
  ds.Append();
  TField& amount = ds.FieldByName("Mena");
  TField& moment = ds.FieldByName("Okamzik");
  // A fixed seed makes every run draw the same 5000 values, so a failure repeats.
  std::mt19937_64 random(1108);
  auto taken = [](const std::function<void()>& set) {
    try {
      set();
      return true;
    } catch (const EDatabaseError&) {
      return false;
    }
  };
  for (int i = 0; i < 5000; ++i) {
    // Exponents run from -10 to 49.
    const int exponent = static_cast<int>(random() % 60) - 10;
    // random() >> 11 leaves 53 bits. Dividing by 2^53 gives a fraction in [0, 1), which ldexp
    // scales by 2^exponent, so magnitudes stay below 2^49.
    double d = std::ldexp(static_cast<double>(random() >> 11) / 9007199254740992.0, exponent);
    if ((random() & 1) != 0) d = -d;
    SCOPED_TRACE(FloatToStrExact(d, FixedFormatSettings()));
    amount.SetAsFloat(1);
    // An empty result means the field must refuse d; otherwise the result is the amount in
    // ten-thousandths the field must hold.
    const std::optional<std::int64_t> expected = testing_support::ModelAmount(d);
    ASSERT_EQ(taken([&] { amount.SetAsFloat(d); }), expected.has_value());
    EXPECT_EQ(amount.Value().AsCurrency().Value, expected ? *expected : 10000);
    // The field keeps the amount's double: its float and its value agree.
    EXPECT_EQ(amount.AsFloat(), CurrToDouble(amount.Value().AsCurrency()));

    // A moment a millisecond or more away from either end of the calendar.
    const double m = -693600.0 + static_cast<double>(random() % 3652100000000) / 1e6;
    const double line = Moment(m);
    const double msec = 1.0 / kMSecsPerDay;
    // Within a millisecond of an end, rounding could fall on either side, so those draws are
    // skipped.
    if (std::fabs(line - -693593.0) < msec || std::fabs(line - 2958466.0) < msec) continue;
    moment.SetAsDateTime(1);
    const bool inside = line > -693593.0 && line < 2958466.0;
    ASSERT_EQ(taken([&] { moment.SetAsDateTime(m); }), inside);
    // A refused moment leaves the 1 set just before. The tolerance is just over half a
    // millisecond, allowing for the value being kept to the millisecond.
    EXPECT_NEAR(Moment(moment.AsDateTime()), inside ? line : 1.0, msec * 0.51);
  }
}

}  // namespace
