// A small file read or written whole, with every failure of the system
// reported: a write that the drive refuses halfway (full, read-only) must
// never pass for a written file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The file's bytes; none when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& fileName);

// Creates the file, or empties an existing one, writes the bytes and has the
// system put them on the drive. A file that cannot be created raises
// EFCreateError "Cannot create file <name>"; a write or flush the system
// refuses raises EWriteError "Stream write error" and leaves the file as far
// as it got: the caller decides whether to remove it or put the old bytes
// back.
void WriteWholeFile(const std::string& fileName, std::string_view bytes);

}  // namespace fw
