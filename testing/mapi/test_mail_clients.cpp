/*
 * Implements the helpers that let tests register the test mail clients and read back what they
 * record. ScratchRegistry creates two keys under the real HKCU and uses RegOverridePredefKey to
 * point this process's HKLM and HKCU at them. WriteRegistryText, RegisterMailClient and
 * SetDefaultMailClient write through those predefined roots, so they land in the scratch keys
 * while a ScratchRegistry lives. RecordingSession reaches the recording client only through the
 * MCL_MAPI_RECORD, MCL_MAPI_RESULT, MCL_MAPI_CRASH and MCL_MAPI_LEAVE environment variables, which
 * this process and the children it starts see. It reads the record file back with ReadFileBytes.
 * Both destructors undo their setup and delete what they created.
 */
#include "testing/mapi/test_mail_clients.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "framework/core/win_handle.h"
#include "testing/wine_path.h"

namespace testing::mapi {

namespace {

// Deletes a key with everything under it.
void DeleteKeyTree(HKEY root, const std::string& path) {
  // RegDeleteKeyA removes only a key without subkeys, so the children are deleted first, depth
  // first, before the key itself.
  HKEY opened;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &opened) == ERROR_SUCCESS) {
    fw::TRegKey key(opened);
    std::vector<std::string> children;
    char name[256];
    // Enumeration stops at the first failure: ERROR_NO_MORE_ITEMS at the end, or a name that does
    // not fit the 256-byte buffer.
    for (DWORD i = 0;; ++i) {
      DWORD length = sizeof name;
      if (RegEnumKeyExA(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      // The names are collected before any deletion, because deleting subkeys during the
      // enumeration would shift the indexes it walks.
      children.emplace_back(name, length);
    }
    // The parent handle is closed before the recursion and the final delete, so no handle to it
    // stays open while its subtree goes.
    key.Reset();
    for (const std::string& child : children) DeleteKeyTree(root, path + "\\" + child);
  }
  // This runs even when the key could not be opened, and its result is ignored, so a missing key
  // is no error.
  RegDeleteKeyA(root, path.c_str());
}

// Opens the key or creates it, with all access, and returns an owning handle; it throws instead of
// returning an invalid one.
fw::TRegKey CreateKey(HKEY root, const std::string& path) {
  HKEY key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    throw std::runtime_error("cannot create key " + path);
  return fw::TRegKey(key);
}

}  // namespace

std::string RecordingClientPath() { return WinePath(MCL_RECORDING_CLIENT_FILE); }
std::string PartialClientPath() { return WinePath(MCL_PARTIAL_CLIENT_FILE); }
std::string UnresolvedClientPath() { return WinePath(MCL_UNRESOLVED_CLIENT_FILE); }
std::string RegistrarPath() { return WinePath(MCL_MAPI_REGISTRAR_FILE); }

// The process id and tick count make the scratch path differ between processes and between
// successive instances.
ScratchRegistry::ScratchRegistry() {
  path_ = "Software\\MclMapiTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(GetTickCount());
  bool ok = false;
  {
    // Both keys are created under the real HKCU before any override, so the scratch tree stays
    // outside the redirected view it backs.
    const fw::TRegKey machine = CreateKey(HKEY_CURRENT_USER, path_ + "\\Machine");
    const fw::TRegKey user = CreateKey(HKEY_CURRENT_USER, path_ + "\\User");
    // The override keeps its own duplicates of the handles.
    ok = RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine.Get()) == ERROR_SUCCESS &&
         RegOverridePredefKey(HKEY_CURRENT_USER, user.Get()) == ERROR_SUCCESS;
  }
  // Either override may already have succeeded, so both are reset before the half-made tree is
  // deleted.
  if (!ok) {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    DeleteKeyTree(HKEY_CURRENT_USER, path_);
    throw std::runtime_error("cannot redirect the registry roots");
  }
}

// The roots are restored first; otherwise HKEY_CURRENT_USER would still mean the scratch User key
// and path_ could not be found to delete.
ScratchRegistry::~ScratchRegistry() {
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  DeleteKeyTree(HKEY_CURRENT_USER, path_);
}

void WriteRegistryText(HKEY root, const std::string& key, const std::string& name,
                       const std::string& value, DWORD type) {
  // The size includes the terminating NUL, as REG_SZ data expects; "abc" writes 4 bytes. The
  // temporary key handle closes at the end of the statement.
  const LONG rc = RegSetValueExA(CreateKey(root, key).Get(), name.empty() ? nullptr : name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
  if (rc != ERROR_SUCCESS) throw std::runtime_error("cannot write " + key + "\\" + name);
}

void RegisterMailClient(const std::string& keyName, const std::string& displayName,
                        const std::string& dllPath) {
  const std::string key = "SOFTWARE\\Clients\\Mail\\" + keyName;
  WriteRegistryText(HKEY_LOCAL_MACHINE, key, "", displayName);
  WriteRegistryText(HKEY_LOCAL_MACHINE, key, "DLLPath", dllPath);
}

void SetDefaultMailClient(const std::string& keyName) {
  WriteRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail", "", keyName);
}

// The buffer is zeroed so that a failing GetTempPathA leaves an empty folder. The returned folder
// ends in a backslash, so the name is appended directly.
RecordingSession::RecordingSession(int result) {
  char folder[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, folder);
  path_ = std::string(folder) + "mcl_mapi_record_" + std::to_string(GetCurrentProcessId()) + "_" +
          std::to_string(GetTickCount()) + ".txt";
  DeleteFileA(path_.c_str());
  SetEnvironmentVariableA("MCL_MAPI_RECORD", path_.c_str());
  // MCL_MAPI_RESULT is always set, so even the default result 0 is explicit to the client.
  SetResult(result);
}

// All four variables are cleared, so a later session or child process starts without a crash,
// leftover list or result from this one.
RecordingSession::~RecordingSession() {
  SetEnvironmentVariableA("MCL_MAPI_RECORD", nullptr);
  SetEnvironmentVariableA("MCL_MAPI_RESULT", nullptr);
  SetEnvironmentVariableA("MCL_MAPI_CRASH", nullptr);
  SetEnvironmentVariableA("MCL_MAPI_LEAVE", nullptr);
  DeleteFileA(path_.c_str());
}

// Passing nullptr removes the variable rather than setting it to an empty value; SetLeftovers does
// the same for an empty list.
void RecordingSession::SetCrash(bool crash) { SetEnvironmentVariableA("MCL_MAPI_CRASH", crash ? "1" : nullptr); }

void RecordingSession::SetLeftovers(const std::string& list) {
  SetEnvironmentVariableA("MCL_MAPI_LEAVE", list.empty() ? nullptr : list.c_str());
}

void RecordingSession::SetResult(int result) {
  SetEnvironmentVariableA("MCL_MAPI_RESULT", std::to_string(result).c_str());
}

std::string RecordingSession::Record() const { return ReadFileBytes(path_); }

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing::mapi
