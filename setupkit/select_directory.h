// The folder dialog that takes the select-directory options: the shell's
// folder browser, with an edit box for naming a folder that does not exist
// yet when creating is allowed, and the creation of such a folder on OK,
// asked first when so wished.
#pragma once

#include <cstdint>
#include <string>

namespace setupkit {

// Options of the folder dialog (a bit set).
enum TSelectDirOpt : uint8_t {
  sdAllowCreate = 1,     // a folder that does not exist may be named
  sdPerformCreate = 2,   // ... and is created on OK
  sdPrompt = 4,          // ... after the user agreed to it
};

// Lets the user pick a folder, starting at `directory` when it exists:
// true with `directory` set to the chosen folder (without a trailing "\",
// a drive root keeps it); false, with `directory` unchanged, when the user
// cancels. `options` holds TSelectDirOpt bits; helpContext not 0 adds a Help
// button. A folder the user declines to create keeps the dialog open; one
// that cannot be created is returned all the same, for the caller to find
// missing.
bool SelectDirectory(std::string& directory, uint8_t options, int helpContext);

}  // namespace setupkit
