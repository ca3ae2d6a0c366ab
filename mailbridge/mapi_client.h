// The registered mail clients and the ways of choosing the Simple MAPI
// library a message goes to.
#pragma once

#include <cstdint>
#include <string>

namespace mailbridge {

// How the library is chosen.
enum TMclConnectKind : std::uint8_t {
  ConnectAutomatic = 0,       // mapi32.dll when the system has Simple MAPI, else the selected client
  ConnectSystemMapi = 1,      // always mapi32.dll
  ConnectSelectedClient = 2,  // always the selected client's library
};

// One mail client registered under HKLM\SOFTWARE\Clients\Mail.
struct TMclMapiClient {
  std::string DisplayName;  // default value of the client's key
  std::string LibraryPath;  // DLLPath with environment references expanded
  std::string KeyName;      // the client's subkey name
  bool Usable = false;      // the library opens and exports all twelve entry points
};

// Raises EMclMapiError "Index is out ot range" (ErrorCode 0) unless
// 0 <= index < count.
void CheckClientIndex(int index, int count);

}  // namespace mailbridge
