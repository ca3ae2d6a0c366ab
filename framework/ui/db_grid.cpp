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
                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT |
                         LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                     "", args.parent->Handle(), args.left, args.top, args.width, args.height);
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  SetWindowSubclass(Handle(), &TDBGrid::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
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
  Refresh();
}

void TDBGrid::Refresh() {
  HWND list = Handle();
  refreshing_ = true;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // A source that fails halfway must not leave the list undrawn and deaf to
  // the user's selections.
  struct TRestore {
    TDBGrid& grid;
    ~TRestore() {
      SendMessageW(grid.Handle(), WM_SETREDRAW, TRUE, 0);
      InvalidateRect(grid.Handle(), nullptr, TRUE);
      grid.refreshing_ = false;
    }
  } restore{*this};
  // Rows are rewritten in place rather than deleted and inserted anew: a
  // refresh can run inside the list's own notification of a click, while the
  // list still works on the row clicked.
  const int columns = source_ ? source_->ColumnCount() : 0;
  std::vector<std::string> titles;
  for (int col = 0; col < columns; ++col) titles.push_back(source_->ColumnTitle(col));
  if (titles != titles_) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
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
  const int rows = source_ ? source_->RowCount() : 0;
  for (int shown = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); shown > rows; --shown) {
    SendMessageW(list, LVM_DELETEITEM, shown - 1, 0);
  }
  const int kept = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      std::wstring text = ToWide(source_->CellText(row, col));
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.iSubItem = col;
      item.pszText = text.data();
      const bool insert = col == 0 && row >= kept;
      SendMessageW(list, insert ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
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
  SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  const int rows = static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0));
  if (row >= 0 && row < rows) {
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

LRESULT TDBGrid::OnNotify(const NMHDR& header) {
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
