#include "mailer/parameter_grammar.h"

#include <algorithm>

#include "framework/core/text_1250.h"

namespace mailer {
namespace {

// One pair as it stands in the line.
template <typename Char>
struct TPairText {
  std::basic_string_view<Char> name;   // without its question mark, upper-cased
  std::basic_string_view<Char> value;  // as written
};

// The grammar itself, over 8-bit or wide text. The views point into `joined`
// and `upper`.
template <typename Char>
std::vector<TPairText<Char>> ParsePairs(std::basic_string_view<Char> joined, std::basic_string_view<Char> upper) {
  std::vector<TPairText<Char>> pairs;
  std::size_t pos = 0;  // start of the text still to be read
  while (pos < joined.size()) {
    const std::size_t q = joined.find(Char{'?'}, pos);
    if (q == joined.npos) break;
    const std::size_t e = joined.find(Char{'='}, pos);
    if (e == joined.npos || e < q) break;

    const std::basic_string_view<Char> upperMarker = upper.substr(q, e - q);
    const std::size_t valueStart = e + 1;
    const std::size_t close = upper.find(upperMarker, valueStart);
    if (close == upper.npos) break;

    pairs.push_back({upperMarker.substr(1), joined.substr(valueStart, close - valueStart)});
    pos = close + upperMarker.size();
  }
  return pairs;
}

// The row of one pair whose texts are already 8-bit: cut to the field size.
TParameterRow RowOf(std::string name, std::string value) {
  TParameterRow row;
  row.HodnotaCut = value.size() > kParameterTextSize;
  name.resize(std::min(name.size(), kParameterTextSize));
  value.resize(std::min(value.size(), kParameterTextSize));
  row.Nazev = std::move(name);
  row.Hodnota = std::move(value);
  return row;
}

}  // namespace

std::vector<TParameterRow> ParseParameters(std::string_view joined, TUpperCaseFn upperCase) {
  std::vector<TParameterRow> rows;
  // Upper-casing keeps positions, so the closing marker is searched for in
  // one upper-cased copy of the whole line instead of a copy per pair.
  const std::string upper = upperCase(joined);
  if (upper.size() != joined.size()) return rows;  // broken contract: read nothing
  for (const TPairText<char>& pair : ParsePairs(joined, std::string_view(upper)))
    rows.push_back(RowOf(std::string(pair.name), std::string(pair.value)));
  return rows;
}

std::vector<TParameterRow> ParseParameters(std::u16string_view joined, TWideUpperCaseFn upperCase) {
  std::vector<TParameterRow> rows;
  const std::u16string upper = upperCase(joined);
  if (upper.size() != joined.size()) return rows;
  // Each text becomes 1250 only now that the pairs are found: a character
  // 1250 lacks turns into "?" inside its own name or value.
  for (const TPairText<char16_t>& pair : ParsePairs(joined, std::u16string_view(upper)))
    rows.push_back(RowOf(fw::Cp1250FromWide(pair.name), fw::Cp1250FromWide(pair.value)));
  return rows;
}

}  // namespace mailer
