// The registry reads against the Wine prefix's registry. Values are written
// under a key of this process's own; the Program Files value is changed only
// in a private copy of HKEY_LOCAL_MACHINE (the predefined key overridden for
// this process), so parallel tests never see it missing.
#include "setupkit/mcl_registry_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>

#include "setupkit/registry_error.h"

namespace setupkit {
namespace {

using namespace std::string_literals;

const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// The process id in the key name keeps test processes that run in parallel from sharing one
// scratch key.
std::string ScratchKey() { return "Software\\SetupKitTest\\" + std::to_string(GetCurrentProcessId()); }

class RegistryRead : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scratch key is created fresh for each test, and the handle stays open for Set and for
    // overriding HKEY_LOCAL_MACHINE.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ScratchKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    // Passing nullptr restores the real HKEY_LOCAL_MACHINE for this process, whether or not the
    // test overrode it.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(key_);
    // The whole scratch tree is deleted, including any CurrentVersion subkey that a test created
    // under the overridden root.
    SHDeleteKeyA(HKEY_CURRENT_USER, ScratchKey().c_str());
  }
  void Set(const char* name, DWORD type, const std::string& data) {
    // Writes exactly data.size() bytes, so any terminating zero must already be in the string;
    // this is how the tests store values both with and without one.
    ASSERT_EQ(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
};

TEST_F(RegistryRead, ProgramFilesDirIsThePrefixFolderAndEmptyWhenMissing) {
  char expected[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, expected, CSIDL_PROGRAM_FILES, FALSE));
  // The expected folder comes from the shell's Program Files folder, so the test follows whatever
  // prefix it runs in.
  EXPECT_EQ(ReadProgramFilesDir(), expected);
  EXPECT_FALSE(ReadProgramFilesDir().empty());

  // From here on HKEY_LOCAL_MACHINE is the scratch key for this process only.
  ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, key_), ERROR_SUCCESS);
  // The scratch key has no SOFTWARE subkey yet, so opening the key fails and the read falls back
  // to the empty default.
  EXPECT_EQ(ReadProgramFilesDir(), "");  // no key at all
  HKEY cv = nullptr;
  // Because of the override, this creates the CurrentVersion path inside the scratch key, not in
  // the real machine hive.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersion, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &cv, nullptr),
            ERROR_SUCCESS);
  const std::string folder = "D:\\Programy\\Účetnictví";
  // The size includes the terminating zero, as the registry usually stores strings;
  // DecodeRegistryText drops it again.
  RegSetValueExA(cv, "ProgramFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>(folder.size() + 1));
  EXPECT_EQ(ReadProgramFilesDir(), folder);
  RegDeleteValueA(cv, "ProgramFilesDir");
  EXPECT_EQ(ReadProgramFilesDir(), "");  // deleted: empty, nothing raised
  const DWORD number = 7;
  // A REG_DWORD fails the type check, which always throws; ReadRegistryTextOr swallows the
  // exception.
  RegSetValueExA(cv, "ProgramFilesDir", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  EXPECT_EQ(ReadProgramFilesDir(), "");  // a number: empty, nothing raised
  RegCloseKey(cv);
}

TEST_F(RegistryRead, ValueTypesAndTheirText) {
  // The suffix s keeps the explicit terminating zero as part of the stored data.
  Set("sz", REG_SZ, "Příjemce\0"s);
  Set("sznozero", REG_SZ, "abc"s);
  Set("expand", REG_EXPAND_SZ, "%TEMP%\\x\0"s);
  Set("binary", REG_BINARY, "\x01\x02\x03"s);
  // A multi-string ends with a double zero; only the last one is dropped on reading.
  Set("multi", REG_MULTI_SZ, "a\0b\0\0"s);
  Set("empty", REG_SZ, ""s);
  struct Case {
    const char* name;
    bool allowMulti;
    std::string text;
  } cases[] = {
      {"sz", false, "Příjemce"},
      {"sznozero", false, "abc"},  // stored without its zero: the last letter stays
      {"expand", false, "%TEMP%\\x"},
      {"binary", false, "\x01\x02\x03"},
      {"multi", true, "a\0b\0"s},
      {"empty", false, ""},
  };
  for (const Case& c : cases) {
    // value starts non-empty to show that a successful read replaces it rather than appending to
    // it.
    std::string value = "old";
    // raiseOnError is true here, so any failure would throw and break the test instead of
    // returning false.
    EXPECT_TRUE(QueryRegistryText(HKEY_CURRENT_USER, ScratchKey(), c.name, c.allowMulti, value, true)) << c.name;
    EXPECT_EQ(value, c.text) << c.name;
  }
  // The same through a path that names its root.
  std::string value;
  // The root named in the path matches the root argument, so the root name and the "\" after it
  // are stripped before the key is opened.
  EXPECT_TRUE(TryReadRegistryText(HKEY_CURRENT_USER, "HKEY_CURRENT_USER\\" + ScratchKey(), "sz", value, true));
  EXPECT_EQ(value, "Příjemce");
  // A single leading "\" is skipped before the key is opened.
  EXPECT_EQ(ReadRegistryTextOr(HKEY_CURRENT_USER, "\\" + ScratchKey(), "sz", "x"), "Příjemce");
}

TEST_F(RegistryRead, FailuresRaiseOrFallBack) {
  const DWORD number = 1;
  // The four bytes of the number are passed through a string so that the same Set helper can store
  // them.
  Set("dword", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number));
  // Read through TryReadRegistryText, multi-strings are not allowed, so this value counts as the
  // wrong kind.
  Set("multi", REG_MULTI_SZ, "a\0\0"s);
  const std::string key = ScratchKey();
  const std::string missing = key + "\\Missing";
  struct Case {
    std::string path, name;
    std::string message;  // empty: no error without raiseOnError
    bool raisesAlways;
  } cases[] = {
      {missing, "x", "Unable to open key \"HKEY_CURRENT_USER\\" + missing + "\" for read", false},
      {key, "none", "Unable to open key \"HKEY_CURRENT_USER\\" + key + "\" and access value \"none\"", false},
      {key, "dword", "\"HKEY_CURRENT_USER\\" + key + "\\dword\" is of wrong kind or size", true},
      {key, "multi", "\"HKEY_CURRENT_USER\\" + key + "\\multi\" is of wrong kind or size", true},
      {"HKLM\\" + key, "x", "\"HKLM\\" + key + "\" does not match RootKey", true},
  };
  for (const Case& c : cases) {
    std::string value = "old";
    try {
      // The first pass uses raiseOnError true, so every case must throw, and the message is
      // compared exactly.
      TryReadRegistryText(HKEY_CURRENT_USER, c.path, c.name, value, true);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ERegistryError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // Wrong kind and root mismatch throw even without raiseOnError, while open and access failures
    // return false and leave value empty.
    if (c.raisesAlways) {
      EXPECT_THROW(TryReadRegistryText(HKEY_CURRENT_USER, c.path, c.name, value, false), ERegistryError) << c.name;
    } else {
      EXPECT_FALSE(TryReadRegistryText(HKEY_CURRENT_USER, c.path, c.name, value, false)) << c.name;
      EXPECT_EQ(value, "") << c.name;
    }
    // ReadRegistryTextOr returns the fallback for every one of these failures, whether or not they
    // throw.
    EXPECT_EQ(ReadRegistryTextOr(HKEY_CURRENT_USER, c.path, c.name, "fallback"), "fallback") << c.name;
  }
  std::string value;
  try {
    // An unknown root handle passes the prefix strip, because the path names no root, and then
    // fails to open; the message shows the handle in "$" hex form.
    TryReadRegistryText(reinterpret_cast<HKEY>(0x1234), "x", "y", value, true);
    ADD_FAILURE();
  } catch (const ERegistryError& e) {
    EXPECT_EQ(e.Message(), "Unable to open key \"$00001234\\x\" for read");
  }
}

}  // namespace
}  // namespace setupkit
