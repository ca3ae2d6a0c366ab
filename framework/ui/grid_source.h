// What a data grid shows: rows of text cells under column titles, and a
// current row that the grid's selection follows and moves. A program binds a
// dataset to the grid through one of these (see TDataSetGridSource when the
// dataset classes provide it, or an adapter of its own).
#pragma once

#include <string>

namespace fw {

class TDBGrid;

class TGridSource {
 public:
  virtual ~TGridSource() = default;

  virtual int ColumnCount() const = 0;
  // Title of column col (the field name). REQUIRES 0 <= col < ColumnCount().
  virtual std::string ColumnTitle(int col) const = 0;
  virtual int RowCount() const = 0;
  // Text of one cell, 1250; the grid asks only for the cells it shows, each
  // time it draws them. REQUIRES both indexes in range.
  virtual std::string CellText(int row, int col) const = 0;
  // The current row, 0-based; -1 when there is none.
  virtual int CurrentRow() const = 0;
  // Makes row current (the dataset's cursor moves). REQUIRES 0 <= row < RowCount().
  virtual void SetCurrentRow(int row) = 0;
  // The grid shows this source from now on (made with it, or bound to it):
  // a source that keeps that grid up to date remembers it.
  virtual void BindGrid(TDBGrid& /*grid*/) {}
  // The grid no longer shows this source (bound to another, or destroyed): a
  // source that keeps that grid up to date forgets it.
  virtual void ReleaseGrid(TDBGrid& /*grid*/) {}
};

}  // namespace fw
