// The way both programs use their working tables: text, integer and memo
// fields declared in code; open, append and post, walk from first to end,
// record numbers and count, a case-insensitive locate, and emptying by
// closing and reopening.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/data/blob_field.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/mem_table.h"

namespace tables {
namespace {

TEST(ProgramsPattern, TextTableIsFilledWalkedNumberedLocatedAndEmptiedByReopening) {
  TorvMemTable mt;
  mt.SetName("mtParametry");
  mt.AddField<fw::TStringField>("Nazev", 255);
  mt.AddField<fw::TStringField>("Hodnota", 255);
  mt.Open();
  EXPECT_EQ(mt.RecordCount(), 0);
  // An open table with no records has no buffered record, so RecNo reports -1 rather than 0.
  EXPECT_EQ(mt.RecNo(), -1);

  const std::string longValue(300, 'x');
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"RECIPIENT", "jan@example.cz"}, {"PŘÍJEMCE", "Žluťoučký kůň"}, {"BODY", longValue}};
  for (const auto& [name, value] : rows) {
    mt.Append();
    // The test expects RecNo to stay -1 while an appended record is still only a buffer, before
    // Post gives it a place.
    EXPECT_EQ(mt.RecNo(), -1);
    mt.FieldByName("Nazev").SetAsString(name);
    mt.FieldByName("Hodnota").SetAsString(value);
    mt.Post();
  }

  int n = 0;
  mt.First();
  while (!mt.Eof()) {
    ++n;
    // RecNo is the fetched place plus one, so the record at place 0 reads as 1 and the third as 3.
    EXPECT_EQ(mt.RecNo(), n);
    EXPECT_EQ(mt.FieldByName("Nazev").AsString(), rows[n - 1].first);
    mt.Next();
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(mt.RecordCount(), 3);

  mt.SetRecNo(3);
  // The 300-character value was set into a field declared 255 wide, and the test expects it back
  // cut to 255 characters.
  EXPECT_EQ(mt.FieldByName("Hodnota").AsString(), std::string(255, 'x'));

  // Case is ignored for non-ASCII letters too: lower-case "příjemce" must find the stored
  // "PŘÍJEMCE".
  EXPECT_TRUE(mt.Locate("Nazev", fw::Variant("příjemce"), fw::loCaseInsensitive));
  EXPECT_EQ(mt.FieldByName("Nazev").AsString(), "PŘÍJEMCE");
  EXPECT_EQ(mt.FieldByName("Hodnota").AsString(), "Žluťoučký kůň");
  EXPECT_EQ(mt.RecNo(), 2);
  // Without loCaseInsensitive the same value matches nothing, and the failed Locate leaves the
  // cursor on record 2.
  EXPECT_FALSE(mt.Locate("Nazev", fw::Variant("příjemce"), 0));
  EXPECT_EQ(mt.RecNo(), 2);
  EXPECT_FALSE(mt.Locate("Nazev", fw::Variant("SUBJECT"), fw::loCaseInsensitive));

  mt.Close();
  // Reopening after Close is how these tables are emptied, so the count must be 0 again.
  mt.Open();
  EXPECT_EQ(mt.RecordCount(), 0);
  EXPECT_EQ(mt.RecNo(), -1);
  mt.First();
  EXPECT_TRUE(mt.Eof());
}

TEST(ProgramsPattern, IntegerAndMemoFieldsKeepTheirValues) {
  TorvMemTable mt;
  mt.SetName("mtSetup");
  mt.AddField<fw::TStringField>("Title", 255);
  mt.AddField<fw::TIntegerField>("Number");
  mt.AddField<fw::TMemoField>("Remark");
  mt.Open();

  std::string big;
  // Lines are appended until the memo reaches at least 100 KiB.
  for (int i = 0; big.size() < 100 * 1024; ++i) big += "řádek " + std::to_string(i) + "\r\n";
  mt.Append();
  mt.FieldByName("Title").SetAsString("první");
  mt.FieldByName("Number").SetAsInteger(-42);
  mt.FieldByName("Remark").SetAsString(big);
  mt.Post();
  mt.Append();
  mt.FieldByName("Title").SetAsString("druhý");
  mt.FieldByName("Number").SetAsInteger(7);
  mt.Post();

  mt.First();
  EXPECT_EQ(mt.FieldByName("Number").AsInteger(), -42);
  EXPECT_EQ(mt.FieldByName("Remark").AsString(), big);
  mt.Next();
  EXPECT_EQ(mt.FieldByName("Number").AsInteger(), 7);
  // The second record never set Remark, so its memo stays null.
  EXPECT_TRUE(mt.FieldByName("Remark").IsNull());

  // An edit that is cancelled keeps the stored memo.
  mt.First();
  mt.Edit();
  mt.FieldByName("Remark").SetAsString("jiný text");
  EXPECT_EQ(mt.FieldByName("Remark").AsString(), "jiný text");
  // Cancel drops the edited memo and the stored value shows again.
  mt.Cancel();
  EXPECT_EQ(mt.FieldByName("Remark").AsString(), big);

  mt.Close();
  mt.Open();
  EXPECT_EQ(mt.RecordCount(), 0);
}

}  // namespace
}  // namespace tables
