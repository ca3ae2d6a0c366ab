#include "framework/ui/data_set_grid_source.h"

#include "framework/data/dataset.h"
#include "framework/data/field.h"

namespace fw {

TDataSetGridSource::TDataSetGridSource(TDataSource& source) {
  SetDataSource(&source);
  ReadRecords();
}

TDataSetGridSource::~TDataSetGridSource() {
  TDBGrid* grid = grid_;
  grid_ = nullptr;  // unbinding tells of a change that no grid is to show any more
  SetDataSource(nullptr);
  // A grid that outlives its source shows nothing rather than a source gone.
  if (grid && grid->Source() == this) grid->SetSource(nullptr);
}

void TDataSetGridSource::SetGrid(TDBGrid* grid) {
  grid_ = grid;
  if (grid && grid->Source() != this) grid->SetSource(this);
  ShowAll();
}

void TDataSetGridSource::ReleaseGrid(TDBGrid& grid) {
  if (grid_ == &grid) grid_ = nullptr;
}

int TDataSetGridSource::ColumnCount() const { return static_cast<int>(titles_.size()); }
std::string TDataSetGridSource::ColumnTitle(int col) const { return titles_[static_cast<size_t>(col)]; }
int TDataSetGridSource::RowCount() const { return static_cast<int>(rows_.size()); }
std::string TDataSetGridSource::CellText(int row, int col) const {
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

int TDataSetGridSource::CurrentRow() const {
  TDataSet* data = DataSet();
  if (!data || !data->Active()) return -1;
  const int recNo = data->RecNo();
  return recNo >= 1 && recNo <= RowCount() ? recNo - 1 : -1;
}

void TDataSetGridSource::SetCurrentRow(int row) {
  TDataSet* data = DataSet();
  if (!data || !data->Active() || busy_ || moving_) return;
  // The row names its record by identity: a pending change posted by the
  // move can shift every record number after it. The grid shows the rows
  // and the current record again once it has handled the selection; the
  // rows are read afresh here when the dataset changed meanwhile.
  const std::string bookmark = bookmarks_[static_cast<size_t>(row)];
  moving_ = true;
  changed_ = false;
  try {
    data->CheckBrowseMode();
    // A selection of the current record only posts: no scroll to where the
    // cursor already is.
    if (data->BookmarkValid(bookmark) && bookmark != data->GetBookmark()) data->GotoBookmark(bookmark);
  } catch (...) {
    moving_ = false;
    if (changed_) ReadRecords();
    throw;
  }
  moving_ = false;
  if (changed_) ReadRecords();
}

bool TDataSetGridSource::ReadRecords() {
  TDataSet* data = DataSet();
  if (data && data->Active() && (data->State() != dsBrowse || data->ControlsDisabled())) return false;
  // Read aside and taken over whole: a walk that fails keeps the last rows.
  std::vector<std::string> titles;
  std::vector<int> fieldIndexes;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> bookmarks;
  if (data && data->Active()) {
    for (int i = 0; i < data->FieldCount(); ++i) {
      if (!data->Fields(i).Visible()) continue;
      titles.push_back(data->Fields(i).FieldName());
      fieldIndexes.push_back(i);
    }
    busy_ = true;
    const int current = data->RecNo();
    data->DisableControls();
    try {
      for (data->First(); !data->Eof(); data->Next()) {
        std::vector<std::string> row;
        for (int index : fieldIndexes) row.push_back(data->Fields(index).DisplayText());
        rows.push_back(std::move(row));
        bookmarks.push_back(data->GetBookmark());
      }
      if (current >= 1) data->SetRecNo(current);
    } catch (...) {
      // The program's record stays current, whatever failed on the way.
      try {
        if (current >= 1) data->SetRecNo(current);
      } catch (...) {
      }
      data->EnableControls();
      busy_ = false;
      throw;
    }
    data->EnableControls();
    busy_ = false;
  }
  titles_ = std::move(titles);
  fieldIndexes_ = std::move(fieldIndexes);
  rows_ = std::move(rows);
  bookmarks_ = std::move(bookmarks);
  return true;
}

void TDataSetGridSource::ShowAll() {
  if (busy_) return;
  if (moving_) {
    changed_ = true;
    return;
  }
  if (!ReadRecords()) return;
  if (grid_) grid_->Refresh();
}

void TDataSetGridSource::ShowCurrent() {
  if (busy_ || moving_ || !grid_) return;
  grid_->SelectRow(CurrentRow());
}

void TDataSetGridSource::ActiveChanged() { ShowAll(); }
void TDataSetGridSource::DataSetChanged() { ShowAll(); }
void TDataSetGridSource::DataSetScrolled(int /*distance*/) { ShowCurrent(); }
void TDataSetGridSource::EditingChanged() { ShowAll(); }
void TDataSetGridSource::RecordChanged(TField* /*field*/) {}

}  // namespace fw
