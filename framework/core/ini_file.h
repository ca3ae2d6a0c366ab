// A profile (INI) file, opened for one group of reads or writes. The Windows
// build reads through the system's profile functions; the native build reads
// the file itself with the same results. Both write the file themselves, by
// the same rules as the profile functions, because those report success
// when the drive took only part of the file.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

class TIniFile {
 public:
  // REQUIRES: a full path; the system would look for a bare name in the
  // Windows folder. Nothing is opened until the first read or write.
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  // The value of `ident` in `section` (names matched without regard to case),
  // blanks around it trimmed and quotes around the whole of it dropped; the
  // default, treated the same way, when the file, section or key is missing.
  // Values of any length are read whole.
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) const;
  // The value read as a decimal integer, or hexadecimal after "0x" (or "$");
  // the default when it is missing or not such a number.
  std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                           std::int32_t defaultValue) const;
  // ReadInteger with the default as 0 or 1: any integer but 0 is true, and
  // a value that is no integer ("false" included) gives the default.
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;

  // Sets the value, creating the file and the section as needed. A file that
  // cannot be read or written whole (missing folder, no rights, a full or
  // read-only drive) raises EIniFileException "Unable to write to <file
  // name>"; the file then keeps, as far as the drive allows, what it held.
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);

 private:
  // Makes the next read see the file as written now: the system's profile
  // functions may hold a copy of it.
  void ForgetCachedCopy() const;

  std::string fileName_;
};

}  // namespace fw
