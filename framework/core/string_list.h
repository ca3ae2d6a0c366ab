// An ordered list of 8-bit texts, with the name=value view of its lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fw {

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // REQUIRES for the indexed calls: 0 <= index < Count() (Insert: <= Count());
  // an index outside raises EStringListError "List index out of bounds (%d)".
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  void Put(int index, std::string text);

  // Appends the text; returns its index.
  int Add(std::string text);
  void Insert(int index, std::string text);
  void Delete(int index);
  void Clear() { items_.clear(); }

  // The first line equal to the text without regard to letter case (the
  // locale's upper case), or -1.
  int IndexOf(std::string_view text) const;

  // Lines of the form name=value: the part before the first '=' (the whole
  // line when it has none), the first line whose name equals the given one
  // without regard to case (-1 when none), the value after that line's '='
  // (empty when none), and setting it (an empty value deletes the line; a
  // missing line is appended).
  std::string Names(int index) const;
  int IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);

  // The lines each followed by CR LF; setting it splits at CR LF, CR or LF
  // (a last line without a break counts, an empty text gives no line).
  std::string Text() const;
  void SetText(std::string_view text);

  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::string>::const_iterator end() const { return items_.end(); }

 private:
  void CheckIndex(int index, int limit) const;

  std::vector<std::string> items_;
};

using TStrings = TStringList;

}  // namespace fw
