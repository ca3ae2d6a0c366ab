#include "tables/index_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "tables/mem_table_error.h"
#include "tables/test_table_host.h"

namespace tables {
namespace {

using testing::ErrorText;
using testing::FakeTable;

// Indexes over a table whose text field lives out of the record: the text
// ascending without regard to case, descending, and case-sensitive unique
// with the unique C behind it.
class IndexCollection : public ::testing::Test {
 protected:
  IndexCollection()
      : table({{"A", fw::ftInteger}, {"B", fw::ftString, 20}, {"C", fw::ftInteger}}, mtpfBalanced) {
    table.index_defs_ = {{"ixA", "A", 0},
                         {"ixB", "B:C;A", 0},
                         {"ixC", "C", fw::ixUnique},
                         {"ixBDesc", "B", fw::ixDescending},
                         {"ixBC", "B;C", fw::ixUnique}};
    table.Open();
  }

  TorvRecord* Append(int a, std::optional<std::string> b, int c, int hint = -1) {
    TorvRecord* buffer = table.NewBuffer();
    table.SetInt(buffer, "A", a);
    if (b) table.SetText(buffer, "B", *b);
    table.SetInt(buffer, "C", c);
    return table.PostNew(buffer, hint);
  }

  // Every up-to-date index holds exactly the live records, keyed indexes in
  // key order and the row-order index in the model's order.
  void CheckIndexes(const std::vector<TorvRecord*>& model, const char* step) {
    const std::multiset<TorvRecord*> live(model.begin(), model.end());
    TorvIndexes& indexes = table.Indexes();
    for (int n = 0; n < indexes.Count(); ++n) {
      TorvIndex& index = *indexes.Items(n);
      if (!index.UpToDate()) continue;
      const auto& refs = index.References();
      ASSERT_EQ(std::multiset<TorvRecord*>(refs.begin(), refs.end()), live) << index.Name() << " after " << step;
      if (index.RowOrder()) {
        ASSERT_EQ(refs, model) << "row order after " << step;
        continue;
      }
      for (std::size_t i = 1; i < refs.size(); ++i)
        ASSERT_LE(index.CompareIndexRecords(index.FieldList(), refs[i - 1], refs[i], false, false), 0)
            << index.Name() << " at " << i << " after " << step;
    }
  }

  FakeTable table;
};

TEST_F(IndexCollection, RandomChangesKeepEveryIndexInStepWithAModel) {
  // Keys that are prefixes of one another in letter cases that differ.
  const char* words[] = {"příjemce", "PŘÍJEMCE", "čert", "Cert", "chata", "hrad", "Žába", "zubr", "šum",
                         "Sůl",      "abc",      "ABC",  "",     "Ab",    "Abc",  "a",    "AB",   "novak",
                         "Nov",      "NOVÁK",    "nov"};
  constexpr unsigned kWords = sizeof words / sizeof words[0];
  std::mt19937 rng(2024);
  auto word = [&]() -> std::optional<std::string> {
    const unsigned k = rng() % (kWords + 1);
    if (k == kWords) return std::nullopt;
    return std::string(words[k]);
  };
  std::vector<TorvRecord*> model;  // the row order
  int nextC = 0;
  auto sortModelById = [&] {
    std::sort(model.begin(), model.end(), [](TorvRecord* x, TorvRecord* y) { return x->RecordID < y->RecordID; });
  };
  // A reflected change reloads an out-of-date row-order index (slot order);
  // while indexes are disabled only a delete is reflected.
  auto beforeChange = [&](bool isDelete = false) {
    if ((table.enable_indexes_ || isDelete) && !table.Indexes().RowOrderIndex()->UpToDate()) sortModelById();
  };
  for (int step = 0; step < 3000; ++step) {
    const int size = static_cast<int>(model.size());
    unsigned op = rng() % 100;
    if (size > 100 && op < 45) op += 45;  // keep the table small enough to check every step
    std::string what;
    if (op < 35 || size == 0) {
      what = "append";
      beforeChange();
      const bool rowOrderWasCurrent = table.enable_indexes_;
      model.push_back(Append(static_cast<int>(rng() % 20), word(), nextC++));
      if (rowOrderWasCurrent) {
        EXPECT_EQ(table.position_after_post_, static_cast<int>(model.size()) - 1);
      }
    } else if (op < 45) {
      what = "insert";
      beforeChange();
      const int hint = 1 + static_cast<int>(rng() % static_cast<unsigned>(size));
      TorvRecord* r = Append(static_cast<int>(rng() % 20), word(), nextC++, hint);
      model.insert(model.begin() + (hint - 1), r);
    } else if (op < 70) {
      what = "edit";
      beforeChange();
      const int i = static_cast<int>(rng() % static_cast<unsigned>(size));
      TorvRecord* stored = model[static_cast<std::size_t>(i)];
      TorvRecord* buffer = table.EditBuffer(stored);
      if (rng() % 2) table.SetInt(buffer, "A", static_cast<int>(rng() % 20));
      if (rng() % 2) {
        if (auto w = word())
          table.SetText(buffer, "B", *w);
        else
          table.SetNull(buffer, "B");
      }
      if (rng() % 4 == 0) table.SetInt(buffer, "C", nextC++);
      table.PostEdit(stored, buffer, i);
    } else if (op < 88) {
      what = "delete";
      beforeChange(true);
      const int i = static_cast<int>(rng() % static_cast<unsigned>(size));
      table.Delete(model[static_cast<std::size_t>(i)], i);
      model.erase(model.begin() + i);
    } else if (op < 94) {
      if (!table.enable_indexes_) continue;
      what = "duplicate";
      const int slots = table.Storage().RecordSlotCount();
      const int c = *table.Int(model[rng() % static_cast<unsigned>(size)], "C");
      EXPECT_EQ(ErrorText([&] { Append(1, "x", c); }), "Duplicate index value. Operation aborted.");
      EXPECT_EQ(table.Storage().RecordSlotCount(), slots);
    } else {
      what = "toggle";
      table.enable_indexes_ = !table.enable_indexes_;
      if (table.enable_indexes_ && rng() % 2) {
        // What the table does when EnableIndexes turns True: the indexes
        // that missed changes are reloaded.
        if (!table.Indexes().RowOrderIndex()->UpToDate()) sortModelById();
        for (int n = 0; n < table.Indexes().Count(); ++n)
          if (!table.Indexes().Items(n)->UpToDate()) table.Indexes().Items(n)->ReloadIndex();
      }
    }
    CheckIndexes(model, what.c_str());
    if (::testing::Test::HasFatalFailure()) return;
  }
  table.enable_indexes_ = true;
  sortModelById();
  table.Indexes().ReBuildAll();
  CheckIndexes(model, "final reload");
}

TEST_F(IndexCollection, AKeyChangeThatCannotFindItsRecordChangesNoIndex) {
  std::vector<TorvRecord*> model;
  for (int i = 0; i < 30; ++i) model.push_back(Append(i % 7, "w" + std::to_string(i), i));
  TorvIndex& ixB = *table.Indexes().FindByName("ixB");
  TorvRecord* stored = model[12];
  auto& refs = ixB.References();
  refs.erase(std::find(refs.begin(), refs.end(), stored));  // an index that lost the record
  const std::vector<TorvRecord*> rowOrder = table.Indexes().RowOrderIndex()->References();
  TorvRecord* buffer = table.EditBuffer(stored);
  table.SetInt(buffer, "A", 99);
  table.SetText(buffer, "B", "zzz");
  EXPECT_EQ(ErrorText([&] { table.PostEdit(stored, buffer, 12); }),
            "Could'nt perform operation since key fields changed.");
  EXPECT_EQ(*table.Int(stored, "A"), 12 % 7);
  // Every index is whole and sorted again; the row order is untouched.
  CheckIndexes(model, "failed change");
  EXPECT_EQ(ixB.Count(), 30);
  EXPECT_EQ(table.Indexes().RowOrderIndex()->References(), rowOrder);
}

TEST_F(IndexCollection, AFailingInsertLeavesNoReferenceBehind) {
  std::vector<TorvRecord*> model;
  for (int i = 0; i < 25; ++i) model.push_back(Append(i, "w", i));
  // The third index fails while the first two already hold the record.
  bool fail = false;
  table.onCompareFields = [&](const std::uint8_t*, const std::uint8_t*, fw::TFieldType, int, bool&, int&) -> bool {
    if (fail) throw EMemTableError("comparison failed");
    return false;
  };
  table.onFilterIndex = [&](TorvRecord*) {
    fail = true;  // reached only by keyed indexes, after the row order took the record
    return true;
  };
  TorvRecord* buffer = table.NewBuffer();
  table.SetInt(buffer, "A", 3);
  table.SetInt(buffer, "C", 100);
  EXPECT_THROW(table.PostNew(buffer), EMemTableError);
  fail = false;
  table.onFilterIndex = nullptr;
  CheckIndexes(model, "failed insert");
}

TEST_F(IndexCollection, RowOrderInsertsBeforeTheCurrentRecordAndAppendsLast) {
  TorvRecord* a = Append(1, "a", 1);
  TorvRecord* b = Append(2, "b", 2);
  TorvRecord* c = Append(3, "c", 3, 2);  // before record number 2
  TorvRecord* d = Append(4, "d", 4, 1);
  EXPECT_EQ(table.Indexes().RowOrderIndex()->References(), (std::vector<TorvRecord*>{d, a, c, b}));
  EXPECT_EQ(table.position_after_post_, 0);
  EXPECT_EQ(d->RecNo, 0);
}

TEST_F(IndexCollection, DisabledIndexesStillLoseDeletedRecordsAndCatchUpOnTheNextChange) {
  std::vector<TorvRecord*> model;
  for (int i = 0; i < 5; ++i) model.push_back(Append(i, "w", i));
  table.enable_indexes_ = false;
  model.push_back(Append(10, "new", 10));
  for (int n = 0; n < table.Indexes().Count(); ++n) EXPECT_FALSE(table.Indexes().Items(n)->UpToDate());
  EXPECT_EQ(table.Indexes().FindByName("ixA")->Count(), 5);
  table.Delete(model[1], 1);  // reloaded without it, even while disabled
  model.erase(model.begin() + 1);
  CheckIndexes(model, "delete while disabled");
  EXPECT_TRUE(table.Indexes().FindByName("ixA")->UpToDate());
  EXPECT_EQ(table.Indexes().FindByName("ixA")->Count(), 5);
  table.enable_indexes_ = true;
  model.push_back(Append(11, "more", 11));
  CheckIndexes(model, "append after enabling");
}

TEST_F(IndexCollection, SelectionByNameAndFieldNames) {
  TorvIndexes& indexes = table.Indexes();
  EXPECT_EQ(indexes.FindByName("__mt__roworder"), indexes.RowOrderIndex());
  EXPECT_EQ(indexes.FindByName("IXb"), indexes.Items(2));
  EXPECT_EQ(indexes.FindByFieldNames("b:c;a"), indexes.Items(2));
  EXPECT_EQ(indexes.FindByName("nothing"), nullptr);
  EXPECT_EQ(ErrorText([&] { indexes.AddFromDef({"empty", "", 0}); }), "Missing Name or FieldNames in IndexDef!");
  table.SetCurrentIndex(indexes.FindByName("ixC"));
  indexes.Clear();
  EXPECT_EQ(indexes.Count(), 1);
  EXPECT_EQ(table.CurrentIndex(), indexes.RowOrderIndex());
  EXPECT_EQ(indexes.RowOrderIndex()->Position(), 0);
}

TEST_F(IndexCollection, UpdateFromDefsFollowsTheDefinitions) {
  Append(2, "b", 1);
  Append(1, "a", 2);
  table.SetCurrentIndex(table.Indexes().FindByName("ixA"));
  const auto result = table.Indexes().UpdateFromDefs({{"IXB", "B:C;A", 0}, {"ixD", "C:D", 0}});
  EXPECT_TRUE(result.currentRemoved);
  EXPECT_EQ(table.CurrentIndex(), table.Indexes().RowOrderIndex());
  ASSERT_EQ(table.Indexes().Count(), 3);
  TorvIndex& ixD = *table.Indexes().Items(2);
  EXPECT_EQ(ixD.Name(), "ixD");
  EXPECT_TRUE(ixD.UpToDate());
  EXPECT_EQ(*table.Int(ixD.Record(0), "C"), 2);
}

TEST_F(IndexCollection, FindKeyUsesTheIndexOnlyWhenItsOrderFitsTheKey) {
  std::vector<TorvRecord*> model;
  const char* names[] = {"Alfa", "PŘÍJEMCE", "beta", "Příjemce", "gama"};
  for (int i = 0; i < 30; ++i) model.push_back(Append(i, names[i % 5], i));
  TorvRecord* key = table.NewBuffer();
  table.SetText(key, "B", "příjemce");
  TorvFieldList caseInsensitive, exact;
  ParseFieldNames(table, caseInsensitive, "B:C");
  ParseFieldNames(table, exact, "B");
  int found = -2;
  // The programs' Locate: row-order index current, a linear scan.
  EXPECT_EQ(table.Indexes().FindKey(caseInsensitive, key, found, true, false), 0);
  EXPECT_EQ(found, 1);
  // Hidden records are passed over.
  table.accepts_ = [&](TorvRecord* r) { return r != model[1]; };
  table.Indexes().FindKey(caseInsensitive, key, found, true, false);
  EXPECT_EQ(found, 3);
  table.accepts_ = nullptr;
  // An index over B case-sensitively: the case-insensitive key must scan it.
  table.Indexes().AddFromDef({"ixBexact", "B", 0}).ReloadIndex();
  table.SetCurrentIndex(table.Indexes().FindByName("ixBexact"));
  EXPECT_EQ(table.Indexes().FindKey(caseInsensitive, key, found, true, false), 0);
  ASSERT_GE(found, 0);
  EXPECT_EQ(*table.Text(table.CurrentIndex()->Record(found), "B") == "PŘÍJEMCE" ||
                *table.Text(table.CurrentIndex()->Record(found), "B") == "Příjemce",
            true);
  // The same order: bisection; an absent key is no match.
  table.SetText(key, "B", "delta");
  EXPECT_NE(table.Indexes().FindKey(exact, key, found, true, false), 0);
  EXPECT_EQ(found, -1);
  table.SetText(key, "B", "gama");
  EXPECT_EQ(table.Indexes().FindKey(exact, key, found, true, false), 0);
  EXPECT_EQ(*table.Text(table.CurrentIndex()->Record(found), "B"), "gama");
}

// Whatever path FindKey takes through an index, its answer is the one a
// linear scan of that index in its order gives: keys that are prefixes of
// one another in differing letter cases, whole and partial keys, with and
// without records hidden by a selection.
TEST_F(IndexCollection, FindKeyAnswersAsALinearScanOfTheIndex) {
  const char* words[] = {"a", "ab", "Ab", "AB", "aB", "abc", "Abc", "abd", "ABD", "b", "B", "ba", "Nov", "novak", "NOVÁK"};
  constexpr unsigned kWords = sizeof words / sizeof words[0];
  std::mt19937 rng(77);
  for (int i = 0; i < 70; ++i) Append(i, std::string(words[rng() % kWords]), 1000 + i);
  struct Order {
    const char* fields;
    fw::TIndexOptions options;
    const char* letters;  // the same order as key options
  };
  const Order orders[] = {
      {"B", 0, ""},
      {"B", fw::ixDescending, "D"},
      {"B", fw::ixCaseInsensitive, "C"},
      {"B", fw::ixDescending | fw::ixCaseInsensitive, "DC"},
      {"B:L", 0, "L"},  // by character codes: the index's own search serves partial keys too
      {"B:L", fw::ixDescending | fw::ixCaseInsensitive, "DCL"},
  };
  for (const Order& order : orders) {
    const std::string name = std::string("ix") + order.fields + std::to_string(order.options);
    TorvIndex& index = table.Indexes().AddFromDef({name, order.fields, order.options});
    index.ReloadIndex();
    table.SetCurrentIndex(&index);
    const std::string letters = order.letters;
    for (int hide = 0; hide < 3; ++hide) {
      std::set<TorvRecord*> hidden;
      for (int i = 0; i < index.Count(); ++i)
        if (hide > 0 && rng() % (hide == 1 ? 2u : 5u) != 0) hidden.insert(index.Record(i));
      table.accepts_ = hide == 0 ? nullptr : std::function<bool(TorvRecord*)>([&](TorvRecord* r) {
        return hidden.count(r) == 0;
      });
      for (const char* word : words) {
        for (const char* extra : {"", "P"}) {
          for (bool partial : {false, true}) {
            TorvFieldList list;
            ParseFieldNames(table, list, std::string("B:") + letters + extra);
            TorvRecord* key = table.NewBuffer();
            table.SetText(key, "B", word);
            int scanned = -1;
            const int scanResult = index.ScanIndex(list, 0, index.Count() - 1, key, partial, true, scanned);
            int found = -2;
            const int result = table.Indexes().FindKey(list, key, found, true, partial);
            EXPECT_EQ(found, scanned) << name << " hide " << hide << " key " << word << extra << " partial "
                                      << partial;
            if (scanned >= 0) {
              EXPECT_EQ(result == 0, scanResult == 0) << name << " " << word << extra;
            }
          }
        }
      }
    }
    table.accepts_ = nullptr;
  }
}

}  // namespace
}  // namespace tables
