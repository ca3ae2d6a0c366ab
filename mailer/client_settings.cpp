#include "mailer/client_settings.h"

namespace mailer {

std::optional<TClientChoice> ChoiceOfClientType(int clientType) {
  switch (clientType) {
    case 1: return TClientChoice::Automatic;
    case 2: return TClientChoice::SystemMapi;
    case 3: return TClientChoice::SelectedClient;
    default: return std::nullopt;
  }
}

int ClientTypeOfChoice(std::optional<TClientChoice> choice) {
  if (!choice) return 1;
  return static_cast<int>(*choice) + 1;
}

void ApplySettings(TSettingsFile& file, TSettingsPage& page) {
  const int clientType = file.ReadInteger(kSettingsSection, kClientTypeKey, kDefaultClientType);
  page.CheckChoice(ChoiceOfClientType(clientType));
  // No saved name selects nothing: an empty one would pick a client that
  // registered without a display name over the system's default client.
  const std::string name = file.ReadString(kSettingsSection, kClientDirectNameKey, "");
  if (!name.empty()) page.LocateClient(name);
}

void StoreSettings(TSettingsPage& page, TSettingsFile& file) {
  file.WriteInteger(kSettingsSection, kClientTypeKey, ClientTypeOfChoice(page.CheckedChoice()));
  file.WriteString(kSettingsSection, kClientDirectNameKey, page.CurrentClientName());
}

}  // namespace mailer
