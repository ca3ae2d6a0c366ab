// The table's files: saving to and loading from a named file in either
// format, the persistent file written on close and read on open, and the
// form's "Data" property.
#pragma once

#include <string>

#include "tables/mem_table.h"

namespace fw {
class TStream;
}

namespace tables {

// The flags the form's "Data" property is written with (3385).
inline constexpr TorvMemTableSaveFlags kFormDataFlags =
    SaveFlag(mtfSaveData) | SaveFlag(mtfSaveNonVisible) | SaveFlag(mtfSaveBlobs) | SaveFlag(mtfSaveDef) |
    SaveFlag(mtfSaveFiltered) | SaveFlag(mtfSaveIgnoreRange) | SaveFlag(mtfSaveIgnoreMasterDetail);

// Save the table into the file (text: appended to when mtfSaveAppend and it
// exists, else replaced; binary: mtfSaveAppend requires it to exist): call
// OnSave with storage type 3 or 4 and the stream, then write. A replacing
// save writes a temporary file of its own beside the file and puts it in
// its place only when the whole save succeeded (see WriteFileReplacing:
// links followed, permissions and attributes kept, a read-only file
// refused); an appending one cuts the file back when it fails. So a failed
// save raises (the file stream's and the format's errors) and leaves the
// file as it was, except where no temporary file can be made beside it (a
// folder the user may not write): there the file is created anew in place,
// and a save failing part way leaves it cut. Other processes may read an
// appended file while it is written but not write it.
void WriteTextFile(TorvCustomMemTable& table, const std::string& fileName, TorvMemTableSaveFlags flags);
void WriteBinaryFile(TorvCustomMemTable& table, const std::string& fileName, TorvMemTableSaveFlags flags);
// Open the file read-only (others may read, not write), call OnLoad with
// storage type 3 or 4 and read.
void ReadTextFile(TorvCustomMemTable& table, const std::string& fileName);
void ReadBinaryFile(TorvCustomMemTable& table, const std::string& fileName);

// Writes PersistentFile through a temporary file (".$$$", or another free
// name, never the backup's) that replaces the old one in one step, the old
// one kept under PersistentBackupExt when PersistentBackup; a text file
// always with its header, which its reader expects. Every record of the
// storage is written, whatever the table's filter, range, master/detail
// link and status selection hide. The file is the one PersistentFile
// reached when the table opened (a relative name from the folder current
// then), while the name stays as it was. Does nothing when not Persistent,
// without a file name, when it already ran during this close, or after a
// load that failed or that LoadLimit stopped (so a partial table never
// overwrites the file); such a table raises EMemTableError instead, file
// and records kept, when the storage holds what the file lacks: changes
// since the load, or records the storage held before it. A file written at
// an owner's close that was then refused, or during this close by another
// table on the storage keeping it with the same format and options, is not
// written again while the storage is unchanged since (its backup keeps the
// file from before). A failure leaves the old file in place, removes the
// temporary file and raises; so does a folder where no temporary file can
// be made.
void WritePersistentFile(TorvCustomMemTable& table);
// Raises what WritePersistentFile raises for a table whose load failed or
// was stopped by LoadLimit; nothing else is checked or done.
void CheckPersistentChangesSaved(TorvCustomMemTable& table);
// Reads PersistentFile when Persistent, named and existing, then moves to
// the first record; not when the storage still holds what this table or
// another table on the storage last read from that file or wrote to it,
// under whatever name (an attached table's records stay in a storage the
// other tables keep open). A relative name means, until the close, the
// file it reaches now.
// A failed read is remembered (see
// WritePersistentFile) and raised; a read that LoadLimit stopped is
// remembered too.
void ReadPersistentFile(TorvCustomMemTable& table);

// The form writer's side of "Data": true when the property is written
// (StoreDataOnForm); the bytes are the binary format with kFormDataFlags
// (and no status selection) when the table is open, none when it is closed.
bool WriteFormData(TorvCustomMemTable& table, fw::TStream& stream);
// The form reader's side: keeps a copy of the bytes from the stream's
// position to its end for the next open.
void ReadFormData(TorvCustomMemTable& table, fw::TStream& stream);
// At open: loads held form data when StoreDataOnForm, and drops it.
void LoadHeldFormData(TorvCustomMemTable& table);

}  // namespace tables
