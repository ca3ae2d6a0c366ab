/*
 * Tests field list parsing against a FakeTable holding a string, an integer, a memo, a name with a
 * trailing blank, a calculated field and a field of the Other role. The Parse helper renders a
 * parsed list as "DisplayName:options" pairs, or as the error message with the count of fields
 * appended before the failure. This lets each table row check either outcome.
 */
#include "tables/field_list.h"

#include <gtest/gtest.h>

#include "framework/core/exceptions.h"
#include "tables/test_table_host.h"

namespace tables {
namespace {

using testing::FakeTable;

class FieldListParser : public ::testing::Test {
 protected:
  // "Name " differs from "Name" only by its trailing blank, so the "Name :C" case can show that a
  // blank inside an item survives trimming.
  FieldListParser()
      : table({{"Name", fw::ftString, 20},
                {"Number", fw::ftInteger},
                {"Memo", fw::ftMemo},
                {"Name ", fw::ftString, 5},
                {"Total", fw::ftFloat, 0, TorvFieldRole::Calculated},
                {"Looked", fw::ftString, 10, TorvFieldRole::Other}}) {
    table.Open();
  }
  // "Name:2,Number:0" for the parsed list, or the error text.
  std::string Parse(const std::string& text) {
    TorvFieldList list;
    try {
      ParseFieldNames(table, list, text);
    } catch (const fw::EDatabaseError& e) {
      // The count shows the partial list that ParseFieldNames leaves behind when it throws.
      return "error: " + e.Message() + " after " + std::to_string(list.Count());
    }
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
      out += (i ? "," : "") + list.Fields(i).DisplayName + ":" + std::to_string(list.Options(i));
    return out;
  }
  FakeTable table;
};

TEST_F(FieldListParser, ParsesNamesAndOptionLetters) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"Name:CD;Number", "Name:3,Number:0"},
      {"Name;", "Name:0"},
      {"  Name\t ;\x01Number ", "Name:0,Number:0"},
      {"Name:pnlxz", "Name:28"},
      {"Number:", "Number:0"},
      {"Name :C", "Name :2"},  // a blank before the colon belongs to the name
      {"Name;;Number", "error: Field '' not found after 1"},
      {";Name", "error: Field '' not found after 0"},
      {"Nome", "error: Field 'Nome' not found after 0"},
      {"Number;Memo;Name", "error: Can't index on field Memo after 1"},
      {"Looked", "error: Can't index on field Looked after 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST_F(FieldListParser, ACalculatedFieldSwitchesRecalcOnIndex) {
  TorvFieldList list;
  // Each parse resets RecalcOnIndex, so the second parse, with no calculated field, turns it off
  // again.
  ParseFieldNames(table, list, "Total;Name");
  EXPECT_TRUE(table.RecalcOnIndex());
  ParseFieldNames(table, list, "Name");
  EXPECT_FALSE(table.RecalcOnIndex());
}

TEST_F(FieldListParser, OptionsFollowTheNamedFieldsAndListsCompareByFields) {
  TorvFieldList list, other;
  ParseFieldNames(table, list, "Name:C;Number:D");
  SetFieldListOptions(table, list, mtcoDescending, "Name");
  EXPECT_EQ(list.Options(0), mtcoCaseInsensitive | mtcoDescending);
  EXPECT_EQ(list.Options(1), 0);
  ParseFieldNames(table, other, "Name;Number:L");
  // The options differ (C and D against L), but the fields and their order match, and these are
  // all that SameFieldLists compares.
  EXPECT_TRUE(SameFieldLists(list, other));
  ParseFieldNames(table, other, "Number;Name");
  EXPECT_FALSE(SameFieldLists(list, other));
  EXPECT_EQ(list.IndexOf(table.Field("Number")), 1);
  EXPECT_EQ(list.IndexOf(table.Field("Memo")), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace tables
