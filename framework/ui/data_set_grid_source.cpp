#include "framework/ui/data_set_grid_source.h"

#include <algorithm>

#include "framework/data/dataset.h"
#include "framework/data/field.h"

namespace fw {

TDataSetGridSource::TDataSetGridSource(TDataSource& source) {
  SetDataSource(&source);
  ReadRecords();
}

TDataSetGridSource::~TDataSetGridSource() {
  const std::vector<TDBGrid*> grids = std::move(grids_);
  grids_.clear();  // unbinding tells of a change that no grid is to show any more
  SetDataSource(nullptr);
  // A grid that outlives its source shows nothing rather than a source gone.
  for (TDBGrid* grid : grids)
    if (grid->Source() == this) grid->SetSource(nullptr);
}

void TDataSetGridSource::SetGrid(TDBGrid* grid) {
  if (!grid) {
    const std::vector<TDBGrid*> grids = grids_;
    for (TDBGrid* bound : grids)
      if (bound->Source() == this) bound->SetSource(nullptr);
    return;
  }
  if (grid->Source() != this) grid->SetSource(this);
  BindGrid(*grid);
  ShowAll();
}

void TDataSetGridSource::BindGrid(TDBGrid& grid) {
  if (std::find(grids_.begin(), grids_.end(), &grid) == grids_.end()) grids_.push_back(&grid);
}

void TDataSetGridSource::ReleaseGrid(TDBGrid& grid) { std::erase(grids_, &grid); }

int TDataSetGridSource::ColumnCount() const { return static_cast<int>(titles_.size()); }
std::string TDataSetGridSource::ColumnTitle(int col) const { return titles_[static_cast<size_t>(col)]; }
int TDataSetGridSource::RowCount() const { return static_cast<int>(bookmarks_.size()); }

bool TDataSetGridSource::Readable() const {
  TDataSet* data = DataSet();
  if (!data || !data->Active() || data->ControlsDisabled() || busy_) return false;
  const TDataSetState state = data->State();
  return state == dsBrowse || state == dsEdit || state == dsInsert;
}

std::string TDataSetGridSource::CellText(int row, int col) const {
  const auto at = static_cast<size_t>(row);
  if (texts_[at].empty() && Readable()) {
    TDataSet* data = DataSet();
    std::vector<std::string> read;
    // The program's handlers run meanwhile: whatever they change is shown
    // by the next refresh, not by rereading under this one.
    busy_ = true;
    try {
      data->ReadBeside(bookmarks_[at], [&] {
        for (int index : fieldIndexes_) read.push_back(data->Fields(index).DisplayText());
      });
    } catch (...) {
      busy_ = false;
      throw;
    }
    busy_ = false;
    texts_[at] = std::move(read);
  }
  // A row that cannot be read now (controls disabled) stays blank until the
  // next refresh.
  return texts_[at].empty() ? std::string() : texts_[at][static_cast<size_t>(col)];
}

int TDataSetGridSource::CurrentRow() const {
  TDataSet* data = DataSet();
  if (!data || !data->Active()) return lastCurrent_ = -1;
  if (data->State() == dsInsert) return lastCurrent_ < RowCount() ? lastCurrent_ : -1;
  const auto found = rowOf_.find(data->GetBookmark());
  return lastCurrent_ = found == rowOf_.end() ? -1 : found->second;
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
    // A record another table took away unseen leaves the cursor where it
    // is; the rows are read afresh so that the grid no longer offers it.
    if (!data->BookmarkValid(bookmark))
      changed_ = true;
    else if (bookmark != data->GetBookmark())
      data->GotoBookmark(bookmark);
  } catch (...) {
    moving_ = false;
    if (changed_) ReadRecords();
    ShowLaterEverywhere();
    throw;
  }
  moving_ = false;
  if (changed_) ReadRecords();
  ShowLaterEverywhere();
}

void TDataSetGridSource::ShowLaterEverywhere() {
  for (TDBGrid* grid : grids_) grid->ShowSourceLater();
}

bool TDataSetGridSource::ReadRecords() {
  TDataSet* data = DataSet();
  if (data && data->Active() && (data->State() != dsBrowse || data->ControlsDisabled())) return false;
  // Read aside and taken over whole: a read that fails keeps the last rows.
  std::vector<std::string> titles;
  std::vector<int> fieldIndexes;
  std::vector<std::string> bookmarks;
  if (data && data->Active()) {
    for (int i = 0; i < data->FieldCount(); ++i) {
      if (!data->Fields(i).Visible()) continue;
      titles.push_back(data->Fields(i).FieldName());
      fieldIndexes.push_back(i);
    }
    busy_ = true;
    try {
      bookmarks = data->VisibleBookmarks();
    } catch (...) {
      busy_ = false;
      throw;
    }
    busy_ = false;
  }
  // Every move of the dataset reports a change: where the same records
  // stand in the same order only their texts are read afresh.
  if (bookmarks != bookmarks_) {
    std::unordered_map<std::string, int> rowOf;
    rowOf.reserve(bookmarks.size());
    for (size_t row = 0; row < bookmarks.size(); ++row) rowOf.emplace(bookmarks[row], static_cast<int>(row));
    rowOf_ = std::move(rowOf);
    bookmarks_ = std::move(bookmarks);
  }
  titles_ = std::move(titles);
  fieldIndexes_ = std::move(fieldIndexes);
  texts_.assign(bookmarks_.size(), {});
  return true;
}

void TDataSetGridSource::ShowAll() {
  if (busy_) return;
  if (moving_) {
    changed_ = true;
    return;
  }
  if (!ReadRecords()) return;
  const std::vector<TDBGrid*> grids = grids_;
  for (TDBGrid* grid : grids) grid->Refresh();
}

void TDataSetGridSource::ShowCurrent() {
  if (busy_ || moving_ || grids_.empty()) return;
  const int row = CurrentRow();
  const std::vector<TDBGrid*> grids = grids_;
  for (TDBGrid* grid : grids) grid->SelectRow(row);
}

void TDataSetGridSource::ActiveChanged() { ShowAll(); }
void TDataSetGridSource::DataSetChanged() { ShowAll(); }
void TDataSetGridSource::DataSetScrolled(int /*distance*/) { ShowCurrent(); }
void TDataSetGridSource::EditingChanged() { ShowAll(); }
void TDataSetGridSource::RecordChanged(TField* /*field*/) {}

}  // namespace fw
