// What the engine needs to know of one field of a table to find its value in
// a record and compare it. The table builds these from its field components;
// the engine never reaches into the field components themselves.
#pragma once

#include <string>

#include "framework/data/field_type.h"

namespace fw {
class TField;
}

namespace tables {

// The part a field plays in its table, as far as the engine cares.
enum class TorvFieldRole {
  Data,        // a stored data field (FieldNo > 0)
  Calculated,  // a calculated field: lives in the calculated area
  Other,       // lookup, internal-calculated, aggregate: not indexable
};

struct TorvFieldRef {
  fw::TField* Field = nullptr;  // the table's field component; not owned, may be null
  int FieldNo = 0;              // 1-based layout number; 0 or less for calculated fields
  fw::TFieldType DataType = fw::ftUnknown;
  int Size = 0;                 // declared size (text length for strings)
  int CalcOffset = 0;           // offset of the null byte in the calculated area (FieldNo <= 0)
  TorvFieldRole Role = TorvFieldRole::Data;
  std::string DisplayName;      // used in error texts

  // Two references name the same field when they name the same component,
  // or, without components, the same layout number.
  friend bool SameField(const TorvFieldRef& a, const TorvFieldRef& b) {
    if (a.Field != nullptr || b.Field != nullptr) return a.Field == b.Field;
    return a.FieldNo == b.FieldNo && a.CalcOffset == b.CalcOffset && a.DisplayName == b.DisplayName;
  }
};

}  // namespace tables
