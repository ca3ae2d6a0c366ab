// Client discovery and the client library under Wine, against the test
// clients registered in a registry of this process's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "mailbridge/mcl_errors.h"
#include "mailbridge/simple_mapi.h"
#include "testing/mapi/test_mail_clients.h"

namespace mailbridge {
namespace {

namespace tm = ::testing::mapi;

// The messaging subsystem key read by TMclSimpleMapi, written here to set its MAPI and MAPIX
// flags.
const char* const kMessaging = "SOFTWARE\\Microsoft\\Windows Messaging Subsystem";

// With no backslash, npos makes substr return the whole path.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// Finds a module only while it is mapped in this process; the tests use it to show that validation
// and unloading leave nothing behind.
bool ModuleLoaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

class SimpleMapiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // MAPI "1" makes SystemMapiAvailable true, so ConnectAutomatic chooses mapi32.dll.
    tm::WriteRegistryText(HKEY_LOCAL_MACHINE, kMessaging, "MAPI", "1");
    // This folder is what MclE_Env's REG_EXPAND_SZ path expands to.
    SetEnvironmentVariableA("MCL_CLIENT_DIR", FolderOf(tm::RecordingClientPath()).c_str());
    tm::RegisterMailClient("mcla_partial", "Částečný", tm::PartialClientPath());
    tm::RegisterMailClient("MclB_Recorder", "Záznamník", tm::RecordingClientPath());
    tm::RegisterMailClient("MclC_Unresolved", "Nenačitatelný", tm::UnresolvedClientPath());
    tm::RegisterMailClient("MclD_Missing", "Chybějící", "C:\\nowhere\\mcl_none.dll");
    tm::WriteRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail\\MclE_Env", "DLLPath",
                          "%MCL_CLIENT_DIR%\\mcl_recording_client.dll", REG_EXPAND_SZ);
    // The key exists but has no DLLPath, so its library path stays empty and validation fails.
    tm::WriteRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail\\MclF_Empty", "Other", "x");
    // The letter case differs from the key name, so the default is found only through the
    // case-insensitive match.
    tm::SetDefaultMailClient("mclb_RECORDER");  // another letter case
  }
  // A null value deletes the variable.
  void TearDown() override { SetEnvironmentVariableA("MCL_CLIENT_DIR", nullptr); }

  tm::ScratchRegistry registry_;
};

TEST_F(SimpleMapiTest, DiscoveryListsClientsInRegistryOrderWithUsableFlags) {
  // The profiles are written under the Windows NT path, which ProfilesKeyPath picks when the
  // system reports NT.
  tm::WriteRegistryText(HKEY_CURRENT_USER,
                        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles",
                        "DefaultProfile", "Práce");
  for (const char* p : {"Práce", "Doma"})
    tm::WriteRegistryText(HKEY_CURRENT_USER,
                          std::string("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\") + p,
                          "x", "y");
  const std::string dir = FolderOf(tm::RecordingClientPath());
  TMclSimpleMapi mapi;

  const struct {
    const char* key;
    const char* display;
    std::string library;
    bool usable;
  } expected[] = {
      {"mcla_partial", "Částečný", tm::PartialClientPath(), false},
      {"MclB_Recorder", "Záznamník", tm::RecordingClientPath(), true},
      {"MclC_Unresolved", "Nenačitatelný", tm::UnresolvedClientPath(), true},  // its exports are all there
      {"MclD_Missing", "Chybějící", "C:\\nowhere\\mcl_none.dll", false},
      {"MclE_Env", "", dir + "\\mcl_recording_client.dll", true},
      {"MclF_Empty", "", "", false},
  };
  // ASSERT stops the test before the loop could index past the six expected rows.
  ASSERT_EQ(mapi.GetClientCount(), 6);
  for (int i = 0; i < 6; ++i) {
    const TMclMapiClient c = mapi.GetClient(i);
    EXPECT_EQ(c.KeyName, expected[i].key);
    EXPECT_EQ(c.DisplayName, expected[i].display) << c.KeyName;
    EXPECT_EQ(c.LibraryPath, expected[i].library) << c.KeyName;
    EXPECT_EQ(c.Usable, expected[i].usable) << c.KeyName;
    EXPECT_FALSE(ModuleLoaded(expected[i].library)) << "validation left " << c.KeyName << " mapped";
  }
  // "mclb_RECORDER" matches "MclB_Recorder" at index 1, and the selection starts there.
  EXPECT_EQ(mapi.DefaultClient(), 1);
  EXPECT_EQ(mapi.SelectedClient(), 1);
  EXPECT_TRUE(mapi.AnyClientUsable());
  EXPECT_TRUE(mapi.SystemMapiAvailable());
  // The fixture writes no MAPIX value.
  EXPECT_FALSE(mapi.ExtendedMapiInstalled());
  EXPECT_EQ(mapi.ConnectKind(), ConnectAutomatic);
  EXPECT_FALSE(mapi.IsClientLoaded());
  EXPECT_EQ(mapi.DefaultProfile(), "Práce");
  EXPECT_EQ(mapi.ProfileNames(), (std::vector<std::string>{"Doma", "Práce"}));
}

// No fixture is used, so no client is registered. Each case gets a fresh ScratchRegistry, and only
// MAPIX "1" makes a client usable.
TEST(SimpleMapiScan, WithoutMailClientsKey) {
  const struct {
    const char* mapix;
    bool anyUsable;
  } cases[] = {{nullptr, false}, {"1", true}, {"0", false}};
  for (const auto& c : cases) {
    tm::ScratchRegistry registry;
    if (c.mapix) {
      tm::WriteRegistryText(HKEY_LOCAL_MACHINE, kMessaging, "MAPIX", c.mapix);
      tm::WriteRegistryText(HKEY_LOCAL_MACHINE, kMessaging, "MAPIXVER", "1.0.0.1");
    }
    TMclSimpleMapi mapi;
    EXPECT_EQ(mapi.GetClientCount(), 0);
    EXPECT_EQ(mapi.DefaultClient(), -1);
    EXPECT_EQ(mapi.SelectedClient(), -1);
    EXPECT_EQ(mapi.AnyClientUsable(), c.anyUsable);
    // MAPIXVER is written only together with MAPIX, so with no MAPIX it is empty.
    EXPECT_EQ(mapi.ExtendedMapiVersion(), c.mapix ? "1.0.0.1" : "");
    EXPECT_FALSE(mapi.SystemMapiAvailable());
    EXPECT_TRUE(mapi.ProfileNames().empty());
    // No client to choose: a kind that needs one reports the index.
    mapi.SetConnectKind(ConnectSelectedClient);
    // The selection is -1, so GetClientDllName's index check raises before anything is loaded.
    EXPECT_THROW(mapi.LoadClientDll(), EMclMapiError);
  }
}

TEST_F(SimpleMapiTest, LibraryFollowsConnectKindAndSelectionAndIsUnloadedOnChange) {
  const std::string recorder = tm::RecordingClientPath();
  TMclSimpleMapi mapi;
  int unloads = 0;
  // Each unload is counted, and the library must still be loaded while the handler runs.
  mapi.OnBeforeUnload = [&](TMclSimpleMapi& sender) {
    EXPECT_EQ(&sender, &mapi);
    EXPECT_TRUE(sender.IsClientLoaded());  // still there while notified
    ++unloads;
  };

  // Automatic with the system's Simple MAPI: the system library.
  EXPECT_TRUE(mapi.UsesDefaultMapi());
  EXPECT_EQ(mapi.GetClientDllName(), "mapi32.dll");

  mapi.SetConnectKind(ConnectSelectedClient);
  // The selection starts at the default, index 1, the recording client.
  EXPECT_EQ(mapi.GetClientDllName(), recorder);
  mapi.LoadClientDll();
  ASSERT_TRUE(mapi.IsClientLoaded());
  EXPECT_EQ(mapi.ClientLibrary(), GetModuleHandleA(recorder.c_str()));
  // Each slot must hold the same address that GetProcAddress gives for the name at that index.
  for (int e = 0; e < meEntryCount; ++e)
    EXPECT_EQ(mapi.EntryPoint(static_cast<TMclMapiEntry>(e)),
              reinterpret_cast<void*>(GetProcAddress(mapi.ClientLibrary(), kMapiEntryNames[e])));
  mapi.LoadClientDll();  // held: nothing happens
  mapi.SetConnectKind(ConnectSelectedClient);
  mapi.SetSelectedClient(1);  // unchanged: kept
  EXPECT_TRUE(mapi.IsClientLoaded());
  EXPECT_EQ(unloads, 0);

  // -1 and the count, 6, are both out of range; the selection and the loaded library stay.
  for (int bad : {-1, 6}) {
    try {
      mapi.SetSelectedClient(bad);
      ADD_FAILURE() << bad;
    } catch (const EMclMapiError& e) {
      EXPECT_EQ(e.Message(), "Index is out ot range");
    }
  }
  EXPECT_TRUE(mapi.IsClientLoaded());
  EXPECT_EQ(mapi.SelectedClient(), 1);

  // Index 4 resolves to the same file, but a different index still unloads it.
  mapi.SetSelectedClient(4);  // the same file through %MCL_CLIENT_DIR%
  EXPECT_EQ(unloads, 1);
  EXPECT_FALSE(mapi.IsClientLoaded());
  // The file is no longer mapped, so the loader holds no other reference to it.
  EXPECT_FALSE(ModuleLoaded(recorder));
  EXPECT_EQ(mapi.EntryPoint(meMAPISendMail), nullptr);
  mapi.LoadClientDll();
  EXPECT_TRUE(ModuleLoaded(recorder));

  // Changing the kind unloads the client library, and the next load picks the system library.
  mapi.SetConnectKind(ConnectSystemMapi);
  EXPECT_EQ(unloads, 2);
  EXPECT_FALSE(ModuleLoaded(recorder));
  mapi.LoadClientDll();
  char name[MAX_PATH + 1] = {};
  GetModuleFileNameA(mapi.ClientLibrary(), name, MAX_PATH);
  EXPECT_NE(std::string(name).find("mapi32.dll"), std::string::npos) << name;
  EXPECT_NE(mapi.EntryPoint(meMAPISendMail), nullptr);
}

TEST_F(SimpleMapiTest, AutomaticWithoutSystemMapiTakesTheSelectedClient) {
  // MAPI "0" replaces the fixture's "1" before construction, so ConnectAutomatic falls back to the
  // selected client.
  tm::WriteRegistryText(HKEY_LOCAL_MACHINE, kMessaging, "MAPI", "0");
  TMclSimpleMapi mapi;
  EXPECT_FALSE(mapi.UsesDefaultMapi());
  EXPECT_EQ(mapi.GetClientDllName(), tm::RecordingClientPath());
  mapi.SetConnectKind(ConnectSystemMapi);
  EXPECT_TRUE(mapi.UsesDefaultMapi());
}

TEST_F(SimpleMapiTest, LoadFailuresReleaseTheLibraryAndSayWhy) {
  TMclSimpleMapi mapi;
  mapi.SetConnectKind(ConnectSelectedClient);

  // This client lacks one export, so resolution fails after the load and the library is released
  // again.
  mapi.SetSelectedClient(0);  // lacks MAPISendDocuments
  try {
    mapi.LoadClientDll();
    ADD_FAILURE() << "loaded";
  } catch (const EMclMapiError& e) {
    EXPECT_EQ(e.Message(), "Function \"MAPISendDocuments\" is not exported by client");
    EXPECT_EQ(e.ErrorCode(), 0);
  }
  EXPECT_FALSE(mapi.IsClientLoaded());
  EXPECT_FALSE(ModuleLoaded(tm::PartialClientPath()));

  // The unresolved client passes validation but fails the real load; both clients raise
  // fw::EOSError with the same code.
  for (int index : {2, 3}) {  // its import cannot be resolved; its file is missing
    mapi.SetSelectedClient(index);
    try {
      mapi.LoadClientDll();
      ADD_FAILURE() << "loaded " << index;
    } catch (const fw::EOSError& e) {
      // rfind with position 0 checks that the message starts with this text.
      EXPECT_EQ(e.Message().rfind("System Error.  Code: 126.", 0), 0u) << e.Message();
      EXPECT_EQ(e.ErrorCode(), 126u);
    }
    EXPECT_FALSE(mapi.IsClientLoaded());
  }
}

}  // namespace
}  // namespace mailbridge
