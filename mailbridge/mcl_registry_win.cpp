/*
 * Reads registry texts and subkey lists through RegKey, which opens its key with KEY_READ when
 * built and closes it when destroyed, so every function returns with its key closed.
 * ReadRegistryText sizes its buffer from a first query and retries when the value has grown.
 * ListRegistrySubkeys sizes one buffer from the longest subkey name and reuses it for each index.
 */
#include "mailbridge/mcl_registry.h"

#include "mailbridge/mcl_errors.h"
#include "mailbridge/mcl_strings.h"

namespace mailbridge {

namespace {

// An open registry key, closed when it goes.
class RegKey {
 public:
  RegKey(HKEY root, const std::string& key) {
    const char* path = key.c_str();
    // Only one leading backslash is skipped; a path beginning with two keeps the second.
    if (*path == '\\') ++path;
    // A failed open leaves key_ null, which IsOpen reports and the destructor skips.
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::string ReadRegistryText(HKEY root, const std::string& key, const std::string& valueName,
                             const std::string& defaultText) {
  RegKey reg(root, key);
  if (!reg.IsOpen()) return defaultText;
  // A null name makes RegQueryValueExA read the key's default value.
  const char* name = valueName.empty() ? nullptr : valueName.c_str();
  DWORD type = 0;
  DWORD size = 0;
  LONG rc = RegQueryValueExA(reg.Get(), name, nullptr, &type, nullptr, &size);
  // The value may grow between the two calls; ask again until it fits.
  for (int attempt = 0; rc == ERROR_SUCCESS && attempt < 8; ++attempt) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return defaultText;
    // One spare zero byte: stored data need not end with its terminator.
    std::string data(static_cast<size_t>(size) + 1, '\0');
    DWORD got = size;
    rc = RegQueryValueExA(reg.Get(), name, nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &got);
    // The value grew after it was sized, so the new size is taken and the read tried again, up to
    // eight attempts in all; after that defaultText is returned.
    if (rc == ERROR_MORE_DATA) {
      size = got;
      rc = ERROR_SUCCESS;
      continue;
    }
    if (rc != ERROR_SUCCESS) break;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return defaultText;
    // The length is capped at size so the spare zero byte stays in the string. CutAtNul then drops
    // the terminator and anything after it.
    data.resize(got <= size ? got : size);
    CutAtNul(data);
    return data;
  }
  return defaultText;
}

bool ListRegistrySubkeys(HKEY root, const std::string& key, std::vector<std::string>& names) {
  names.clear();
  RegKey reg(root, key);
  if (!reg.IsOpen())
    throw EMclRegistryError::CreateFromResourceFmt(MclTextId::UnableToOpenKey, key.c_str());
  DWORD count = 0;
  DWORD longest = 0;
  if (RegQueryInfoKeyA(reg.Get(), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  // The reported longest length leaves out the terminator, so one byte is added for it.
  std::string buffer(static_cast<size_t>(longest) + 1, '\0');
  for (DWORD i = 0; i < count; ++i) {
    DWORD length = static_cast<DWORD>(buffer.size());
    if (RegEnumKeyExA(reg.Get(), i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      continue;  // removed meanwhile, or renamed longer: skip it
    // Capping the length keeps each name clear of the buffer's last byte.
    names.emplace_back(buffer.data(), length < buffer.size() ? length : buffer.size() - 1);
  }
  return true;
}

bool RegistryKeyPresent(HKEY root, const std::string& key) { return RegKey(root, key).IsOpen(); }

}  // namespace mailbridge
