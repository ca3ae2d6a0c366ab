/*
 * Simple MAPI client handling for the mail bridge. The constructor scans the registry for the
 * messaging subsystem's flags, the registered mail clients and the user's profiles. Each client's
 * library is checked by mapping it without running its code and looking up every name in
 * kMapiEntryNames. The connect kind and the selected client then choose one library. LoadClientDll
 * loads it under the call guard, places a fence around it and resolves the entry-point table.
 * UnloadClientDll first notifies, then always releases the library, drops the fence and clears the
 * table. Both setters unload on change, so a held library always matches the current choice.
 */
#include "mailbridge/simple_mapi.h"

#include <memory>
#include <type_traits>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"
#include "mailbridge/client_call_guard.h"
#include "mailbridge/mcl_errors.h"
#include "mailbridge/mcl_registry.h"
#include "mailbridge/mcl_sys_info.h"

namespace mailbridge {

// The index of each name equals its TMclMapiEntry value; both ValidateClientDll and LoadClientDll
// walk this array in that order.
const std::array<const char*, meEntryCount> kMapiEntryNames = {
    "MAPIAddress",  "MAPIDeleteMail",  "MAPIDetails", "MAPIFindNext",
    "MAPIFreeBuffer", "MAPILogoff",    "MAPILogon",   "MAPIReadMail",
    "MAPIResolveName", "MAPISaveMail", "MAPISendDocuments", "MAPISendMail",
};

namespace {

const char* const kMessagingKey = "SOFTWARE\\Microsoft\\Windows Messaging Subsystem";
const char* const kMailClientsKey = "SOFTWARE\\Clients\\Mail";

// Null when the module does not export the name.
void* ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

}  // namespace

TMclSimpleMapi::TMclSimpleMapi() { ReadClientRegistry(); }

TMclSimpleMapi::~TMclSimpleMapi() {
  try {
    UnloadClientDll();
  } catch (...) {
    // The library is released even when the notification fails; see UnloadClientDll.
  }
}

void TMclSimpleMapi::ReadClientRegistry() {
  // Each list and default is reset before the scan fills it in again.
  client_list_.clear();
  default_client_ = -1;
  profile_names_.clear();
  default_profile_.clear();

  if (RegistryKeyPresent(HKEY_LOCAL_MACHINE, kMessagingKey)) {
    // Only the exact text "1" sets a flag; "0" or an absent value gives false.
    extended_mapi_installed_ = ReadRegistryText(HKEY_LOCAL_MACHINE, kMessagingKey, "MAPIX", "") == "1";
    system_mapi_available_ = ReadRegistryText(HKEY_LOCAL_MACHINE, kMessagingKey, "MAPI", "") == "1";
    extended_mapi_version_ = ReadRegistryText(HKEY_LOCAL_MACHINE, kMessagingKey, "MAPIXVER", "");
  }
  // The MAPIX flag is the starting value; any client that validates below sets it to true.
  any_client_usable_ = extended_mapi_installed_;

  if (RegistryKeyPresent(HKEY_LOCAL_MACHINE, kMailClientsKey)) {
    const std::string defaultName = ReadRegistryText(HKEY_LOCAL_MACHINE, kMailClientsKey, "", "");
    std::vector<std::string> keys;
    if (ListRegistrySubkeys(HKEY_LOCAL_MACHINE, kMailClientsKey, keys)) {
      // Every subkey gets an entry, so indexes follow the enumeration. A subkey that cannot be
      // opened keeps only its KeyName, with Usable false.
      client_list_.resize(keys.size());
      for (size_t i = 0; i < keys.size(); ++i) {
        TMclMapiClient& client = client_list_[i];
        client.KeyName = keys[i];
        client.Usable = false;
        const std::string clientKey = std::string(kMailClientsKey) + "\\" + keys[i];
        if (!RegistryKeyPresent(HKEY_LOCAL_MACHINE, clientKey)) continue;
        client.DisplayName = ReadRegistryText(HKEY_LOCAL_MACHINE, clientKey, "", "");
        client.LibraryPath = ReadRegistryText(HKEY_LOCAL_MACHINE, clientKey, "DLLPath", "");
        // If expansion fails, the path stays as it was read.
        ExpandEnvironmentText(client.LibraryPath);
        if (ValidateClientDll(client)) any_client_usable_ = true;
      }
      for (size_t i = 0; i < keys.size(); ++i) {
        // Matching ignores letter case and the first match wins; when no subkey matches, the
        // default stays -1.
        if (fw::AnsiSameText(keys[i], defaultName)) {
          default_client_ = static_cast<int>(i);
          break;
        }
      }
      // The selection starts at the default only when the subkeys could be listed; otherwise it
      // stays -1.
      selected_client_ = default_client_;
    }
  }

  const std::string profilesKey = ProfilesKeyPath();
  if (RegistryKeyPresent(HKEY_CURRENT_USER, profilesKey)) {
    default_profile_ = ReadRegistryText(HKEY_CURRENT_USER, profilesKey, "DefaultProfile", "");
    std::vector<std::string> names;
    // The profile list is replaced only when listing succeeds.
    if (ListRegistrySubkeys(HKEY_CURRENT_USER, profilesKey, names)) profile_names_ = std::move(names);
  }
}

std::string TMclSimpleMapi::ProfilesKeyPath() {
  return SystemInfo().SystemIsNT
             ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles"
             : "SOFTWARE\\Microsoft\\Windows Messaging Subsystem\\Profiles";
}

bool TMclSimpleMapi::ValidateClientDll(TMclMapiClient& client) {
  // Cleared first, so every early return leaves the client unusable.
  client.Usable = false;
  // Mapped only: no start-up code runs and the library's own imports stay
  // unresolved, so a broken or hostile client cannot act during the scan.
  struct ModuleRelease {
    void operator()(HMODULE m) const { FreeLibrary(m); }
  };
  // The unique_ptr frees the mapping on every return path, so validation leaves no client mapped.
  std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleRelease> module(
      LoadLibraryExA(client.LibraryPath.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
  if (!module) return false;
  // A single missing export makes the client unusable.
  for (const char* name : kMapiEntryNames)
    if (ExportOf(module.get(), name) == nullptr) return false;
  client.Usable = true;
  return true;
}

TMclMapiClient TMclSimpleMapi::GetClient(int index) const {
  // The check raises before a bad index can reach the vector.
  CheckClientIndex(index, GetClientCount());
  return client_list_[static_cast<size_t>(index)];
}

void TMclSimpleMapi::SetConnectKind(TMclConnectKind kind) {
  // An equal kind returns early, so a held library stays loaded.
  if (kind == connect_kind_) return;
  connect_kind_ = kind;
  UnloadClientDll();
}

void TMclSimpleMapi::SetSelectedClient(int index) {
  // When the check raises, neither the selection nor the loaded library changes.
  CheckClientIndex(index, GetClientCount());
  if (index == selected_client_) return;
  selected_client_ = index;
  UnloadClientDll();
}

bool TMclSimpleMapi::UsesDefaultMapi() const {
  switch (connect_kind_) {
    case ConnectSystemMapi:
      return true;
    case ConnectSelectedClient:
      return false;
    case ConnectAutomatic:
    default:
      return system_mapi_available_;
  }
}

std::string TMclSimpleMapi::GetClientDllName() const {
  if (UsesDefaultMapi()) return kSystemMapiLibrary;
  // A selection of -1 raises here, which is how LoadClientDll reports that no client is chosen.
  CheckClientIndex(selected_client_, GetClientCount());
  return client_list_[static_cast<size_t>(selected_client_)].LibraryPath;
}

void TMclSimpleMapi::LoadClientDll() {
  if (IsClientLoaded()) return;
  const std::string name = GetClientDllName();
  // Loading runs the library's start-up code.
  auto fence = std::make_unique<TClientFence>();
  DWORD code = 0;
  HMODULE module = GuardedClientCall([&] {
    HMODULE loaded = LoadLibraryA(name.c_str());
    // The error code is taken inside the guarded call, before any later system call can overwrite
    // it.
    code = GetLastError();
    return loaded;
  });
  if (module == nullptr) {
    // Without a system error code there is nothing for RaiseLastOSError to describe, so a generic
    // EOSError with code 0 is raised.
    if (code == 0) throw fw::EOSError("A call to an OS function failed", 0);
    fw::RaiseLastOSError(code);
  }
  // The handle is stored before resolution, so the UnloadClientDll below sees a loaded library and
  // releases it.
  client_library_ = module;
  // What the library's start-up code left on this thread goes at once.
  fence->Adopt(module);
  fence->Settle();
  fence_ = std::move(fence);
  for (int i = 0; i < meEntryCount; ++i) {
    void* address = ExportOf(module, kMapiEntryNames[static_cast<size_t>(i)]);
    if (address == nullptr) {
      // Unloading also clears any entries already resolved for earlier names.
      UnloadClientDll();
      throw EMclMapiError::CreateFromResourceFmt(MclTextId::FunctionNotExported, 0,
                                                 kMapiEntryNames[static_cast<size_t>(i)]);
    }
    entry_point_table_[static_cast<size_t>(i)] = address;
  }
}

void TMclSimpleMapi::UnloadClientDll() {
  // Release's destructor runs once NotifyClientUnload returns or throws. The notification
  // therefore still sees the library loaded, and a throwing notification propagates only after the
  // library is gone.
  if (!IsClientLoaded()) return;
  // The library goes whatever the notification does: a failed log-off must
  // not keep a library the next send would no longer match.
  struct Release {
    TMclSimpleMapi& self;
    ~Release() {
      // The library's clean-up code runs here; a crash in it cannot be
      // reported from a destructor, and the library is gone all the same.
      try {
        // FreeLibrary goes through CallClient while fence_ still exists, so the library's clean-up
        // code runs under the same guard as any other call into it.
        self.CallClient([this] { return FreeLibrary(self.client_library_); });
      } catch (const EExternal&) {
      }
      // The fence is dropped only after the library has been freed.
      self.fence_.reset();
      self.client_library_ = nullptr;
      self.entry_point_table_.fill(nullptr);
    }
  } release{*this};
  NotifyClientUnload();
}

void TMclSimpleMapi::NotifyClientUnload() {
  // With no handler set, nothing is called.
  if (OnBeforeUnload) OnBeforeUnload(*this);
}

// These casts return null when no library is loaded, as the table is then cleared.
LPMAPISENDMAIL TMclSimpleMapi::MAPISendMail() const {
  return reinterpret_cast<LPMAPISENDMAIL>(EntryPoint(meMAPISendMail));
}
LPMAPISAVEMAIL TMclSimpleMapi::MAPISaveMail() const {
  return reinterpret_cast<LPMAPISAVEMAIL>(EntryPoint(meMAPISaveMail));
}
LPMAPILOGOFF TMclSimpleMapi::MAPILogoff() const {
  return reinterpret_cast<LPMAPILOGOFF>(EntryPoint(meMAPILogoff));
}

}  // namespace mailbridge
