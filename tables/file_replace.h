// Saving a file so that a failed save loses nothing: a replacing save
// writes beside the file and takes its place only when the whole write
// succeeded; an appending save cuts the file back when it fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fw {
class TStream;
}

namespace tables {

// Renames temp to target, replacing target in one step; false on failure.
bool ReplaceFileWith(const std::string& temp, const std::string& target);

// The name a replacing save of `target` writes first: target with the
// extension ".$$$", or, when that is target's own name or `avoid` (a
// backup's), a longer name ending in ".$$$".
std::string TemporaryFileFor(const std::string& target, const std::string& avoid);

// Creates a temporary file beside target, lets `write` fill it, then puts
// it in target's place. With a backup name other than target's own, the
// previous target is kept under it (a backup there before is deleted).
// A failure of `write` or of the replace raises, removes the temporary
// file and leaves target as it was; failures of the backup's delete and
// rename are not reported.
void WriteFileReplacing(const std::string& target, const std::string& backup,
                        const std::function<void(fw::TStream&)>& write);

// Opens the existing target for reading and writing (others may read it
// while it is written), positions it at its end and lets `write` add to it,
// passing the length it had. A failure of `write` cuts the file back to that
// length and raises. The open's failure is the file stream's EFOpenError.
void WriteFileAppending(const std::string& target, const std::function<void(fw::TStream&, std::int64_t)>& write);

}  // namespace tables
