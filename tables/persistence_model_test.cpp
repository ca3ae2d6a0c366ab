// Random runs of an owner and two attached tables, each with its own
// Persistent, PersistentFile and LoadLimit, over a few files that each have
// several names (relative, "./", "x/../", absolute, a symbolic link, on
// Windows another case) while the current folder moves between two
// folders; one name is now and then a folder, so saves fail, also inside
// the owner's close. After every step each file and the storage hold what
// the model says: nothing read twice, nothing lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "tables/file_replace_test_support.h"
#include "tables/mem_table_error.h"

namespace tables {
namespace {

using testing::Declare;
using testing::IDs;

// The files of a run, each in one of the two folders: "t" and "bad" in the
// run's folder, "xt" and "xbad" in its subfolder x.
enum class Folder { kTop, kX };

// A name a table may keep: the file it reaches from each current folder.
struct Name {
  std::string text;
  std::function<std::string(Folder)> file;
};

// What the model knows of one table's hold on the storage.
struct Hold {
  std::string file;  // "" when none
  int generation = 0;
  int changes = 0;
  bool whole = false;
  bool others = false;
};

struct TableModel {
  bool persistent = false;
  int name = 0;    // into the run's names
  int limit = -1;  // LoadLimit
  bool open = false;
  std::string target;  // the file its name reached at the open
  bool partial = false;
  Hold hold;
};

// How a save or a close ended.
enum class Outcome { kDone, kRefused, kCannotCreate };

class PersistenceModelRun : public testing::FolderMovingTest {
 protected:

  void Run(unsigned seed, TorvMemTablePersistentSaveFormat format, int steps) {
    rng_.seed(seed);
    format_ = format;
    Lay();
    owner_ = std::make_unique<TorvMemTable>();
    a_ = std::make_unique<TorvMemTable>();
    b_ = std::make_unique<TorvMemTable>();
    for (int i : {0, 1, 2}) {
      Declare(Table(i));
      Table(i).SetPersistentSaveFormat(format);
      models_[i] = TableModel{};
    }
    a_->SetAttachedTo(owner_.get());
    b_->SetAttachedTo(owner_.get());
    storage_.clear();
    generation_ = changes_ = 0;
    for (int step = 0; step < steps; ++step) {
      const char* op = Step();
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", step " << step << ": " << op);
      CheckAll();
      if (::testing::Test::HasFailure()) break;
    }
    for (int i : {0, 1, 2}) Table(i).SetPersistent(false);
    a_.reset();
    b_.reset();
    owner_.reset();
  }

 private:
  std::string At(Folder f) const { return (f == Folder::kTop ? dir_ : dir_ / "x").string(); }
  std::string Key(Folder f, const char* name) const {
    return std::string(f == Folder::kTop ? "" : "x") + name;
  }

  // The folders, a link each way between the two t.dat files, and the
  // names that reach them.
  void Lay() {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "x" / "x");
    folders_.clear();
    auto relative = [this](const char* file) {
      return [this, file](Folder f) { return Key(f, file); };
    };
    names_ = {
        {"t.dat", relative("t.dat")},
        {"./t.dat", relative("t.dat")},
        {"x/../t.dat", relative("t.dat")},
        {(dir_ / "t.dat").string(), [](Folder) { return std::string("t.dat"); }},
        {(dir_ / "x" / "t.dat").string(), [](Folder) { return std::string("xt.dat"); }},
        {"bad.dat", relative("bad.dat")},
        {"./bad.dat", relative("bad.dat")},
        {(dir_ / "bad.dat").string(), [](Folder) { return std::string("bad.dat"); }},
    };
#if defined(_WIN32)
    names_.push_back({"T.DAT", relative("t.dat")});
    std::string upper = (dir_ / "x" / "t.dat").string();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    names_.push_back({upper, [](Folder) { return std::string("xt.dat"); }});
#else
    std::filesystem::create_symlink("x/t.dat", dir_ / "l.dat");
    std::filesystem::create_symlink("../t.dat", dir_ / "x" / "l.dat");
    names_.push_back(
        {"l.dat", [](Folder f) { return std::string(f == Folder::kTop ? "xt.dat" : "t.dat"); }});
    names_.push_back({(dir_ / "l.dat").string(), [](Folder) { return std::string("xt.dat"); }});
#endif
    for (const char* key : {"t.dat", "xt.dat", "bad.dat", "xbad.dat"}) files_[key] = std::nullopt;
    folder_ = Folder::kTop;
    std::filesystem::current_path(At(folder_));
  }

  std::string PathOf(const std::string& key) const {
    return key[0] == 'x' ? (dir_ / "x" / key.substr(1)).string() : (dir_ / key).string();
  }

  const char* Step() {
    std::uniform_int_distribution<int> pick(0, 99);
    const int r = pick(rng_);
    if (r < 12) return OpenOwner();
    if (r < 20) return CloseOwner();
    if (r < 40) return OpenAttached(Any());
    if (r < 55) return CloseAttached(Any());
    if (r < 75) return Add();
    if (r < 82) return MoveFolder();
    if (r < 92) return Settle(std::uniform_int_distribution<int>(0, 2)(rng_));
    if (r < 96) return ToggleFolderInPlace();
    return GiveUp(std::uniform_int_distribution<int>(0, 2)(rng_));
  }

  int Any() { return std::uniform_int_distribution<int>(1, 2)(rng_); }
  TorvMemTable& Table(int i) { return i == 0 ? *owner_ : i == 1 ? *a_ : *b_; }

  // --- the model's rules ---------------------------------------------------

  // The file a table's open finds its records in, or "" for none.
  bool Readable(const std::string& key) const { return files_.at(key).has_value() && !folders_.count(key); }

  bool StorageHolds(const TableModel& m, const Hold& h) const {
    return !h.file.empty() && h.file == m.target && h.generation == generation_;
  }

  void ModelOpen(int i) {
    TableModel& m = models_[i];
    m.open = true;
    m.partial = false;
    m.target = m.persistent ? names_[m.name].file(folder_) : std::string();
    if (m.target.empty() || !Readable(m.target)) return;
    // Its own hold first, then the other tables' in the storage's order.
    std::vector<int> order = {i};
    for (int j : {0, 1, 2})
      if (j != i) order.push_back(j);
    for (int j : order) {
      const Hold& h = models_[j].hold;
      if (!StorageHolds(m, h)) continue;
      if (j != i) m.hold = h;
      m.partial = !m.hold.whole;
      return;
    }
    const bool others = !storage_.empty();
    const std::vector<int>& file = *files_.at(m.target);
    const std::size_t n = m.limit >= 0 ? std::min<std::size_t>(file.size(), static_cast<std::size_t>(m.limit))
                                       : file.size();
    storage_.insert(storage_.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    changes_ += static_cast<int>(n);
    m.partial = n < file.size();
    m.hold = {m.target, generation_, changes_, !m.partial, others};
  }

  Outcome ModelSave(int i) {
    TableModel& m = models_[i];
    if (!m.persistent || m.target.empty()) return Outcome::kDone;
    if (m.partial) {
      const bool changed = !StorageHolds(m, m.hold) || m.hold.changes != changes_;
      return changed || m.hold.others ? Outcome::kRefused : Outcome::kDone;
    }
    if (folders_.count(m.target)) return Outcome::kCannotCreate;
    files_[m.target] = storage_;
    m.hold = {m.target, generation_, changes_, true, false};
    return Outcome::kDone;
  }

  // --- the steps -----------------------------------------------------------

  template <typename Action>
  Outcome Try(Action action) {
    try {
      action();
      return Outcome::kDone;
    } catch (const EMemTableError&) {
      return Outcome::kRefused;
    } catch (const fw::EFCreateError&) {
      return Outcome::kCannotCreate;
    }
  }

  const char* OpenOwner() {
    if (models_[0].open) return "owner open already";
    // The owner's storage is empty while it is closed.
    owner_->Open();
    ModelOpen(0);
    return "open the owner";
  }

  const char* CloseOwner() {
    if (!models_[0].open) return "owner closed already";
    Outcome expected = Outcome::kDone;
    for (int i : {1, 2})
      if (expected == Outcome::kDone && models_[i].open) expected = ModelSave(i);
    if (expected == Outcome::kDone) expected = ModelSave(0);
    EXPECT_EQ(Try([&] { owner_->Close(); }), expected) << "the owner's close";
    if (expected != Outcome::kDone) return "the owner's close refused";
    for (TableModel& m : models_) m.open = false;
    storage_.clear();
    ++generation_;
    return "close the owner";
  }

  const char* OpenAttached(int i) {
    if (models_[i].open || !models_[0].open) return "no attached open";
    Table(i).Open();
    ModelOpen(i);
    return "open an attached table";
  }

  const char* CloseAttached(int i) {
    if (!models_[i].open) return "attached closed already";
    const Outcome expected = ModelSave(i);
    EXPECT_EQ(Try([&] { Table(i).Close(); }), expected) << "the close of table " << i;
    if (expected == Outcome::kDone) models_[i].open = false;
    return "close an attached table";
  }

  const char* Add() {
    std::vector<int> open;
    for (int i : {0, 1, 2})
      if (models_[i].open) open.push_back(i);
    if (open.empty()) return "nothing open to add to";
    const int i = open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(rng_)];
    testing::Fill(Table(i), {next_id_});
    storage_.push_back(next_id_++);
    ++changes_;
    return "add a record";
  }

  const char* MoveFolder() {
    folder_ = folder_ == Folder::kTop ? Folder::kX : Folder::kTop;
    std::filesystem::current_path(At(folder_));
    return "change the current folder";
  }

  // A closed table takes other settings.
  const char* Settle(int i) {
    TableModel& m = models_[i];
    if (m.open) return "settings of an open table stay";
    m.persistent = std::uniform_int_distribution<int>(0, 3)(rng_) != 0;
    m.name = std::uniform_int_distribution<int>(0, static_cast<int>(names_.size()) - 1)(rng_);
    m.limit = std::uniform_int_distribution<int>(0, 3)(rng_) == 0 ? 2 : -1;
    TorvMemTable& t = Table(i);
    t.SetPersistent(m.persistent);
    t.SetPersistentFile(names_[m.name].text);
    t.SetLoadLimit(m.limit);
    return "new settings";
  }

  // bad.dat in the run's folder becomes a folder, or a missing file again.
  const char* ToggleFolderInPlace() {
    const std::string path = PathOf("bad.dat");
    if (folders_.count("bad.dat")) {
      std::filesystem::remove_all(path);
      folders_.clear();
      files_["bad.dat"] = std::nullopt;
    } else {
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
      folders_.insert("bad.dat");
      files_["bad.dat"] = std::nullopt;
    }
    return "bad.dat a folder or not";
  }

  // The user gives up saving a table that refuses to close.
  const char* GiveUp(int i) {
    if (!models_[i].open || !models_[i].persistent) return "nothing to give up";
    models_[i].persistent = false;
    Table(i).SetPersistent(false);
    return "give up saving a table";
  }

  // --- the checks ----------------------------------------------------------

  std::vector<int> FileHolds(const std::string& path) {
    TorvMemTable t;
    Declare(t);
    t.Open();
    if (format_ == mtsfCSV)
      ReadTextFile(t, path);
    else
      ReadBinaryFile(t, path);
    return IDs(t);
  }

  static std::vector<int> Sorted(std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  void CheckAll() {
    for (const auto& [key, content] : files_) {
      const std::string path = PathOf(key);
      SCOPED_TRACE(path);
      if (folders_.count(key)) {
        EXPECT_TRUE(std::filesystem::is_directory(path));
      } else if (!content) {
        EXPECT_FALSE(std::filesystem::exists(path));
      } else {
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_EQ(FileHolds(path), *content);
      }
    }
    for (int i : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "table " << i);
      ASSERT_EQ(Table(i).Active(), models_[i].open);
      if (models_[i].open) {
        EXPECT_EQ(Sorted(IDs(Table(i))), Sorted(storage_));
      }
    }
    if (!models_[0].open) {
      EXPECT_TRUE(storage_.empty());
    }
  }

  std::mt19937 rng_;
  TorvMemTablePersistentSaveFormat format_ = mtsfBinary;
  std::vector<Name> names_;
  Folder folder_ = Folder::kTop;
  std::map<std::string, std::optional<std::vector<int>>> files_;  // by key: what each file holds, none when missing
  std::set<std::string> folders_;                                // keys where a folder stands
  std::vector<int> storage_;                                     // the storage's records, as IDs
  int generation_ = 0;
  int changes_ = 0;
  int next_id_ = 1;
  TableModel models_[3];
  std::unique_ptr<TorvMemTable> owner_;
  std::unique_ptr<TorvMemTable> a_;
  std::unique_ptr<TorvMemTable> b_;
};

TEST_F(PersistenceModelRun, BinaryFilesUnderManyNamesMatchTheModel) {
  for (unsigned seed : {1u, 2u, 3u}) Run(seed, mtsfBinary, 400);
}

TEST_F(PersistenceModelRun, TextFilesUnderManyNamesMatchTheModel) {
  for (unsigned seed : {4u, 5u, 6u}) Run(seed, mtsfCSV, 400);
}

}  // namespace
}  // namespace tables
