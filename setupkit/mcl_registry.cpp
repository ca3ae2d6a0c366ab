/*
 * Maps predefined registry root handles to names and turns raw value data into text. The Windows
 * reads use these pieces to name a root in error texts, to cut an optional root name off a key
 * path and to decode what the registry returned. RootKeyNames serves both lookups: the display
 * name uses only its long-name half, while the prefix strip tries all fourteen entries.
 */
#include "setupkit/mcl_registry.h"

#include "framework/core/exceptions.h"
#include "setupkit/registry_error.h"

namespace setupkit {

const std::array<TRootKey, 14> RootKeyNames = {{
    {kHKeyClassesRoot, "HKEY_CLASSES_ROOT"},
    {kHKeyCurrentUser, "HKEY_CURRENT_USER"},
    {kHKeyLocalMachine, "HKEY_LOCAL_MACHINE"},
    {kHKeyUsers, "HKEY_USERS"},
    {kHKeyPerformanceData, "HKEY_PERFORMANCE_DATA"},
    {kHKeyCurrentConfig, "HKEY_CURRENT_CONFIG"},
    {kHKeyDynData, "HKEY_DYN_DATA"},
    {kHKeyClassesRoot, "HKCR"},
    {kHKeyCurrentUser, "HKCU"},
    {kHKeyLocalMachine, "HKLM"},
    {kHKeyUsers, "HKUS"},
    {kHKeyPerformanceData, "HKPD"},
    {kHKeyCurrentConfig, "HKCC"},
    {kHKeyDynData, "HKDD"},
}};

std::string RootKeyDisplayName(TRegistryRoot root) {
  // Only the first seven, long-name entries are searched, so a root always displays as e.g.
  // "HKEY_LOCAL_MACHINE", never "HKLM".
  for (size_t i = 0; i < 7; ++i)
    if (RootKeyNames[i].Key == root) return std::string(RootKeyNames[i].Name);
  return fw::Format("$%.8x", static_cast<unsigned>(root));
}

size_t StripRootPrefix(TRegistryRoot root, std::string_view keyPath) {
  size_t p = !keyPath.empty() && keyPath[0] == '\\' ? 1 : 0;
  for (const TRootKey& entry : RootKeyNames) {
    const std::string prefix = std::string(entry.Name) + "\\";
    // find gives the first occurrence, so a name that occurs anywhere other than at p, as in
    // "SOFTWARE\HKLM\x", is skipped; the appended "\" keeps a bare "HKLM" an ordinary key.
    if (keyPath.find(prefix) != p) continue;
    if (entry.Key != root) throw RegistryError(fw::Format(kSRootMismatch, std::string(keyPath).c_str()));
    // The result points at the "\" after the name, e.g. "\HKEY_LOCAL_MACHINE\SOFTWARE" gives 1 +
    // 18 = 19.
    return p + entry.Name.size();
  }
  return p;
}

bool IsTextValueType(uint32_t type, bool allowMultiString) {
  return type == kRegSz || type == kRegExpandSz || type == kRegBinary ||
         (allowMultiString && type == kRegMultiSz);
}

std::string DecodeRegistryText(std::string_view data) {
  // Only one zero is dropped, so "a\0b\0\0" becomes "a\0b\0", and empty input stays empty.
  if (!data.empty() && data.back() == '\0') data.remove_suffix(1);
  return std::string(data);
}

}  // namespace setupkit
