// The binary format: writer, reader, older versions, deltas and corrupt input.
#include "tables/binary_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/exceptions.h"
#include "framework/data/date_time_fields.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/format_test_support.h"
#include "tables/value_stream.h"

namespace tables {
namespace {

using testing::DeclareAllTypes;
using testing::Dump;
using testing::FillAllTypes;
using testing::SetStreamText;
using testing::StreamText;

constexpr TorvMemTableSaveFlags kAll = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs) | SaveFlag(mtfSaveDef) |
                                       SaveFlag(mtfSaveIndexDef) | SaveFlag(mtfSaveNonVisible);

TEST(BinaryFormat, EveryTypeRoundTripsWithDefinitions) {
  TorvMemTable source;
  DeclareAllTypes(source);
  source.IndexDefs().Add("ByInt", "Int", fw::ixDescending);
  source.Open();
  FillAllTypes(source);
  fw::TMemoryStream s;
  WriteBinaryFormat(source, s, kAll);
  EXPECT_EQ(StreamText(s).substr(0, 6), std::string("TPF0\x03\xFB", 6));
  TorvMemTable target;
  s.SetPosition(0);
  ReadBinaryFormat(target, s);
  ASSERT_TRUE(target.Active());
  EXPECT_EQ(Dump(target), Dump(source));
  ASSERT_EQ(target.IndexDefs().Count(), 1);
  EXPECT_EQ(target.IndexDefs()[0].Options(), fw::ixDescending);
  // LargeInt beyond 2^53 and midnight (Time 0, a value, not null) survive.
  target.Last();
  EXPECT_FALSE(target.FieldByName("Tm").IsNull());
  target.First();
  EXPECT_EQ(target.FieldByName("Big").AsLargeInt(), 9007199254740993LL);
  // So does the date 30-12-1899 (0) in a file that marks nulls itself.
  source.First();
  source.Edit();
  source.FieldByName("Dt").SetAsDateTime(0);
  source.Post();
  fw::TMemoryStream s2;
  WriteBinaryFormat(source, s2, kAll);
  TorvMemTable again;
  s2.SetPosition(0);
  ReadBinaryFormat(again, s2);
  again.First();
  EXPECT_FALSE(again.FieldByName("Dt").IsNull());
  EXPECT_EQ(again.FieldByName("Dt").AsDateTime(), 0.0);
}

// Builds a file by hand, as older writers did; `stated` is the version
// number the file gives (by default the one whose layout it has).
constexpr int kLayoutVersion = INT32_MIN;
std::string OldFile(int version, int stated = kLayoutVersion) {
  fw::TMemoryStream s;
  TorvValueWriter w(s);
  w.WriteSignature();
  if (stated != kLayoutVersion)
    w.WriteInteger(stated);
  else if (version != 100)
    w.WriteInteger(version);
  w.WriteListBegin();
  for (const char* name : {"ID", "D"}) {
    w.WriteText(name);
    w.WriteText(name[0] == 'I' ? "Integer" : "DateTime");
    w.WriteInteger(0);
    w.WriteText(name);
    w.WriteText("");
    w.WriteInteger(10);
    w.WriteBoolean(false);
    w.WriteBoolean(false);
    if (version >= 250) w.WriteText("Data");
    if (version >= 251) w.WriteText("");
  }
  w.WriteListEnd();
  if (version >= 200) {
    w.WriteListBegin();
    w.WriteListEnd();
  }
  w.WriteListBegin();
  for (int id = 1; id <= 2; ++id) {
    if (version >= 230) {
      w.WriteListBegin();
      w.WriteInteger(0);
    }
    if (version >= 249) w.WriteBoolean(false);
    w.WriteInteger(id);
    if (version >= 249) w.WriteBoolean(false);
    w.WriteFloat(id == 1 ? 0.0 : 45000.5);
    if (version >= 230) w.WriteListEnd();
  }
  w.WriteListEnd();
  w.Flush();
  return testing::StreamText(s);
}

TEST(BinaryFormat, ReadsOlderVersions) {
  for (int version : {100, 199, 229, 248, 249, 250, 251}) {
    TorvMemTable t;
    fw::TMemoryStream s;
    SetStreamText(s, OldFile(version));
    ReadBinaryFormat(t, s);
    ASSERT_EQ(t.RecordCount(), 2) << version;
    t.First();
    // Only files without null flags store a missing date as 0.
    EXPECT_EQ(t.FieldByName("D").IsNull(), version < 249) << version;
    t.Next();
    EXPECT_EQ(t.FieldByName("D").AsFloat(), 45000.5) << version;
  }
}

// A version number the reader does not know may have any layout: reading
// it by a known one's would misread the records, so nothing is loaded.
TEST(BinaryFormat, UnknownVersionsAreRefused) {
  for (int stated : {-1, 0, 99, 252, 1000, INT32_MAX}) {
    SCOPED_TRACE(stated);
    TorvMemTable t;
    t.AddField<fw::TIntegerField>("Kept");
    t.Open();
    t.Append();
    t.FieldByName("Kept").SetAsInteger(7);
    t.Post();
    fw::TMemoryStream s;
    SetStreamText(s, OldFile(stated < 100 ? 100 : 251, stated));
    try {
      ReadBinaryFormat(t, s);
      ADD_FAILURE() << "no error";
    } catch (const EMemTableError& e) {
      EXPECT_EQ(std::string(e.what()), "Unknown file version (" + std::to_string(stated) + ")");
    }
    EXPECT_EQ(Dump(t), (std::vector<std::string>{"Kept=7|"}));
  }
}

// Saving with mtfSaveAppend adds a whole block (signature, version,
// definitions, records) after the ones before; every block's records load.
TEST(BinaryFormat, AppendedBlocksReadBack) {
  auto block = [](std::initializer_list<int> ids, TorvMemTableSaveFlags flags, const char* name = "ID") {
    TorvMemTable t;
    t.AddField<fw::TIntegerField>(name);
    t.AddField<fw::TStringField>("Name", 10);
    t.Open();
    for (int id : ids) {
      t.Append();
      t.FieldByName(name).SetAsInteger(id);
      t.FieldByName("Name").SetAsString("n" + std::to_string(id));
      t.Post();
    }
    fw::TMemoryStream s;
    WriteBinaryFormat(t, s, flags);
    return StreamText(s);
  };
  const TorvMemTableSaveFlags data = SaveFlag(mtfSaveData);
  const TorvMemTableSaveFlags defs = data | SaveFlag(mtfSaveDef);
  auto load = [](const std::string& bytes, bool declared, int limit, std::string& error, bool& complete) {
    TorvMemTable t;
    if (declared) {
      t.AddField<fw::TIntegerField>("ID");
      t.AddField<fw::TStringField>("Name", 10);
      t.Open();
    }
    t.SetLoadLimit(limit);
    fw::TMemoryStream s;
    SetStreamText(s, bytes);
    error.clear();
    try {
      ReadBinaryFormat(t, s);
    } catch (const std::exception& e) {
      error = e.what();
    }
    std::vector<int> ids;
    for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
    complete = t.LoadedCompletely();
    return ids;
  };
  const struct {
    const char* what;
    std::string bytes;
    bool declared;
    int limit;
    std::vector<int> ids;
    std::string error;
    bool complete = true;
  } cases[] = {
      {"with definitions", block({1, 2}, defs) + block({3}, defs), false, -1, {1, 2, 3}, ""},
      {"without definitions", block({1, 2}, data) + block({3}, data), true, -1, {1, 2, 3}, ""},
      {"three blocks", block({1}, defs) + block({}, defs) + block({2, 3}, data), false, -1, {1, 2, 3}, ""},
      {"limit inside the second", block({1, 2}, defs) + block({3, 4}, defs), false, 3, {1, 2, 3}, "", false},
      {"limit at the end", block({1, 2}, defs) + block({3}, defs), false, 3, {1, 2, 3}, ""},
      {"other fields", block({1, 2}, defs) + block({3}, defs, "Other"), false, -1, {1, 2},
       "Appended records do not match the table's fields (Other)"},
      {"other layout", block({1, 2}, defs) + OldFile(251), false, -1, {1, 2},
       "Appended records do not match the table's fields (D)"},
      {"unknown version", block({1}, defs) + OldFile(251, 252), false, -1, {1}, "Unknown file version (252)"},
      {"bytes after the blocks", block({1}, defs) + "TPF", false, -1, {1}, "Invalid stream format"},
      {"cut block", block({1}, defs) + block({2}, defs).substr(0, 20), false, -1, {1}, "Stream read error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    bool complete = true;
    EXPECT_EQ(load(c.bytes, c.declared, c.limit, error, complete), c.ids);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(complete, c.complete);
  }
}

// The versions of the record holding `id` in ID, newest first, by status
// (none when no record of the storage, deleted ones included, holds it).
std::vector<int> ChainOf(TorvMemTable& table, int id) {
  std::vector<int> statuses;
  TorvRecord* r = nullptr;
  for (int i = 0; i < table.Storage().RecordSlotCount(); ++i) {
    TorvRecord* s = table.Storage().RecordInSlot(i);
    if (s == nullptr) continue;
    std::int32_t value = 0;
    std::memcpy(&value, s->Data + table.Storage().FieldOffset(0) + 1, sizeof value);
    if (value == id) r = s;
  }
  for (; r != nullptr; r = r->PrevVersion) statuses.push_back(r->UpdateStatus);
  return statuses;
}

// A delta file carries every version of what changed since the versions
// were last accepted, deletions included; a record inserted and deleted
// again only with mtfSaveDontFilterDeltas.
TEST(BinaryFormat, DeltasKeepVersionChainsAndDeletions) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.Open();
  for (int id : {1, 2, 4}) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.Post();
  }
  t.SetEnableVersioning(true);
  t.SetVersioningMode(mtvmAllSinceCheckPoint);
  t.First();
  for (int v : {10, 20}) {
    t.Edit();
    t.FieldByName("ID").SetAsInteger(v);
    t.Post();
  }
  t.Last();
  t.Delete();  // 4: unchanged, then deleted
  t.Append();
  t.FieldByName("ID").SetAsInteger(3);
  t.Post();
  t.Delete();  // inserted and deleted again
  ASSERT_EQ(ChainOf(t, 20), (std::vector<int>{kStatusModified, kStatusModified, kStatusUnmodified}));
  ASSERT_EQ(ChainOf(t, 4), (std::vector<int>{kStatusDeleted, kStatusUnmodified}));
  ASSERT_EQ(ChainOf(t, 3), (std::vector<int>{kStatusDeleted, kStatusInserted}));
  const struct {
    bool deltas, dontFilter;
    std::vector<int> chain20, chain4, chain3;
    int shown;
  } cases[] = {
      // Deltas alone leave out what did not change (2).
      {true, false, ChainOf(t, 20), ChainOf(t, 4), {}, 1},
      {true, true, ChainOf(t, 20), ChainOf(t, 4), ChainOf(t, 3), 1},
      // Without deltas: the records as they stand, no deletion.
      {false, false, {kStatusModified}, {}, {}, 2},
      {false, true, {kStatusModified}, {}, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "deltas " << c.deltas << ", dont filter " << c.dontFilter);
    fw::TMemoryStream s;
    TorvMemTableSaveFlags flags = SaveFlag(mtfSaveDef) | SaveFlag(mtfSaveNonVisible);
    flags |= c.deltas ? SaveFlag(mtfSaveDeltas) : SaveFlag(mtfSaveData);
    if (c.dontFilter) flags |= SaveFlag(mtfSaveDontFilterDeltas);
    WriteBinaryFormat(t, s, flags);
    TorvMemTable u;
    s.SetPosition(0);
    ReadBinaryFormat(u, s);
    EXPECT_EQ(ChainOf(u, 20), c.chain20);
    EXPECT_EQ(ChainOf(u, 4), c.chain4);
    EXPECT_EQ(ChainOf(u, 3), c.chain3);
    // Deleted records are kept, not shown.
    EXPECT_EQ(u.RecordCount(), c.shown);
  }
}

TEST(BinaryFormat, LoadLimitAndFieldSelection) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TStringField>("Name", 10).SetVisible(false);
  t.Open();
  for (int id : {1, 2, 3}) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("Name").SetAsString("n" + std::to_string(id));
    t.Post();
  }
  fw::TMemoryStream s;
  WriteBinaryFormat(t, s, SaveFlag(mtfSaveData));  // invisible Name left out
  TorvMemTable u;
  u.AddField<fw::TIntegerField>("ID");
  u.AddField<fw::TStringField>("Name", 10).SetVisible(false);
  u.Open();
  u.SetLoadLimit(1);
  s.SetPosition(0);
  ReadBinaryFormatWrittenWith(u, s, SaveFlag(mtfSaveData));
  EXPECT_EQ(Dump(u), (std::vector<std::string>{"ID=1|Name=<null>|"}));
  EXPECT_FALSE(u.LoadedCompletely());
  // Read as every field, the same file runs out of values.
  u.SetLoadLimit(-1);
  s.SetPosition(0);
  EXPECT_THROW(ReadBinaryFormat(u, s), fw::EReadError);
}

TEST(BinaryFormat, ErrorsAndCorruptInput) {
  auto load = [](const std::string& bytes) -> std::string {
    TorvMemTable t;
    fw::TMemoryStream s;
    SetStreamText(s, bytes);
    try {
      ReadBinaryFormat(t, s);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(load("TPX0\x01\x00"), "Invalid stream format");
  std::string unknown = OldFile(251);
  const std::size_t at = unknown.find("Integer");
  unknown.replace(at, 7, "Intxger");
  EXPECT_EQ(load(unknown), "Unknown field type (Intxger)");
  // Every cut and every flipped byte of a good file fails cleanly or loads.
  TorvMemTable source;
  DeclareAllTypes(source);
  source.Open();
  FillAllTypes(source);
  fw::TMemoryStream s;
  WriteBinaryFormat(source, s, kAll);
  const std::string good = StreamText(s);
  for (std::size_t n = 0; n < good.size(); ++n) load(good.substr(0, n));
  for (std::size_t i = 4; i < good.size(); i += 3) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x5A);
    load(bad);
  }
}

}  // namespace
}  // namespace tables
