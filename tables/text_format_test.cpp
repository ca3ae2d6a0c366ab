// The comma-separated text format: writer, reader and their round trips.
#include "tables/text_format.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "framework/core/exceptions.h"
#include "framework/data/blob_field.h"
#include "framework/data/date_time_fields.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/format_test_support.h"

namespace tables {
namespace {

using testing::DeclareAllTypes;
using testing::Dump;
using testing::FillAllTypes;
using testing::SetStreamText;
using testing::StreamText;

constexpr TorvMemTableSaveFlags kAll =
    SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs) | SaveFlag(mtfSaveDef) | SaveFlag(mtfSaveIndexDef) |
    SaveFlag(mtfSaveNonVisible) | SaveFlag(mtfSaveFieldKind);

TEST(TextFormat, EveryTypeRoundTripsWithDefinitions) {
  for (char quote : {'"', '\''}) {
    TorvMemTable source;
    DeclareAllTypes(source);
    source.SetCSVQuote(quote);
    source.Open();
    FillAllTypes(source);
    fw::TMemoryStream s;
    WriteTextFormat(source, s, kAll);
    TorvMemTable target;
    target.SetCSVQuote(quote);
    s.SetPosition(0);
    ReadTextFormat(target, s);
    ASSERT_TRUE(target.Active());
    EXPECT_EQ(Dump(target), Dump(source)) << StreamText(s);
  }
}

// Files written before floats carried every digit rounded the largest
// doubles up beyond the range; they read as the largest double, and the
// records after them load.
TEST(TextFormat, ReadsTheLargestDoublesOfOlderFiles) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TFloatField>("F");
  t.Open();
  fw::TMemoryStream s;
  SetStreamText(s, "\"ID\",\"F\",\r\n\"1\",\"1.79769313486232E308\",\r\n\"2\",\"-1.79769313486232E308\",\r\n"
                   "\"3\",\"0.333333333333333\",\r\n");
  ReadTextFormat(t, s);
  ASSERT_EQ(t.RecordCount(), 3);
  t.First();
  EXPECT_EQ(t.FieldByName("F").AsFloat(), DBL_MAX);
  t.Next();
  EXPECT_EQ(t.FieldByName("F").AsFloat(), -DBL_MAX);
  t.Next();
  EXPECT_EQ(t.FieldByName("F").AsFloat(), 0.333333333333333);
}

TEST(TextFormat, LayoutOfLines) {
  TorvMemTable t;
  auto& id = t.AddField<fw::TIntegerField>("ID");
  id.SetRequired(true);
  t.AddField<fw::TStringField>("Name", 10).SetDisplayLabel("Jméno");
  t.AddField<fw::TMemoField>("Memo");
  t.IndexDefs().Add("ByName", "Name", fw::ixDescending | fw::ixUnique);
  t.Open();
  t.Append();
  t.FieldByName("ID").SetAsInteger(7);
  t.FieldByName("Memo").SetAsString("x%\r\n");
  t.Post();
  fw::TMemoryStream s;
  WriteTextFormat(t, s, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef) | SaveFlag(mtfSaveIndexDef));
  EXPECT_EQ(StreamText(s),
            "\"@@FILE VERSION@@\",\"251\"\r\n"
            "\"@@TABLEDEF START@@\"\r\n"
            "\"ID=Integer,0,\"\"ID\"\",\"\"\"\",11,REQ,Data,\"\"\"\"\"\r\n"
            "\"Name=String,10,\"\"Jméno\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
            "\"Memo=Memo,0,\"\"Memo\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
            "\"@@INDEXDEF START@@\"\r\n"
            "\"ByName=\"\"Name\"\",\"\"ByName\"\",DESC,UNIQ\"\r\n"
            "\"@@INDEXDEF END@@\"\r\n"
            "\"@@TABLEDEF END@@\"\r\n"
            "\"ID\",\"Jméno\",\"Memo\",\r\n"
            "\"7\",,,\r\n");
  // Blobs need their flag; with mtfSkipRest the memo column disappears.
  fw::TMemoryStream s2;
  WriteTextFormat(t, s2, SaveFlag(mtfSaveData) | SaveFlag(mtfSkipRest) | SaveFlag(mtfSaveNoHeader));
  EXPECT_EQ(StreamText(s2), "\"7\",,\r\n");
}

TEST(TextFormat, ReaderMapsHeaderAndKeepsNullsApart) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TStringField>("Name", 10);
  t.Open();
  fw::TMemoryStream s;
  SetStreamText(s, "\"name\",\"Unknown\",\"id\"\r\n\r\n\"a\",\"zz\",\"1\"\r\n\"\",,\"2\"\n,,\"3\"");
  ReadTextFormat(t, s);
  EXPECT_EQ(Dump(t), (std::vector<std::string>{"ID=1|Name=a|", "ID=2|Name=|", "ID=3|Name=<null>|"}));
  t.Last();
  t.Prior();
  EXPECT_FALSE(t.FieldByName("Name").IsNull());
}

// Without a record delimiter a record of one null column would be an empty
// line, which the reader skips as a blank line: it is written as a lone
// field delimiter, which reads back as that null.
TEST(TextFormat, OneNullColumnWithoutRecordDelimiterReadsBack) {
  for (char quote : {'"', '\0'}) {
    SCOPED_TRACE(quote == '\0' ? "without quotes" : "quoted");
    TorvMemTable t;
    t.AddField<fw::TIntegerField>("ID");
    t.SetCSVQuote(quote);
    t.SetCSVRecordDelimiter('\0');
    t.Open();
    for (int id : {1, 0, 3}) {
      t.Append();
      if (id != 0) t.FieldByName("ID").SetAsInteger(id);
      t.Post();
    }
    fw::TMemoryStream s;
    WriteTextFormat(t, s, SaveFlag(mtfSaveData));
    TorvMemTable u;
    u.AddField<fw::TIntegerField>("ID");
    u.SetCSVQuote(quote);
    u.SetCSVRecordDelimiter('\0');
    u.Open();
    s.SetPosition(0);
    ReadTextFormat(u, s);
    EXPECT_EQ(Dump(u), Dump(t)) << StreamText(s);
  }
}

// Columns whose titles repeat (fields sharing a display name) go to those
// fields in their order, as the writer wrote them, not all to one of them;
// a field left out before them (a memo without mtfSaveBlobs) takes none.
TEST(TextFormat, RepeatedTitlesReadBackIntoTheirOwnFields) {
  auto declare = [](TorvMemTable& t) {
    t.AddField<fw::TIntegerField>("ID");
    t.AddField<fw::TMemoField>("Note").SetDisplayLabel("Name");
    t.AddField<fw::TStringField>("First", 10).SetDisplayLabel("Name");
    t.AddField<fw::TStringField>("Second", 10).SetDisplayLabel("Name");
  };
  auto values = [](TorvMemTable& t) {
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next())
      for (const char* name : {"ID", "First", "Second"}) out.push_back(t.FieldByName(name).AsString());
    if (fw::TField* note = t.FindField("Note")) out.push_back(note->IsNull() ? "<null>" : note->AsString());
    return out;
  };
  TorvMemTable source;
  declare(source);
  source.Open();
  source.Append();
  source.FieldByName("ID").SetAsInteger(1);
  source.FieldByName("First").SetAsString("a");
  source.FieldByName("Second").SetAsString("b");
  source.Post();
  const TorvMemTableSaveFlags data = SaveFlag(mtfSaveData);
  for (TorvMemTableSaveFlags flags : {data, data | SaveFlag(mtfSaveDef), data | SaveFlag(mtfSkipRest),
                                      data | SaveFlag(mtfSaveDef) | SaveFlag(mtfSkipRest)}) {
    SCOPED_TRACE(flags);
    fw::TMemoryStream s;
    WriteTextFormat(source, s, flags);
    TorvMemTable target;
    if ((flags & SaveFlag(mtfSaveDef)) == 0) {
      declare(target);
      target.Open();
    }
    s.SetPosition(0);
    ReadTextFormat(target, s);
    std::vector<std::string> expected = {"1", "a", "b", "<null>"};
    if (target.FindField("Note") == nullptr) expected.pop_back();
    EXPECT_EQ(values(target), expected) << StreamText(s);
  }
  // A title that comes more often than fields carry it: the last column
  // with a value wins, as before.
  TorvMemTable t;
  t.AddField<fw::TStringField>("Name", 10);
  t.Open();
  fw::TMemoryStream s;
  SetStreamText(s, "\"Name\",\"Name\"\r\n\"a\",\"b\"\r\n\"c\"\r\n");
  ReadTextFormat(t, s);
  EXPECT_EQ(Dump(t), (std::vector<std::string>{"Name=b|", "Name=c|"}));
}

TEST(TextFormat, LoadLimitAndCompleteness) {
  const struct { int limit; int loaded; bool complete; } cases[] = {{2, 2, false}, {3, 3, true}, {0, 3, true}, {-1, 3, true}};
  for (const auto& c : cases) {
    TorvMemTable t;
    t.AddField<fw::TIntegerField>("ID");
    t.Open();
    t.SetLoadLimit(c.limit);
    fw::TMemoryStream s;
    SetStreamText(s, "\"ID\",\r\n\"1\",\r\n\"2\",\r\n\"3\",\r\n");
    ReadTextFormat(t, s);
    EXPECT_EQ(t.RecordCount(), c.loaded) << c.limit;
    EXPECT_EQ(t.LoadedCompletely(), c.complete) << c.limit;
  }
}

// The reader takes no flags: the first line after the definitions is the
// header whatever it holds, and a column it names no field of is ignored.
TEST(TextFormat, FirstLineIsAlwaysTheHeader) {
  const struct {
    const char* what;
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {"own column titles", "\"Číslo\",\"Jméno\",\r\n\"1\",\"a\",\r\n\"2\",\"b\",\r\n",
       {"ID=<null>|Name=<null>|", "ID=<null>|Name=<null>|"}},
      {"no header: the first record is taken as one", "\"1\",\"a\",\r\n\"2\",\"b\",\r\n",
       {"ID=<null>|Name=<null>|"}},
      {"one title names a field", "\"Číslo\",\"name\",\r\n\"x\",\"a\",\r\n", {"ID=<null>|Name=a|"}},
      {"null titles map by position", ",,\r\n\"1\",\"a\",\r\n", {"ID=1|Name=a|"}},
      {"the header alone", "\"ID\",\"Name\",\r\n", {}},
  };
  for (const auto& c : cases) {
    TorvMemTable t;
    t.AddField<fw::TIntegerField>("ID");
    t.AddField<fw::TStringField>("Name", 10);
    t.Open();
    fw::TMemoryStream s;
    SetStreamText(s, c.text);
    EXPECT_NO_THROW(ReadTextFormat(t, s)) << c.what;
    EXPECT_EQ(Dump(t), c.rows) << c.what;
  }
  // Written without a header, a file reads back without its first record.
  TorvMemTable source;
  source.AddField<fw::TIntegerField>("ID");
  source.Open();
  for (int id : {1, 2, 3}) {
    source.Append();
    source.FieldByName("ID").SetAsInteger(id);
    source.Post();
  }
  fw::TMemoryStream s;
  WriteTextFormat(source, s, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveNoHeader));
  TorvMemTable target;
  target.AddField<fw::TIntegerField>("ID");
  target.Open();
  s.SetPosition(0);
  ReadTextFormat(target, s);
  EXPECT_EQ(Dump(target), (std::vector<std::string>{"ID=<null>|", "ID=<null>|"}));
}

// A file whose definitions hold an auto-increment field brings its own
// values: while it loads, new records get none of the table's.
TEST(TextFormat, AutoIncrementValuesComeFromTheFile) {
  const std::string definitions =
      "\"@@TABLEDEF START@@\"\r\n"
      "\"ID=AutoInc,0,\"\"ID\"\",\"\"\"\",10\"\r\n"
      "\"Name=String,10,\"\"Name\"\",\"\"\"\",10\"\r\n"
      "\"@@TABLEDEF END@@\"\r\n";
  // The second record has no ID column at all: it keeps what a new record
  // starts with.
  const std::string records = "\"Name\",\"ID\",\r\n\"a\",\"5\",\r\n\"b\",\r\n\"c\",\"7\",\r\n";
  TorvMemTable t;
  std::vector<bool> flagWhileLoading;
  t.OnLoadRecord = [&](fw::TDataSet&, bool&) { flagWhileLoading.push_back(t.AutoIncFromData()); };
  fw::TMemoryStream s;
  SetStreamText(s, definitions + records);
  ReadTextFormat(t, s);
  EXPECT_EQ(Dump(t), (std::vector<std::string>{"ID=5|Name=a|", "ID=<null>|Name=b|", "ID=7|Name=c|"}));
  EXPECT_EQ(flagWhileLoading, std::vector<bool>(3, true));
  // Once loaded, new records number on from the highest value loaded.
  EXPECT_FALSE(t.AutoIncFromData());
  t.Append();
  t.Post();
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 8);
  // Without definitions in the file the table's own numbering fills in.
  SetStreamText(s, "\"Name\",\r\n\"d\",\r\n");
  ReadTextFormat(t, s);
  t.Last();
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 9);
}

// Index lines quote their inner values as the rest of the file does, and
// read back whatever the quote character.
TEST(TextFormat, IndexDefinitionsRoundTripWithEveryQuote) {
  for (char quote : {'"', '\'', '\0'}) {
    TorvMemTable t;
    t.AddField<fw::TIntegerField>("ID");
    t.AddField<fw::TStringField>("Name", 10);
    t.IndexDefs().Add("ByName", "Name;ID", fw::ixDescending | fw::ixUnique | fw::ixCaseInsensitive);
    t.SetCSVQuote(quote);
    t.Open();
    fw::TMemoryStream s;
    WriteTextFormat(t, s, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef) | SaveFlag(mtfSaveIndexDef));
    const std::string q(quote == '\0' ? 0 : 1, quote);
    const std::string line = q + "ByName=" + q + q + "Name;ID" + q + q + "," + q + q + "ByName" + q + q +
                             ",DESC,CASE,UNIQ" + q + "\r\n";
    EXPECT_NE(StreamText(s).find(line), std::string::npos) << StreamText(s);
    TorvMemTable u;
    u.SetCSVQuote(quote);
    s.SetPosition(0);
    ReadTextFormat(u, s);
    ASSERT_EQ(u.IndexDefs().Count(), 1) << quote;
    EXPECT_EQ(u.IndexDefs()[0].Name(), "ByName") << quote;
    EXPECT_EQ(u.IndexDefs()[0].Fields(), "Name;ID") << quote;
    EXPECT_EQ(u.IndexDefs()[0].Options(), fw::ixDescending | fw::ixUnique | fw::ixCaseInsensitive) << quote;
  }
}

TEST(TextFormat, FlagsAreWordsAfterTheWidthOnly) {
  TorvMemTable t;
  fw::TMemoryStream s;
  SetStreamText(s,
                "\"@@TABLEDEF START@@\"\r\n"
                "\"Sklad=String,10,\"\"Sklad,ROK\"\",\"\",RO\"\",10,REQ,Calculated,\"\"x,INV\"\"\"\r\n"
                "\"Pocet=Integer,0,\"\"P\"\",\"\"\"\",10,RO,INV\"\r\n"
                "\"@@TABLEDEF END@@\"\r\n");
  ReadTextFormat(t, s);
  fw::TField& sklad = t.FieldByName("Sklad");
  EXPECT_EQ(sklad.DisplayLabel(), "Sklad,ROK");
  EXPECT_EQ(sklad.EditMask(), ",RO");
  EXPECT_TRUE(sklad.Required());
  EXPECT_FALSE(sklad.ReadOnly());
  EXPECT_TRUE(sklad.Visible());
  EXPECT_EQ(sklad.FieldKind(), fw::fkCalculated);
  EXPECT_EQ(sklad.DefaultExpression(), "x,INV");
  fw::TField& pocet = t.FieldByName("Pocet");
  EXPECT_TRUE(pocet.ReadOnly());
  EXPECT_FALSE(pocet.Visible());
  EXPECT_EQ(pocet.FieldKind(), fw::fkData);
}

TEST(TextFormat, Errors) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TStringField>("Name", 10);
  t.Open();
  t.Append();
  t.FieldByName("ID").SetAsInteger(1);
  t.FieldByName("Name").SetAsString("a,b");
  t.Post();
  fw::TMemoryStream s;
  const fw::TFormatSettings before = t.FormatSettings();
  try {
    WriteTextFormat(t, s, SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDeltas));
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_STREQ(e.what(), "Saving deltas is supported only in binary format.");
  }
  EXPECT_EQ(s.Size(), 0);
  // Unquoted, a delimiter inside a value would split it into two columns.
  t.SetCSVQuote('\0');
  EXPECT_THROW(WriteTextFormat(t, s, SaveFlag(mtfSaveData)), EMemTableError);
  EXPECT_EQ(t.FormatSettings().DecimalSeparator, before.DecimalSeparator);
  t.SetCSVQuote('"');

  TorvMemTable u;
  fw::TMemoryStream bad;
  SetStreamText(bad, "\"@@TABLEDEF START@@\"\r\n\"X=Cursor,0,\"\"X\"\",\"\"\"\",10\"\r\n");
  try {
    ReadTextFormat(u, bad);
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_STREQ(e.what(), "Unknown field type (Cursor) in CSV file. (X=Cursor,0,\"X\",\"\",10)");
  }
  SetStreamText(bad, "\"@@TABLEDEF START@@\"\r\n\"X=String,99999999,\"\"X\"\",\"\"\"\",10\"\r\n");
  EXPECT_THROW(ReadTextFormat(u, bad), EMemTableError);

  // A value the field refuses stops the load; the records before it stay.
  TorvMemTable v;
  v.AddField<fw::TIntegerField>("ID");
  v.Open();
  SetStreamText(bad, "\"ID\",\r\n\"1\",\r\n\"x\",\r\n\"3\",\r\n");
  EXPECT_THROW(ReadTextFormat(v, bad), fw::EDatabaseError);
  EXPECT_EQ(v.RecordCount(), 1);
  EXPECT_EQ(v.State(), fw::dsBrowse);
}

// The writer closes every quote it opens: a value whose quote is never
// closed comes from a cut file and is refused as a bad value is; the
// records before it stay.
TEST(TextFormat, UnclosedQuoteIsRefused) {
  const std::vector<std::pair<const char*, std::string>> cuts = {
      {"cut in the first value", "\"ID\",\"Name\",\r\n\"1\",\"a\",\r\n\"6"},
      {"cut in the last value", "\"ID\",\"Name\",\r\n\"1\",\"a\",\r\n\"6\",\"b"},
      {"cut after a doubled quote", "\"ID\",\"Name\",\r\n\"1\",\"a\",\r\n\"6\",\"b\"\""},
      {"a line of its own", "\"ID\",\"Name\",\r\n\"1\",\"a\",\r\n\"6\",\"b\r\n\"7\",\"c\",\r\n"},
      {"in the header", "\"ID\",\"Name"},
      {"in a field definition",
       "\"@@TABLEDEF START@@\"\r\n\"ID=Integer,0,\"\"ID\"\",\"\"\"\",10\"\r\n\"Name=String,10,\"\"Name\"\",\"\"\"\",10"},
  };
  for (const auto& [name, text] : cuts) {
    SCOPED_TRACE(name);
    TorvMemTable t;
    t.AddField<fw::TIntegerField>("ID");
    t.AddField<fw::TStringField>("Name", 10);
    t.Open();
    fw::TMemoryStream s;
    SetStreamText(s, text);
    EXPECT_THROW(ReadTextFormat(t, s), EMemTableError);
    if (!t.Active()) continue;  // closed for the file's definitions, which it did not finish
    EXPECT_EQ(t.State(), fw::dsBrowse);
    std::vector<int> ids;
    for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
    EXPECT_EQ(ids, text.find("\"1\"") == std::string::npos ? std::vector<int>{} : std::vector<int>{1});
  }
  // Closed quotes, a quote doubled inside a value and a null value read as
  // before.
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TStringField>("Name", 10);
  t.Open();
  fw::TMemoryStream s;
  SetStreamText(s, "\"ID\",\"Name\",\r\n\"1\",\"a\"\"b\",\r\n\"2\",,\r\n\"3\",\"\"");
  ReadTextFormat(t, s);
  EXPECT_EQ(testing::Dump(t), (std::vector<std::string>{"ID=1|Name=a\"b|", "ID=2|Name=<null>|", "ID=3|Name=|"}));
}

TEST(TextFormat, FixedSettingsWhateverTheTablesAre) {
  TorvMemTable t;
  t.AddField<fw::TFloatField>("F");
  t.Open();
  fw::TFormatSettings czech = t.FormatSettings();
  czech.DecimalSeparator = ',';
  czech.DateSeparator = '.';
  t.SetFormatSettings(czech);
  t.Append();
  t.FieldByName("F").SetAsFloat(1.5);
  t.Post();
  t.SetCSVFieldDelimiter(';');
  t.SetCSVRecordDelimiter('\0');
  fw::TMemoryStream s;
  WriteTextFormat(t, s, SaveFlag(mtfSaveData));
  EXPECT_EQ(StreamText(s), "\"F\"\r\n\"1.5\"\r\n");
  EXPECT_EQ(t.FormatSettings().DecimalSeparator, ',');
  s.SetPosition(0);
  ReadTextFormat(t, s);
  t.Last();
  EXPECT_EQ(t.FieldByName("F").AsFloat(), 1.5);
  EXPECT_EQ(t.FormatSettings().DecimalSeparator, ',');
}

TEST(TextFormat, EventsSeeEveryRecordAndField) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.Open();
  for (int i = 1; i <= 3; ++i) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(i);
    t.Post();
  }
  t.OnSaveRecord = [](fw::TDataSet& d, bool& accept) { accept = d.FieldByName("ID").AsInteger() != 2; };
  fw::TMemoryStream s;
  WriteTextFormat(t, s, SaveFlag(mtfSaveData));
  EXPECT_EQ(StreamText(s), "\"ID\",\r\n\"1\",\r\n\"3\",\r\n");
  int fields = 0;
  t.OnLoadField = [&fields](fw::TDataSet&, int, fw::TField&) { ++fields; };
  t.OnLoadRecord = [](fw::TDataSet& d, bool& accept) { accept = d.FieldByName("ID").AsInteger() == 3; };
  s.SetPosition(0);
  ReadTextFormat(t, s);
  EXPECT_EQ(fields, 2);
  EXPECT_EQ(t.RecordCount(), 4);
}

// A date past the calendar never enters a table, so every record saved
// reads back; the last moment of 9999-12-31 travels whole.
TEST(TextFormat, DatesPastTheCalendarNeverEnterATable) {
  TorvMemTable source;
  source.AddField<fw::TIntegerField>("ID");
  source.AddField<fw::TDateTimeField>("D");
  source.Open();
  const struct {
    fw::TDateTime moment;
    double beyond;  // a step that leaves the calendar
  } rows[] = {{fw::EncodeDate(9999, 12, 31) + 0.5, 1}, {fw::kMaxDateTime, 1e-8}, {fw::kMinDateTime, -1}};
  int id = 0;
  for (const auto& row : rows) {
    source.Append();
    source.FieldByName("ID").SetAsInteger(++id);
    fw::TField& d = source.FieldByName("D");
    d.SetAsDateTime(row.moment);
    EXPECT_THROW(d.SetAsDateTime(row.moment + row.beyond), fw::EDatabaseError);
    EXPECT_THROW(d.SetValue(d.Value() + fw::Variant(row.beyond)), fw::EOverflow);
    source.Post();
  }
  fw::TMemoryStream s;
  WriteTextFormat(source, s, kAll);
  TorvMemTable target;
  s.SetPosition(0);
  ReadTextFormat(target, s);
  EXPECT_EQ(Dump(target), Dump(source)) << StreamText(s);
  target.First();
  target.Next();
  EXPECT_EQ(target.FieldByName("D").AsDateTime(), fw::kMaxDateTime);
}

}  // namespace
}  // namespace tables
