/*
 * Builds ordered lists of fields with per-field compare option bits from a field list text.
 * SplitFieldNames only cuts the text into names and option letters. ParseFieldNames resolves each
 * name through the table host, rejects fields that cannot be keys and flags calculated ones
 * through RecalcOnIndex. SetFieldListOptions parses into a scratch list to mark options on an
 * existing list, and SameFieldLists compares lists by SameField alone.
 */
#include "tables/field_list.h"

#include "framework/core/exceptions.h"
#include "tables/table_host.h"

namespace tables {

int TorvFieldList::Add(const TorvFieldRef& field, int options) {
  fields_.push_back(field);
  // If storing the options fails, the field is taken back, so both vectors keep the same length
  // and index i means the same field in each.
  try {
    options_.push_back(options);
  } catch (...) {
    fields_.pop_back();
    throw;
  }
  return Count() - 1;
}

int TorvFieldList::IndexOf(const TorvFieldRef& field) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (SameField(fields_[i], field)) return static_cast<int>(i);
  return -1;
}

void TorvFieldList::Clear() {
  fields_.clear();
  options_.clear();
}

namespace {

// Read as unsigned so that bytes above 127 are not taken for blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

int OptionOfLetter(char c) {
  switch (c) {
    case 'D': case 'd': return mtcoDescending;
    case 'C': case 'c': return mtcoCaseInsensitive;
    case 'P': case 'p': return mtcoPartialKey;
    case 'N': case 'n': return mtcoIgnoreNullKey;
    case 'L': case 'l': return mtcoIgnoreLocale;
    // Unknown letters add no bits, so "Name:pnlxz" gives 4 | 8 | 16 = 28.
    default: return 0;
  }
}

}  // namespace

std::vector<TorvFieldListItem> SplitFieldNames(std::string_view names) {
  std::vector<TorvFieldListItem> items;
  std::size_t pos = 0;
  while (pos < names.size()) {
    std::size_t end = names.find(';', pos);
    if (end == std::string_view::npos) end = names.size();
    // The item is trimmed before the colon is looked for, so "Name :C" keeps its blank in the
    // name.
    std::string_view item = Trim(names.substr(pos, end - pos));
    // After a final ";" pos equals the size and the loop stops, but ";;" or a leading ";" yields
    // an empty name that the field lookup later rejects.
    pos = end + 1;
    TorvFieldListItem parsed;
    std::size_t colon = item.find(':');
    parsed.Name = std::string(item.substr(0, colon));
    if (colon != std::string_view::npos)
      for (char c : item.substr(colon + 1)) parsed.Options |= OptionOfLetter(c);
    items.push_back(std::move(parsed));
  }
  return items;
}

bool IsIndexableField(const TorvFieldRef& field) {
  // Fields of any other role are refused whatever their type.
  if (field.Role != TorvFieldRole::Data && field.Role != TorvFieldRole::Calculated) return false;
  switch (field.DataType) {
    case fw::ftString: case fw::ftSmallint: case fw::ftInteger: case fw::ftWord: case fw::ftBoolean:
    case fw::ftFloat: case fw::ftCurrency: case fw::ftBCD: case fw::ftDate: case fw::ftTime:
    case fw::ftDateTime: case fw::ftAutoInc: case fw::ftFixedChar: case fw::ftLargeint:
    case fw::ftADT: case fw::ftArray:
      return true;
    default:
      return false;
  }
}

void ParseFieldNames(TorvTableHost& table, TorvFieldList& list, std::string_view names) {
  list.Clear();
  table.SetRecalcOnIndex(false);
  for (const TorvFieldListItem& item : SplitFieldNames(names)) {
    TorvFieldRef field = table.FindFieldRef(item.Name);
    if (!IsIndexableField(field))
      throw fw::EDatabaseError(fw::Format("Can't index on field %s", field.DisplayName.c_str()));
    list.Add(field, item.Options);
    if (field.Role == TorvFieldRole::Calculated) table.SetRecalcOnIndex(true);
  }
}

void SetFieldListOptions(TorvTableHost& table, TorvFieldList& list, int optionBits, std::string_view names) {
  // Parsing sets RecalcOnIndex as a side effect; the named fields only pick
  // options here, so the property keeps its value.
  const bool recalc = table.RecalcOnIndex();
  TorvFieldList named;
  try {
    ParseFieldNames(table, named, names);
  } catch (...) {
    table.SetRecalcOnIndex(recalc);
    throw;
  }
  table.SetRecalcOnIndex(recalc);
  // Example: list "Name:C;Number:D", optionBits mtcoDescending, text "Name": Name becomes C|D = 3
  // and Number drops to 0.
  for (int i = 0; i < list.Count(); ++i) {
    if (named.IndexOf(list.Fields(i)) >= 0)
      list.SetOptions(i, list.Options(i) | optionBits);
    else
      list.SetOptions(i, list.Options(i) & ~optionBits);
  }
}

bool SameFieldLists(const TorvFieldList& a, const TorvFieldList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (!SameField(a.Fields(i), b.Fields(i))) return false;
  return true;
}

}  // namespace tables
