/*
 * Keeps lines in a vector of strings and offers indexed access, case-insensitive lookup, a
 * name=value view and conversion to and from one text. Every indexed call goes through CheckIndex
 * first, so a bad index raises EStringListError before the vector is touched. The name=value calls
 * all rely on IndexOfName, which splits each line at its first '='.
 */
#include "framework/core/string_list.h"

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"

namespace fw {

// limit is the highest index allowed: Count() - 1 for reading, replacing and deleting, but Count()
// for Insert, which may append at the end. On an empty list the read limit is -1, so every read
// index fails.
void TStringList::CheckIndex(int index, int limit) const {
  if (index < 0 || index > limit) throw EStringListError(Format("List index out of bounds (%d)", index));
}

const std::string& TStringList::Strings(int index) const {
  CheckIndex(index, Count() - 1);
  return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, std::string text) {
  CheckIndex(index, Count() - 1);
  items_[static_cast<size_t>(index)] = std::move(text);
}

int TStringList::Add(std::string text) {
  items_.push_back(std::move(text));
  return Count() - 1;
}

void TStringList::Insert(int index, std::string text) {
  CheckIndex(index, Count());
  items_.insert(items_.begin() + index, std::move(text));
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count() - 1);
  items_.erase(items_.begin() + index);
}

// Linear scan with AnsiSameText; among duplicates the lowest index wins.
int TStringList::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(items_[static_cast<size_t>(i)], text)) return i;
  return -1;
}

std::string TStringList::Names(int index) const {
  const std::string& line = Strings(index);
  // find gives npos when there is no '=', and substr(0, npos) takes the whole line, so "plain" has
  // the name "plain".
  return line.substr(0, line.find('='));
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = items_[static_cast<size_t>(i)];
    // Same split as Names, done on a view so no line is copied.
    if (AnsiSameText(std::string_view(line).substr(0, line.find('=')), name)) return i;
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  int i = IndexOfName(name);
  if (i < 0) return std::string();
  const std::string& line = items_[static_cast<size_t>(i)];
  size_t eq = line.find('=');
  // A line matched by its whole text has no '=', so Values("plain") gives empty text.
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  // An empty value deletes the line; for a missing name it does nothing.
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  // The name is written as given, so setting "key" over "Key=Value" leaves "key=new" in the same
  // place.
  std::string line = std::string(name) + "=" + std::string(value);
  if (i < 0)
    Add(std::move(line));
  else
    items_[static_cast<size_t>(i)] = std::move(line);
}

std::string TStringList::Text() const {
  std::string text;
  for (const std::string& line : items_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// A text ending in a break gives no trailing empty line, because the loop stops once start reaches
// the end.
void TStringList::SetText(std::string_view text) {
  items_.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      items_.emplace_back(text.substr(start));
      break;
    }
    items_.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one break, but LF CR counts as two, giving an empty line between.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

}  // namespace fw
