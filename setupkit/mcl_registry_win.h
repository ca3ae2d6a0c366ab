// The setup's registry reads (read only). Texts are 8-bit in the ANSI code
// page. Errors are ERegistryError with the root's display name in the text.
#pragma once

#include <windows.h>

#include <string>

namespace setupkit {

// The Program Files folder: the value ProgramFilesDir of
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion; the empty text
// when it is missing or unreadable. Never throws.
std::string ReadProgramFilesDir() noexcept;

// TryReadRegistryText without raising: `defaultValue` when that returns false
// or raises anything. Never throws.
std::string ReadRegistryTextOr(HKEY root, const std::string& keyPath, const std::string& valueName,
                               const std::string& defaultValue) noexcept;

// QueryRegistryText with multi-strings not allowed.
bool TryReadRegistryText(HKEY root, const std::string& keyPath, const std::string& valueName, std::string& value,
                         bool raiseOnError);

// Reads one text value: REG_SZ, REG_EXPAND_SZ (not expanded) and REG_BINARY,
// and REG_MULTI_SZ when allowMultiString (its inner zeros kept). The stored
// terminating zero is dropped; a value stored without one loses nothing.
// keyPath may begin with "\" and with a root name ("HKLM\...").
// Returns true with `value` set; on a key that cannot be opened, a value that
// cannot be found or read: throws when raiseOnError, else returns false with
// `value` empty. Always throws ERegistryError for a value of another type and
// for a root name in keyPath that is not `root`.
bool QueryRegistryText(HKEY root, const std::string& keyPath, const std::string& valueName, bool allowMultiString,
                       std::string& value, bool raiseOnError);

}  // namespace setupkit
