// Profile files read and written by our own code, with the system's rules.
#include "framework/core/ini_file.h"

#if !defined(_WIN32)

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "framework/core/exceptions.h"
#include "framework/core/ini_parse.h"

namespace fw {
namespace {

// The whole file, or none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
  const std::optional<std::string> text = ReadWholeFile(fileName_);
  std::optional<std::string> value;
  if (text) value = FindProfileValue(*text, section, ident);
  return value ? *value : ProfileDefault(defaultValue);
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  const std::string text = SetProfileValue(ReadWholeFile(fileName_).value_or(""), section, ident, value);
  std::ofstream out(fileName_, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (out) out.close();
  if (!out) throw EIniFileException(Format("Unable to write to %s", fileName_.c_str()));
}

}  // namespace fw

#endif
