// The definition blocks of both file formats: what a writer puts there the
// reader takes, and a load refused there leaves the table whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/binary_format.h"
#include "tables/format_test_support.h"
#include "tables/index_collection.h"
#include "tables/mem_index.h"
#include "tables/text_format.h"

namespace tables {
namespace {

using testing::StreamText;
using testing::SetStreamText;

struct Format {
  const char* name;
  bool binary;
  TorvMemTableSaveFlags extra;  // flags of this format's own
  std::function<void(TorvMemTable&, fw::TStream&, TorvMemTableSaveFlags)> write;
  std::function<void(TorvMemTable&, fw::TStream&)> read;
};

const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {"binary", true, 0, WriteBinaryFormat, ReadBinaryFormat},
      {"text", false, 0, WriteTextFormat, ReadTextFormat},
      {"text, skip rest", false, SaveFlag(mtfSkipRest), WriteTextFormat, ReadTextFormat},
  };
  return formats;
}

// ID and Title visible, Hidden not: saved without mtfSaveNonVisible, Hidden
// has no definition in the binary file and none in a text file that skips
// the rest.
void Declare(TorvMemTable& t) {
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TStringField>("Title", 10);
  t.AddField<fw::TIntegerField>("Hidden").SetVisible(false);
}

void Fill(TorvMemTable& t) {
  for (int id : {3, 1, 2}) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("Title").SetAsString("t" + std::to_string(id));
    t.FieldByName("Hidden").SetAsInteger(10 * id);
    t.Post();
  }
}

std::vector<std::string> IndexNames(TorvMemTable& t) {
  std::vector<std::string> names;
  for (int i = 0; i < t.IndexDefs().Count(); ++i) names.push_back(t.IndexDefs()[i].Name());
  return names;
}

// Each index of the table holds every record the storage keeps, once.
void ExpectEveryIndexWhole(TorvMemTable& t) {
  int stored = 0;
  for (int id = 0; id < t.Storage().RecordSlotCount(); ++id)
    if (t.Storage().RecordInSlot(id) != nullptr) ++stored;
  EXPECT_EQ(t.RecordCount(), stored);
  TorvIndexes& indexes = t.GetIndexes();
  for (int i = 0; i < indexes.Count(); ++i) {
    TorvIndex& index = *indexes.Items(i);
    if (!index.UpToDate()) index.ReloadIndex();
    EXPECT_EQ(index.Count(), stored) << "index " << i;
  }
  int walked = 0;
  for (t.First(); !t.Eof(); t.Next()) ++walked;
  EXPECT_EQ(walked, stored);
}

// An index on a field the file does not define is left out of the file:
// the reader would refuse it, and with it the whole file.
TEST(FormatDefinitions, IndexesOnFieldsLeftOutAreNotWritten) {
  const TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef) | SaveFlag(mtfSaveIndexDef);
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    TorvMemTable source;
    Declare(source);
    source.IndexDefs().Add("ByID", "ID", 0);
    source.IndexDefs().Add("ByHidden", "Hidden", 0);
    source.IndexDefs().Add("ByTitleHidden", "Title;Hidden:D", 0);
    source.IndexDefs().Add("ByTitle", "title:D;ID", fw::ixDescending);
    source.Open();
    Fill(source);
    fw::TMemoryStream s;
    format.write(source, s, flags | format.extra);
    TorvMemTable target;
    s.SetPosition(0);
    ASSERT_NO_THROW(format.read(target, s)) << StreamText(s);
    ASSERT_TRUE(target.Active());
    EXPECT_EQ(target.RecordCount(), 3);
    const bool hiddenDefined = target.FindField("Hidden") != nullptr;
    EXPECT_EQ(hiddenDefined, !format.binary && (format.extra & SaveFlag(mtfSkipRest)) == 0);
    if (hiddenDefined)
      EXPECT_EQ(IndexNames(target), (std::vector<std::string>{"ByID", "ByHidden", "ByTitleHidden", "ByTitle"}));
    else
      EXPECT_EQ(IndexNames(target), (std::vector<std::string>{"ByID", "ByTitle"}));
    target.SetIndexName("ByTitle");
    target.First();
    EXPECT_EQ(target.FieldByName("ID").AsInteger(), 3);
  }
}

// Every single-byte change of the index field list that makes the load
// fail leaves the records read so far reachable through every index.
TEST(FormatDefinitions, RefusedIndexDefinitionsLeaveTheRecordsReachable) {
  const TorvMemTableSaveFlags flags =
      SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef) | SaveFlag(mtfSaveIndexDef) | SaveFlag(mtfSaveNonVisible);
  const std::string replacements = std::string("x;: D\0\x01\xFF", 8);
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    TorvMemTable source;
    Declare(source);
    source.IndexDefs().Add("ByTitle", "Title;ID:D", 0);
    source.IndexDefs().Add("ByID", "ID", fw::ixUnique);
    source.Open();
    Fill(source);
    fw::TMemoryStream s;
    format.write(source, s, flags | format.extra);
    const std::string good = StreamText(s);
    const std::size_t at = good.find("Title;ID:D");
    ASSERT_NE(at, std::string::npos);
    int refused = 0;
    for (std::size_t i = at; i < at + 10; ++i) {
      for (char c : replacements) {
        std::string bad = good;
        bad[i] = c;
        TorvMemTable target;
        fw::TMemoryStream in;
        SetStreamText(in, bad);
        try {
          format.read(target, in);
          continue;
        } catch (const fw::Exception&) {
          ++refused;
        }
        SCOPED_TRACE(::testing::Message() << "byte " << (i - at) << " = " << static_cast<int>(c));
        if (target.Active()) ExpectEveryIndexWhole(target);
      }
    }
    EXPECT_GT(refused, 0);
  }
}

}  // namespace
}  // namespace tables
