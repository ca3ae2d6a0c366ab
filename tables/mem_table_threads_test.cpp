// Tables attached to one storage on several threads: while some threads
// post and delete through their own tables, holding the storage's lock
// around their steps, others check bookmarks and search for records that
// stay the whole time, and for records in passing, each check and search
// one call of the table's own.
// Every answer is right, and a build with the thread sanitizer finds no
// read outside the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tables/mem_table_test_support.h"
#include "tables/shared_storage.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::CurrentID;
using testing::DeclareFields;

// Records that stay: their IDs sort after every passing record's, so each
// deletion and most appends move them in the index.
constexpr int kKeptFirst = 1000000, kKept = 8;
constexpr int kWriters = 2, kReaders = 2;
constexpr int kRounds = 1500;  // each writer's appends; each deletes as many
constexpr int kPassing = 40;   // records each writer keeps in passing

std::string KeptName(int id) { return "keep" + std::to_string(id); }

// The first few wrong answers a thread met, for the report.
struct Mistakes {
  std::mutex lock;
  std::vector<std::string> seen;
  std::atomic<int> count{0};
  void Add(const std::string& what) {
    if (count++ >= 10) return;
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(what);
  }
};

TEST(TableThreads, BookmarksAndSearchesStayRightWhileOthersPost) {
  TorvMemTable owner;
  DeclareFields(owner);
  owner.SetAttachedAutoRefresh(false);
  owner.SetAttachMaxCount(1 + kWriters + kReaders);
  std::vector<std::unique_ptr<TorvMemTable>> tables;
  for (int i = 0; i < kWriters + kReaders; ++i) {
    auto t = std::make_unique<TorvMemTable>();
    t->SetAttachedTo(&owner);
    // A refresh from another thread would move this thread's cursor.
    t->SetAttachedAutoRefresh(false);
    tables.push_back(std::move(t));
  }
  owner.Open();
  for (int k = 0; k < kKept; ++k) AppendRow(owner, kKeptFirst + k, KeptName(kKeptFirst + k));
  for (auto& t : tables) {
    t->Open();
    // Over twenty records the search bisects the index.
    t->SetIndexFieldNames("ID");
  }
  // Each reader's bookmarks of the records that stay.
  std::vector<std::vector<std::string>> marks(kReaders);
  for (int r = 0; r < kReaders; ++r) {
    TorvMemTable& t = *tables[static_cast<std::size_t>(kWriters + r)];
    for (int k = 0; k < kKept; ++k) {
      ASSERT_TRUE(t.Locate("ID", fw::Variant(kKeptFirst + k), 0));
      marks[static_cast<std::size_t>(r)].push_back(t.GetBookmark());
    }
  }

  Mistakes mistakes;
  std::atomic<int> writing{kWriters};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      TorvMemTable& t = *tables[static_cast<std::size_t>(w)];
      try {
        for (int i = 0; i < kRounds; ++i) {
          // A careful caller: its steps, from the append to the post, in
          // one hold of the lock.
          TorvStorageLock hold(t.Storage());
          AppendRow(t, w * kRounds + i, "passing");
          if (i >= kPassing) {
            const int gone = w * kRounds + i - kPassing;
            if (!t.Locate("ID", fw::Variant(gone), 0)) {
              mistakes.Add("writer lost " + std::to_string(gone));
              continue;
            }
            t.Delete();
          }
        }
      } catch (const fw::Exception& e) {
        mistakes.Add(std::string("writer: ") + e.what());
      }
      --writing;
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&, r] {
      TorvMemTable& t = *tables[static_cast<std::size_t>(kWriters + r)];
      const std::vector<std::string>& mine = marks[static_cast<std::size_t>(r)];
      try {
        for (int round = 0; writing > 0 || round < 100; ++round) {
          const int k = round % kKept;
          const int id = kKeptFirst + k;
          if (!t.BookmarkValid(mine[static_cast<std::size_t>(k)]))
            mistakes.Add("bookmark of " + std::to_string(id) + " not valid");
          if (!t.Locate("ID", fw::Variant(id), 0)) {
            mistakes.Add("Locate missed " + std::to_string(id));
          } else {
            TorvStorageLock hold(t.Storage());
            if (CurrentID(t) != id)
              mistakes.Add("Locate of " + std::to_string(id) + " stood on " + std::to_string(CurrentID(t)));
          }
          const fw::Variant name = t.Lookup("ID", fw::Variant(id), "Name");
          if (name.IsNull() || name.AsString() != KeptName(id))
            mistakes.Add("Lookup of " + std::to_string(id) + " gave " + (name.IsNull() ? "null" : name.AsString()));
          // A record in passing may go between the search and the fetch
          // that shows it: then it is not found, never another one shown.
          const int passing = (round * 37) % (kWriters * kRounds);
          if (t.Locate("ID", fw::Variant(passing), 0)) {
            TorvStorageLock hold(t.Storage());
            if (CurrentID(t) != passing)
              mistakes.Add("Locate of " + std::to_string(passing) + " stood on " + std::to_string(CurrentID(t)));
          }
        }
      } catch (const fw::Exception& e) {
        mistakes.Add(std::string("reader: ") + e.what());
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mistakes.count.load(), 0);
  for (const std::string& m : mistakes.seen) ADD_FAILURE() << m;
  // Each writer's last records in passing are there, with the ones that stay.
  EXPECT_EQ(owner.RecordCount(), kKept + kWriters * kPassing);
}

// A search first posts the table's pending edit, whose handlers are the
// application's own code: they may take the application's own locks, which
// its other threads hold while they search tables of the same storage. The
// storage's lock is taken only for the search itself, so neither waits for
// the other, for Locate and Lookup alike.
TEST(TableThreads, HandlersOfThePendingPostRunWithoutTheStoragesLock) {
  const struct {
    const char* search;
    std::function<void(TorvMemTable&)> run;
  } searches[] = {
      {"Locate", [](TorvMemTable& t) { EXPECT_TRUE(t.Locate("ID", fw::Variant(2), 0)); }},
      {"Lookup", [](TorvMemTable& t) { EXPECT_EQ(t.Lookup("ID", fw::Variant(2), "Name").AsString(), "two"); }},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(s.search);
    TorvMemTable owner;
    DeclareFields(owner);
    owner.SetAttachedAutoRefresh(false);
    TorvMemTable other;
    other.SetAttachedTo(&owner);
    other.SetAttachedAutoRefresh(false);
    owner.Open();
    AppendRow(owner, 1, "one");
    AppendRow(owner, 2, "two");
    other.Open();

    std::mutex application;
    std::atomic<bool> held{false}, posting{false}, found{false}, foundInTime{false};
    owner.BeforePost = [&](fw::TDataSet&) {
      posting = true;
      std::lock_guard<std::mutex> wait(application);
    };
    std::thread worker([&] {
      std::unique_lock<std::mutex> hold(application);
      held = true;
      while (!posting) std::this_thread::yield();
      std::thread search([&] {
        other.Lookup("ID", fw::Variant(1), "Name");
        found = true;
      });
      for (int i = 0; i < 300 && !found; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      foundInTime = found.load();
      // Let the post go on in any case, so that the test ends.
      hold.unlock();
      search.join();
    });
    while (!held) std::this_thread::yield();
    owner.First();
    owner.Edit();
    owner.FieldByName("Name").SetAsString("first");
    s.run(owner);
    worker.join();
    EXPECT_TRUE(foundInTime);
    EXPECT_EQ(owner.Lookup("ID", fw::Variant(1), "Name").AsString(), "first");
  }
}

// A lookup table that tells when another table's lookup field begins to
// read it.
class WatchedLookupTable : public TorvMemTable {
 public:
  std::function<void()> OnLookupForField;

 protected:
  fw::Variant LookupForField(const std::string& keyFields, const fw::Variant& keyValues,
                             const std::string& resultFields) override {
    if (OnLookupForField) OnLookupForField();
    return TorvMemTable::LookupForField(keyFields, keyValues, resultFields);
  }
};

// Orders whose CustName looks up Name in customers (a storage of its own),
// and whose OnCalcFields may wait for the application's own lock; a second
// table on the orders' storage for another thread.
struct OrdersScene {
  WatchedLookupTable customers;
  TorvMemTable orders;
  TorvMemTable others;
  std::recursive_mutex application;
  std::function<void()> onCalc;
  std::atomic<bool> held{false}, computing{false}, firstDone{false}, secondDone{false};
  std::string firstSaw, secondSaw;  // each written by its thread before it is done

  OrdersScene() {
    customers.AddField<fw::TIntegerField>("ID");
    customers.AddField<fw::TStringField>("Name", 20);
    customers.Open();
    AppendRow(customers, 7, "Alfa");
    orders.AddField<fw::TIntegerField>("ID");
    orders.AddField<fw::TStringField>("Name", 20);
    orders.AddField<fw::TIntegerField>("CustID");
    fw::TField& custName = orders.AddField<fw::TStringField>("CustName", 20);
    custName.SetFieldKind(fw::fkLookup);
    custName.SetKeyFields("CustID");
    custName.SetLookupDataSet(&customers);
    custName.SetLookupKeyFields("ID");
    custName.SetLookupResultField("Name");
    orders.AddField<fw::TStringField>("Label", 30).SetFieldKind(fw::fkCalculated);
    orders.OnCalcFields = [this](fw::TDataSet& ds) {
      if (onCalc) onCalc();
      ds.FieldByName("Label").SetAsString("for " + ds.FieldByName("CustName").AsString());
    };
    orders.SetAttachedAutoRefresh(false);
    others.SetAttachedTo(&orders);
    others.SetAttachedAutoRefresh(false);
    orders.Open();
    for (int id : {1, 2}) {
      orders.Append();
      orders.FieldByName("ID").SetAsInteger(id);
      orders.FieldByName("Name").SetAsString("order" + std::to_string(id));
      orders.FieldByName("CustID").SetAsInteger(7);
      orders.Post();
    }
    others.Open();
    orders.First();
  }
};

// A search computes the found record's lookup fields and runs OnCalcFields:
// the application's code, which reads other storages and may take the
// application's own locks. A careful thread holds such a lock (the lookup
// table's storage lock, or one of its own) around its steps while it
// searches the orders' storage; the storage's lock is not held while that
// code runs, so neither thread waits for the other.
TEST(TableThreads, LookupFieldsAndOnCalcFieldsOfASearchRunWithoutTheStoragesLock) {
  enum class Outer { LookupStorage, ApplicationLock };
  // What the search shows: the record the cursor stands on, or the value
  // read, with its calculated field.
  auto locate = [](TorvMemTable& t) {
    const bool found = t.Locate("ID", fw::Variant(2), 0);
    return std::to_string(found) + " " + std::to_string(CurrentID(t)) + " " + t.FieldByName("Label").AsString();
  };
  auto lookup = [](TorvMemTable& t) {
    const fw::Variant label = t.Lookup("ID", fw::Variant(2), "Label");
    return std::to_string(CurrentID(t)) + " " + (label.IsNull() ? "null" : label.AsString());
  };
  // A change of the lookup's key field computes the fields as well.
  auto write = [](TorvMemTable& t) {
    t.FieldByName("CustID").SetAsInteger(7);
    return t.FieldByName("Label").AsString();
  };
  auto edit = [](TorvMemTable& t) { t.Edit(); };
  const struct {
    const char* name;
    Outer outer;
    std::function<void(TorvMemTable&)> before;         // on the orders, before the threads start
    std::function<std::string(TorvMemTable&)> first;  // the step that computes the record's fields
    const char* shows;
  } cases[] = {
      {"Locate, lookup field", Outer::LookupStorage, nullptr, locate, "1 2 for Alfa"},
      {"Lookup, lookup field", Outer::LookupStorage, nullptr, lookup, "1 for Alfa"},
      {"field write, lookup field", Outer::LookupStorage, edit, write, "for Alfa"},
      {"Locate, OnCalcFields", Outer::ApplicationLock, nullptr, locate, "1 2 for Alfa"},
      {"Lookup, OnCalcFields", Outer::ApplicationLock, nullptr, lookup, "1 for Alfa"},
      {"field write, OnCalcFields", Outer::ApplicationLock, edit, write, "for Alfa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Left behind, never freed, when the threads hang: they still use it.
    auto scene = std::make_unique<OrdersScene>();
    OrdersScene* s = scene.get();
    if (c.before) c.before(s->orders);
    auto computing = [s] {
      if (s->held) s->computing = true;
    };
    if (c.outer == Outer::LookupStorage)
      s->customers.OnLookupForField = computing;
    else
      s->onCalc = [s, computing] {
        computing();
        std::lock_guard<std::recursive_mutex> wait(s->application);
      };
    // The careful thread: its lock first, then a search of the orders'
    // storage once the other thread computes the found record's fields.
    std::thread second([s, outer = c.outer] {
      std::unique_lock<std::recursive_mutex> application(s->application, std::defer_lock);
      std::optional<TorvStorageLock> lookupStorage;
      if (outer == Outer::LookupStorage)
        lookupStorage.emplace(s->customers.Storage());
      else
        application.lock();
      s->held = true;
      while (!s->computing) std::this_thread::yield();
      const fw::Variant name = s->others.Lookup("ID", fw::Variant(1), "Name");
      s->secondSaw = name.IsNull() ? "null" : name.AsString();
      s->secondDone = true;
    });
    std::thread first([s, search = c.first] {
      while (!s->held) std::this_thread::yield();
      s->firstSaw = search(s->orders);
      s->firstDone = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(s->firstDone && s->secondDone) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!(s->firstDone && s->secondDone)) {
      ADD_FAILURE() << "the threads wait for each other: the search holds the storage's lock while the "
                       "application's code runs";
      first.detach();
      second.detach();
      std::ignore = scene.release();
      continue;
    }
    first.join();
    second.join();
    EXPECT_EQ(s->firstSaw, c.shows);
    EXPECT_EQ(s->secondSaw, "order1");
  }
}

}  // namespace
}  // namespace tables
