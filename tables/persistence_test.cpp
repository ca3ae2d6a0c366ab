// Table files and the persistent file, in a folder of the test's own.
#include "tables/persistence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_system.h"
#include "framework/data/blob_field.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "tables/binary_format.h"
#include "tables/format_test_support.h"

namespace tables {
namespace {

class Persistence : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tf_persist_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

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

  std::filesystem::path dir_;
};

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

TEST_F(Persistence, AppendOpensAsThePartsSay) {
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
  TorvMemTable u;
  ReadTextFile(u, Path("a.csv"));
  EXPECT_EQ(IDs(u), (std::vector<int>{1, 1}));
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

TEST_F(Persistence, FormDataLoadsOnceAtTheNextOpen) {
  TorvMemTable t;
  Declare(t);
  t.SetStoreDataOnForm(true);
  t.Open();
  Add(t, 4);
  fw::TMemoryStream data;
  ASSERT_TRUE(WriteFormData(t, data));
  TorvMemTable u;
  Declare(u);
  u.SetStoreDataOnForm(true);
  data.SetPosition(0);
  ReadFormData(u, data);
  u.Open();
  EXPECT_EQ(IDs(u), (std::vector<int>{4}));
  u.Close();
  u.Open();
  EXPECT_TRUE(IDs(u).empty());
  TorvMemTable off;
  fw::TMemoryStream none;
  EXPECT_FALSE(WriteFormData(off, none));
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
