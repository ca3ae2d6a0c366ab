// Optional texts handed to the operating system or a mail client: an empty
// text goes as no text at all.
#pragma once

#include <string>

namespace mailbridge {

// The text's zero-terminated characters, or nullptr when it is empty. The
// pointer lives as long as text is neither changed nor destroyed; the
// receiver is trusted not to write through it (the mail interface declares
// its texts writable).
inline char* TextOrNull(const std::string& text) {
  return text.empty() ? nullptr : const_cast<char*>(text.c_str());
}

}  // namespace mailbridge
