// The table's binary format: field and index definitions and records (with
// their older versions on request) as a tagged value stream. The writer
// writes version 251; the reader takes versions 100 to 251 and refuses others.
#pragma once

#include "tables/mem_table.h"

namespace fw {
class TStream;
}

namespace tables {

// The format version the writer writes.
inline constexpr int kBinaryFormatVersion = 251;

// Writes at the stream's position. With mtfSaveDeltas every version of each
// record is written, newest first.
// REQUIRES: an open table.
void WriteBinaryFormat(TorvCustomMemTable& table, fw::TStream& stream, TorvMemTableSaveFlags flags);

// Reads from the stream's position into the table's storage: the first
// block and every block appended after it (mtfSaveAppend writes one per
// save). A file with field definitions rebuilds the table's fields; without
// them the values must match every field of the table in field order. An
// appended block's records go into the same fields, so its definitions,
// when it has any, must name them in their order with their types and
// sizes. Raises EReadError ("Invalid stream format", also for bytes after
// the last block that begin none; "Invalid property value"; "Stream read
// error") and EMemTableError ("Unknown field type (%s)", "Unknown file
// version (%d)" for a version outside 100..251, "Appended records do not
// match the table's fields (%s)"); records read before a failure stay.
void ReadBinaryFormat(TorvCustomMemTable& table, fw::TStream& stream);

// The same for a file written with these flags: without definitions in the
// file, the values are those of the fields the flags select.
void ReadBinaryFormatWrittenWith(TorvCustomMemTable& table, fw::TStream& stream, TorvMemTableSaveFlags flags);

}  // namespace tables
