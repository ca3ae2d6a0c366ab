/*
 * Checks the portable registry helpers without touching the registry: root display names and the
 * table's order, where a key path's relative part starts, which value types count as text, and how
 * raw value data becomes text.
 */
#include "setupkit/mcl_registry.h"

#include <gtest/gtest.h>

#include "setupkit/registry_error.h"

namespace setupkit {
namespace {

TEST(RegistryRootNames, DisplayNames) {
  EXPECT_EQ(RootKeyDisplayName(kHKeyLocalMachine), "HKEY_LOCAL_MACHINE");
  EXPECT_EQ(RootKeyDisplayName(kHKeyDynData), "HKEY_DYN_DATA");
  // A handle outside the seven roots falls back to "$" and eight zero-padded hex digits.
  EXPECT_EQ(RootKeyDisplayName(0x1234), "$00001234");
  EXPECT_EQ(RootKeyDisplayName(0xABCDEF01u), "$abcdef01");
  // Index 9 is the third short name, which confirms that the short names follow the seven long
  // ones in the same root order.
  EXPECT_EQ(RootKeyNames[9].Name, "HKLM");
  EXPECT_EQ(RootKeyNames[9].Key, kHKeyLocalMachine);
}

TEST(RegistryRootNames, StripRootPrefix) {
  struct Case {
    TRegistryRoot root;
    std::string path;
    size_t pos;
  } cases[] = {
      {kHKeyLocalMachine, "SOFTWARE\\X", 0},
      {kHKeyLocalMachine, "\\SOFTWARE\\X", 1},
      {kHKeyLocalMachine, "HKLM\\SOFTWARE", 4},
      {kHKeyLocalMachine, "\\HKEY_LOCAL_MACHINE\\SOFTWARE", 19},
      {kHKeyCurrentUser, "hklm\\x", 0},       // names are matched in their own letter case
      {kHKeyCurrentUser, "SOFTWARE\\HKLM\\x", 0},  // only at the start
      {kHKeyCurrentUser, "HKLM", 0},          // a name without "\" after it is a key
  };
  // The path is streamed into the failure message because pos alone does not show which case
  // broke.
  for (const Case& c : cases) EXPECT_EQ(StripRootPrefix(c.root, c.path), c.pos) << c.path;

  try {
    // HKLM is a known root name, but the call is for kHKeyCurrentUser, so the function must throw
    // rather than return a position.
    StripRootPrefix(kHKeyCurrentUser, "HKLM\\SOFTWARE\\X");
    FAIL() << "a foreign root name must raise";
  } catch (const ERegistryError& e) {
    EXPECT_EQ(e.Message(), "\"HKLM\\SOFTWARE\\X\" does not match RootKey");
  }
}

TEST(RegistryValueData, OnlyATerminatingZeroIsDropped) {
  using namespace std::string_literals;
  struct Case {
    std::string data, text;
  } cases[] = {
      {"C:\\Program Files\0"s, "C:\\Program Files"},
      {"C:\\Program Files"s, "C:\\Program Files"},  // stored without its zero: nothing lost
      {"\x01\x02\x03"s, "\x01\x02\x03"s},          // binary data
      {"a\0b\0\0"s, "a\0b\0"s},                    // a multi-string keeps its inner zeros
      {"\0"s, ""},
      {""s, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeRegistryText(c.data), c.text);
}

TEST(RegistryValueData, TypesReadAsText) {
  for (uint32_t t : {kRegSz, kRegExpandSz, kRegBinary}) EXPECT_TRUE(IsTextValueType(t, false)) << t;
  EXPECT_FALSE(IsTextValueType(kRegMultiSz, false));
  // REG_MULTI_SZ counts as text only when the caller allows multi-strings.
  EXPECT_TRUE(IsTextValueType(kRegMultiSz, true));
  // Type 4 is not in the text set, whatever allowMultiString says.
  EXPECT_FALSE(IsTextValueType(4, true));  // a number
  EXPECT_FALSE(IsTextValueType(0, true));
}

}  // namespace
}  // namespace setupkit
