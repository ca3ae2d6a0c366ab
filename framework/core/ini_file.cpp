// The typed reads and writes, built on the string ones of each build.
#include "framework/core/ini_file.h"

#include "framework/core/exceptions.h"
#include "framework/core/file_system.h"
#include "framework/core/ini_parse.h"
#include "framework/core/number_text.h"
#include "framework/core/whole_file.h"

namespace fw {

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                   std::int32_t defaultValue) const {
  std::string text = ReadString(section, ident, "");
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
  return StrToIntDef(text, defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  const auto failed = [this] { return EIniFileException(Format("Unable to write to %s", fileName_.c_str())); };
  const std::optional<std::string> before = ReadWholeFile(fileName_);
  // A file that is there but cannot be read would be replaced by this one
  // key alone.
  if (!before && FileExists(fileName_)) throw failed();
  try {
    WriteWholeFile(fileName_, SetProfileValue(before.value_or(""), section, ident, value));
  } catch (const Exception&) {
    // The file was emptied before the drive refused the rest: put back what
    // it held, which fitted before. Failing that too, nothing more can be done.
    try {
      if (before) {
        WriteWholeFile(fileName_, *before);
      } else {
        RemoveFile(fileName_);
      }
    } catch (const Exception&) {
    }
    ForgetCachedCopy();
    throw failed();
  }
  ForgetCachedCopy();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

}  // namespace fw
