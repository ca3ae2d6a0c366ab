// The grid over a dataset: field names as titles, records as rows, and the
// current record and the selected row following each other both ways.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/core/variant.h"
#include "framework/data/data_source.h"
#include "framework/data/recording_dataset.h"
#include "framework/ui/application.h"
#include "framework/ui/data_set_grid_source.h"
#include "framework/ui/db_grid.h"
#include "framework/ui/dialog_watch_test_util.h"
#include "framework/ui/form.h"
#include "framework/ui/ui_text.h"

namespace {

using fw::testing_support::TRecordingDataSet;

std::string ListText(HWND list, int row, int col) {
  wchar_t text[256] = {};
  LVITEMW item{};
  item.iSubItem = col;
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return fw::FromWide(text);
}

// Titles, then the rows; cells joined by "|", the selected row marked "*".
std::vector<std::string> Shown(const fw::TDBGrid& grid) {
  HWND list = grid.Handle();
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  std::vector<std::string> shown;
  std::string titles;
  for (int col = 0; col < columns; ++col) {
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 64;
    SendMessageW(list, LVM_GETCOLUMNW, col, reinterpret_cast<LPARAM>(&column));
    titles += (col ? "|" : "") + fw::FromWide(text);
  }
  shown.push_back(titles);
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    std::string line = row == grid.SelectedRow() ? "*" : "";
    for (int col = 0; col < columns; ++col) line += (col ? "|" : "") + ListText(list, row, col);
    shown.push_back(line);
  }
  return shown;
}

// A user's selection: the list view tells its parent.
void SelectAsUser(const fw::TDBGrid& grid, int row) {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(grid.Handle(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// A click of the left mouse button at the middle of row (system input): on
// the row's rectangle, or, for a row past the last, in the empty space below
// the rows. Waits until the list has handled it.
void ClickRow(const fw::TDBGrid& grid, int row) {
  HWND list = grid.Handle();
  HWND top = GetAncestor(list, GA_ROOT);
  SetForegroundWindow(top);
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  RECT rect{};
  rect.left = LVIR_LABEL;
  POINT at{};
  if (row < rows) {
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  } else {
    rect.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, rows - 1, reinterpret_cast<LPARAM>(&rect));
    RECT client{};
    GetClientRect(list, &client);
    at = {(rect.left + rect.right) / 2, (rect.bottom + client.bottom) / 2};
    ASSERT_LT(rect.bottom + 4, client.bottom) << "no empty space below the rows";
  }
  ClientToScreen(list, &at);
  ASSERT_EQ(WindowFromPoint(at), list);
  SetCursorPos(at.x, at.y);
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
  // The input arrives through the queue: pump until it has been handled.
  for (int i = 0; i < 50; ++i) {
    Sleep(10);
    fw::Application().ProcessMessages();
  }
}

// Keys typed into the window with the focus (system input), with Ctrl held
// down when asked; waits until they have been handled.
void TypeKey(WORD key, bool control) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD vk, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  if (control) add(VK_CONTROL, 0);
  add(key, 0);
  add(key, KEYEVENTF_KEYUP);
  if (control) add(VK_CONTROL, KEYEVENTF_KEYUP);
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  for (int i = 0; i < 50; ++i) {
    Sleep(10);
    fw::Application().ProcessMessages();
  }
}

struct GridOverDataSet : ::testing::Test {
  static void SetUpTestSuite() { fw::Application().Initialize(); }
  fw::TForm form{fw::TFormCreateArgs{}};
  TRecordingDataSet ds;
  fw::TDataSource source{&ds};
  fw::TDataSetGridSource rows{source};
  fw::TDBGrid grid{{.parent = &form, .width = 300, .height = 100, .source = &rows, .columnWidths = {162}, .name = "grEmailKlient"}};

  GridOverDataSet() {
    ds.defs = {{"Client", fw::ftString, 255}, {"Path", fw::ftString, 255}};
    rows.SetGrid(&grid);
  }
  void Add(const char* client, const char* path) {
    ds.Append();
    ds.FieldByName("Client").SetAsString(client);
    ds.FieldByName("Path").SetAsString(path);
    ds.Post();
  }
  std::string Client() { return ds.FieldByName("Client").AsString(); }
};

TEST_F(GridOverDataSet, ShowsFieldNamesAndRecordsAndFollowsTheCurrentRecord) {
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{""}));
  ds.Open();
  Add("Šárka", "C:\\šárka.dll");
  Add("Outlook", "C:\\o.dll");
  Add("Čmelák", "C:\\č.dll");
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{
                             "Client|Path", "Šárka|C:\\šárka.dll", "Outlook|C:\\o.dll", "*Čmelák|C:\\č.dll"}));
  EXPECT_EQ(ds.RecNo(), 3);

  // Selecting a row moves the record.
  SelectAsUser(grid, 0);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(Client(), "Šárka");
  SelectAsUser(grid, 1);
  EXPECT_EQ(Client(), "Outlook");

  // Moving the record moves the selection.
  ASSERT_TRUE(ds.Locate("Client", fw::Variant("Čmelák"), fw::loCaseInsensitive));
  EXPECT_EQ(grid.SelectedRow(), 2);
  ds.First();
  EXPECT_EQ(grid.SelectedRow(), 0);
  ds.SetRecNo(2);
  EXPECT_EQ(grid.SelectedRow(), 1);

  // Emptying by closing and opening again.
  ds.Close();
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{""}));
  ds.records.clear();
  ds.Open();
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Client|Path"}));
  EXPECT_EQ(rows.CurrentRow(), -1);
}

TEST_F(GridOverDataSet, ARecordBeingEditedIsNeitherReadNorPostedByTheGrid) {
  ds.Open();
  Add("A", "a");
  ds.Append();
  ds.FieldByName("Client").SetAsString("B");
  // The grid waits for the post; the insert state is untouched.
  EXPECT_EQ(ds.State(), fw::dsInsert);
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Client|Path", "*A|a"}));
  ds.Post();
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Client|Path", "A|a", "*B|"}));
}

// Reading the rows leaves the cursor alone: a scroll handler that would
// raise on one record is never reached, the program's record stays current,
// and the grid goes on working.
TEST_F(GridOverDataSet, ReadingTheRowsLeavesTheCursorWhereItWas) {
  ds.Open();
  for (const char* client : {"client00", "client01", "client02", "client03"}) Add(client, "");
  ds.SetRecNo(2);
  ds.AfterScroll = [](fw::TDataSet& d) {
    if (d.FieldByName("Client").AsString() == "client02") throw fw::Exception("The record cannot be shown");
  };
  rows.Reload();
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Client|Path", "client00|", "*client01|", "client02|",
                                                   "client03|"}));
  ds.AfterScroll = nullptr;
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(Client(), "client01");
  SelectAsUser(grid, 3);
  EXPECT_EQ(Client(), "client03");
}

// The grid and its source may go in either order: a grid whose source is
// gone shows nothing and moves nothing, and a source whose grid is gone
// shows the dataset's changes nowhere.
TEST_F(GridOverDataSet, AGridAndItsSourceMayGoInEitherOrder) {
  ds.Open();
  Add("A", "a");
  Add("B", "b");
  {
    auto own = std::make_unique<fw::TDataSetGridSource>(source);
    fw::TDBGrid other{{.parent = &form, .source = own.get()}};
    own->SetGrid(&other);
    EXPECT_EQ(Shown(other), (std::vector<std::string>{"Client|Path", "A|a", "*B|b"}));
    own.reset();
    EXPECT_EQ(Shown(other), (std::vector<std::string>{""}));
    SelectAsUser(other, 0);
    other.Refresh();
    EXPECT_EQ(Client(), "B");
  }
  {
    fw::TDataSetGridSource own(source);
    auto other = std::make_unique<fw::TDBGrid>(fw::TDBGridCreateArgs{.parent = &form, .source = &own});
    own.SetGrid(other.get());
    other.reset();
    Add("C", "c");
    EXPECT_EQ(own.RowCount(), 3);
  }
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Client|Path", "A|a", "B|b", "*C|c"}));
}

// Two grids may show one source: each shows the dataset's changes and the
// record the other one's user chose, and when the source goes first both
// let go of it (neither reads from it, nor tells it of their end).
TEST_F(GridOverDataSet, TwoGridsOnOneSourceFollowItAndLetGoOfItWhenItGoes) {
  ds.Open();
  Add("A", "a");
  Add("B", "b");
  auto own = std::make_unique<fw::TDataSetGridSource>(source);
  fw::TDBGrid first{{.parent = &form, .source = own.get()}};
  fw::TDBGrid second{{.parent = &form, .source = own.get()}};
  Add("C", "c");
  const std::vector<std::string> all{"Client|Path", "A|a", "B|b", "*C|c"};
  EXPECT_EQ(Shown(first), all);
  EXPECT_EQ(Shown(second), all);
  SelectAsUser(first, 0);
  fw::Application().ProcessMessages();
  EXPECT_EQ(Client(), "A");
  EXPECT_EQ(Shown(first), (std::vector<std::string>{"Client|Path", "*A|a", "B|b", "C|c"}));
  EXPECT_EQ(Shown(second), (std::vector<std::string>{"Client|Path", "*A|a", "B|b", "C|c"}));
  own.reset();
  ASSERT_EQ(first.Source(), nullptr);
  ASSERT_EQ(second.Source(), nullptr);
  EXPECT_EQ(Shown(first), (std::vector<std::string>{""}));
  EXPECT_EQ(Shown(second), (std::vector<std::string>{""}));
}

// The rows the dataset holds, as the grid shows them (titles left out), the
// current record marked "*".
std::vector<std::string> Stored(TRecordingDataSet& ds) {
  std::vector<std::string> rows;
  const int current = ds.RecNo();
  for (size_t i = 0; i < ds.records.size(); ++i) {
    const auto& client = ds.records[i].values[0];
    const auto& path = ds.records[i].values[1];
    // Stored values are the fields' native buffers: texts end at their NUL.
    const std::string text = std::string(client.value_or("").c_str()) + "|" + path.value_or("").c_str();
    rows.push_back((static_cast<int>(i) + 1 == current ? "*" : "") + text);
  }
  return rows;
}

std::vector<std::string> ShownRows(const fw::TDBGrid& grid) {
  std::vector<std::string> shown = Shown(grid);
  shown.erase(shown.begin());
  return shown;
}

// Real clicks: the selected row is the record the program will use, and the
// rows show what the table holds after the post a click causes.
struct GridClicks : GridOverDataSet {
  GridClicks() {
    form.SetBounds(100, 100, 360, 260);
    grid.SetBounds(0, 0, 300, 200);
    form.Show();
    ds.Open();
    for (const char* client : {"client00", "client01", "client02", "client03", "client04"}) Add(client, "");
  }
};

TEST_F(GridClicks, AClickDuringAnInsertLandsOnTheRecordTheRowShowed) {
  ds.SetRecNo(3);
  ds.Insert();
  ds.FieldByName("Client").SetAsString("NEW");
  ClickRow(grid, 3);
  EXPECT_EQ(ds.State(), fw::dsBrowse);
  EXPECT_EQ(Client(), "client03");
  EXPECT_EQ(ShownRows(grid), Stored(ds));
  EXPECT_EQ(ShownRows(grid).size(), 6u);
}

TEST_F(GridClicks, AClickThatPostsAnEditShowsThePostedValues) {
  ds.First();
  ds.Edit();
  ds.FieldByName("Client").SetAsString("CHANGED");
  ClickRow(grid, 2);
  EXPECT_EQ(Client(), "client02");
  EXPECT_EQ(ShownRows(grid), Stored(ds));
  EXPECT_EQ(ShownRows(grid)[0], "CHANGED|");
}

TEST_F(GridClicks, AClickOnNoRowKeepsTheCurrentRecordMarked) {
  ClickRow(grid, 1);
  EXPECT_EQ(Client(), "client01");
  ClickRow(grid, 5);  // the empty space below the last row
  EXPECT_EQ(Client(), "client01");
  EXPECT_EQ(grid.SelectedRow(), 1);
  EXPECT_EQ(ShownRows(grid), Stored(ds));
}

// While a record is inserted the grid still marks a row it showed before;
// a click on that row posts the new record and lands on the row's record.
TEST_F(GridClicks, AClickOnTheMarkedRowDuringAnInsertLandsOnThatRecord) {
  ds.SetRecNo(3);
  ds.Insert();
  ds.FieldByName("Client").SetAsString("NEW");
  const int marked = grid.SelectedRow();
  ASSERT_GE(marked, 0);
  const std::string shown = ShownRows(grid)[static_cast<size_t>(marked)];
  ClickRow(grid, marked);
  EXPECT_EQ(ds.State(), fw::dsBrowse);
  EXPECT_EQ("*" + Client() + "|", shown);
  EXPECT_EQ(ShownRows(grid), Stored(ds));
}

// The list can drop its selection without a click on no row (Ctrl+Space on
// the focused row, where the list supports it; the list's own state change
// stands for it where not): the current record stays marked all the same,
// and the keys go on moving the record.
TEST_F(GridClicks, ASelectionDroppedWithoutAClickComesBackToTheCurrentRecord) {
  ClickRow(grid, 2);
  ASSERT_EQ(Client(), "client02");
  TypeKey(VK_SPACE, true);
  EXPECT_EQ(Client(), "client02");
  EXPECT_EQ(grid.SelectedRow(), 2);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  SendMessageW(grid.Handle(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
  for (int i = 0; i < 10; ++i) fw::Application().ProcessMessages();
  EXPECT_EQ(Client(), "client02");
  EXPECT_EQ(grid.SelectedRow(), 2);
  TypeKey(VK_DOWN, false);
  EXPECT_EQ(Client(), "client03");
  EXPECT_EQ(ShownRows(grid), Stored(ds));
}

// A post refused during the move a click asks for, silently or with the
// error box (whose modal loop runs while the list still handles the click):
// the record being edited stays current and marked, the click asks only
// once, and the grid goes on working.
TEST_F(GridClicks, APostRefusedByAClickKeepsTheEditedRecordMarked) {
  for (const bool withBox : {false, true}) {
    SCOPED_TRACE(withBox ? "error box" : "silent");
    int refusals = 0;
    ds.BeforePost = [&](fw::TDataSet&) {
      ++refusals;
      if (withBox) throw fw::Exception("The record is refused");
      throw fw::EAbort();
    };
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName("Client").SetAsString("REFUSED");
    {
      std::optional<fw::test::TDialogWatcher> answer;
      if (withBox) {
        answer.emplace(fw::Application().Title(),
                       [](HWND box, DWORD thread) { fw::test::PressKey(box, thread, VK_RETURN); });
      }
      ClickRow(grid, 4);
      if (answer) {
        EXPECT_TRUE(answer->Seen().found);
      }
    }
    EXPECT_EQ(ds.State(), fw::dsEdit);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(grid.SelectedRow(), 1);
    EXPECT_EQ(refusals, 1);  // one click, one attempt
    ds.Cancel();
    ds.BeforePost = nullptr;
    ClickRow(grid, 4);
    EXPECT_EQ(Client(), "client04");
    EXPECT_EQ(ShownRows(grid), Stored(ds));
  }
}

// A source whose titles and cells can fail to be read.
class TFailingSource : public fw::TGridSource {
 public:
  int ColumnCount() const override { return 1; }
  std::string ColumnTitle(int) const override {
    if (failing) throw fw::Exception("The title cannot be read");
    return "Client";
  }
  int RowCount() const override { return 3; }
  std::string CellText(int row, int) const override {
    if (failing) throw fw::Exception("The cell cannot be read");
    return "row" + std::to_string(row);
  }
  int CurrentRow() const override { return current; }
  void SetCurrentRow(int row) override { current = row; }

  bool failing = false;
  int current = 0;
};

// A refresh that fails halfway (as the one posted after a selection may)
// leaves the grid drawing and following the user's selection.
TEST(DBGrid, ARefreshThatFailsLeavesTheGridWorking) {
  fw::Application().Initialize();
  fw::TForm form{fw::TFormCreateArgs{}};
  TFailingSource source;
  fw::TDBGrid grid{{.parent = &form, .source = &source}};
  source.failing = true;
  EXPECT_THROW(grid.Refresh(), fw::Exception);
  source.failing = false;
  EXPECT_NE(GetWindowLongW(grid.Handle(), GWL_STYLE) & WS_VISIBLE, 0);
  SelectAsUser(grid, 2);
  EXPECT_EQ(source.current, 2);
}

}  // namespace
