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

// Open the file (text: appended to when mtfSaveAppend and it exists, else
// created; binary: mtfSaveAppend requires it to exist), call OnSave with
// storage type 3 or 4 and write. Other processes may read the file while
// it is written but not write it. Errors are the file stream's and the
// format's; the file is closed in every case.
void WriteTextFile(TorvCustomMemTable& table, const std::string& fileName, TorvMemTableSaveFlags flags);
void WriteBinaryFile(TorvCustomMemTable& table, const std::string& fileName, TorvMemTableSaveFlags flags);
// Open the file read-only (others may read, not write), call OnLoad with
// storage type 3 or 4 and read.
void ReadTextFile(TorvCustomMemTable& table, const std::string& fileName);
void ReadBinaryFile(TorvCustomMemTable& table, const std::string& fileName);

// Writes PersistentFile through a temporary ".$$$" file that replaces the
// old one in one step (the old one kept under PersistentBackupExt when
// PersistentBackup). Does nothing when not Persistent, without a file
// name, when it already ran during this close, or after a failed load (so
// a partial table never overwrites the file). A failure leaves the old file
// in place and raises; the temporary file may remain.
void WritePersistentFile(TorvCustomMemTable& table);
// Reads PersistentFile when Persistent, named and existing, then moves to
// the first record. A failed read is remembered (see WritePersistentFile)
// and raised.
void ReadPersistentFile(TorvCustomMemTable& table);

// The form writer's side of "Data": true when the property is written
// (StoreDataOnForm); the bytes are the binary format with kFormDataFlags
// when the table is open, none when it is closed.
bool WriteFormData(TorvCustomMemTable& table, fw::TStream& stream);
// The form reader's side: keeps a copy of the bytes from the stream's
// position to its end for the next open.
void ReadFormData(TorvCustomMemTable& table, fw::TStream& stream);
// At open: loads held form data when StoreDataOnForm, and drops it.
void LoadHeldFormData(TorvCustomMemTable& table);

// Renames temp to target, replacing target in one step; false on failure.
bool ReplaceFileWith(const std::string& temp, const std::string& target);

}  // namespace tables
