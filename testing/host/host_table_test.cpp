// The host double's table engine: the file format, the indexes Ostrel uses
// and the seek/next/post semantics it relies on.
#include "testing/host/host_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "testing/host/host_call_log.h"
#include "testing/host/host_faults.h"
#include "testing/host/host_text.h"

namespace testing {
namespace {

namespace fs = std::filesystem;

// Each test works in its own fresh folder under the temp directory, named with a random number,
// and the folder is removed with all its tables afterwards.
class HostTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("host_table_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Base(const std::string& table) const { return (dir_ / table).string(); }
  // The temporary ofstream is created and destroyed at once, which leaves a 0-byte file that Open
  // reads as an empty table with the built-in fields.
  void WriteEmpty(const std::string& table) { std::ofstream(Base(table) + ".DAT"); }

  fs::path dir_;
};

// std::get throws bad_variant_access when the value is null or of the other kind, so a wrong kind
// fails the test.
int Int(const HostValue& v) { return std::get<std::int32_t>(v); }
std::string Text(const HostValue& v) { return std::get<std::string>(v); }

// Appends one PrnExpIt record.
void AddItem(HostTable& t, int section, const std::string& variable, const std::string& value) {
  t.Append();
  t.SetValue("Section1", std::to_string(section));  // a text converts to the integer field
  t.SetValue("Variable", variable);
  t.SetValue("Value", value);
  // ASSERT in a void helper returns only from the helper, and the calling test goes on.
  ASSERT_EQ(t.Post(), kHostDone);
}

TEST_F(HostTableTest, OpenReportsMissingAndMalformedFiles) {
  HostTable t;
  EXPECT_EQ(t.Open(Base("PrnExpList")), kOpenMissing);
  // The value x in the integer field ID makes the file malformed.
  std::ofstream(Base("Bad") + ".DAT") << "BFTABLE 1\nFIELDS\tID:I\nR\tx\n";
  EXPECT_EQ(t.Open(Base("Bad")), kOpenBadFile);
  // After a failed open no table is open, so RecordCount throws.
  EXPECT_FALSE(t.IsOpen());
  EXPECT_THROW(t.RecordCount(), HostTableError);
  WriteEmpty("PrnExpList");
  EXPECT_EQ(t.Open(Base("PrnExpList")), kHostDone);
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(t.Last(), kNoNext);
  EXPECT_EQ(t.Next(), kNoNext);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(t.Value("ID")));
}

TEST_F(HostTableTest, PostedRecordsPersistWithTheirTypesAndEscapes) {
  WriteEmpty("PrnExpList");
  HostTable t;
  ASSERT_EQ(t.Open(Base("PrnExpList")), kHostDone);
  t.Append();
  t.SetValue("ID", 1);
  t.SetValue("IDPrint", std::int32_t{12});
  // The title holds TAB, a backslash followed by n, CR and LF. The round trip shows that the
  // escaped backslash does not merge with the n into a newline.
  t.SetValue("Title", std::string("Faktura\tčeská\\nová\r\n"));
  t.SetValue("IDPrnTempl", std::string("-5"));
  EXPECT_THROW(t.SetValue("IDPrint", std::string("12x")), HostTableError);
  EXPECT_THROW(t.SetValue("NoSuchField", 1), HostTableError);
  ASSERT_EQ(t.Post(), kHostDone);
  EXPECT_EQ(Int(t.Value("ID")), 1);  // the cursor stays on the posted record
  t.Close();

  std::optional<HostTableData> data = ReadHostTable(Base("PrnExpList") + ".DAT", "PrnExpList");
  ASSERT_TRUE(data);
  ASSERT_EQ(data->rows.size(), 1u);
  // The lower-case name shows that FieldIndex ignores letter case.
  EXPECT_EQ(data->rows[0][data->FieldIndex("title")], "Faktura\tčeská\\nová\r\n");
  EXPECT_EQ(data->rows[0][data->FieldIndex("IDPrnTempl")], "-5");
  // Field 0 of PrnExpList is ID, which the built-in fields declare as an integer.
  EXPECT_EQ(data->fields[0].type, HostFieldType::Integer);
}

TEST_F(HostTableTest, UnpostedChangesAreDroppedWhenTheCursorMoves) {
  WriteEmpty("PrnExpIt");
  HostTable t;
  ASSERT_EQ(t.Open(Base("PrnExpIt")), kHostDone);
  AddItem(t, 1, "A", "old");
  AddItem(t, 1, "B", "b");
  ASSERT_EQ(t.SetIndex("Section1+Variable"), kHostDone);
  ASSERT_EQ(t.Seek({1, std::string("A")}), kSeekFound);
  t.SetValue("Value", std::string("new"));
  EXPECT_EQ(Text(t.Value("Value")), "new");
  // Append starts a new record and discards the unposted change to A; the new record is never
  // posted, so the count stays at 2.
  t.Append();  // drops the change
  EXPECT_EQ(t.Seek({1, std::string("A")}), kSeekFound);
  EXPECT_EQ(Text(t.Value("Value")), "old");
  EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(HostTableTest, IndexesOrderAndSeekAsTheHostDoes) {
  WriteEmpty("PrnExpIt");
  HostTable t;
  ASSERT_EQ(t.Open(Base("PrnExpIt")), kHostDone);
  AddItem(t, 10, "Šablona", "1");
  AddItem(t, 2, "SendToMail", "2");
  AddItem(t, 10, "ExecProc", "3");
  AddItem(t, 2, "CSVVarAsNum", "4");
  EXPECT_EQ(t.SetIndex("Section1+NoSuchField"), kIndexUnknown);
  ASSERT_EQ(t.SetIndex("section1+VARIABLE"), kHostDone);

  // Integers order numerically (2 before 10), texts by their upper case.
  std::vector<std::string> order;
  // The seek compares the first segment only and puts the cursor on the first section-2 record;
  // Next then walks the rest in index order.
  ASSERT_EQ(t.Seek({2}), kSeekFound);
  do order.push_back(Text(t.Value("Variable")));
  while (t.Next() != kNoNext);
  // Sections compare numerically, so 2 comes before 10. Inside section 2, CSVVARASNUM comes before
  // SENDTOMAIL, and inside 10, EXECPROC comes before ŠABLONA because Š's byte lies above every
  // ASCII letter.
  EXPECT_EQ(order, (std::vector<std::string>{"CSVVarAsNum", "SendToMail", "ExecProc", "Šablona"}));
  EXPECT_EQ(Text(t.Value("Variable")), "Šablona");  // Next at the end stays put

  struct Case {
    std::vector<HostValue> keys;
    std::int32_t code;
    std::string current;  // Variable of the record the cursor is on after, "" = none
  };
  // The cases run in sequence on one cursor. Key {3} finds no section 3 and lands on the first
  // section-10 record, ExecProc. Key "x" does not convert, so it is never found and leaves no
  // current record.
  const Case cases[] = {
      {{std::string("10"), std::string("ŠABLONA")}, kSeekFound, "Šablona"},  // text key on the integer segment
      {{10, std::string("execproc")}, kSeekFound, "ExecProc"},
      {{2, std::string("Missing")}, kSeekNotFound, "SendToMail"},            // next greater key
      {{10, std::string("žába")}, kSeekNotFound, ""},  // Ž sorts after Š (byte order)
      {{3}, kSeekNotFound, "ExecProc"},
      {{std::string("x"), std::string("A")}, kSeekNotFound, ""},             // does not convert
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.Seek(c.keys), c.code);
    HostValue v = t.Value("Variable");
    EXPECT_EQ(std::holds_alternative<std::monostate>(v) ? "" : Text(v), c.current);
  }
  // The "seek misses" fault: positioned on the first key only, not found.
  EXPECT_EQ(t.Seek({10, std::string("ExecProc")}, true), kSeekNotFound);
  // With firstSegmentOnly only section 10 is compared, so the cursor lands on its first record,
  // ExecProc, yet kSeekNotFound is returned.
  EXPECT_EQ(Text(t.Value("Variable")), "ExecProc");
}

TEST_F(HostTableTest, PostKeepsTheCursorOnARecordWhoseKeyMoved) {
  WriteEmpty("PrnExpList");
  HostTable t;
  ASSERT_EQ(t.Open(Base("PrnExpList")), kHostDone);
  for (int id : {1, 2, 3}) {
    t.Append();
    t.SetValue("ID", id);
    ASSERT_EQ(t.Post(), kHostDone);
  }
  ASSERT_EQ(t.SetIndex("ID"), kHostDone);
  ASSERT_EQ(t.Seek({1}), kSeekFound);
  // Changing ID on the current record moves its key. After Post the cursor follows the record to
  // its new place at the end of the index, so the following Next fails.
  t.SetValue("ID", 9);
  ASSERT_EQ(t.Post(), kHostDone);
  EXPECT_EQ(Int(t.Value("ID")), 9);
  EXPECT_EQ(t.Next(), kNoNext);  // 9 is now last in the index
  ASSERT_EQ(t.Last(), kHostDone);
  EXPECT_EQ(Int(t.Value("ID")), 9);
}

TEST(HostDoubleText, UpperCaseFollowsCzechWindows) {
  // ß and ÷ are expected to stay unchanged, along with the spaces.
  EXPECT_EQ(HostUpper("čřšžťďňěúůýáéíó abc ß ÷"), "ČŘŠŽŤĎŇĚÚŮÝÁÉÍÓ ABC ß ÷");
}

TEST(HostDoubleText, LogLinesRoundTrip) {
  HostCallLogEntry e;
  e.route = 'I';
  e.operation = "Value.put";
  e.result = "-";
  e.types = {"0008", "600C[0:2:0008/0003]"};
  e.values = {"Title", "a\tb\\c"};
  // The values hold a TAB and a backslash, so the format/parse round trip exercises escaping; the
  // result is not compared.
  HostCallLogEntry back = ParseHostCallLogLine(FormatHostCallLogLine(e));
  EXPECT_EQ(back.route, 'I');
  EXPECT_EQ(back.operation, e.operation);
  EXPECT_EQ(back.types, e.types);
  EXPECT_EQ(back.values, e.values);
}

TEST(HostDoubleFaults, SwitchesApplyToTheirTableOrToAll) {
  // Switches are separated by a comma and by a newline. "post:PrnExpIt" applies only to that
  // table, "open" without a table applies to every table, and the assertions show that names are
  // matched regardless of case.
  HostFaults f("post:PrnExpIt, open\nfail:RecordCount");
  EXPECT_TRUE(f.Has("post", "prnexpit"));
  EXPECT_FALSE(f.Has("post", "PrnExpList"));
  EXPECT_TRUE(f.Has("OPEN", "PRISTUP"));
  EXPECT_TRUE(f.Has("fail", "RecordCount"));
  EXPECT_FALSE(f.Has("fail", "Post"));
  // Asking about a switch that is not listed gives false.
  EXPECT_FALSE(f.Has("register"));
}

}  // namespace
}  // namespace testing
