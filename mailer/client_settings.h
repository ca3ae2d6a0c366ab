// Vamblo's one setting, how the mail client is chosen, between the settings
// page and vamblo.ini. The page and the file are reached through the small
// interfaces below, so that the rules stand apart from windows and files.
#pragma once

#include <optional>
#include <string>

namespace mailer {

// How the mail object picks the client library; the values are the mail
// object's connect kinds.
enum class TClientChoice : int {
  Automatic = 0,       // "vybrat automaticky"
  SystemMapi = 1,      // "použít výchozí (MAPI)"
  SelectedClient = 2,  // "použít vybraný"
};

inline constexpr const char* kSettingsFileName = "vamblo.ini";
inline constexpr const char* kSettingsSection = "MAIN";
inline constexpr const char* kClientTypeKey = "ClientType";
inline constexpr const char* kClientDirectNameKey = "ClientDirectName";
// The choice a missing file or key stands for.
inline constexpr int kDefaultClientType = 2;

// The choice that a stored ClientType names (1, 2, 3); none for any other
// value.
std::optional<TClientChoice> ChoiceOfClientType(int clientType);

// The ClientType stored for a choice; 1 when none is checked.
int ClientTypeOfChoice(std::optional<TClientChoice> choice);

// The settings page's controls as the settings rules use them.
class TSettingsPage {
 public:
  virtual ~TSettingsPage() = default;
  // The checked radio button's choice, none when no button is checked.
  virtual std::optional<TClientChoice> CheckedChoice() const = 0;
  // Unchecks all three radio buttons, then checks the one of `choice` (none:
  // all stay unchecked). A disabled button is checked all the same.
  virtual void CheckChoice(std::optional<TClientChoice> choice) = 0;
  // Makes the first client row whose display name equals `name` without
  // regard to letter case the current row; false (current row kept) when no
  // row matches.
  virtual bool LocateClient(const std::string& name) = 0;
  // The display name of the current client row; empty when the list is empty.
  virtual std::string CurrentClientName() = 0;
};

// The settings file as the settings rules use it (an INI file).
class TSettingsFile {
 public:
  virtual ~TSettingsFile() = default;
  // The key's integer, `def` when the key is missing or not a number.
  virtual int ReadInteger(const std::string& section, const std::string& key, int def) = 0;
  // The key's text, `def` when the key is missing.
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) = 0;
  // Write one key. Raise an exception when the file cannot be written.
  virtual void WriteInteger(const std::string& section, const std::string& key, int value) = 0;
  virtual void WriteString(const std::string& section, const std::string& key,
                           const std::string& value) = 0;
};

// Applies the file to the page: checks the stored choice (default 2) and moves
// to the client named by ClientDirectName when one matches; an empty or
// missing name moves nowhere.
void ApplySettings(TSettingsFile& file, TSettingsPage& page);

// Stores the page's choice and the current row's client name, whatever the
// choice. Exceptions of the file pass to the caller, nothing is swallowed.
void StoreSettings(TSettingsPage& page, TSettingsFile& file);

}  // namespace mailer
