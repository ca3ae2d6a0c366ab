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

// Where no temporary file can be made beside the target (a folder the user
// may not write), a replacing save either writes the target in place, as a
// plain save creating it anew would, or fails keeping the target whole.
enum class TorvNoTemporary { WriteInPlace, Fail };

// Creates a temporary file of its own beside target (the first free name of
// target with the extension ".$$$", then target + ".1.$$$", ...; never
// target's own name nor `backup`, never a name anything holds already), lets
// `write` fill it, then puts it in target's place. A symbolic link at target
// is followed: the file it names is replaced and the link kept; links that
// lead to no file name (a loop) raise EFCreateError "Cannot create file
// <target>" and stay as they are. The new file takes the replaced one's
// permissions (natively) or attributes (Windows), and, where the system
// lets it, its owner. With a backup name other than
// target's own, the previous file is kept under it (a backup there before is
// deleted); failures of the backup's delete and rename are not reported.
// A target the user may not write (read-only) raises EFCreateError "Cannot
// create file <target>" before `write` runs. A failure of `write` or of the
// replace raises, removes the temporary file and leaves target as it was.
// Files the save did not create are never written or removed.
void WriteFileReplacing(const std::string& target, const std::string& backup,
                        const std::function<void(fw::TStream&)>& write,
                        TorvNoTemporary noTemporary = TorvNoTemporary::Fail);

// Opens the existing target for reading and writing (others may read it
// while it is written), positions it at its end and lets `write` add to it,
// passing the length it had. A failure of `write` cuts the file back to that
// length and raises. The open's failure is the file stream's EFOpenError.
void WriteFileAppending(const std::string& target, const std::function<void(fw::TStream&, std::int64_t)>& write);

}  // namespace tables
