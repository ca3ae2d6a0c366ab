#include "mailer/parameter_grammar.h"

#include <algorithm>

namespace mailer {

std::vector<TParameterRow> ParseParameters(std::string_view joined, TUpperCaseFn upperCase) {
  std::vector<TParameterRow> rows;
  // Upper-casing keeps byte positions, so the closing marker is searched for
  // in one upper-cased copy of the whole line instead of a copy per pair.
  const std::string upper = upperCase(joined);
  if (upper.size() != joined.size()) return rows;  // broken contract: read nothing

  std::size_t pos = 0;  // start of the text still to be read
  while (pos < joined.size()) {
    const std::size_t q = joined.find('?', pos);
    if (q == std::string_view::npos) break;
    const std::size_t e = joined.find('=', pos);
    if (e == std::string_view::npos || e < q) break;

    const std::string_view upperMarker = std::string_view(upper).substr(q, e - q);
    const std::size_t valueStart = e + 1;
    const std::size_t close = std::string_view(upper).find(upperMarker, valueStart);
    if (close == std::string_view::npos) break;

    TParameterRow row;
    row.Nazev = std::string(upperMarker.substr(1, kParameterTextSize));
    row.Hodnota = std::string(joined.substr(valueStart, std::min(close - valueStart, kParameterTextSize)));
    rows.push_back(std::move(row));
    pos = close + upperMarker.size();
  }
  return rows;
}

}  // namespace mailer
