// A small table for the table component's tests: ID integer, Name text of
// 20 characters and a Memo, filled with rows by append.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/data/blob_field.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/delta_handler.h"
#include "tables/mem_table.h"
#include "tables/record_storage.h"

namespace tables::testing {

// The text of the fw::Exception f raises, or "no error".
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const fw::Exception& e) {
    return e.what();
  }
  return "no error";
}

inline void DeclareFields(TorvMemTable& t) {
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TStringField>("Name", 20);
  t.AddField<fw::TMemoField>("Memo");
}

inline void AppendRow(TorvMemTable& t, int id, const std::string& name) {
  t.Append();
  t.FieldByName("ID").SetAsInteger(id);
  t.FieldByName("Name").SetAsString(name);
  t.Post();
}

// The IDs in the order First/Next visits them.
inline std::vector<int> WalkIDs(TorvMemTable& t) {
  std::vector<int> ids;
  for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
  return ids;
}

inline int CurrentID(TorvMemTable& t) { return t.FieldByName("ID").AsInteger(); }

// What a delta walk of t reports of each record, by the record's ID: 'I'
// inserted, 'M' modified, 'D' deleted, 'U' unmodified. The table's own
// handler, if any, is linked again afterwards.
inline std::map<int, char> DeltaByID(TorvMemTable& t) {
  struct Walk : TorvCustomDeltaHandler {
    TorvCommon* storage = nullptr;
    std::map<int, char> seen;
    void Note(char what) {
      std::int32_t id;
      std::memcpy(&id, FieldDataPtrByIndex(*storage, NewestVersion(), 0) + 1, sizeof id);
      seen[id] = what;
    }
    void HandleInserted() override { Note('I'); }
    void HandleDeleted() override { Note('D'); }
    void HandleModified() override { Note('M'); }
    void HandleUnmodified() override { Note('U'); }
  } walk;
  walk.storage = &t.Storage();
  TorvCustomDeltaHandler* const own = t.DeltaHandler();
  t.SetDeltaHandler(&walk);
  walk.WalkChanges();
  t.SetDeltaHandler(own);
  return walk.seen;
}

// Records the events a test watches.
struct EventLog {
  std::vector<std::string> items;
  void Watch(TorvMemTable& t) {
    t.BeforeScroll = [this](fw::TDataSet&) { items.push_back("BeforeScroll"); };
    t.AfterScroll = [this](fw::TDataSet&) { items.push_back("AfterScroll"); };
    t.BeforeClose = [this](fw::TDataSet&) { items.push_back("BeforeClose"); };
    t.AfterOpen = [this](fw::TDataSet&) { items.push_back("AfterOpen"); };
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& s : items) n += s == name;
    return n;
  }
};

}  // namespace tables::testing
