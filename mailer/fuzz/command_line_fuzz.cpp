// Fuzz target: any raw command line, 8-bit or wide, goes through the
// splitter and the parameter grammar without a fault, every row keeps
// within its field size, and a wide line 1250 holds whole gives the rows of
// its 1250 form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/text_1250.h"
#include "mailer/command_line.h"
#include "mailer/parameter_grammar.h"

namespace {

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::u16string AsciiUpperWide(std::u16string_view text) {
  std::u16string upper(text);
  for (char16_t& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return upper;
}

void CheckRows(const std::vector<mailer::TParameterRow>& rows) {
  for (const mailer::TParameterRow& row : rows) {
    if (row.Nazev.size() > mailer::kParameterTextSize || row.Hodnota.size() > mailer::kParameterTextSize) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string joined = mailer::JoinArguments(mailer::SplitCommandLine(raw));
  if (joined.size() > size + 1) std::abort();
  const std::vector<mailer::TParameterRow> rows = mailer::ParseParameters(joined, AsciiUpper);
  CheckRows(rows);
  // A line that 1250 holds whole reads the same wide: reading it wide
  // changes only what becomes of characters 1250 lacks.
  const std::u16string widened = fw::WideFrom1250(raw);
  if (fw::Cp1250FromWide(widened) == raw &&
      mailer::ParseParameters(mailer::JoinArguments(mailer::SplitCommandLine(widened)), AsciiUpperWide) != rows)
    std::abort();
  // The same bytes as the wide line the system hands over, two per unit.
  std::u16string wide(size / 2, u'\0');
  for (std::size_t i = 0; i < wide.size(); ++i)
    wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  CheckRows(mailer::ParseParameters(mailer::JoinArguments(mailer::SplitCommandLine(wide)), AsciiUpperWide));
  return 0;
}
