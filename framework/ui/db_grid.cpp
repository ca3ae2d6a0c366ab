#include "framework/ui/db_grid.h"

#include "framework/ui/ui_text.h"

namespace fw {

TDBGrid::TDBGrid(const TDBGridCreateArgs& args) : source_(args.source), columnWidths_(args.columnWidths) {
  SetName(args.name);
  CreateSystemWindow(WC_LISTVIEWW, WS_EX_CLIENTEDGE,
                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT |
                         LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                     "", args.parent->Handle(), args.left, args.top, args.width, args.height);
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  Refresh();
}

void TDBGrid::SetSource(TGridSource* source) {
  source_ = source;
  Refresh();
}

void TDBGrid::Refresh() {
  HWND list = Handle();
  refreshing_ = true;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  if (source_) {
    const int columns = source_->ColumnCount();
    for (int col = 0; col < columns; ++col) {
      std::wstring title = ToWide(source_->ColumnTitle(col));
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      column.pszText = title.data();
      const int width = col < static_cast<int>(columnWidths_.size()) ? columnWidths_[col] : 0;
      column.cx = width > 0 ? width : kDefaultColumnWidth;
      column.iSubItem = col;
      SendMessageW(list, LVM_INSERTCOLUMNW, col, reinterpret_cast<LPARAM>(&column));
    }
    const int rows = source_->RowCount();
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < columns; ++col) {
        std::wstring text = ToWide(source_->CellText(row, col));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.iSubItem = col;
        item.pszText = text.data();
        SendMessageW(list, col == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, row,
                     reinterpret_cast<LPARAM>(&item));
      }
    }
    const int current = source_->CurrentRow();
    if (current >= 0 && current < rows) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(list, LVM_SETITEMSTATE, current, reinterpret_cast<LPARAM>(&state));
      SendMessageW(list, LVM_ENSUREVISIBLE, current, FALSE);
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  refreshing_ = false;
}

void TDBGrid::SelectRow(int row) {
  refreshing_ = true;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  const int rows = static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0));
  if (row >= 0 && row < rows) {
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Handle(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(Handle(), LVM_ENSUREVISIBLE, row, FALSE);
  }
  refreshing_ = false;
}

int TDBGrid::SelectedRow() const {
  return static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

LRESULT TDBGrid::OnNotify(const NMHDR& header) {
  if (header.code == LVN_ITEMCHANGED && !refreshing_ && source_) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    const bool nowSelected = (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED);
    if (nowSelected && change.iItem >= 0 && change.iItem < source_->RowCount() &&
        change.iItem != source_->CurrentRow()) {
      source_->SetCurrentRow(change.iItem);
    }
  }
  return 0;
}

}  // namespace fw
