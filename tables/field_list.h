// Field lists: the fields of a comparison with per-field compare options, and
// the field list text that names them ("Name:CD;Number").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tables/field_ref.h"

namespace tables {

class TorvTableHost;

// Compare option bits (TorvMemTableCompareOptions; bit = 1 shl ordinal).
enum TorvMemTableCompareOption : int {
  mtcoDescending = 1,       // the value comparison is negated
  mtcoCaseInsensitive = 2,  // text compares without regard to case
  mtcoPartialKey = 4,       // the other text is cut to the key text's length
  mtcoIgnoreNullKey = 8,    // a null key value matches anything
  mtcoIgnoreLocale = 16,    // text compares by character codes
};

class TorvFieldList {
 public:
  TorvFieldList() = default;
  virtual ~TorvFieldList() = default;

  // Appends a field with its option bits; returns its index.
  int Add(const TorvFieldRef& field, int options);
  // REQUIRES: 0 <= index < Count() (std::out_of_range otherwise).
  const TorvFieldRef& Fields(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
  int Options(int index) const { return options_.at(static_cast<std::size_t>(index)); }
  void SetOptions(int index, int options) { options_.at(static_cast<std::size_t>(index)) = options; }
  int Count() const { return static_cast<int>(fields_.size()); }
  // Index of the field (see SameField), -1 when absent.
  int IndexOf(const TorvFieldRef& field) const;
  virtual void Clear();

 private:
  std::vector<TorvFieldRef> fields_;  // comparison order; the components are not owned
  std::vector<int> options_;          // per field, TorvMemTableCompareOption bits
};

// One item of a field list text: the name and its option bits.
struct TorvFieldListItem {
  std::string Name;
  int Options = 0;
};

// Splits a field list text into items: ";" separates items, each trimmed of
// blanks and control characters; ":" starts the option letters D C P N L
// (any case, others ignored). A ";" at the very end ends the list; an empty
// text gives no items. Pure: finds no fields.
std::vector<TorvFieldListItem> SplitFieldNames(std::string_view names);

// Clears list, then appends each field the text names, looked up in table,
// with its options. Sets the table's RecalcOnIndex to False first and to True
// when a listed field is calculated. A missing name raises the table's
// field-not-found error; a field that cannot be indexed raises
// EDatabaseError "Can't index on field <display name>", keeping the fields
// appended before it.
void ParseFieldNames(TorvTableHost& table, TorvFieldList& list, std::string_view names);

// Adds optionBits to the options of every field of list that the text also
// names, and removes them from the others.
void SetFieldListOptions(TorvTableHost& table, TorvFieldList& list, int optionBits, std::string_view names);

// Whether both lists hold the same fields in the same order (options are not
// compared).
bool SameFieldLists(const TorvFieldList& a, const TorvFieldList& b);

// Whether a field of this role and type may be part of a key.
bool IsIndexableField(const TorvFieldRef& field);

}  // namespace tables
