// The Simple MAPI client library of the mail bridge (Windows only): which
// mail clients the registry lists, which library a message goes to, and that
// library's twelve entry points while it is loaded.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mailbridge/client_call_guard.h"
#include "mailbridge/client_fence.h"
#include "mailbridge/mapi_client.h"
#include "mailbridge/mapi_defs.h"

namespace mailbridge {

// The entry points in their fixed order; the names they are exported under.
enum TMclMapiEntry : int {
  meMAPIAddress,
  meMAPIDeleteMail,
  meMAPIDetails,
  meMAPIFindNext,
  meMAPIFreeBuffer,
  meMAPILogoff,
  meMAPILogon,
  meMAPIReadMail,
  meMAPIResolveName,
  meMAPISaveMail,
  meMAPISendDocuments,
  meMAPISendMail,
  meEntryCount
};
extern const std::array<const char*, meEntryCount> kMapiEntryNames;

// The system's own Simple MAPI library.
inline constexpr const char* kSystemMapiLibrary = "mapi32.dll";

// Scans the registry once when created: the messaging subsystem's flags, the
// mail clients under HKLM\SOFTWARE\Clients\Mail (each checked for the twelve
// entry points without running its code), the default client and the
// current user's messaging profiles. Later loads the library that the
// connect kind and the selected client choose, and keeps it until either
// changes or the object goes; while it is loaded, its code runs only inside
// calls (client_fence.h). Not thread-safe: one thread only.
class TMclSimpleMapi {
 public:
  // Kind ConnectAutomatic, then the scan. Registry errors of the scan
  // propagate.
  TMclSimpleMapi();
  // Unloads the library (errors of the unload notification are swallowed:
  // nothing may escape a destructor).
  virtual ~TMclSimpleMapi();
  TMclSimpleMapi(const TMclSimpleMapi&) = delete;
  TMclSimpleMapi& operator=(const TMclSimpleMapi&) = delete;

  // --- the scan's results, fixed for the object's life
  const std::vector<TMclMapiClient>& ClientList() const { return client_list_; }
  int GetClientCount() const { return static_cast<int>(client_list_.size()); }
  // A copy of a client. Raises "Index is out ot range" unless 0 <= index < count.
  TMclMapiClient GetClient(int index) const;
  int DefaultClient() const { return default_client_; }  // -1: none
  // Some way of sending exists: MAPIX is "1" or a registered client is usable.
  bool AnyClientUsable() const { return any_client_usable_; }
  bool ExtendedMapiInstalled() const { return extended_mapi_installed_; }  // MAPIX = "1"
  const std::string& ExtendedMapiVersion() const { return extended_mapi_version_; }
  bool SystemMapiAvailable() const { return system_mapi_available_; }  // MAPI = "1"
  const std::string& DefaultProfile() const { return default_profile_; }
  const std::vector<std::string>& ProfileNames() const { return profile_names_; }

  // --- the choice of library
  TMclConnectKind ConnectKind() const { return connect_kind_; }
  // Stores a different kind and unloads the library; an equal kind does
  // nothing.
  void SetConnectKind(TMclConnectKind kind);
  int SelectedClient() const { return selected_client_; }
  // Raises "Index is out ot range" unless 0 <= index < count (also for the
  // current index); a different index is stored and the library unloaded.
  void SetSelectedClient(int index);
  // True for ConnectSystemMapi, false for ConnectSelectedClient, and
  // SystemMapiAvailable for ConnectAutomatic.
  bool UsesDefaultMapi() const;
  // "mapi32.dll" when UsesDefaultMapi, else the selected client's library.
  // Raises "Index is out ot range" when no client is selected.
  std::string GetClientDllName() const;

  // --- the loaded library
  bool IsClientLoaded() const { return client_library_ != nullptr; }
  HMODULE ClientLibrary() const { return client_library_; }
  // Loads GetClientDllName and resolves the twelve entry points; nothing when
  // a library is held. A library that does not load raises fw::EOSError
  // ("System Error.  Code: N." and the system's text); a missing entry point
  // unloads the library and raises EMclMapiError "Function "<name>" is not
  // exported by client". A crash in the library's start-up code raises
  // EAccessViolation (client_call_guard.h), as in any call into a client.
  void LoadClientDll();
  // Calls NotifyClientUnload, releases the library and clears the entry
  // points; nothing when no library is held.
  void UnloadClientDll();

  // The entry point's address in the loaded library; null when none is.
  void* EntryPoint(TMclMapiEntry entry) const { return entry_point_table_[entry]; }
  LPMAPISENDMAIL MAPISendMail() const;
  LPMAPISAVEMAIL MAPISaveMail() const;
  LPMAPILOGOFF MAPILogoff() const;

  // Called before the loaded library is released.
  std::function<void(TMclSimpleMapi& sender)> OnBeforeUnload;

 protected:
  // Runs just before the library goes: calls OnBeforeUnload when set.
  virtual void NotifyClientUnload();

  // The result of call(), a call into the loaded library, under the guard
  // (client_call_guard.h, whose requirements call() meets); afterwards,
  // returned or faulted, nothing the library left on this thread runs its
  // code (client_fence.h).
  template <typename Call>
  auto CallClient(Call&& call) {
    if (!fence_) return GuardedClientCall(call);
    return fence_->Call([&] { return GuardedClientCall(call); });
  }

  // The current user's messaging profiles key for this system.
  static std::string ProfilesKeyPath();
  // Sets client.Usable: the library opens without running its code and
  // exports all twelve entry points. Returns it.
  static bool ValidateClientDll(TMclMapiClient& client);

 private:
  void ReadClientRegistry();

  bool any_client_usable_ = false;
  std::vector<TMclMapiClient> client_list_;  // in the registry's enumeration order
  TMclConnectKind connect_kind_ = ConnectAutomatic;
  HMODULE client_library_ = nullptr;  // owned: released by UnloadClientDll
  std::unique_ptr<TClientFence> fence_;  // around client_library_ while it is held
  int default_client_ = -1;
  std::string default_profile_;
  std::array<void*, meEntryCount> entry_point_table_{};  // all null while no library is held
  bool extended_mapi_installed_ = false;
  std::string extended_mapi_version_;
  std::vector<std::string> profile_names_;
  int selected_client_ = -1;
  bool system_mapi_available_ = false;
};

}  // namespace mailbridge
