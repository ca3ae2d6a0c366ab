// Read-only registry access of the mail bridge (Windows only). Every call
// opens its key with KEY_READ and closes it again; a key path may begin with
// one backslash, which is skipped.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace mailbridge {

// The text of a REG_SZ or REG_EXPAND_SZ value up to its first zero byte
// (REG_EXPAND_SZ is not expanded); defaultText when the key cannot be opened,
// the value is missing or has another type. An empty valueName reads the
// key's default value. Data stored without a terminator is read safely.
std::string ReadRegistryText(HKEY root, const std::string& key, const std::string& valueName,
                             const std::string& defaultText);

// Empties names, then fills it with the key's subkey names in the registry's
// enumeration order and returns true; returns false with names empty when
// the key's subkey count cannot be queried. Raises EMclRegistryError "Unable
// to open key "<key>" for read" (key as passed in) when the key cannot be
// opened.
bool ListRegistrySubkeys(HKEY root, const std::string& key, std::vector<std::string>& names);

// True when the key can be opened for reading.
bool RegistryKeyPresent(HKEY root, const std::string& key);

}  // namespace mailbridge
