#include "framework/ui/db_grid.h"

#include "framework/ui/application.h"
#include "framework/ui/ui_text.h"

namespace fw {
namespace {

constexpr UINT_PTR kSubclassId = 0x4447;       // this object's hook on the list
constexpr UINT kShowSourceMessage = WM_APP + 0x47;  // posted: show the source again

}  // namespace

TDBGrid::TDBGrid(const TDBGridCreateArgs& args) : source_(args.source), columnWidths_(args.columnWidths) {
  SetName(args.name);
  CreateSystemWindow(WC_LISTVIEWW, WS_EX_CLIENTEDGE,
                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA |
                         LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                     "", args.parent->Handle(), args.left, args.top, args.width, args.height);
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  SetWindowSubclass(Handle(), &TDBGrid::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  if (source_) source_->BindGrid(*this);
  Refresh();
}

TDBGrid::~TDBGrid() {
  if (Handle()) RemoveWindowSubclass(Handle(), &TDBGrid::SubclassProc, kSubclassId);
  if (source_) source_->ReleaseGrid(*this);
}

LRESULT CALLBACK TDBGrid::SubclassProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(wnd, &TDBGrid::SubclassProc, kSubclassId);
    return DefSubclassProc(wnd, message, wParam, lParam);
  }
  if (message == kShowSourceMessage) {
    auto* self = reinterpret_cast<TDBGrid*>(data);
    self->showPending_ = false;
    try {
      self->Refresh();
    } catch (...) {
      Application().HandleException(std::current_exception());
    }
    return 0;
  }
  return DefSubclassProc(wnd, message, wParam, lParam);
}

void TDBGrid::ShowSourceLater() {
  if (showPending_) return;
  showPending_ = PostMessageW(Handle(), kShowSourceMessage, 0, 0) != FALSE;
}

void TDBGrid::SetSource(TGridSource* source) {
  TGridSource* old = source_;
  source_ = source;
  if (old && old != source) old->ReleaseGrid(*this);
  if (source) source->BindGrid(*this);
  Refresh();
}

void TDBGrid::Refresh() {
  HWND list = Handle();
  refreshing_ = true;
  // A source that fails halfway must not leave the list undrawn and deaf to
  // the user's selections. (Turning the list's drawing off and on would
  // cost a step per row each time.)
  struct TRestore {
    TDBGrid& grid;
    ~TRestore() {
      InvalidateRect(grid.Handle(), nullptr, TRUE);
      grid.refreshing_ = false;
    }
  } restore{*this};
  const int columns = source_ ? source_->ColumnCount() : 0;
  std::vector<std::string> titles;
  for (int col = 0; col < columns; ++col) titles.push_back(source_->ColumnTitle(col));
  if (titles != titles_) {
    SendMessageW(list, LVM_SETITEMCOUNT, 0, 0);
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (int col = 0; col < columns; ++col) {
      std::wstring title = ToWide(titles[static_cast<size_t>(col)]);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      column.pszText = title.data();
      const int width = col < static_cast<int>(columnWidths_.size()) ? columnWidths_[col] : 0;
      column.cx = width > 0 ? width : kDefaultColumnWidth;
      column.iSubItem = col;
      SendMessageW(list, LVM_INSERTCOLUMNW, col, reinterpret_cast<LPARAM>(&column));
    }
    titles_ = std::move(titles);
  }
  // The list keeps only the number of rows; their texts are asked for as
  // they are drawn, and the whole list is drawn afresh below. The rows
  // stay where they are in view: a refresh can run inside the list's own
  // notification of a click, while the list still works on the row clicked.
  const int rows = source_ ? source_->RowCount() : 0;
  if (rows != static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0))) {
    SendMessageW(list, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
  }
  MarkRow(source_ ? source_->CurrentRow() : -1);
}

void TDBGrid::SelectRow(int row) {
  refreshing_ = true;
  MarkRow(row);
  refreshing_ = false;
}

void TDBGrid::MarkRow(int row) {
  markedRow_ = -1;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  const int rows = static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0));
  // Selecting one row drops the others in a list of single selection;
  // clearing every row costs a step per row, so only no row clears them.
  if (row < 0 || row >= rows) {
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  } else {
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Handle(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(Handle(), LVM_ENSUREVISIBLE, row, FALSE);
    markedRow_ = row;
  }
}

int TDBGrid::ClickedRow() const {
  const DWORD at = GetMessagePos();
  LVHITTESTINFO hit{};
  hit.pt = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  ScreenToClient(Handle(), &hit.pt);
  const int row = static_cast<int>(SendMessageW(Handle(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & LVHT_ONITEM) ? row : -1;
}

int TDBGrid::SelectedRow() const {
  return static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TDBGrid::GiveCellText(NMLVDISPINFOW& request) {
  LVITEMW& item = request.item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  item.pszText[0] = L'\0';
  if (!source_ || item.iItem < 0 || item.iItem >= source_->RowCount() || item.iSubItem < 0 ||
      item.iSubItem >= source_->ColumnCount())
    return;
  // The list asks while it draws, many times over: a cell that cannot be
  // read stays blank rather than raising an error box at every repaint.
  std::wstring text;
  try {
    text = ToWide(source_->CellText(item.iItem, item.iSubItem));
  } catch (...) {
    return;
  }
  lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
}

LRESULT TDBGrid::OnNotify(const NMHDR& header) {
  if (header.code == LVN_GETDISPINFOW) {
    GiveCellText(const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)));
    return 0;
  }
  // A letter typed asks which row starts with it; the list holds no texts,
  // and a data grid finds no record by its first letter: no row (an answer
  // of 0 would move the dataset to its first record).
  if (header.code == LVN_ODFINDITEMW || header.code == LVN_ODFINDITEMA) return -1;
  if (refreshing_ || !source_) return 0;
  // The list is still at work on its own selection while it notifies: the
  // rows and the mark are set afresh from the source once it is done, never
  // from inside the notification.
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    const bool nowSelected = (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED);
    const bool nowUnselected = (change.uOldState & LVIS_SELECTED) && !(change.uNewState & LVIS_SELECTED);
    if (nowSelected && change.iItem >= 0 && change.iItem < source_->RowCount() &&
        change.iItem != source_->CurrentRow()) {
      ShowSourceLater();  // also when the move is refused: the record stays
      markedRow_ = -1;    // the user's choice, not a mark of the grid's
      source_->SetCurrentRow(change.iItem);
    } else if (nowUnselected) {
      // Dropped without a click on no row (Ctrl+Space): the current record
      // is marked again. A move to another row drops the old one first and
      // shows afresh anyway.
      ShowSourceLater();
    }
  } else if (header.code == NM_CLICK || header.code == NM_RCLICK || header.code == NM_DBLCLK) {
    // A click on the row already marked changes no selection, yet the user
    // chose that row's record: a change pending on the current record (the
    // mark stays on the row that record had while it is edited) is posted
    // and the dataset lands on the row's record. A click on no row drops the
    // selection: the mark goes back to the current record, since the click
    // changed nothing.
    const int row = ClickedRow();
    if (row >= 0 && row == markedRow_ && row < source_->RowCount()) {
      ShowSourceLater();
      source_->SetCurrentRow(row);
    } else if (SelectedRow() != source_->CurrentRow()) {
      ShowSourceLater();
    }
  }
  return 0;
}

}  // namespace fw
