// A read-only data grid: a report-style list over a TGridSource with the
// column titles as headers. The list holds no texts: it asks the source for
// the cells it draws, so a move reads a screenful of rows however many there
// are. Selecting a row (click, arrow keys, the UI
// driver) makes it the source's current row, and so does a click on the row
// already marked (which posts a pending change); the selected row is always
// the source's current row, so a click on no row, or a selection the list
// drops by itself, changes nothing. Refresh shows the source's rows again and
// selects its current row, and leaves the grid working when the source fails.
#pragma once

#include <string>
#include <vector>

#include "framework/ui/grid_source.h"
#include "framework/ui/win_control.h"

namespace fw {

struct TDBGridCreateArgs {
  TWinControl* parent = nullptr;   // REQUIRED
  int left = 0;
  int top = 0;
  int width = 320;
  int height = 120;
  TGridSource* source = nullptr;   // not owned; may be set later
  std::vector<int> columnWidths;   // per column; missing or 0: kDefaultColumnWidth
  std::string name;
};

class TDBGrid : public TWindow {
 public:
  static constexpr int kDefaultColumnWidth = 120;

  explicit TDBGrid(const TDBGridCreateArgs& args);
  ~TDBGrid() override;
  TDBGrid(const TDBGrid&) = delete;
  TDBGrid& operator=(const TDBGrid&) = delete;

  // Binds another source (nullptr: an empty grid) and refreshes; the old
  // one is released. Either way of binding (this or the create arguments)
  // tells the source (BindGrid), and a source that goes first unbinds itself.
  void SetSource(TGridSource* source);
  TGridSource* Source() const { return source_; }
  // Rebuilds columns and rows from the source and selects its current row.
  void Refresh();
  // The selected row, -1 when none.
  int SelectedRow() const;
  // Selects row (none for -1) without telling the source: the source's
  // current row moved by itself.
  void SelectRow(int row);
  // Refreshes once the list has handled the message at hand: the source
  // moved for another grid, or for this one inside its own notification.
  void ShowSourceLater();

 protected:
  LRESULT OnNotify(const NMHDR& header) override;

 private:
  // The row under the pointer at the message at hand, -1 when none.
  int ClickedRow() const;
  // Selects row alone (none for -1) and scrolls it into view.
  void MarkRow(int row);
  // Fills the list's request for a cell's text from the source.
  void GiveCellText(NMLVDISPINFOW& request);
  static LRESULT CALLBACK SubclassProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);

  TGridSource* source_;            // not owned
  std::vector<int> columnWidths_;
  std::vector<std::string> titles_;  // the column titles shown
  bool refreshing_ = false;        // selection changes come from Refresh, not the user
  bool showPending_ = false;       // a refresh is posted
  int markedRow_ = -1;             // the row the grid itself selected last; -1 once the user selected one
};

}  // namespace fw
