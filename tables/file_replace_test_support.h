// The four ways a table replaces a file (both writers, the persistent close
// in both formats), for the tests of what a replacing save keeps.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/data/numeric_fields.h"
#include "tables/format_test_support.h"
#include "tables/persistence.h"

namespace tables::testing {

// One way of replacing a table file: `save` writes a table holding `ids`
// into it (raising what the save raises), `load` gives the IDs it holds.
struct Way {
  const char* name;
  const char* ext;
  std::function<void(const std::string& file, const std::vector<int>& ids)> save;
  std::function<std::vector<int>(const std::string& file)> load;
};

// A test folder for a test that moves the current folder: it is put back.
class FolderMovingTest : public TestFolder {
 protected:
  void SetUp() override {
    TestFolder::SetUp();
    home_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    TestFolder::TearDown();
  }

  std::filesystem::path home_;
};

inline void Declare(TorvMemTable& t) { t.AddField<fw::TIntegerField>("ID"); }

inline void Fill(TorvMemTable& t, const std::vector<int>& ids) {
  for (int id : ids) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.Post();
  }
}

inline std::vector<int> IDs(TorvMemTable& t) {
  std::vector<int> ids;
  for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
  return ids;
}

constexpr TorvMemTableSaveFlags kWayFlags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef);

inline Way Writer(bool binary) {
  return {binary ? "WriteBinaryFile" : "WriteTextFile", binary ? ".dat" : ".csv",
          [binary](const std::string& file, const std::vector<int>& ids) {
            TorvMemTable t;
            Declare(t);
            t.Open();
            Fill(t, ids);
            if (binary)
              WriteBinaryFile(t, file, kWayFlags);
            else
              WriteTextFile(t, file, kWayFlags);
          },
          [binary](const std::string& file) {
            TorvMemTable t;
            if (binary)
              ReadBinaryFile(t, file);
            else
              ReadTextFile(t, file);
            return IDs(t);
          }};
}

// The persistent table holds just `ids`: what it loads is deleted first.
inline Way PersistentClose(TorvMemTablePersistentSaveFormat format) {
  auto table = [format](TorvMemTable& t, const std::string& file) {
    Declare(t);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    t.SetPersistentSaveFormat(format);
  };
  return {format == mtsfBinary ? "persistent binary" : "persistent text", format == mtsfBinary ? ".dat" : ".csv",
          [table](const std::string& file, const std::vector<int>& ids) {
            TorvMemTable t;
            table(t, file);
            t.Open();
            while (!t.IsEmpty()) t.Delete();
            Fill(t, ids);
            try {
              t.Close();
            } catch (...) {
              t.SetPersistent(false);
              throw;
            }
          },
          [table](const std::string& file) {
            TorvMemTable t;
            table(t, file);
            t.Open();
            std::vector<int> ids = IDs(t);
            t.SetPersistent(false);
            return ids;
          }};
}

inline const std::vector<Way>& Ways() {
  static const std::vector<Way> ways = {Writer(false), Writer(true), PersistentClose(mtsfCSV),
                                        PersistentClose(mtsfBinary)};
  return ways;
}

}  // namespace tables::testing
