/*
 * Fills a dataset from the grammar's rows and answers lookups with a case-insensitive locate.
 * WasCut turns the located record number back into a vector index, so the table has to hold those
 * rows in their order.
 */
#include "mailer/parameter_table.h"

#include "framework/core/variant.h"

namespace mailer {

void StoreParameterRows(fw::TDataSet& table, const std::vector<TParameterRow>& rows) {
  table.Close();
  table.Open();
  for (const TParameterRow& row : rows) {
    table.Append();
    table.FieldByName(kNameField).SetAsString(row.Nazev);
    table.FieldByName(kValueField).SetAsString(row.Hodnota);
    table.Post();
  }
}

std::optional<std::string> TDataSetParameters::Find(std::string_view name) const {
  if (!table_.Locate(kNameField, fw::Variant(std::string(name)), fw::loCaseInsensitive)) return std::nullopt;
  return table_.FieldByName(kValueField).AsString();
}

bool TDataSetParameters::WasCut(std::string_view name) const {
  if (!table_.Locate(kNameField, fw::Variant(std::string(name)), fw::loCaseInsensitive)) return false;
  // RecNo counts from 1, so record 1 maps to rows_[0]; an index outside rows_ gives false.
  const int index = table_.RecNo() - 1;
  return index >= 0 && static_cast<std::size_t>(index) < rows_.size() && rows_[static_cast<std::size_t>(index)].HodnotaCut;
}

}  // namespace mailer
