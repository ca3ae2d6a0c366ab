// Fuzz target for the filter parser and evaluator: any text either parses
// or raises the parser's error, and a parsed filter either selects rows of
// a small table or raises one of the platform's errors. The buffer the
// parser wrote is also mutated by the input's bytes, as a hand-built
// buffer would be, and must never be read outside.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/date_time.h"
#include "framework/data/date_time_fields.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/filter_expr_eval.h"
#include "tables/filter_expr_parser.h"
#include "tables/mem_table.h"

namespace {

tables::TorvMemTable& Table() {
  static tables::TorvMemTable* table = [] {
    auto* t = new tables::TorvMemTable();
    t->AddField<fw::TIntegerField>("ID");
    t->AddField<fw::TStringField>("Name", 20);
    t->AddField<fw::TFloatField>("Amount");
    t->AddField<fw::TDateField>("Day");
    t->SetFormatSettings(fw::FixedFormatSettings());
    t->Open();
    const char* names[] = {"abc", "ABC", "", "x*y"};
    for (int id = 1; id <= 4; ++id) {
      t->Append();
      t->FieldByName("ID").SetAsInteger(id);
      if (id != 3) t->FieldByName("Name").SetAsString(names[id - 1]);
      t->FieldByName("Amount").SetAsFloat(id * 1.5);
      t->FieldByName("Day").SetAsDateTime(fw::EncodeDate(2024, 2, 25 + id));
      t->Post();
    }
    return t;
  }();
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tables::TorvMemTable& t = Table();
  std::vector<std::uint8_t> parsed;
  try {
    tables::TorvFilterParser parser(&t, text, size % 2 == 0 ? 0 : fw::foCaseInsensitive);
    parsed = parser.Data();
  } catch (const fw::Exception&) {
    return 0;
  }
  try {
    t.SetFilterText(text);
    t.SetFiltered(true);
    for (t.First(); !t.Eof(); t.Next()) {
    }
  } catch (const fw::Exception&) {
  }
  try {
    t.SetFiltered(false);
    t.SetFilterText("");
  } catch (const fw::Exception&) {
  }
  // The same buffer with the input's bytes written over its nodes.
  for (std::size_t i = 0; i < size && i < 64; ++i) {
    const std::size_t at = tables::kExprHeaderSize + (data[i] * 7u + i) % (parsed.size() - tables::kExprHeaderSize + 1);
    if (at < parsed.size()) parsed[at] = data[(i + 1) % size];
  }
  try {
    t.First();
    tables::TorvFilterEvaluator evaluator(t, parsed);
    evaluator.Evaluate();
  } catch (const fw::Exception&) {
  }
  return 0;
}
