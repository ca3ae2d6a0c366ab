// vamblo.ini through the framework's INI file class.
#pragma once

#include <string>

#include "framework/core/ini_file.h"
#include "mailer/client_settings.h"

namespace mailer {

// One INI file object for one step (a group of reads or the two writes).
class TIniSettingsFile : public TSettingsFile {
 public:
  explicit TIniSettingsFile(const std::string& path) : ini_(path) {}

  int ReadInteger(const std::string& section, const std::string& key, int def) override {
    return ini_.ReadInteger(section, key, def);
  }
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    return ini_.ReadString(section, key, def);
  }
  void WriteInteger(const std::string& section, const std::string& key, int value) override {
    ini_.WriteInteger(section, key, value);
  }
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    ini_.WriteString(section, key, value);
  }

 private:
  fw::TIniFile ini_;
};

}  // namespace mailer
