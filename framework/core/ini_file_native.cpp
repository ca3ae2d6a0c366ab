// Profile files read and written by our own code, with the system's rules.
#include "framework/core/ini_file.h"

#if !defined(_WIN32)

#include <optional>

#include "framework/core/ini_parse.h"
#include "framework/core/whole_file.h"

namespace fw {

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const {
  const std::optional<std::string> text = ReadWholeFile(fileName_);
  std::optional<std::string> value;
  if (text) value = FindProfileValue(*text, section, ident);
  return value ? *value : ProfileDefault(defaultValue);
}

void TIniFile::ForgetCachedCopy() const {}  // nothing holds a copy

}  // namespace fw

#endif
