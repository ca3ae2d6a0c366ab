/*
 * Parses a table's Filter text once into a byte form and evaluates that form one record at a time.
 * Each record test points the table's filter record at the candidate, evaluates, and restores the
 * previous pointer even when evaluation raises.
 */
#include "tables/filter_expression.h"

#include "framework/core/text_trim.h"
#include "framework/data/dataset.h"
#include "tables/filter_expr_eval.h"
#include "tables/filter_expr_parser.h"
#include "tables/mem_table.h"

namespace tables {

std::unique_ptr<TorvFilterExpression> TorvFilterExpression::Build(fw::TDataSet& dataSet, const std::string& text) {
  const std::string trimmed = fw::Trim(text);
  if (trimmed.empty()) return nullptr;
  // Options are read now, so a later FilterOptions change counts only after the next Build.
  TorvFilterParser parser(&dataSet, trimmed, dataSet.FilterOptions(), FilterTypeCode);
  auto made = std::make_unique<TorvFilterExpression>();
  made->data_ = parser.Data();
  return made;
}

bool TorvFilterExpression::Matches(fw::TDataSet& dataSet) const {
  TorvFilterEvaluator evaluator(dataSet, data_);
  return evaluator.Accepts();
}

// ---- the table's side ------------------------------------------------------------------------

void TorvCustomMemTable::BuildFilter() {
  // Reset first: if Build raises, the table holds no filter rather than the old one.
  filter_expr_.reset();
  filter_expr_ = TorvFilterExpression::Build(*this, Filter());
}

void TorvCustomMemTable::FreeFilter() { filter_expr_.reset(); }

bool TorvCustomMemTable::RecordMatchesFilter(TorvRecord* record) {
  // No expression (blank filter text) accepts every record.
  if (!filter_expr_) return true;
  // The acceptance test runs in the filter state, where fields read the
  // record under test.
  TorvRecord* saved = filter_record_;
  filter_record_ = record;
  struct Restore {
    TorvRecord*& slot;
    TorvRecord* value;
    ~Restore() { slot = value; }
  } restore{filter_record_, saved};
  return filter_expr_->Matches(*this);
}

}  // namespace tables
