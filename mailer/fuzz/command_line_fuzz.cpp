// Fuzz target: any raw command line goes through the splitter and the
// parameter grammar without a fault, and every row keeps within its field
// size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string joined = mailer::JoinArguments(mailer::SplitCommandLine(raw));
  if (joined.size() > size + 1) std::abort();
  for (const mailer::TParameterRow& row : mailer::ParseParameters(joined, AsciiUpper)) {
    if (row.Nazev.size() > mailer::kParameterTextSize || row.Hodnota.size() > mailer::kParameterTextSize) {
      std::abort();
    }
  }
  return 0;
}
