// mcl_mapi_register.exe: registers the test mail clients in the registry of
// the Wine prefix it runs in, for tests whose mail goes out from another
// process (vamblo.exe). Idempotent: parallel runs write the same values.
//
//   mcl_mapi_register.exe               register, recording client the default
//   mcl_mapi_register.exe --no-default  register, leave the default alone
//   mcl_mapi_register.exe --unregister  remove the test clients; clear the
//                                       default if it names one of them
//
// Under HKLM\SOFTWARE\Clients\Mail (default value: display name; DLLPath: the
// library beside this program):
//   MclTestRecorder    "Mcl Test Recorder"    mcl_recording_client.dll
//   MclTestPartial     "Mcl Test Partial"     mcl_partial_client.dll
//   MclTestUnresolved  "Mcl Test Unresolved"  mcl_unresolved_client.dll
// and HKLM\SOFTWARE\Microsoft\Windows Messaging Subsystem MAPI = "1", so the
// system library mapi32.dll forwards to the default client. Exit code 0 on
// success, 1 on a registry failure (written to stderr).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kMailKey = "SOFTWARE\\Clients\\Mail";

struct TestClient {
  const char* key;
  const char* display;
  const char* library;
};
const TestClient kClients[] = {
    {"MclTestRecorder", "Mcl Test Recorder", "mcl_recording_client.dll"},
    {"MclTestPartial", "Mcl Test Partial", "mcl_partial_client.dll"},
    {"MclTestUnresolved", "Mcl Test Unresolved", "mcl_unresolved_client.dll"},
};

bool WriteText(const std::string& key, const char* name, const std::string& value) {
  HKEY handle;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot create HKLM\\%s\n", key.c_str());
    return false;
  }
  const LONG rc = RegSetValueExA(handle, name, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
  if (rc != ERROR_SUCCESS) std::fprintf(stderr, "cannot write HKLM\\%s\\%s\n", key.c_str(), name ? name : "");
  return rc == ERROR_SUCCESS;
}

std::string OwnFolder() {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string CurrentDefault() {
  char value[256] = {};
  DWORD size = sizeof value - 1;
  HKEY handle;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailKey, 0, KEY_READ, &handle) != ERROR_SUCCESS) return "";
  DWORD type = 0;
  if (RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
      ERROR_SUCCESS)
    value[0] = '\0';
  RegCloseKey(handle);
  return value;
}

int Unregister() {
  const std::string current = CurrentDefault();
  for (const TestClient& c : kClients) {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kMailKey) + "\\" + c.key).c_str());
    if (lstrcmpiA(current.c_str(), c.key) == 0) {
      HKEY handle;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailKey, 0, KEY_WRITE, &handle) == ERROR_SUCCESS) {
        RegDeleteValueA(handle, nullptr);
        RegCloseKey(handle);
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool makeDefault = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--unregister") == 0) return Unregister();
    if (std::strcmp(argv[i], "--no-default") == 0) {
      makeDefault = false;
    } else {
      std::fprintf(stderr, "usage: mcl_mapi_register [--no-default | --unregister]\n");
      return 2;
    }
  }
  const std::string folder = OwnFolder();
  bool ok = true;
  for (const TestClient& c : kClients) {
    const std::string key = std::string(kMailKey) + "\\" + c.key;
    ok = WriteText(key, nullptr, c.display) && ok;
    ok = WriteText(key, "DLLPath", folder + c.library) && ok;
  }
  ok = WriteText("SOFTWARE\\Microsoft\\Windows Messaging Subsystem", "MAPI", "1") && ok;
  if (makeDefault) ok = WriteText(kMailKey, nullptr, "MclTestRecorder") && ok;
  return ok ? 0 : 1;
}
