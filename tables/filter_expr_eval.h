// The filter evaluator: computes a parsed filter expression (the buffer of
// filter_expr_parser.h) for the record the dataset addresses now (the table
// puts its record under test there before it asks).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/date_time.h"
#include "framework/core/variant.h"

namespace fw {
class TDataSet;
}

namespace tables {

class TorvFilterEvaluator {
 public:
  // data: a parsed expression buffer; dataSet gives the field values and
  // the format settings. Nothing is copied: both must outlive the evaluator.
  TorvFilterEvaluator(fw::TDataSet& dataSet, const std::vector<std::uint8_t>& data);

  // The current date and time, for GETDATE (the local clock unless set).
  std::function<fw::TDateTime()> Clock;

  // The root node's value.
  fw::Variant Evaluate();
  // The root node's value as the record's verdict: true only for a value
  // that converts to True (null and empty reject).
  bool Accepts();

  // Computes the node at offset node (counted from the first node) into
  // out; nodes that give nothing leave out as it is. Every comparison ("in"
  // and the text comparisons included) gives a Boolean by
  // fw::VarCompareValue, null operands too: null equals null and is
  // unequal to any value; text comparisons fold case and cut only texts.
  // A text compared with a date or time, or given to a date or time
  // function, reads under the dataset's format settings.
  // Raises EMemTableError "Unknown operator (%d)", "Unknown fieldtype
  // (%d)", "Operator not supported (%d).", "Invalid or missing parameter
  // for function %s", "Invalid function name %s", and "Invalid filter
  // expression." for a buffer whose offsets leave it or nest too deeply;
  // the platform's field, variant and mask errors pass through.
  void EvaluateFilterNode(int node, fw::Variant& out);

 private:
  void Eval(int node, fw::Variant& out, int depth);
  void EvalFunction(int node, fw::Variant& out, int depth);
  void EvalList(int node, fw::Variant& out, int depth);
  void EvalBinary(int node, fw::Variant& out, int depth);
  fw::Variant Combine(int op, const fw::Variant& a, const fw::Variant& b) const;
  std::uint8_t Byte(std::size_t at) const;
  std::uint16_t Word(std::size_t at) const;
  std::size_t NodeAt(int node) const;
  std::size_t LiteralAt(std::uint16_t offset, std::size_t size) const;
  std::string LiteralText(std::uint16_t offset) const;

  fw::TDataSet& dataSet_;
  const std::vector<std::uint8_t>& data_;
  std::size_t poolStart_ = 0;
};

}  // namespace tables
