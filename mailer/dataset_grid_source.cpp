/*
 * Copies the dataset's display texts into rows_ on Reload and answers the grid's cell queries from
 * that copy. The current row is passed straight through to the dataset's 1-based RecNo: row =
 * RecNo - 1.
 */
#include "mailer/dataset_grid_source.h"

namespace mailer {

void TDataSetGridSource::Reload() {
  rows_.clear();
  if (!table_.Active()) return;
  // Walking the rows moves the cursor, so the record number is saved and put back afterwards. A
  // value below 1 (no current record) is not restored.
  const int current = table_.RecNo();
  for (table_.First(); !table_.Eof(); table_.Next()) {
    std::vector<std::string> cells;
    for (int col = 0; col < table_.FieldCount(); ++col) cells.push_back(table_.Fields(col).DisplayText());
    rows_.push_back(std::move(cells));
  }
  if (current >= 1) table_.SetRecNo(current);
}

int TDataSetGridSource::ColumnCount() const { return table_.FieldCount(); }

std::string TDataSetGridSource::ColumnTitle(int col) const { return table_.Fields(col).FieldName(); }

std::string TDataSetGridSource::CellText(int row, int col) const {
  const auto& cells = rows_[static_cast<std::size_t>(row)];
  // A column beyond a row's copied cells reads as empty text.
  return col < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(col)] : std::string();
}

int TDataSetGridSource::CurrentRow() const {
  if (!table_.Active() || rows_.empty()) return -1;
  return table_.RecNo() - 1;
}

void TDataSetGridSource::SetCurrentRow(int row) { table_.SetRecNo(row + 1); }

}  // namespace mailer
