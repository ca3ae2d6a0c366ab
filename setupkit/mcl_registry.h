// The setup's registry reads, portable part: the table of root-key names, the
// root-prefix check of a key path and the decoding of a value's data. The
// reads themselves are in mcl_registry_win.h. These routines are the setup's
// own and are not the mail bridge's registry routines, which behave
// differently.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace setupkit {

// A predefined registry root handle, as its 32-bit value.
using TRegistryRoot = uint32_t;

inline constexpr TRegistryRoot kHKeyClassesRoot = 0x80000000u;
inline constexpr TRegistryRoot kHKeyCurrentUser = 0x80000001u;
inline constexpr TRegistryRoot kHKeyLocalMachine = 0x80000002u;
inline constexpr TRegistryRoot kHKeyUsers = 0x80000003u;
inline constexpr TRegistryRoot kHKeyPerformanceData = 0x80000004u;
inline constexpr TRegistryRoot kHKeyCurrentConfig = 0x80000005u;
inline constexpr TRegistryRoot kHKeyDynData = 0x80000006u;

struct TRootKey {
  TRegistryRoot Key;
  std::string_view Name;
};

// The seven roots by their long names, then the same seven by their short
// names ("HKCR" ...), in this order.
extern const std::array<TRootKey, 14> RootKeyNames;

// Registry value types that the text read knows.
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegMultiSz = 7;

// The error texts, formatted with fw::Format.
inline constexpr const char* kSOpenKeyForRead = "Unable to open key \"%s\\%s\" for read";
inline constexpr const char* kSAccessValue = "Unable to open key \"%s\\%s\" and access value \"%s\"";
inline constexpr const char* kSWrongKind = "\"%s\\%s\\%s\" is of wrong kind or size";
inline constexpr const char* kSRootMismatch = "\"%s\" does not match RootKey";

// The long name of one of the seven predefined roots; any other handle gives
// "$" and its value as eight lower-case hexadecimal digits.
std::string RootKeyDisplayName(TRegistryRoot root);

// The 0-based position in keyPath where the path relative to root begins: past
// one leading "\", and when the path then starts with a root name and "\"
// (letter case significant), past that name too, so the relative path starts
// with the "\" after it.
// Throws the registry error kSRootMismatch (with keyPath) when the named root
// is not `root`.
size_t StripRootPrefix(TRegistryRoot root, std::string_view keyPath);

// Whether a value of this type may be read as text.
bool IsTextValueType(uint32_t type, bool allowMultiString);

// The text of a value's data as read: one terminating zero at the end is
// dropped, any other last character is kept (binary data and texts stored
// without their zero). Zeros inside (multi-strings) stay.
std::string DecodeRegistryText(std::string_view data);

}  // namespace setupkit
