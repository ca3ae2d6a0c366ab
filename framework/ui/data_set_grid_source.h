// Binds a TDBGrid to a data source, as the platform's data grid does: the
// dataset's fields are the columns (titles = field names, hidden fields
// left out), the records its cursor can visit the rows (under a filter or a
// status selection only those), and its current record the selected row.
// Selecting a row in the grid posts a pending change and moves the dataset
// to the record the row showed (by its bookmark);
// moving the dataset (Locate, RecNo, First...) moves the selection; opening,
// closing and posting show the records again.
//
//   fw::TDataSetGridSource clientRows(dsEmailKlient);
//   fw::TDBGrid grEmailKlient({.parent = &tsNastaveni, ..., .source = &clientRows,
//                              .columnWidths = {162}});
//
// The rows' records are read when the dataset changes, their texts only
// when the grid shows them, both beside the cursor: the program's record
// stays current and its scroll events run only when the user moves it. The
// rows are not read again while a record is edited or inserted (they show
// the stored records until the post), nor while controls are disabled.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/data/data_source.h"
#include "framework/ui/db_grid.h"

namespace fw {

class TDataSetGridSource : public TGridSource, private TDataLink {
 public:
  // REQUIRES: source outlives this object.
  explicit TDataSetGridSource(TDataSource& source);
  ~TDataSetGridSource() override;

  // A grid to keep up to date, bound to this source (nullptr: every grid
  // bound is unbound and shows nothing). A grid made with this source in
  // its create arguments is bound already. Several grids may show one
  // source; each grid and this object may be destroyed in any order.
  void SetGrid(TDBGrid* grid);

  // Reads the records again and shows them (what the data events do by
  // themselves); does nothing while a record is edited or inserted.
  void Reload() { ShowAll(); }

  int ColumnCount() const override;
  std::string ColumnTitle(int col) const override;
  int RowCount() const override;
  std::string CellText(int row, int col) const override;
  int CurrentRow() const override;
  void SetCurrentRow(int row) override;
  void BindGrid(TDBGrid& grid) override;
  void ReleaseGrid(TDBGrid& grid) override;

 private:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int distance) override;
  void EditingChanged() override;
  void RecordChanged(TField* field) override;

  // True when the dataset can be read beside its cursor now.
  bool Readable() const;
  // Reads titles and the rows' records from the dataset when it browses (an
  // inactive one gives none); false, keeping the last rows, when it cannot
  // be read now.
  bool ReadRecords();
  // Every grid shows this source afresh once it has handled the message at
  // hand: after a move one of them asked for.
  void ShowLaterEverywhere();
  // Re-reads and shows everything, or only moves the selection.
  void ShowAll();
  void ShowCurrent();

  std::vector<TDBGrid*> grids_;                   // the grids bound; not owned
  std::vector<std::string> titles_;               // visible fields' names
  std::vector<int> fieldIndexes_;                 // their indexes in the dataset
  std::vector<std::string> bookmarks_;            // the record of each row
  std::unordered_map<std::string, int> rowOf_;    // each row's bookmark to the row
  // Display texts of the rows read so far; empty for a row not read yet.
  mutable std::vector<std::vector<std::string>> texts_;
  // The current record's row as last seen while browsing or editing: a
  // record being inserted has no row yet, and the mark stays where it was.
  mutable int lastCurrent_ = -1;
  mutable bool busy_ = false;                     // reading the records
  bool moving_ = false;                           // moving for the grid, which shows the result itself
  bool changed_ = false;                          // the dataset changed while moving
};

}  // namespace fw
