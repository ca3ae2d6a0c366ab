// What the client grid shows: the rows of a dataset under its field names,
// with the grid's selection following the dataset's current record.
#pragma once

#include <string>
#include <vector>

#include "framework/data/dataset.h"
#include "framework/ui/grid_source.h"

namespace mailer {

// The cells are read once by Reload (the grid paints from that copy, so
// painting never moves the dataset's cursor); the current row is always the
// dataset's own.
// REQUIRES: table outlives the object.
class TDataSetGridSource : public fw::TGridSource {
 public:
  explicit TDataSetGridSource(fw::TDataSet& table) : table_(table) {}

  // Reads every row's field texts; the current record stays where it was.
  // An inactive table gives no rows.
  void Reload();

  int ColumnCount() const override;
  std::string ColumnTitle(int col) const override;
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string CellText(int row, int col) const override;
  int CurrentRow() const override;
  void SetCurrentRow(int row) override;

 private:
  fw::TDataSet& table_;
  std::vector<std::vector<std::string>> rows_;  // the cells as of the last Reload
};

}  // namespace mailer
