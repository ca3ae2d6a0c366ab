// Table files and the persistent file, in a folder of the test's own.
#include "tables/persistence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_system.h"
#include "framework/data/blob_field.h"
#include "framework/data/data_source.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/binary_format.h"
#include "tables/format_test_support.h"
#include "tables/mem_table_error.h"

namespace tables {
namespace {

class Persistence : public testing::TestFolder {
 protected:
  static void Declare(TorvMemTable& t) {
    t.AddField<fw::TIntegerField>("ID");
    t.AddField<fw::TMemoField>("Memo");
  }
  static void Add(TorvMemTable& t, int id) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("Memo").SetAsString("m" + std::to_string(id));
    t.Post();
  }
  static std::vector<int> IDs(TorvMemTable& t) {
    std::vector<int> ids;
    for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
    return ids;
  }
  // One session of a persistent table on `file` (`setup` sets its other
  // properties): opens, adds the records, closes; the records it held.
  static std::vector<int> Session(const std::string& file, const std::function<void(TorvMemTable&)>& setup,
                                  std::initializer_list<int> add) {
    TorvMemTable t;
    Declare(t);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    setup(t);
    t.Open();
    for (int id : add) Add(t, id);
    std::vector<int> ids = IDs(t);
    t.Close();
    return ids;
  }

  // The names of the files in the test's folder.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  static std::string Content(const std::string& file) { return testing::Content(file); }
};

// Takes `room` bytes and then fails as a full disk does: the bytes that fit
// are written, the rest refused.
class TFullDisk : public fw::TStream {
 public:
  TFullDisk(fw::TStream& target, std::int64_t room) : target_(target), room_(room) {}
  std::int32_t Read(void*, std::int32_t) override { return 0; }
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, room_));
    if (n > 0) target_.WriteBuffer(buffer, n);
    room_ -= n;
    return n;
  }
  std::int64_t Seek(std::int64_t offset, fw::TSeekOrigin origin) override { return target_.Seek(offset, origin); }
  void SetSize(std::int64_t size) override { target_.SetSize(size); }

 private:
  fw::TStream& target_;
  std::int64_t room_;
};

// A save that fails at any byte leaves the file it would replace or append
// to byte for byte as it was, and nothing else behind.
TEST_F(Persistence, FailedSavesKeepThePreviousFile) {
  const TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs) | SaveFlag(mtfSaveDef);
  for (bool binary : {false, true}) {
    for (bool append : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (binary ? "binary" : "text") << (append ? ", append" : ""));
      const std::string file = Path(binary ? "f.dat" : "f.csv");
      TorvMemTable t;
      Declare(t);
      t.Open();
      Add(t, 1);
      auto save = [&](TorvMemTableSaveFlags f) {
        if (binary)
          WriteBinaryFile(t, file, f);
        else
          WriteTextFile(t, file, f);
      };
      save(flags);
      const std::string previous = Content(file);
      const std::set<std::string> files = Files();
      Add(t, 2);
      Add(t, 3);
      const TorvMemTableSaveFlags again = append ? flags | SaveFlag(mtfSaveAppend) : flags;
      std::int64_t room = 0;
      bool failed = true;
      t.OnCompressSave = [&room](fw::TStream& plain, fw::TStream& target) {
        TFullDisk disk(target, room);
        disk.CopyFrom(plain, 0);
      };
      for (; failed; ++room) {
        try {
          save(again);
          failed = false;
        } catch (const fw::EWriteError&) {
          ASSERT_EQ(Content(file), previous) << room << " bytes";
          ASSERT_EQ(Files(), files) << room << " bytes";
        }
      }
      EXPECT_GT(room, 20);
      t.OnCompressSave = nullptr;
      TorvMemTable u;
      if (binary)
        ReadBinaryFile(u, file);
      else
        ReadTextFile(u, file);
      EXPECT_EQ(IDs(u), append ? (std::vector<int>{1, 1, 2, 3}) : (std::vector<int>{1, 2, 3}));
      EXPECT_EQ(Files(), files);
    }
  }
}

// A text save the writer refuses part way (a delimiter in a value that no
// quote protects, at the third record) keeps the previous file as well.
TEST_F(Persistence, RefusedTextSaveKeepsThePreviousFile) {
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "replace");
    const std::string file = Path("r.csv");
    TorvMemTable t;
    Declare(t);
    t.SetCSVQuote('\0');
    t.Open();
    Add(t, 1);
    WriteTextFile(t, file, SaveFlag(mtfSaveData));
    const std::string previous = Content(file);
    Add(t, 2);
    t.Append();
    t.FieldByName("ID").SetAsInteger(3);
    t.Post();
    t.Edit();
    t.FieldByName("Memo").SetAsString("a,b");
    t.Post();
    const TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs);
    EXPECT_THROW(WriteTextFile(t, file, append ? flags | SaveFlag(mtfSaveAppend) : flags), EMemTableError);
    EXPECT_EQ(Content(file), previous);
    EXPECT_EQ(Files(), std::set<std::string>{"r.csv"});
  }
}

// A persistent table whose save fails on close keeps its previous file and
// leaves no temporary file.
TEST_F(Persistence, FailedPersistentSaveKeepsThePreviousFile) {
  const std::string file = Path("p.dat");
  {
    TorvMemTable t;
    Declare(t);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    t.Open();
    Add(t, 1);
  }
  const std::string previous = Content(file);
  for (bool backup : {false, true}) {
    TorvMemTable t;
    Declare(t);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    t.SetPersistentBackup(backup);
    t.SetPersistentBackupExt(".$$$");
    t.Open();
    Add(t, 2);
    t.OnCompressSave = [](fw::TStream& plain, fw::TStream& target) {
      TFullDisk disk(target, 10);
      disk.CopyFrom(plain, 0);
    };
    EXPECT_THROW(t.Close(), fw::EWriteError);
    EXPECT_EQ(Content(file), previous);
    EXPECT_EQ(Files(), std::set<std::string>{"p.dat"});
    t.OnCompressSave = nullptr;
    t.SetPersistent(false);
  }
}

TEST_F(Persistence, CloseWritesOnceAndOpenReadsBack) {
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    const std::string file = Path(format == mtsfBinary ? "t.dat" : "t.csv");
    int saves = 0;
    {
      TorvMemTable t;
      Declare(t);  // the memo is not among the default save options
      t.SetPersistent(true);
      t.SetPersistentFile(file);
      t.SetPersistentSaveFormat(format);
      t.OnSave = [&saves](fw::TDataSet&, TorvMemTableStorageType, fw::TStream&) { ++saves; };
      t.Open();  // the file does not exist yet: nothing is loaded, no error
      Add(t, 1);
      Add(t, 2);
      t.Edit();
      t.FieldByName("ID").SetAsInteger(5);  // a pending edit is cancelled by the close
      t.Close();
      EXPECT_EQ(saves, 1);
      EXPECT_FALSE(fw::FileExists(fw::ChangeFileExt(file, ".$$$")));
      t.Open();
      EXPECT_EQ(IDs(t), (std::vector<int>{1, 2}));
      Add(t, 3);
    }  // freed while open: written too
    TorvMemTable t;
    Declare(t);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    t.SetPersistentSaveFormat(format);
    t.Open();
    EXPECT_EQ(IDs(t), (std::vector<int>{1, 2, 3}));
  }
}

TEST_F(Persistence, BackupKeepsThePreviousFile) {
  for (bool backup : {false, true}) {
    const std::string file = Path("b.dat");
    const std::string old = Path("b.bak");
    std::filesystem::remove(file);
    std::filesystem::remove(old);
    TorvMemTable t;
    Declare(t);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    t.SetPersistentBackup(backup);
    t.SetPersistentBackupExt(".bak");
    t.Open();
    Add(t, 1);
    t.Close();
    t.Open();
    Add(t, 2);
    t.Close();
    EXPECT_EQ(fw::FileExists(old), backup);
    t.Open();
    EXPECT_EQ(IDs(t), (std::vector<int>{1, 2}));
    if (backup) {
      TorvMemTable b;
      Declare(b);
      b.Open();
      ReadBinaryFormatWrittenWith(b, *std::make_unique<fw::TFileStream>(old, fw::fmOpenRead), b.PersistentSaveOptions());
      EXPECT_EQ(IDs(b), (std::vector<int>{1}));
    }
  }
}

// With any backup extension, the temporary file included, the new data
// ends in the persistent file and the previous file under the backup name
// (or nowhere when that name is the file's own).
TEST_F(Persistence, BackupUnderAnyExtension) {
  for (const char* ext : {".bak", ".$$$", ".dat", ".DAT", ""}) {
    SCOPED_TRACE(std::string("extension \"") + ext + "\"");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::string file = Path("b.dat");
    const std::string old = fw::ChangeFileExt(file, ext);
    auto session = [&](std::initializer_list<int> add) {
      return Session(
          file,
          [ext](TorvMemTable& t) {
            t.SetPersistentBackup(true);
            t.SetPersistentBackupExt(ext);
          },
          add);
    };
    EXPECT_EQ(session({1}), (std::vector<int>{1}));
    EXPECT_EQ(session({2}), (std::vector<int>{1, 2}));
    EXPECT_EQ(session({}), (std::vector<int>{1, 2}));
#if defined(_WIN32)
    const bool ownName = fw::AnsiSameText(old, file);  // names differing in case only are one file
#else
    const bool ownName = old == file;
#endif
    std::set<std::string> expected = {"b.dat"};
    if (!ownName) {
      expected.insert(std::filesystem::path(old).filename().string());
      TorvMemTable b;
      Declare(b);
      b.Open();
      fw::TFileStream backup(old, fw::fmOpenRead);
      ReadBinaryFormatWrittenWith(b, backup, b.PersistentSaveOptions());
      EXPECT_EQ(IDs(b), (std::vector<int>{1, 2}));  // the file before the last session's
    }
    EXPECT_EQ(Files(), expected);
  }
}

TEST_F(Persistence, NothingWithoutAFileNameAndNoOverwriteAfterAFailedLoad) {
  TorvMemTable t;
  Declare(t);
  t.SetPersistent(true);
  t.Open();
  Add(t, 1);
  t.Close();
  EXPECT_TRUE(std::filesystem::is_empty(dir_));

  const std::string file = Path("broken.dat");
  { std::FILE* f = std::fopen(file.c_str(), "wb"); std::fputs("not a table", f); std::fclose(f); }
  TorvMemTable u;
  Declare(u);
  u.SetPersistent(true);
  u.SetPersistentFile(file);
  EXPECT_THROW(u.Open(), fw::EReadError);
  u.Close();
  EXPECT_EQ(std::filesystem::file_size(file), 11u);  // left as it was
}

// A persistent open that an event cut short leaves the table closed with
// nothing of the file loaded, and the file as it was; the next open loads
// it all and its close saves again.
TEST_F(Persistence, AnOpenCutByARaisingEventLeavesTheTableClosed) {
  struct Case {
    TorvMemTablePersistentSaveFormat format;
    const char* event;
  };
  for (const Case& c : {Case{mtsfBinary, "OnCalcFields"}, Case{mtsfCSV, "OnCalcFields"},
                        Case{mtsfBinary, "AfterScroll"}, Case{mtsfCSV, "AfterScroll"},
                        Case{mtsfBinary, "OnStateChange"}, Case{mtsfCSV, "OnStateChange"}}) {
    SCOPED_TRACE(std::string(c.format == mtsfBinary ? "binary, " : "text, ") + c.event);
    const std::string file = Path(c.format == mtsfBinary ? "e.dat" : "e.csv");
    std::filesystem::remove(file);
    auto format = [&c](TorvMemTable& t) { t.SetPersistentSaveFormat(c.format); };
    Session(file, format, {1, 2, 3});
    const std::string before = Content(file);
    TorvMemTable t;
    Declare(t);
    t.AddField<fw::TIntegerField>("Twice").SetFieldKind(fw::fkCalculated);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    format(t);
    bool armed = true;
    auto raise = [&armed, &c](const char* event) {
      if (armed && std::string(event) == c.event) throw fw::Exception("raised");
    };
    t.OnCalcFields = [&](fw::TDataSet&) { raise("OnCalcFields"); };
    t.AfterScroll = [&](fw::TDataSet&) { raise("AfterScroll"); };
    // A control told of the opened table, before the file is read.
    fw::TDataSource source;
    source.SetDataSet(&t);
    source.OnStateChange = [&](fw::TDataSource&) {
      if (t.State() == fw::dsBrowse) raise("OnStateChange");
    };
    EXPECT_THROW(t.Open(), fw::Exception);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(Content(file), before);
    armed = false;
    t.Open();
    EXPECT_EQ(IDs(t), (std::vector<int>{1, 2, 3}));
    Add(t, 4);
    t.Close();
    EXPECT_EQ(Session(file, format, {}), (std::vector<int>{1, 2, 3, 4}));
  }
}

// The records a form holds load at the open before the file: a raise
// there, too, leaves the table closed and the file as it was.
TEST_F(Persistence, AnOpenCutWhileLoadingFormDataLeavesTheFileAlone) {
  const std::string file = Path("f.dat");
  Session(file, [](TorvMemTable&) {}, {1, 2, 3});
  const std::string before = Content(file);
  TorvMemTable held;
  Declare(held);
  held.SetStoreDataOnForm(true);
  held.Open();
  Add(held, 4);
  fw::TMemoryStream data;
  ASSERT_TRUE(WriteFormData(held, data));
  TorvMemTable t;
  Declare(t);
  t.SetPersistent(true);
  t.SetPersistentFile(file);
  t.SetStoreDataOnForm(true);
  data.SetPosition(0);
  ReadFormData(t, data);
  t.SetProgressFlags(ProgressCode(mtpcLoad));
  t.OnProgress = [](fw::TDataSet&, int percent, TorvProgressCode) {
    if (percent == 100) throw fw::Exception("raised");
  };
  EXPECT_THROW(t.Open(), fw::Exception);
  EXPECT_FALSE(t.Active());
  t.OnProgress = nullptr;
  if (t.Active()) t.Close();
  EXPECT_EQ(Content(file), before);
}

// An attached table loads its file into the storage it shares: cut short,
// it takes back what it loaded, and the owner keeps its own records.
TEST_F(Persistence, AnAttachedTablesOpenCutShortTakesBackWhatItLoaded) {
  const std::string file = Path("v.dat");
  Session(file, [](TorvMemTable&) {}, {1, 2, 3});
  TorvMemTable owner;
  Declare(owner);
  owner.AddField<fw::TIntegerField>("Twice").SetFieldKind(fw::fkCalculated);
  owner.IndexDefs().Add("byID", "ID", fw::ixUnique);
  TorvMemTable view;
  view.SetAttachedTo(&owner);
  owner.Open();
  Add(owner, 7);
  view.SetPersistent(true);
  view.SetPersistentFile(file);
  bool armed = true;  // raises once the loaded records are in the owner's indexes
  view.OnCalcFields = [&armed, &owner](fw::TDataSet&) {
    if (armed && owner.RecordCount() > 1) throw fw::Exception("raised");
  };
  EXPECT_THROW(view.Open(), fw::Exception);
  armed = false;
  EXPECT_FALSE(view.Active());
  owner.Refresh();
  EXPECT_EQ(IDs(owner), std::vector<int>{7});
  owner.SetIndexName("byID");
  EXPECT_EQ(IDs(owner), std::vector<int>{7});
  view.Open();
  EXPECT_EQ(IDs(view), (std::vector<int>{7, 1, 2, 3}));
}

// A load that LoadLimit stopped holds part of the file: closing must not
// write that part over the whole. A later complete load saves again.
TEST_F(Persistence, NoOverwriteAfterALoadCutByTheLimit) {
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    SCOPED_TRACE(format == mtsfBinary ? "binary" : "text");
    const std::string file = Path(format == mtsfBinary ? "l.dat" : "l.csv");
    auto session = [&](int limit, std::initializer_list<int> add) {
      return Session(
          file,
          [format, limit](TorvMemTable& t) {
            t.SetPersistentSaveFormat(format);
            t.SetLoadLimit(limit);
          },
          add);
    };
    EXPECT_EQ(session(-1, {1, 2, 3}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(session(2, {}), (std::vector<int>{1, 2}));
    EXPECT_EQ(session(3, {4}), (std::vector<int>{1, 2, 3, 4}));  // all of the file: saved
    EXPECT_EQ(session(-1, {}), (std::vector<int>{1, 2, 3, 4}));
  }
}

// A table attached to an open owner keeps its records in the owner's
// storage when it closes: the next open must not read its file into that
// storage again. With the owner closed between sessions the storage is
// empty and the file is read.
TEST_F(Persistence, AttachedTableHoldsOneCopyOfItsFile) {
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    for (bool ownerStaysOpen : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (format == mtsfBinary ? "binary" : "text")
                                        << (ownerStaysOpen ? ", owner open" : ", owner closed"));
      const std::string file = Path(format == mtsfBinary ? "a.dat" : "a.csv");
      std::filesystem::remove(file);
      TorvMemTable owner;
      Declare(owner);
      TorvMemTable t;
      t.SetAttachedTo(&owner);
      t.SetPersistent(true);
      t.SetPersistentFile(file);
      t.SetPersistentSaveFormat(format);
      std::vector<int> expected;
      for (int id : {1, 2, 3}) {
        if (ownerStaysOpen)
          owner.Open();
        else
          owner.Close();
        t.Open();
        Add(t, id);
        expected.push_back(id);
        EXPECT_EQ(IDs(t), expected);
        t.Close();
      }
      owner.Close();
      EXPECT_EQ(Session(file, [format](TorvMemTable& u) { u.SetPersistentSaveFormat(format); }, {}), expected);
    }
  }
}

// The persistent file is the table's whole store: what the table's own
// selection hides at the close is written all the same.
TEST_F(Persistence, PersistentCloseWritesRecordsTheTableHides) {
  const std::vector<std::pair<const char*, std::function<void(TorvMemTable&)>>> hides = {
      {"Filter",
       [](TorvMemTable& t) {
         t.SetFilterText("ID <> 2");
         t.SetFiltered(true);
       }},
      {"OnFilterRecord",
       [](TorvMemTable& t) {
         t.OnFilterRecord = [](fw::TDataSet& d, bool& accept) { accept = d.FieldByName("ID").AsInteger() != 3; };
         t.SetFiltered(true);
       }},
      {"inserted only", [](TorvMemTable& t) { t.SetStatusFilter(1u << kStatusInserted); }},
      {"unmodified only", [](TorvMemTable& t) { t.SetStatusFilter(1u << kStatusUnmodified); }},
  };
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    for (bool defaultOptions : {true, false}) {
      for (const auto& [name, hide] : hides) {
        SCOPED_TRACE(::testing::Message() << (format == mtsfBinary ? "binary, " : "text, ") << name
                                          << (defaultOptions ? "" : ", data only"));
        const std::string file = Path(format == mtsfBinary ? "h.dat" : "h.csv");
        std::filesystem::remove(file);
        auto setup = [format, defaultOptions](TorvMemTable& t) {
          t.SetPersistentSaveFormat(format);
          if (!defaultOptions) t.SetPersistentSaveOptions(SaveFlag(mtfSaveData));
        };
        Session(file, setup, {1, 2, 3, 4});
        Session(file, [&](TorvMemTable& t) {
          setup(t);
          t.AfterOpen = [&hide](fw::TDataSet& d) { hide(static_cast<TorvMemTable&>(d)); };
        }, {});
        EXPECT_EQ(Session(file, setup, {}), (std::vector<int>{1, 2, 3, 4}));
      }
    }
  }
}

// A detail table's persistent file keeps the records of every master
// record, whatever the save options say of master/detail.
TEST_F(Persistence, PersistentDetailWritesEveryMastersRecords) {
  for (bool defaultOptions : {true, false}) {
    SCOPED_TRACE(defaultOptions ? "default options" : "data only");
    const std::string file = Path("d.dat");
    std::filesystem::remove(file);
    TorvMemTable master;
    master.AddField<fw::TIntegerField>("ID");
    master.Open();
    for (int id : {1, 2}) {
      master.Append();
      master.FieldByName("ID").SetAsInteger(id);
      master.Post();
    }
    fw::TDataSource source{&master};
    auto setup = [&](TorvMemTable& t) {
      if (!defaultOptions) t.SetPersistentSaveOptions(SaveFlag(mtfSaveData));
    };
    Session(file, setup, {1, 2, 1, 2});
    Session(file, [&](TorvMemTable& t) {
      setup(t);
      t.SetDetailFields("ID");
      t.SetMasterFields("ID");
      t.SetMasterSource(&source);
    }, {});
    EXPECT_EQ(Session(file, setup, {}), (std::vector<int>{1, 2, 1, 2}));
  }
}

// After a load that LoadLimit stopped, the close cannot write the file: a
// change made meanwhile would be lost, so the close refuses and keeps both
// the file and the records; an unchanged table closes quietly. The close of
// the owner of an attached table discards the records too: it refuses as
// the table's own, before anything closes, and so does a file with
// definitions loaded into the owner, which closes every table on the
// storage to reset the fields.
TEST_F(Persistence, ChangedPartialTableRefusesToClose) {
  const std::vector<std::pair<const char*, std::function<void(TorvMemTable&)>>> changes = {
      {"append", [](TorvMemTable& t) { Add(t, 9); }},
      {"edit",
       [](TorvMemTable& t) {
         t.First();
         t.Edit();
         t.FieldByName("ID").SetAsInteger(8);
         t.Post();
       }},
      {"delete",
       [](TorvMemTable& t) {
         t.First();
         t.Delete();
       }},
  };
  enum Closer { kTable, kOwner, kOwnerLoadingDefinitions };
  const std::string definitions = Path("definitions.csv");
  {
    TorvMemTable d;
    Declare(d);
    d.Open();
    WriteTextFile(d, definitions, SaveFlag(mtfSaveDef) | SaveFlag(mtfSaveData));
  }
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    for (const auto& [name, change] : changes) {
      for (Closer closing : {kTable, kOwner, kOwnerLoadingDefinitions}) {
        SCOPED_TRACE(::testing::Message() << (format == mtsfBinary ? "binary, " : "text, ") << name << ", closer "
                                          << closing);
        const bool byOwner = closing != kTable;
        const std::string file = Path(format == mtsfBinary ? "p.dat" : "p.csv");
        std::filesystem::remove(file);
        auto setup = [format](TorvMemTable& t) { t.SetPersistentSaveFormat(format); };
        Session(file, setup, {1, 2, 3});
        const std::string whole = Content(file);
        TorvMemTable owner;
        TorvMemTable t;
        if (byOwner) {
          Declare(owner);
          t.SetAttachedTo(&owner);
        } else {
          Declare(t);
        }
        TorvMemTable& closer = byOwner ? owner : t;
        auto close = [&] {
          if (closing == kOwnerLoadingDefinitions)
            ReadTextFile(owner, definitions);
          else
            closer.Close();
        };
        t.SetPersistent(true);
        t.SetPersistentFile(file);
        setup(t);
        t.SetLoadLimit(2);
        t.Open();
        closer.Close();  // unchanged: quiet
        EXPECT_EQ(Content(file), whole);
        t.Open();
        change(t);
        const std::vector<int> held = IDs(t);
        EXPECT_THROW(close(), EMemTableError);
        EXPECT_EQ(Content(file), whole);
        EXPECT_TRUE(closer.Active());
        EXPECT_TRUE(t.Active());
        EXPECT_EQ(IDs(t), held);
        t.SetPersistent(false);
        close();
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(Content(file), whole);
      }
    }
  }
}

// A partial table over a storage that held records before its load: its
// file lacks them, and its close cannot write them there. It refuses as for
// a change after the load, and so does the owner's; without LoadLimit the
// close writes them.
TEST_F(Persistence, PartialTableOverHeldRecordsRefusesToClose) {
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    for (bool ownerCloses : {false, true}) {
      for (int limit : {2, -1}) {
        SCOPED_TRACE(::testing::Message() << (format == mtsfBinary ? "binary" : "text")
                                          << (ownerCloses ? ", owner closes" : ", table closes") << ", limit "
                                          << limit);
        const std::string file = Path(format == mtsfBinary ? "a.dat" : "a.csv");
        std::filesystem::remove(file);
        auto setup = [format](TorvMemTable& t) { t.SetPersistentSaveFormat(format); };
        Session(file, setup, {1, 2, 3, 4, 5});
        const std::string whole = Content(file);
        TorvMemTable owner;
        Declare(owner);
        TorvMemTable t;
        t.SetAttachedTo(&owner);
        owner.Open();
        Add(owner, 9);
        t.SetPersistent(true);
        t.SetPersistentFile(file);
        setup(t);
        t.SetLoadLimit(limit);
        t.Open();
        TorvMemTable& closer = ownerCloses ? owner : t;
        if (limit < 0) {
          closer.Close();
          EXPECT_EQ(Session(file, setup, {}), (std::vector<int>{9, 1, 2, 3, 4, 5}));
          continue;
        }
        EXPECT_EQ(IDs(t), (std::vector<int>{9, 1, 2}));
        EXPECT_THROW(closer.Close(), EMemTableError);
        EXPECT_TRUE(owner.Active());
        EXPECT_TRUE(t.Active());
        EXPECT_EQ(IDs(t), (std::vector<int>{9, 1, 2}));
        EXPECT_EQ(Content(file), whole);
        t.SetPersistent(false);
        closer.Close();
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(Content(file), whole);
      }
    }
  }
}

// An attached table whose file cannot be written: its own close raises and
// keeps the records, and so does the close of a non-persistent owner, which
// would otherwise discard them saved nowhere.
TEST_F(Persistence, OwnersCloseKeepsRecordsAnAttachedTableCouldNotSave) {
  std::vector<std::pair<const char*, std::function<std::string()>>> unwritable = {
      {"folder in its place",
       [this] {
         std::filesystem::create_directories(Path("folder.dat"));
         return Path("folder.dat");
       }},
  };
#if defined(_WIN32)
  unwritable.push_back({"read-only", [this] {
                          if (!std::filesystem::exists(Path("ro.dat"))) {
                            Session(Path("ro.dat"), [](TorvMemTable&) {}, {});
                            std::filesystem::permissions(Path("ro.dat"), std::filesystem::perms::owner_write,
                                                         std::filesystem::perm_options::remove);
                          }
                          return Path("ro.dat");
                        }});
#endif
  for (const auto& [what, make] : unwritable) {
    for (bool tableFirst : {false, true}) {
      SCOPED_TRACE(::testing::Message() << what << (tableFirst ? ", table's close first" : ""));
      const std::string file = make();
      const std::set<std::string> files = Files();
      TorvMemTable owner;
      Declare(owner);
      TorvMemTable t;
      t.SetAttachedTo(&owner);
      t.SetPersistent(true);
      t.SetPersistentFile(file);
      owner.Open();
      t.Open();
      Add(t, 1);
      Add(t, 2);
      if (tableFirst) {
        EXPECT_THROW(t.Close(), fw::EFCreateError);
        EXPECT_TRUE(t.Active());
      }
      EXPECT_THROW(owner.Close(), fw::EFCreateError);
      EXPECT_TRUE(owner.Active());
      EXPECT_TRUE(t.Active());
      EXPECT_EQ(IDs(t), (std::vector<int>{1, 2}));
      EXPECT_EQ(IDs(owner), (std::vector<int>{1, 2}));
      EXPECT_EQ(Files(), files);
      t.SetPersistent(false);
      owner.Close();
      EXPECT_FALSE(t.Active());
    }
  }
  // The folder goes at the end, the read-only file with it.
  if (std::filesystem::exists(Path("ro.dat")))
    std::filesystem::permissions(Path("ro.dat"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

// The owner's close saves an attached persistent table as the table's own
// close would: a pending edit or insert is cancelled first, and what its
// BeforeClose event posts is saved; an event that raises refuses the
// owner's close with every record kept, and the next close saves them.
TEST_F(Persistence, OwnersCloseSavesAnAttachedTableAsItsOwnCloseWould) {
  struct Case {
    const char* what;
    std::function<void(TorvMemTable&)> before;  // on the open attached table
    std::function<void(fw::TDataSet&)> event;  // its BeforeClose
    std::vector<int> saved;
  };
  const std::vector<Case> cases = {
      {"pending edit",
       [](TorvMemTable& t) {
         t.First();
         t.Edit();
         t.FieldByName("ID").SetAsInteger(7);
       },
       nullptr, {1, 2}},
      {"pending insert",
       [](TorvMemTable& t) {
         t.Append();
         t.FieldByName("ID").SetAsInteger(8);
       },
       nullptr, {1, 2}},
      {"BeforeClose posts", nullptr, [](fw::TDataSet& t) { Add(static_cast<TorvMemTable&>(t), 9); }, {1, 2, 9}},
  };
  for (const Case& c : cases) {
    for (bool ownerCloses : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.what << (ownerCloses ? ", owner closes" : ", table closes"));
      const std::string file = Path("a.dat");
      std::filesystem::remove(file);
      Session(file, [](TorvMemTable&) {}, {1, 2});
      TorvMemTable owner;
      Declare(owner);
      TorvMemTable t;
      t.SetAttachedTo(&owner);
      t.SetPersistent(true);
      t.SetPersistentFile(file);
      if (c.event) t.BeforeClose = c.event;
      owner.Open();
      t.Open();
      if (c.before) c.before(t);
      (ownerCloses ? owner : t).Close();
      EXPECT_EQ(Session(file, [](TorvMemTable&) {}, {}), c.saved);
    }
  }
  // A BeforeClose that raises once: the owner's close is refused before
  // anything is saved or discarded.
  const std::string file = Path("b.dat");
  Session(file, [](TorvMemTable&) {}, {1, 2});
  const std::string before = Content(file);
  TorvMemTable owner;
  Declare(owner);
  TorvMemTable t;
  t.SetAttachedTo(&owner);
  t.SetPersistent(true);
  t.SetPersistentFile(file);
  int raises = 1;
  t.BeforeClose = [&raises](fw::TDataSet&) {
    if (raises-- > 0) throw fw::Exception("raised in BeforeClose");
  };
  owner.Open();
  t.Open();
  Add(t, 3);
  EXPECT_THROW(owner.Close(), fw::Exception);
  EXPECT_TRUE(owner.Active());
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(IDs(t), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Content(file), before);
  owner.Close();
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(Session(file, [](TorvMemTable&) {}, {}), (std::vector<int>{1, 2, 3}));
}

// The owner's own save fails after an attached table's file was written:
// the close is refused, and the next one writes that file again only when
// its records changed since, so its backup still holds the file as it was
// before the session.
TEST_F(Persistence, OwnersRefusedCloseLeavesTheAttachedTablesBackup) {
  for (bool changedBetween : {false, true}) {
    SCOPED_TRACE(changedBetween ? "changed between the closes" : "unchanged");
    const std::string file = Path("a.dat");
    const std::string backup = fw::ChangeFileExt(file, ".bak");
    std::filesystem::remove(file);
    std::filesystem::remove(backup);
    Session(file, [](TorvMemTable&) {}, {1, 2});
    const std::string before = Content(file);
    std::filesystem::create_directories(Path("o.dat"));
    TorvMemTable owner;
    Declare(owner);
    owner.SetPersistent(true);
    owner.SetPersistentFile(Path("o.dat"));
    TorvMemTable t;
    t.SetAttachedTo(&owner);
    t.SetPersistent(true);
    t.SetPersistentFile(file);
    t.SetPersistentBackup(true);
    t.SetPersistentBackupExt(".bak");
    int saves = 0;
    t.OnSave = [&saves](fw::TDataSet&, TorvMemTableStorageType, fw::TStream&) { ++saves; };
    owner.Open();
    t.Open();
    Add(t, 3);
    EXPECT_THROW(owner.Close(), fw::EFCreateError);
    EXPECT_TRUE(t.Active());
    std::filesystem::remove(Path("o.dat"));
    if (changedBetween) Add(t, 4);
    owner.Close();
    EXPECT_EQ(saves, changedBetween ? 2 : 1);
    const std::vector<int> saved = changedBetween ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1, 2, 3};
    EXPECT_EQ(Session(file, [](TorvMemTable&) {}, {}), saved);
    if (!changedBetween) {
      EXPECT_EQ(Content(backup), before);
    }
    std::filesystem::remove(Path("o.dat"));
  }
}

// A table saved without its invisible fields, definitions and index
// definitions included, opens again with every record: the index on the
// field the file does not carry goes with the field.
TEST_F(Persistence, TableWithAnInvisibleIndexedFieldOpensAgain) {
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    for (bool indexDefinitions : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (format == mtsfBinary ? "binary" : "text")
                                        << (indexDefinitions ? ", index definitions" : ""));
      const std::string file = Path(format == mtsfBinary ? "i.dat" : "i.csv");
      std::filesystem::remove(file);
      const TorvMemTableSaveFlags options = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveDef) |
                                            (indexDefinitions ? SaveFlag(mtfSaveIndexDef) : 0);
      auto Sorted = [](std::vector<int> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
      };
      auto declare = [&](TorvMemTable& t) {
        t.AddField<fw::TIntegerField>("ID");
        t.AddField<fw::TStringField>("Name", 10).SetVisible(false);
        t.IndexDefs().Add("ByName", "Name", 0);
        t.SetIndexName("ByName");
        t.SetPersistent(true);
        t.SetPersistentFile(file);
        t.SetPersistentSaveFormat(format);
        t.SetPersistentSaveOptions(options);
      };
      {
        TorvMemTable t;
        declare(t);
        t.Open();
        for (int id : {2, 1, 3}) {
          t.Append();
          t.FieldByName("ID").SetAsInteger(id);
          t.FieldByName("Name").SetAsString("n" + std::to_string(id));
          t.Post();
        }
        t.Close();
      }
      const std::string saved = Content(file);
      {
        TorvMemTable t;
        declare(t);
        t.Open();
        ASSERT_TRUE(t.Active());
        EXPECT_EQ(Sorted(IDs(t)), (std::vector<int>{1, 2, 3}));
        t.Close();
      }
      {
        TorvMemTable t;
        declare(t);
        t.SetPersistent(false);
        t.Open();
        const std::string copy = Path(format == mtsfBinary ? "copy.dat" : "copy.csv");
        std::filesystem::remove(copy);
        std::filesystem::copy_file(file, copy);
        if (format == mtsfBinary)
          ReadBinaryFile(t, copy);
        else
          ReadTextFile(t, copy);
        ASSERT_TRUE(t.Active());
        EXPECT_EQ(Sorted(IDs(t)), (std::vector<int>{1, 2, 3}));
      }
      EXPECT_EQ(Content(file), saved);
    }
  }
}

// Tables sharing one storage hold one copy of a file they both keep: the
// second to open finds the records the first read still there, whether
// the first is open, closed, or the owner itself.
TEST_F(Persistence, TablesOnOneStorageReadTheirFileOnce) {
  enum First { kViewOpen, kViewClosed, kOwner };
  for (TorvMemTablePersistentSaveFormat format : {mtsfBinary, mtsfCSV}) {
    for (First first : {kViewOpen, kViewClosed, kOwner}) {
      SCOPED_TRACE(::testing::Message() << (format == mtsfBinary ? "binary, " : "text, ")
                                        << (first == kOwner ? "owner" : first == kViewOpen ? "view open" : "view closed"));
      const std::string file = Path(format == mtsfBinary ? "s.dat" : "s.csv");
      std::filesystem::remove(file);
      auto formatOf = [format](TorvMemTable& t) { t.SetPersistentSaveFormat(format); };
      auto keepsFile = [&](TorvMemTable& t) {
        t.SetPersistent(true);
        t.SetPersistentFile(file);
        formatOf(t);
      };
      Session(file, formatOf, {1, 2, 3});
      TorvMemTable owner;
      Declare(owner);
      TorvMemTable a;
      TorvMemTable b;
      a.SetAttachedTo(&owner);
      b.SetAttachedTo(&owner);
      keepsFile(first == kOwner ? owner : a);
      keepsFile(b);
      owner.Open();
      if (first != kOwner) a.Open();
      if (first == kViewClosed) a.Close();
      b.Open();
      EXPECT_EQ(IDs(b), (std::vector<int>{1, 2, 3}));
      Add(b, 4);
      b.Close();
      a.Close();
      owner.Close();
      EXPECT_EQ(Session(file, formatOf, {}), (std::vector<int>{1, 2, 3, 4}));
    }
  }
}

// The text reader takes the first line after the definitions for the
// header whatever it holds: a persistent text file keeps its header even
// when the save options leave it out, else each session would lose the
// first record.
TEST_F(Persistence, PersistentTextKeepsItsHeader) {
  const std::string file = Path("h.csv");
  auto session = [&](std::initializer_list<int> add) {
    return Session(
        file,
        [](TorvMemTable& t) {
          t.SetPersistentSaveFormat(mtsfCSV);
          t.SetPersistentSaveOptions(t.PersistentSaveOptions() | SaveFlag(mtfSaveNoHeader));
        },
        add);
  };
  EXPECT_EQ(session({1, 2}), (std::vector<int>{1, 2}));
  EXPECT_EQ(session({3}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(session({}), (std::vector<int>{1, 2, 3}));
}

TEST_F(Persistence, AppendAddsToTheFileOrCreatesIt) {
  TorvMemTable t;
  Declare(t);
  t.Open();
  Add(t, 1);
  const TorvMemTableSaveFlags append = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveAppend) | SaveFlag(mtfSaveDef);
  WriteTextFile(t, Path("a.csv"), append);  // created
  WriteTextFile(t, Path("a.csv"), append);  // appended, without a second definition block
  {
    fw::TFileStream file(Path("a.csv"), fw::fmOpenRead);
    std::string text(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    auto count = [&text](const std::string& what) {
      int n = 0;
      for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("\"@@TABLEDEF START@@\""), 1) << text;
    EXPECT_EQ(count("\"ID\",\"Memo\","), 1) << text;  // the header
    EXPECT_EQ(count("\"1\","), 2) << text;
  }
  EXPECT_THROW(WriteBinaryFile(t, Path("missing.dat"), append), fw::EFOpenError);
  const std::string noFolder = Path("no folder") + "/x.csv";
  try {
    WriteTextFile(t, noFolder, SaveFlag(mtfSaveData));
    ADD_FAILURE() << "no error";
  } catch (const fw::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + noFolder);  // the file saved, not a temporary one
  }
  EXPECT_FALSE(fw::FileExists(Path("missing.dat")));
  TorvMemTable u;
  ReadTextFile(u, Path("a.csv"));
  EXPECT_EQ(IDs(u), (std::vector<int>{1, 1}));
  // What a binary save appends reads back after what was there.
  WriteBinaryFile(t, Path("a.dat"), append & ~SaveFlag(mtfSaveAppend));
  Add(t, 2);
  WriteBinaryFile(t, Path("a.dat"), append);
  TorvMemTable v;
  ReadBinaryFile(v, Path("a.dat"));
  EXPECT_EQ(IDs(v), (std::vector<int>{1, 1, 2}));
}

// What cannot be read is an error in both formats, not an empty file.
TEST_F(Persistence, ReadErrorsRaiseInBothFormats) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TorvMemTable t;
    Declare(t);
    t.Open();
    // A folder opens natively and fails at the first read; the Windows
    // build refuses to open it.
    EXPECT_THROW(binary ? ReadBinaryFile(t, dir_.string()) : ReadTextFile(t, dir_.string()), fw::EStreamError);
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.RecordCount(), 0);
  }
}

// Streams t's "Data" as a form would and opens u, declared as t, with it.
void OpenWithFormDataOf(TorvMemTable& t, TorvMemTable& u) {
  fw::TMemoryStream data;
  ASSERT_TRUE(WriteFormData(t, data));
  u.SetStoreDataOnForm(true);
  data.SetPosition(0);
  ReadFormData(u, data);
  u.Open();
}

TEST_F(Persistence, FormDataLoadsOnceAtTheNextOpen) {
  TorvMemTable t;
  Declare(t);
  t.SetStoreDataOnForm(true);
  t.Open();
  Add(t, 4);
  TorvMemTable u;
  Declare(u);
  OpenWithFormDataOf(t, u);
  EXPECT_EQ(IDs(u), (std::vector<int>{4}));
  u.Close();
  u.Open();
  EXPECT_TRUE(IDs(u).empty());
  TorvMemTable off;
  fw::TMemoryStream none;
  EXPECT_FALSE(WriteFormData(off, none));
}

// The form's "Data" is written with every flag that lets hidden records
// through; a status selection hides none either.
TEST_F(Persistence, FormDataKeepsRecordsTheStatusSelectionHides) {
  for (TorvUpdateStatusSet selection : {1u << kStatusUnmodified, 1u << kStatusInserted, 1u << kStatusDeleted}) {
    SCOPED_TRACE(::testing::Message() << "selection " << static_cast<int>(selection));
    TorvMemTable t;
    Declare(t);
    t.SetStoreDataOnForm(true);
    t.Open();
    for (int id : {1, 2, 3}) Add(t, id);
    t.SetStatusFilter(selection);
    TorvMemTable u;
    Declare(u);
    OpenWithFormDataOf(t, u);
    EXPECT_EQ(IDs(u), (std::vector<int>{1, 2, 3}));
  }
}

#if defined(_WIN32)
// Other processes may read a table file while it is read or written, but
// not write it.
TEST_F(Persistence, FilesAreSharedForReadingOnly) {
  TorvMemTable t;
  Declare(t);
  t.Open();
  Add(t, 1);
  const std::string file = Path("shared.dat");
  const TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs);
  WriteBinaryFile(t, file, flags);
  int checks = 0;
  auto probe = [&](fw::TDataSet&, TorvMemTableStorageType, fw::TStream&) {
    EXPECT_NO_THROW(fw::TFileStream(file, fw::fmOpenRead | fw::fmShareDenyNone));
    EXPECT_THROW(fw::TFileStream(file, fw::fmOpenReadWrite | fw::fmShareDenyNone), fw::EFOpenError);
    ++checks;
  };
  t.OnLoad = probe;
  ReadBinaryFile(t, file);
  t.OnSave = probe;
  WriteBinaryFile(t, file, flags | SaveFlag(mtfSaveAppend));
  EXPECT_EQ(checks, 2);
}
#endif

}  // namespace
}  // namespace tables
