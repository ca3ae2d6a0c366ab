// A table's parsed Filter: built once when the text is set (or the table
// opens), walked for every record the acceptance test asks about.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/data/data_types.h"

namespace fw {
class TDataSet;
}

namespace tables {

class TorvFilterExpression {
 public:
  // The parsed form of text trimmed of blanks and control characters, or
  // none when nothing is left. dataSet names the fields; options are its
  // FilterOptions at this moment. Parse errors raise.
  static std::unique_ptr<TorvFilterExpression> Build(fw::TDataSet& dataSet, const std::string& text);

  const std::vector<std::uint8_t>& Data() const { return data_; }
  // Whether the record the dataset addresses now passes.
  bool Matches(fw::TDataSet& dataSet) const;

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace tables
