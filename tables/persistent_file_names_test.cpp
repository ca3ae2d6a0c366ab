// One persistent file reached by several names, and relative names while
// the current folder changes: the file is the file, whatever name reaches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tables/file_replace_test_support.h"

namespace tables {
namespace {

using testing::Declare;
using testing::IDs;

class PersistentFileNames : public testing::FolderMovingTest {
 protected:

  static void KeepIn(TorvMemTable& t, const std::string& file) {
    t.SetPersistent(true);
    t.SetPersistentFile(file);
  }
  // Writes `ids` to `file` as a table persistent on it does.
  static void Fill(const std::string& file, const std::vector<int>& ids) {
    std::filesystem::remove(file);
    TorvMemTable t;
    Declare(t);
    KeepIn(t, file);
    t.Open();
    testing::Fill(t, ids);
    t.Close();
  }
  // What `file` holds, read by a table of its own.
  static std::vector<int> Held(const std::string& file) {
    TorvMemTable t;
    Declare(t);
    t.Open();
    ReadBinaryFile(t, file);
    return IDs(t);
  }
};

// The owner keeps f.dat; a table attached to it keeps the same file under
// another name. Opened after the owner, it finds the file's records in the
// storage and reads none a second time; the closes write each record once.
TEST_F(PersistentFileNames, OneFileUnderTwoNamesIsReadOnce) {
  std::filesystem::create_directories(dir_ / "sub");
  std::filesystem::current_path(dir_);
  std::vector<std::pair<const char*, std::string>> names = {
      {"./", "./f.dat"},
      {"absolute", (dir_ / "f.dat").string()},
      {"sub/..", "sub/../f.dat"},
  };
#if defined(_WIN32)
  names.push_back({"case", "F.DAT"});
  names.push_back({"backslashes", ".\\sub\\..\\f.dat"});
#else
  std::filesystem::create_symlink("f.dat", dir_ / "link.dat");
  names.push_back({"symbolic link", "link.dat"});
#endif
  for (const auto& [what, name] : names) {
    SCOPED_TRACE(what);
    Fill("f.dat", {1, 2, 3});
    TorvMemTable owner;
    Declare(owner);
    KeepIn(owner, "f.dat");
    TorvMemTable view;
    view.SetAttachedTo(&owner);
    KeepIn(view, name);
    owner.Open();
    view.Open();
    EXPECT_EQ(IDs(view), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(IDs(owner), (std::vector<int>{1, 2, 3}));
    view.Close();
    view.Open();
    EXPECT_EQ(IDs(view), (std::vector<int>{1, 2, 3}));
    testing::Fill(view, {4});
    view.Close();
    owner.Close();
    EXPECT_EQ(Held((dir_ / "f.dat").string()), (std::vector<int>{1, 2, 3, 4}));
  }
}

// The owner's close writes a file the owner and an attached table keep
// under two names once: its backup holds the file from before the session,
// not the records the close wrote a moment earlier.
TEST_F(PersistentFileNames, OneFileUnderTwoNamesIsWrittenOnceAtTheOwnersClose) {
  std::filesystem::current_path(dir_);
  for (const char* name : {"f.dat", "./f.dat"}) {
    SCOPED_TRACE(name);
    Fill("f.dat", {1, 2});
    const std::string before = testing::Content("f.dat");
    TorvMemTable owner;
    Declare(owner);
    KeepIn(owner, "f.dat");
    TorvMemTable view;
    view.SetAttachedTo(&owner);
    KeepIn(view, name);
    int saves = 0;
    for (TorvMemTable* t : {&owner, &view}) {
      t->SetPersistentBackup(true);
      t->SetPersistentBackupExt(".bak");
      t->OnSave = [&saves](fw::TDataSet&, TorvMemTableStorageType, fw::TStream&) { ++saves; };
    }
    owner.Open();
    view.Open();
    testing::Fill(view, {3});
    owner.Close();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Held("f.dat"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(testing::Content("f.bak"), before);
  }
}

// A relative name means the file it reaches when the table opens: that file
// is read, judged held or not, and written at the close, even when the
// current folder changed while the table was open.
TEST_F(PersistentFileNames, RelativeNameMeansTheFileItReachesAtTheOpen) {
  const std::filesystem::path x = dir_ / "x";
  const std::filesystem::path y = dir_ / "y";
  std::filesystem::create_directories(x);
  std::filesystem::create_directories(y);
  Fill((x / "t.dat").string(), {1, 2});
  Fill((y / "t.dat").string(), {11, 12});
  TorvMemTable owner;
  Declare(owner);
  TorvMemTable t;
  t.SetAttachedTo(&owner);
  KeepIn(t, "t.dat");
  owner.Open();

  // Opened and closed in x, then opened in y: y's file is not the one the
  // storage holds, and is read; nothing of it is lost at the close.
  std::filesystem::current_path(x);
  t.Open();
  EXPECT_EQ(IDs(t), (std::vector<int>{1, 2}));
  t.Close();
  std::filesystem::current_path(y);
  t.Open();
  EXPECT_EQ(IDs(t), (std::vector<int>{1, 2, 11, 12}));
  t.Close();
  EXPECT_EQ(Held((y / "t.dat").string()), (std::vector<int>{1, 2, 11, 12}));
  EXPECT_EQ(Held((x / "t.dat").string()), (std::vector<int>{1, 2}));
  owner.Close();

  // Opened in x, closed in y: the close writes x's file, and y's is left.
  std::filesystem::current_path(x);
  t.Open();
  testing::Fill(t, {3});
  std::filesystem::current_path(y);
  t.Close();
  EXPECT_EQ(Held((x / "t.dat").string()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Held((y / "t.dat").string()), (std::vector<int>{1, 2, 11, 12}));
}

}  // namespace
}  // namespace tables
