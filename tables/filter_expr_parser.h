// The filter parser: turns the text of a table's Filter property into the
// parsed expression buffer that the filter evaluator walks.
//
// GRAMMAR (keywords in any case)
//   expr     := and { OR and }
//   and      := not { AND not }
//   not      := NOT not | compare
//   compare  := sum [ ( = | <> | != | < | > | <= | >= ) sum
//                   | [NOT] LIKE sum | [NOT] IN ( sum { , sum } )
//                   | IS [NOT] NULL ]
//   sum      := product { ( + | - ) product }
//   product  := unary { ( * | / | MOD | % ) unary }
//   unary    := - unary | primary
//   primary  := number | 'text' ('' is a quote) | TRUE | FALSE
//             | name | [name] | "name"          (a field)
//             | name ( [ sum { , sum } ] )      (a function)
//             | ( expr )
// "x = NULL" and "x <> NULL" read as IS NULL and IS NOT NULL. MOD is the
// modulus, % the remainder.
//
// A field compared with = or <> to a text becomes a compare node: with
// foCaseInsensitive it ignores case, and a text ending in * compares only
// the part before the star (unless foNoPartialCompare). A text compared
// with a date, time or date-time field is read as such a value under the
// dataset's format settings when it can be.
//
// BUFFER (little-endian; offsets unsigned 16-bit)
//   header: five 16-bit words: 1, total size, node count, 10, literal-pool
//   start. Nodes from byte 10, offsets counted from there; the root is at 0.
//   node: 4 bytes class, 4 bytes operator, then its 16-bit operand words.
//   literal pool: texts zero-terminated, values in their binary form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/data_types.h"
#include "framework/data/field_type.h"

namespace fw {
class TDataSet;
}

namespace tables {

// Node classes of the parsed expression.
enum TorvExprNodeClass : std::uint8_t {
  enEmpty = 0, enUnary = 1, enBinary = 2, enCompare = 3, enField = 4, enConst = 5,
  enFunc = 10, enListElem = 11,
};

// Operator codes of the parsed expression.
enum TorvExprOperator : std::uint8_t {
  eoIsBlank = 1, eoNotBlank = 2, eoEQ = 3, eoNE = 4, eoGT = 5, eoLT = 6, eoGE = 7, eoLE = 8,
  eoNot = 9, eoAnd = 10, eoOr = 11, eoField = 13, eoConst = 14, eoMinus = 15, eoAdd = 16,
  eoSub = 17, eoMul = 18, eoDiv = 19, eoMod = 20, eoRem = 21, eoLike = 30, eoIn = 31,
  eoUpper = 33, eoLower = 34, eoFunc = 35, eoListElem = 36,
};

// The type code of a constant holding a 64-bit whole number (8 bytes): a
// whole-number literal beyond the 32-bit range.
inline constexpr int kWholeNumberCode = 25;

// Size of the header; nodes start here.
inline constexpr int kExprHeaderSize = 10;

// The type code a constant of a field of this type gets (0 for types with
// no code).
int FilterTypeCode(fw::TFieldType type);

class TorvFilterParser {
 public:
  // Parses text. dataSet, when given, names the fields (an unknown name
  // raises the field-not-found error) and supplies the format settings;
  // without one every name is taken as a field. typeCode maps field types to
  // constant type codes (FilterTypeCode when empty). A text that does not
  // parse raises EDatabaseError "Filter expression: <what> at position <n>".
  TorvFilterParser(fw::TDataSet* dataSet, std::string_view text, fw::TFilterOptions options,
                   std::function<int(fw::TFieldType)> typeCode = {});

  const std::vector<std::uint8_t>& Data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace tables
