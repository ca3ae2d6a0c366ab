// Binds a TDBGrid to a data source, as the platform's data grid does: the
// dataset's fields are the columns (titles = field names, hidden fields
// left out), its records the rows, and its current record the selected row.
// Selecting a row in the grid posts a pending change and moves the dataset
// to the record the row showed (by its bookmark);
// moving the dataset (Locate, RecNo, First...) moves the selection; opening,
// closing and posting show the records again.
//
//   fw::TDataSetGridSource clientRows(dsEmailKlient);
//   fw::TDBGrid grEmailKlient({.parent = &tsNastaveni, ..., .source = &clientRows,
//                              .columnWidths = {162}});
//   clientRows.SetGrid(&grEmailKlient);
//
// The grid reads the records only while the dataset browses (never while a
// record is being edited or inserted, and not while controls are disabled),
// walking them once with controls disabled and putting the cursor back.
#pragma once

#include <string>
#include <vector>

#include "framework/data/data_source.h"
#include "framework/ui/db_grid.h"

namespace fw {

class TDataSetGridSource : public TGridSource, private TDataLink {
 public:
  // REQUIRES: source outlives this object.
  explicit TDataSetGridSource(TDataSource& source);
  ~TDataSetGridSource() override;

  // The grid to keep up to date (nullptr: none), bound to this source. The
  // grid and this object may be destroyed in either order.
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
  void ReleaseGrid(TDBGrid& grid) override;

 private:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int distance) override;
  void EditingChanged() override;
  void RecordChanged(TField* field) override;

  // Reads titles and rows from the dataset when it browses (an inactive one
  // gives none); false, keeping the last rows, when it cannot be read now.
  bool ReadRecords();
  // Re-reads and shows everything, or only moves the selection.
  void ShowAll();
  void ShowCurrent();

  TDBGrid* grid_ = nullptr;                       // not owned
  std::vector<std::string> titles_;               // visible fields' names
  std::vector<int> fieldIndexes_;                 // their indexes in the dataset
  std::vector<std::vector<std::string>> rows_;    // display texts as last read
  std::vector<std::string> bookmarks_;            // the record of each row
  bool busy_ = false;                             // walking the records to read them
  bool moving_ = false;                           // moving for the grid, which shows the result itself
  bool changed_ = false;                          // the dataset changed while moving
};

}  // namespace fw
