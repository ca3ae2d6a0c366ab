// The table in the data grid, as Vamblo's client grid shows it, driven from
// outside through the UI driver with real clicks and keys: after each step
// the grid's rows and its mark are compared with the table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/data/data_source.h"
#include "framework/data/string_field.h"
#include "framework/ui/application.h"
#include "framework/ui/data_set_grid_source.h"
#include "framework/ui/db_grid.h"
#include "framework/ui/form.h"
#include "tables/mem_table.h"
#include "testing/uidriver/driver_client.h"

namespace {

constexpr const char* kTitle = "Klienti v tabulce";
constexpr const char* kGrid = "name:grKlienti";

// Handles what the driver's input left in the queue.
void Settle() {
  for (int i = 0; i < 30; ++i) {
    Sleep(10);
    fw::Application().ProcessMessages();
  }
}

struct TableInGrid : ::testing::Test {
  static void SetUpTestSuite() { fw::Application().Initialize(); }

  tables::TorvMemTable table;
  fw::TDataSource source{&table};
  fw::TForm form{fw::TFormCreateArgs{.caption = kTitle, .clientWidth = 360, .clientHeight = 260}};
  testing::TUiDriver ui{GetCurrentProcessId()};
  int scrolls = 0;  // the program's AfterScroll runs

  TableInGrid() {
    table.AddField<fw::TStringField>("Client", 255);
    table.AddField<fw::TStringField>("Keep", 10).SetVisible(false);
    ui.SetWhileWaiting([] { fw::Application().ProcessMessages(); });
    table.AfterScroll = [this](fw::TDataSet&) { ++scrolls; };
  }
  void Fill(int count) {
    table.Open();
    for (int i = 0; i < count; ++i) {
      table.Append();
      table.FieldByName("Client").SetAsString("r" + std::to_string(i));
      table.FieldByName("Keep").SetAsString(i % 3 == 1 ? "ano" : "ne");
      table.Post();
    }
  }
  std::string Current() { return table.FieldByName("Client").AsString(); }
  // What the grid must show: the title, then the records given, the table's
  // current record marked "*".
  std::string Expected(const std::vector<std::string>& shown) {
    std::string text = "Client";
    for (const std::string& client : shown) text += "\n" + (client == Current() ? "*" + client : client);
    return text;
  }
  void Click(int row) {
    ASSERT_TRUE(ui.MouseClickRow(kTitle, kGrid, row));
    Settle();
  }
  void Press(const std::string& key) {
    ASSERT_TRUE(ui.Press(kTitle, key));
    Settle();
  }
};

// The grid over the table, bound as Vamblo binds it, on the form shown.
struct TShownGrid {
  fw::TDataSetGridSource rows;
  fw::TDBGrid grid;
  explicit TShownGrid(TableInGrid& test)
      : rows(test.source),
        grid({.parent = &test.form, .width = 300, .height = 200, .source = &rows, .name = "grKlienti"}) {
    rows.SetGrid(&grid);
    test.form.Show();
  }
};

// r0, r1, ... as Fill names them.
std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("r" + std::to_string(i));
  return names;
}

struct TSelectionCase {
  const char* name;
  std::function<void(tables::TorvMemTable&)> select;
};

// Nine records r0..r8, every third kept: the grid shows r1, r4, r7 and
// marks and moves by the record's place among them, not by its record
// number (which counts the hidden ones too).
TEST_F(TableInGrid, UnderASelectionMarksAndMovesByThePlaceAmongTheRowsShown) {
  const TSelectionCase cases[] = {
      {"OnFilterRecord",
       [](tables::TorvMemTable& t) {
         t.OnFilterRecord = [](fw::TDataSet& d, bool& accept) { accept = d.FieldByName("Keep").AsString() == "ano"; };
         t.SetFiltered(true);
       }},
      {"filter text",
       [](tables::TorvMemTable& t) {
         t.SetFilterText("Keep = 'ano'");
         t.SetFiltered(true);
       }},
      {"status selection",
       [](tables::TorvMemTable& t) {
         t.SetEnableVersioning(true);
         for (const char* client : {"r1", "r4", "r7"}) {
           ASSERT_TRUE(t.Locate("Client", fw::Variant(client), 0));
           t.Edit();
           t.FieldByName("Keep").SetAsString("ano");
           t.Post();
         }
         t.SetStatusFilter(1u << tables::kStatusModified);
       }},
  };
  const std::vector<std::string> shown = {"r1", "r4", "r7"};
  for (const TSelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    tables::TorvMemTable& t = table;
    t.Close();
    t.OnFilterRecord = nullptr;
    t.SetFiltered(false);
    t.SetFilterText("");
    t.SetStatusFilter(0);
    t.SetEnableVersioning(false);
    Fill(9);
    TShownGrid shownGrid(*this);
    c.select(t);
    t.First();
    Settle();
    ASSERT_EQ(Current(), "r1");
    EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
    Click(2);
    EXPECT_EQ(Current(), "r7");
    EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
    Press("up");
    EXPECT_EQ(Current(), "r4");
    EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
    Press("up");
    EXPECT_EQ(Current(), "r1");
    EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
    Press("down");
    EXPECT_EQ(Current(), "r4");
    EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
    t.Last();
    Settle();
    EXPECT_EQ(Current(), "r7");
    EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
    Click(0);
    EXPECT_EQ(Current(), "r1");
    EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
  }
}

// Bound only through its create arguments, the grid shows the table's
// changes all the same, and its source may go first: the grid then shows
// nothing, a click on it moves nothing, and freeing it later is safe.
TEST_F(TableInGrid, BoundByItsCreateArgumentsFollowsItsSourceAndOutlivesIt) {
  Fill(3);
  auto rows = std::make_unique<fw::TDataSetGridSource>(source);
  fw::TDBGrid grid{{.parent = &form, .width = 300, .height = 200, .source = rows.get(), .name = "grKlienti"}};
  form.Show();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r1", "r2"}));
  table.Append();
  table.FieldByName("Client").SetAsString("r3");
  table.Post();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r1", "r2", "r3"}));
  Click(1);
  EXPECT_EQ(Current(), "r1");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r1", "r2", "r3"}));
  rows.reset();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), "");
  ASSERT_TRUE(ui.MouseClick(kTitle, kGrid));
  Settle();
  EXPECT_EQ(Current(), "r1");
}

// Fifty records: the grid reads the rows it shows without moving the
// table's cursor, so the program's AfterScroll runs only when the user
// moves to another record, once for each move.
TEST_F(TableInGrid, ScrollsTheTableOnlyWhereTheUserMovesIt) {
  Fill(50);
  TShownGrid shownGrid(*this);
  std::vector<std::string> shown = Names(50);
  table.First();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));

  scrolls = 0;
  table.Edit();
  table.FieldByName("Client").SetAsString("r0 upraven");
  table.Post();
  shown[0] = "r0 upraven";
  Settle();
  EXPECT_EQ(scrolls, 0) << "a post";
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));

  scrolls = 0;
  Click(3);
  EXPECT_EQ(Current(), "r3");
  EXPECT_EQ(scrolls, 1) << "a click on a row";
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));

  scrolls = 0;
  Press("down");
  EXPECT_EQ(Current(), "r4");
  EXPECT_EQ(scrolls, 1) << "a key";
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));

  scrolls = 0;
  Press("end");
  EXPECT_EQ(Current(), "r49");
  EXPECT_EQ(scrolls, 1) << "End";
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
  EXPECT_EQ(scrolls, 1) << "reading every row";
}

// Every row read while a record is inserted or edited (the driver reads all
// fifty): the new record still lands before the record that was current,
// the edited one keeps its place, and each post scrolls nothing.
TEST_F(TableInGrid, ReadingEveryRowDuringAnInsertOrEditChangesNothingStored) {
  Fill(50);
  TShownGrid shownGrid(*this);
  std::vector<std::string> shown = Names(50);
  table.SetRecNo(41);
  Settle();
  table.Insert();
  table.FieldByName("Client").SetAsString("nový");
  EXPECT_NE(ui.Rows(kTitle, kGrid), "");
  scrolls = 0;
  table.Post();
  Settle();
  EXPECT_EQ(scrolls, 0);
  shown.insert(shown.begin() + 40, "nový");
  EXPECT_EQ(table.RecNo(), 41);
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));

  table.SetRecNo(10);
  table.Edit();
  table.FieldByName("Client").SetAsString("r9 upraven");
  EXPECT_NE(ui.Rows(kTitle, kGrid), "");
  table.Post();
  Settle();
  shown[9] = "r9 upraven";
  EXPECT_EQ(Current(), "r9 upraven");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(shown));
}


// Rows drawn once are not shown from memory after another table on the
// same storage changed them, nor after the current index changed the
// order: the grid shows the table as it is after each step.
TEST_F(TableInGrid, RowsChangedByAnAttachedTableOrReorderedAreShownAsTheyAre) {
  table.IndexDefs().Add("byClientDown", "Client", fw::ixDescending);
  tables::TorvMemTable other;
  other.SetAttachedTo(&table);
  Fill(5);
  other.Open();
  TShownGrid shownGrid(*this);
  table.SetRecNo(2);
  Settle();
  ASSERT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r1", "r2", "r3", "r4"}));
  ASSERT_TRUE(other.Locate("Client", fw::Variant("r3"), 0));
  other.Delete();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r1", "r2", "r4"}));
  ASSERT_TRUE(other.Locate("Client", fw::Variant("r0"), 0));
  other.Edit();
  other.FieldByName("Client").SetAsString("r0 žluťoučký");
  other.Post();
  other.Append();
  other.FieldByName("Client").SetAsString("r5");
  other.Post();
  Settle();
  EXPECT_EQ(Current(), "r1");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0 žluťoučký", "r1", "r2", "r4", "r5"}));
  table.SetIndexName("byClientDown");
  Settle();
  EXPECT_EQ(Current(), "r1");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r5", "r4", "r2", "r1", "r0 žluťoučký"}));
  Press("down");
  EXPECT_EQ(Current(), "r0 žluťoučký");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r5", "r4", "r2", "r1", "r0 žluťoučký"}));
}

// A letter typed in the grid finds no row starting with it: the record the
// user chose stays current and marked.
TEST_F(TableInGrid, ALetterNoRowStartsWithMovesNothing) {
  Fill(5);
  TShownGrid shownGrid(*this);
  Click(3);
  ASSERT_EQ(Current(), "r3");
  scrolls = 0;
  Press("x");
  EXPECT_EQ(Current(), "r3");
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected(Names(5)));
}

// A row whose record cannot be read while the grid draws it (the program's
// OnCalcFields raises on it) shows blank, with no error box at each repaint,
// and the others, the mark and the clicks work on; once it can be read the
// next change shows it.
TEST_F(TableInGrid, ARowThatCannotBeReadShowsBlankAndTheRestWorks) {
  table.AddField<fw::TStringField>("Long", 255).SetFieldKind(fw::fkCalculated);
  table.FieldByName("Long").SetVisible(false);
  bool armed = false;
  table.OnCalcFields = [&armed](fw::TDataSet& d) {
    if (armed && d.FieldByName("Client").AsString() == "r2") throw fw::Exception("The record cannot be shown");
  };
  Fill(4);
  const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy " + std::string(216, 'x');
  ASSERT_EQ(czech.size(), 255u);
  table.First();
  table.Edit();
  table.FieldByName("Client").SetAsString(czech);
  table.Post();
  TShownGrid shownGrid(*this);
  armed = true;
  table.Last();
  table.Refresh();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), "Client\n" + czech + "\nr1\n\n*r3");
  Click(1);
  EXPECT_EQ(Current(), "r1");
  armed = false;
  table.Refresh();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({czech, "r1", "r2", "r3"}));
}

// The table as the detail of another: as the master moves, the grid shows
// the detail's records for it, marks the current one and moves among them.
TEST_F(TableInGrid, AsADetailShowsTheRecordsOfTheMastersRecord) {
  tables::TorvMemTable master;
  master.AddField<fw::TStringField>("Keep", 10);
  master.Open();
  for (const char* keep : {"ano", "ne"}) {
    master.Append();
    master.FieldByName("Keep").SetAsString(keep);
    master.Post();
  }
  fw::TDataSource masterSource{&master};
  master.First();
  table.SetMasterSource(&masterSource);
  table.SetMasterFields("Keep");
  table.SetDetailFields("Keep");
  Fill(9);
  TShownGrid shownGrid(*this);
  table.First();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r1", "r4", "r7"}));
  Click(2);
  EXPECT_EQ(Current(), "r7");
  master.Next();
  Settle();
  EXPECT_EQ(Current(), "r0");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r2", "r3", "r5", "r6", "r8"}));
  Press("down");
  Press("down");
  EXPECT_EQ(Current(), "r3");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r2", "r3", "r5", "r6", "r8"}));
  master.First();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r1", "r4", "r7"}));
  Press("end");
  EXPECT_EQ(Current(), "r7");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r1", "r4", "r7"}));
  table.SetMasterSource(nullptr);
}

// Another table on the same storage that does not refresh the others
// deletes a record the grid shows: its row is not read from memory gone,
// and a click on it moves nothing but reads the rows afresh, so that the
// next key moves past it rather than back to the same row.
TEST_F(TableInGrid, ARowWhoseRecordAnotherTableDeletedUnseenMovesNothing) {
  tables::TorvMemTable other;
  other.SetAttachedTo(&table);
  other.SetAttachedAutoRefresh(false);
  Fill(4);
  other.Open();
  TShownGrid shownGrid(*this);
  Click(0);
  ASSERT_TRUE(other.Locate("Client", fw::Variant("r2"), 0));
  other.Delete();
  table.Refresh();
  other.Append();
  other.FieldByName("Client").SetAsString("r4");
  other.Post();
  ASSERT_TRUE(other.Locate("Client", fw::Variant("r1"), 0));
  other.Delete();
  Settle();
  EXPECT_EQ(ui.Rows(kTitle, kGrid), "Client\n*r0\n\nr3");
  scrolls = 0;
  Click(1);
  EXPECT_EQ(Current(), "r0");
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r3", "r4"}));
  Press("down");
  EXPECT_EQ(Current(), "r3");
  EXPECT_EQ(ui.Rows(kTitle, kGrid), Expected({"r0", "r3", "r4"}));
}
}  // namespace
