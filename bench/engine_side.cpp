// The table engine the way the programs use it: fields declared in code,
// Append/Post, First/Next with field reads, Locate, Delete, a memo written
// and read as text. The index is a case-insensitive definition on the text.
#include <memory>
#include <string>

#include "bench/bench_cases.h"
#include "bench/bench_rows.h"
#include "framework/data/blob_field.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/mem_table.h"

namespace bench {
namespace {

constexpr const char* kIndexName = "ixText";

std::unique_ptr<tables::TorvMemTable> MakeTable(bool indexed, bool memo = false) {
  auto t = std::make_unique<tables::TorvMemTable>();
  t->AddField<fw::TIntegerField>("ID");
  t->AddField<fw::TStringField>("Text", static_cast<int>(kTextSize));
  if (memo) t->AddField<fw::TMemoField>("Memo");
  if (indexed) t->IndexDefs().Add(kIndexName, "Text", fw::ixCaseInsensitive);
  t->Open();
  return t;
}

void Fill(tables::TorvMemTable& t, const std::vector<std::string>& texts) {
  fw::TField& id = t.FieldByName("ID");
  fw::TField& text = t.FieldByName("Text");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    t.Append();
    id.SetAsInteger(static_cast<int>(i));
    text.SetAsString(texts[i]);
    t.Post();
  }
}

void AppendCase(benchmark::State& state, int rows, bool indexed) {
  const auto& texts = Texts(rows);
  for (auto _ : state) {
    state.PauseTiming();
    auto t = MakeTable(indexed);
    state.ResumeTiming();
    Fill(*t, texts);
    state.PauseTiming();
    if (t->RecordCount() != rows) state.SkipWithError("rows lost");
    t.reset();
    state.ResumeTiming();
  }
}

void WalkCase(benchmark::State& state, int rows) {
  auto t = MakeTable(false);
  Fill(*t, Texts(rows));
  fw::TField& id = t->FieldByName("ID");
  fw::TField& text = t->FieldByName("Text");
  for (auto _ : state) {
    std::int64_t sum = 0;
    std::size_t chars = 0;
    for (t->First(); !t->Eof(); t->Next()) {
      sum += id.AsInteger();
      chars += text.AsString().size();
    }
    benchmark::DoNotOptimize(sum);
    if (chars != static_cast<std::size_t>(rows) * kTextSize) state.SkipWithError("walk missed rows");
  }
}

void LocateCase(benchmark::State& state, int rows, bool indexed) {
  const auto& texts = Texts(rows);
  auto t = MakeTable(indexed);
  Fill(*t, texts);
  if (indexed) t->SetIndexName(kIndexName);
  const fw::Variant missing(MissingKey());
  std::size_t k = 0;
  for (auto _ : state) {
    const bool found = indexed ? t->Locate("Text", fw::Variant(AsciiLower(texts[k])), fw::loCaseInsensitive)
                               : t->Locate("Text", missing, fw::loCaseInsensitive);
    if (found != indexed) state.SkipWithError("wrong locate result");
    k = (k + 7919) % texts.size();
  }
}

void RebuildCase(benchmark::State& state, int rows) {
  auto t = MakeTable(true);
  Fill(*t, Texts(rows));
  tables::TorvIndex* index = t->GetIndexes().FindByName(kIndexName);
  if (index == nullptr) {
    state.SkipWithError("index missing");
    return;
  }
  for (auto _ : state) {
    tables::TorvStorageLock lock(t->Storage());
    index->ReloadIndex();
  }
  if (index->Count() != rows) state.SkipWithError("index lost rows");
}

void DeleteFrontCase(benchmark::State& state, int rows) {
  const auto& texts = Texts(rows);
  for (auto _ : state) {
    state.PauseTiming();
    auto t = MakeTable(false);
    Fill(*t, texts);
    state.ResumeTiming();
    t->First();
    for (int i = 0; i < rows; ++i) t->Delete();
    state.PauseTiming();
    if (t->RecordCount() != 0) state.SkipWithError("rows left");
    t.reset();
    state.ResumeTiming();
  }
}

void MemoCase(benchmark::State& state) {
  const std::string memo = MemoText();
  auto t = MakeTable(false, true);
  t->Append();
  t->FieldByName("ID").SetAsInteger(1);
  t->Post();
  fw::TField& field = t->FieldByName("Memo");
  for (auto _ : state) {
    t->Edit();
    field.SetAsString(memo);
    t->Post();
    const std::string back = field.AsString();
    if (back.size() != memo.size()) state.SkipWithError("memo changed");
  }
}

}  // namespace

void AddEngineCases(const std::vector<int>& rowCounts) {
  AddSideCases(Side::kEngine,
               {AppendCase, WalkCase, LocateCase, RebuildCase, DeleteFrontCase, MemoCase},
               rowCounts);
}

}  // namespace bench
