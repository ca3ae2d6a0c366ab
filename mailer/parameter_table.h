// The parameter table mtParametry: filled from the grammar's rows at start,
// read by the send step.
#pragma once

#include <vector>

#include "framework/data/dataset.h"
#include "mailer/parameter_grammar.h"
#include "mailer/send_step.h"

namespace mailer {

// Field names of the parameter table, in this order.
inline constexpr const char* kNameField = "Nazev";
inline constexpr const char* kValueField = "Hodnota";

// Empties the table by closing and reopening it, then appends and posts one
// row per pair, in order.
// REQUIRES: the table has the text fields Nazev and Hodnota.
void StoreParameterRows(fw::TDataSet& table, const std::vector<TParameterRow>& rows);

// Reads the parameter table: the first row whose Nazev equals the name
// without regard to letter case (a locate, which moves the table's cursor).
// Which values were cut is not in the table: `rows` are the rows it was
// filled with, in its order.
// REQUIRES: table is open; table and rows outlive the object.
class TDataSetParameters : public TParameterSource {
 public:
  TDataSetParameters(fw::TDataSet& table, const std::vector<TParameterRow>& rows) : table_(table), rows_(rows) {}
  std::optional<std::string> Find(std::string_view name) const override;
  bool WasCut(std::string_view name) const override;

 private:
  fw::TDataSet& table_;
  const std::vector<TParameterRow>& rows_;
};

}  // namespace mailer
