// Fuzz target for the text format reader: any bytes, read into a table with
// a few fields or as a file carrying its own definitions, must load or fail
// with one of the system's exceptions, never crash.
#include <cstddef>
#include <cstdint>

#include "framework/core/exceptions.h"
#include "framework/core/streams.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  fw::TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<std::int32_t>(size));
  stream.SetPosition(0);
  tables::TorvMemTable table;
  table.AddField<fw::TIntegerField>("ID");
  table.AddField<fw::TStringField>("Name", 20);
  table.AddField<fw::TFloatField>("Amount");
  try {
    table.Open();
    tables::ReadTextFormat(table, stream);
    for (table.First(); !table.Eof(); table.Next()) (void)table.Fields(0).AsString();
  } catch (const fw::Exception&) {
  }
  return 0;
}
