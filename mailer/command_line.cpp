/*
 * Splits and joins command lines through one template shared by the narrow and UTF-16 overloads,
 * so both read a line by identical rules. Split walks the text once with a position index. Before
 * each argument it skips separators and empty quote pairs, then it collects characters while
 * flipping a quoted flag at each double quote. Join drops the program name.
 */
#include "mailer/command_line.h"

#include <cstddef>
#include <type_traits>

namespace mailer {
namespace {

template <typename Char>
bool IsSeparator(Char c) {
  // Compares the code as unsigned, so a byte above 127 in a signed char is text. A NUL never
  // reaches this test because Split has already cut the line there.
  const auto code = static_cast<std::make_unsigned_t<Char>>(c);
  return code >= 1 && code <= 32;
}

template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> raw) {
  // Everything after a NUL is not part of the line.
  if (const std::size_t nul = raw.find(Char{0}); nul != raw.npos) raw = raw.substr(0, nul);

  std::vector<std::basic_string<Char>> args;
  std::size_t pos = 0;
  for (;;) {
    // Separators and empty quoted pairs before an argument.
    for (;;) {
      while (pos < raw.size() && IsSeparator(raw[pos])) ++pos;
      if (pos + 1 < raw.size() && raw[pos] == '"' && raw[pos + 1] == '"') {
        pos += 2;
      } else {
        break;
      }
    }
    std::basic_string<Char> arg;
    bool quoted = false;
    while (pos < raw.size() && (quoted || !IsSeparator(raw[pos]))) {
      if (raw[pos] == '"') {
        quoted = !quoted;
      } else {
        arg.push_back(raw[pos]);
      }
      ++pos;
    }
    // An empty argument ends the split. For example, in "v \"" the lone quote only flips the flag
    // and adds nothing, so the result is just {"v"}; reaching the end of the line stops the same
    // way.
    if (arg.empty()) break;
    args.push_back(std::move(arg));
  }
  return args;
}

template <typename Char>
std::basic_string<Char> Join(const std::vector<std::basic_string<Char>>& args) {
  std::basic_string<Char> joined;
  // Starts at 1 to skip the program name. Each argument gets a trailing blank, so {v, a, b} gives
  // "a b ".
  for (std::size_t i = 1; i < args.size(); ++i) {
    joined += args[i];
    joined += Char{' '};
  }
  return joined;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view raw) { return Split(raw); }
std::vector<std::u16string> SplitCommandLine(std::u16string_view raw) { return Split(raw); }

std::string JoinArguments(const std::vector<std::string>& args) { return Join(args); }
std::u16string JoinArguments(const std::vector<std::u16string>& args) { return Join(args); }

}  // namespace mailer
