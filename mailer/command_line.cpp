#include "mailer/command_line.h"

#include <cstddef>

namespace mailer {
namespace {

bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view raw) {
  // Everything after a NUL is not part of the line.
  if (const std::size_t nul = raw.find('\0'); nul != std::string_view::npos) raw = raw.substr(0, nul);

  std::vector<std::string> args;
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
    std::string arg;
    bool quoted = false;
    while (pos < raw.size() && (quoted || !IsSeparator(raw[pos]))) {
      if (raw[pos] == '"') {
        quoted = !quoted;
      } else {
        arg.push_back(raw[pos]);
      }
      ++pos;
    }
    if (arg.empty()) break;
    args.push_back(std::move(arg));
  }
  return args;
}

std::string JoinArguments(const std::vector<std::string>& args) {
  std::string joined;
  for (std::size_t i = 1; i < args.size(); ++i) {
    joined += args[i];
    joined += ' ';
  }
  return joined;
}

}  // namespace mailer
