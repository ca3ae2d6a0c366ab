// The table's comma-separated text format: an optional definition block,
// a header line of display names and one line per record.
#pragma once

#include "tables/mem_table.h"

namespace fw {
class TStream;
}

namespace tables {

// Writes the table's records (and, with mtfSaveDef, its definitions) at
// the stream's position, with the fixed number and date settings unless
// mtfSaveInLocalFormat. Floats and currency carry every digit they need to
// read back as the same double (their text on screen keeps 15). A record of
// one null column is a lone field delimiter, since the reader skips empty
// lines. Raises EMemTableError "Saving deltas is supported
// only in binary format." for mtfSaveDeltas before anything is written, and
// when a value holds a delimiter that no quote character protects.
// REQUIRES: an open table.
void WriteTextFormat(TorvCustomMemTable& table, fw::TStream& stream, TorvMemTableSaveFlags flags);

// Reads text from the stream's position to its end into the table,
// appending records (a definition block closes the table, rebuilds its
// fields and reopens it). Records read before a failure stay.
// REQUIRES: an open table, unless the text begins with definitions.
void ReadTextFormat(TorvCustomMemTable& table, fw::TStream& stream);

}  // namespace tables
