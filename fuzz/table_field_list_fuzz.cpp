// Fuzz target for field list texts where a table reads them: as the key
// fields of Locate and Lookup and as the fields of an index definition, over
// a small open table. Errors of the framework's classes are the table's
// answer to a bad text; any other exception, a crash or a broken table after
// the call is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/exceptions.h"
#include "framework/data/blob_field.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/mem_table.h"

namespace {

constexpr int kRows = 30;  // above the size from which indexes are bisected

void Fill(tables::TorvMemTable& t) {
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TStringField>("Name", 20);
  t.AddField<fw::TFloatField>("Amount");
  t.AddField<fw::TMemoField>("Memo");
  t.Open();
  for (int i = 0; i < kRows; ++i) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(i % 7);
    t.FieldByName("Name").SetAsString(std::string(1, static_cast<char>('a' + i % 5)) + "Ch" + std::to_string(i));
    if (i % 3 != 0) t.FieldByName("Amount").SetAsFloat(i * 0.5);
    t.Post();
  }
}

// The key values: one text, or an array of 1 to 3 values of mixed kinds.
fw::Variant Values(std::uint8_t selector) {
  const int count = selector % 4;
  if (count == 0) return fw::Variant("bCh1");
  fw::Variant values = fw::Variant::Array(0, count - 1);
  for (int i = 0; i < count; ++i) {
    switch ((selector >> (2 + i)) % 3) {
      case 0: values[i] = fw::Variant(3); break;
      case 1: values[i] = fw::Variant("aCh0"); break;
      default: values[i] = fw::Variant::Null(); break;
    }
  }
  return values;
}

void CheckWalk(tables::TorvMemTable& t) {
  int n = 0;
  for (t.First(); !t.Eof(); t.Next()) ++n;
  if (n != kRows || t.RecordCount() != kRows) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t op = data[0];
  const std::uint8_t selector = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  tables::TorvMemTable t;
  Fill(t);
  try {
    switch (op % 3) {
      case 0:
        t.Locate(text, Values(selector), selector & 0x60 ? fw::loCaseInsensitive | ((selector >> 6) & 2) : 0);
        break;
      case 1:
        t.Lookup(text, Values(selector), "Name");
        break;
      default:
        t.IndexDefs().Add("ixFuzz", text, static_cast<fw::TIndexOptions>(selector) & (fw::ixUnique |
                          fw::ixDescending | fw::ixCaseInsensitive));
        t.UpdateIndexes();
        t.SetIndexName("ixFuzz");
        break;
    }
  } catch (const fw::Exception&) {
    // The table refused the text; it must still be whole.
  }
  CheckWalk(t);
  return 0;
}
