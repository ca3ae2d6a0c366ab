/*
 * Reads one registry value as 8-bit text. The key path is first checked against the root and cut
 * to its relative part, then the key is opened read-only, the value's type and size are queried,
 * and finally its data is read and decoded. Open and read failures either throw or return false,
 * depending on raiseOnError. A wrong type or a root mismatch always throws. The wrappers below
 * narrow this: no multi-strings, then no exceptions at all, then one fixed value.
 */
#include "setupkit/mcl_registry_win.h"

#include <vector>

#include "framework/core/exceptions.h"
#include "setupkit/mcl_registry.h"
#include "setupkit/registry_error.h"

namespace setupkit {

namespace {
// Keeping the low 32 bits lets a predefined HKEY compare equal to its TRegistryRoot constant.
TRegistryRoot RootValue(HKEY root) { return static_cast<TRegistryRoot>(reinterpret_cast<uintptr_t>(root)); }

// An open registry key, closed on every path.
class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  // The destructor closes the key on every exit from QueryRegistryText, including the throws.
  ~RegKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  bool Open(HKEY root, const char* path) { return RegOpenKeyExA(root, path, 0, KEY_READ, &key_) == ERROR_SUCCESS; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};
}  // namespace

bool QueryRegistryText(HKEY root, const std::string& keyPath, const std::string& valueName, bool allowMultiString,
                       std::string& value, bool raiseOnError) {
  // Clearing first means that every false return leaves value empty.
  value.clear();
  // The display name is computed once, before any step can fail, so that every error text can name
  // the root.
  const std::string rootName = RootKeyDisplayName(RootValue(root));
  // This can throw the root-mismatch error whatever raiseOnError is.
  size_t start = StripRootPrefix(RootValue(root), keyPath);
  // After a root name the relative path starts with "\", which the
  // registry does not take at the start of a subkey.
  if (start < keyPath.size() && keyPath[start] == '\\') ++start;
  RegKey key;
  // The error text quotes the full keyPath as given, not the stripped subkey.
  if (!key.Open(root, keyPath.c_str() + start)) {
    if (raiseOnError) throw RegistryError(fw::Format(kSOpenKeyForRead, rootName.c_str(), keyPath.c_str()));
    return false;
  }
  auto accessError = [&] {
    return RegistryError(fw::Format(kSAccessValue, rootName.c_str(), keyPath.c_str(), valueName.c_str()));
  };
  DWORD type = 0, size = 0;
  // With a null buffer, this first query only reports the value's type and byte size.
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    if (raiseOnError) throw accessError();
    return false;
  }
  // The type check comes before the data is read, and it ignores raiseOnError.
  if (!IsTextValueType(type, allowMultiString))
    throw RegistryError(fw::Format(kSWrongKind, rootName.c_str(), keyPath.c_str(), valueName.c_str()));
  std::vector<char> data(static_cast<size_t>(size) + 1);
  // got tells the second query the buffer size and comes back holding the bytes actually written.
  // If the value grew between the two queries, the read fails and is reported as an access error.
  DWORD got = size;
  if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got) !=
      ERROR_SUCCESS) {
    if (raiseOnError) throw accessError();
    return false;
  }
  // For an empty value got is 0, so the result is "".
  value = DecodeRegistryText(std::string_view(data.data(), got));
  return true;
}

bool TryReadRegistryText(HKEY root, const std::string& keyPath, const std::string& valueName, std::string& value,
                         bool raiseOnError) {
  return QueryRegistryText(root, keyPath, valueName, false, value, raiseOnError);
}

std::string ReadRegistryTextOr(HKEY root, const std::string& keyPath, const std::string& valueName,
                               const std::string& defaultValue) noexcept {
  try {
    std::string value;
    // Passing false leaves only the thrown errors, wrong kind and root mismatch, and the catch
    // below turns those into the default as well.
    if (TryReadRegistryText(root, keyPath, valueName, value, false)) return value;
  } catch (...) {
    // Every failure means "not there" to the callers of this read.
  }
  return defaultValue;
}

std::string ReadProgramFilesDir() noexcept {
  return ReadRegistryTextOr(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                            std::string());
}

}  // namespace setupkit
