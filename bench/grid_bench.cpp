// grid_bench.exe: what one key costs the data grid under Wine, as Vamblo's
// client grid is built (a table, its data source, the grid source, the
// grid), at each size given (default 10 and 10000 rows). Each key goes to the
// list as the keyboard sends it; the time runs until the grid has handled it
// and everything it posted, and has painted. Prints a Markdown table: the
// median and the slowest of the keys, and the program's AfterScroll runs
// per key.
//
//   grid_bench [ROWS...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/data/data_source.h"
#include "framework/data/string_field.h"
#include "framework/ui/application.h"
#include "framework/ui/data_set_grid_source.h"
#include "framework/ui/db_grid.h"
#include "framework/ui/form.h"
#include "tables/mem_table.h"

namespace {

struct TKeyCost {
  const char* name;
  WORD key;
  int presses;
  std::vector<double> ms;
  int scrolls = 0;
};

// Handles everything the key left to do, the painting included.
void Settle(HWND list) {
  for (int i = 0; i < 3; ++i) {
    fw::Application().ProcessMessages();
    UpdateWindow(GetAncestor(list, GA_ROOT));
  }
}

double Press(HWND list, WORD key) {
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(list, WM_KEYDOWN, key, 1);
  SendMessageW(list, WM_KEYUP, key, 0xC0000001);
  Settle(list);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The list alone: rows that cost nothing to read, the current row kept
// here. What a key costs over this is the grid's and the table's share.
class TPlainRows : public fw::TGridSource {
 public:
  explicit TPlainRows(int rows) : rows_(rows) {}
  int ColumnCount() const override { return 2; }
  std::string ColumnTitle(int col) const override { return col == 0 ? "Client" : "Path"; }
  int RowCount() const override { return rows_; }
  std::string CellText(int row, int col) const override { return (col ? "C:\\" : "Klient ") + std::to_string(row); }
  int CurrentRow() const override { return current_; }
  void SetCurrentRow(int row) override { current_ = row; }

 private:
  int rows_;
  int current_ = 0;
};

std::vector<TKeyCost> Measure(int rows, bool plain) {
  tables::TorvMemTable table;
  table.AddField<fw::TStringField>("Client", 255);
  table.AddField<fw::TStringField>("Path", 255);
  table.Open();
  for (int i = 0; i < rows; ++i) {
    table.Append();
    table.Fields(0).SetAsString("Klient " + std::to_string(i));
    table.Fields(1).SetAsString("C:\\Program Files\\Klient " + std::to_string(i) + "\\mapi.dll");
    table.Post();
  }
  table.First();
  int scrolls = 0;
  table.AfterScroll = [&](fw::TDataSet&) { ++scrolls; };
  fw::TDataSource source(&table);
  fw::TDataSetGridSource gridRows(source);
  TPlainRows plainRows(rows);
  fw::TForm form{fw::TFormCreateArgs{.caption = "grid_bench", .clientWidth = 400, .clientHeight = 260}};
  fw::TDBGrid grid{{.parent = &form, .width = 400, .height = 260, .columnWidths = {162}}};
  if (plain) {
    grid.SetSource(&plainRows);
  } else {
    grid.SetSource(&gridRows);
  }
  form.Show();
  HWND list = grid.Handle();
  SetFocus(list);
  Settle(list);
  std::vector<TKeyCost> costs = {{"Down", VK_DOWN, 20, {}}, {"Up", VK_UP, 20, {}},
                                 {"End", VK_END, 5, {}},    {"Home", VK_HOME, 5, {}}};
  for (int round = 0; round < 5; ++round) {
    for (TKeyCost& cost : costs) {
      const int presses = cost.key == VK_END || cost.key == VK_HOME ? 1 : cost.presses / 5;
      for (int i = 0; i < presses; ++i) {
        const int before = scrolls;
        cost.ms.push_back(Press(list, cost.key));
        cost.scrolls += scrolls - before;
      }
    }
  }
  table.AfterScroll = nullptr;
  return costs;
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, ms < 10 ? "%.2f ms" : "%.0f ms", ms);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  fw::Application().Initialize();
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 10000};
  std::printf("| key | rows | grid over | median | slowest | AfterScroll per key |\n"
              "|---|---:|---|---:|---:|---:|\n");
  for (int rows : sizes) {
   for (const bool plain : {false, true}) {
    for (TKeyCost& cost : Measure(rows, plain)) {
      std::vector<double> ms = cost.ms;
      std::sort(ms.begin(), ms.end());
      std::printf("| %s | %d | %s | %s | %s | %.1f |\n", cost.name, rows, plain ? "plain rows" : "a table",
                  Ms(ms[ms.size() / 2]).c_str(),
                  Ms(ms.back()).c_str(), static_cast<double>(cost.scrolls) / static_cast<double>(ms.size()));
      std::fflush(stdout);
    }
   }
  }
  return 0;
}
