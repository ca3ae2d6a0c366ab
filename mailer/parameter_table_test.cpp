/*
 * Stores parameter rows in an in-memory table and reads them back, either in stored order or
 * through a TDataSetParameters built over the same table and rows. The tests expect each store to
 * replace the table's rows, name lookup to ignore letter case, and cut flags to come from the
 * first row of a name.
 */
#include "mailer/parameter_table.h"

#include <gtest/gtest.h>

#include "framework/data/string_field.h"
#include "tables/mem_table.h"

namespace mailer {
namespace {

class ParameterTable : public ::testing::Test {
 protected:
  void SetUp() override {
    table.SetName("mtParametry");
    table.AddField<fw::TStringField>(kNameField, 255);
    table.AddField<fw::TStringField>(kValueField, 255);
  }

  // Walks the table from First to Eof and pairs the two fields of each record; the third member of
  // each row stays at its default, so the expected rows must leave it unset too.
  std::vector<TParameterRow> Rows() {
    std::vector<TParameterRow> rows;
    for (table.First(); !table.Eof(); table.Next()) {
      rows.push_back({table.FieldByName(kNameField).AsString(), table.FieldByName(kValueField).AsString()});
    }
    return rows;
  }

  tables::TorvMemTable table;
};

TEST_F(ParameterTable, HoldsTheRowsOfTheLastStoreInOrder) {
  // Stored first so that the check below shows the second store leaves none of these rows behind.
  StoreParameterRows(table, {{"A", "1"}, {"B", "2"}});
  const std::vector<TParameterRow> rows = {{"SUBJECT", "Faktura 12"}, {"CARBONCOPY", "a@b.cz"},
                                           {"CARBONCOPY", "c@d.cz"}, {"PŘÍJEMCE", "x"}};
  StoreParameterRows(table, rows);
  EXPECT_EQ(Rows(), rows);
}

TEST_F(ParameterTable, FindsTheFirstRowOfANameInAnyLetterCase) {
  const std::vector<TParameterRow> rows = {
      {"SUBJECT", "Faktura 12"}, {"CARBONCOPY", " a@b.cz "}, {"CARBONCOPY", "c@d.cz"}, {"PŘÍJEMCE", "x"}, {"BODY", ""}};
  StoreParameterRows(table, rows);
  const TDataSetParameters params(table, rows);
  EXPECT_EQ(params.Find("CARBONCOPY"), " a@b.cz ");
  EXPECT_EQ(params.Find("subject"), "Faktura 12");
  EXPECT_EQ(params.Find("příjemce"), "x");
  EXPECT_EQ(params.Find("BODY"), "");
  EXPECT_EQ(params.Find("RECIPIENT"), std::nullopt);
}

TEST_F(ParameterTable, TellsWhichFirstRowsValueWasCut) {
  const std::string cut(255, 'a');
  const std::vector<TParameterRow> rows = {
      {"SUBJECT", "s"}, {"ATTACHMENT", cut, true}, {"ATTACHMENT", "b"}, {"BODY", cut, false}, {"CC", "x", false}, {"CC", cut, true}};
  StoreParameterRows(table, rows);
  const TDataSetParameters params(table, rows);
  // "CC" gives false because its first row is uncut, even though a later CC row is cut;
  // "attachment" matches the upper-case row.
  for (auto [name, cut] : {std::pair{"attachment", true}, {"SUBJECT", false}, {"BODY", false}, {"CC", false},
                           {"RECIPIENT", false}})
    EXPECT_EQ(params.WasCut(name), cut) << name;
}

}  // namespace
}  // namespace mailer
