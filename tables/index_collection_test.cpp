#include "tables/index_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>

#include "tables/collation.h"
#include "tables/mem_table_error.h"
#include "tables/record_storage.h"
#include "tables/test_table_host.h"

namespace tables {
namespace {

using testing::ErrorText;
using testing::FakeTable;
using testing::FieldSpec;

// Every up-to-date index holds exactly the live records, keyed indexes in
// key order and the row-order index in the model's order. Indexes for which
// ordered says false are not held to any order.
void CheckIndexes(FakeTable& table, const std::vector<TorvRecord*>& model, const char* step,
                  const std::function<bool(TorvIndex&)>& ordered = nullptr) {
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
    if (ordered && !ordered(index)) continue;
    for (std::size_t i = 1; i < refs.size(); ++i)
      ASSERT_LE(index.CompareIndexRecords(index.OrderList(), refs[i - 1], refs[i], false, false), 0)
          << index.Name() << " at " << i << " after " << step;
  }
}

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

  void CheckIndexes(const std::vector<TorvRecord*>& model, const char* step) {
    tables::CheckIndexes(table, model, step);
  }

  FakeTable table;
};

// An index over B in the order brute force gives: nulls first, then the
// texts as the locale compares them (descending when desc), without regard
// to case when ci. Whatever options shape its searches, its records stand
// so; the fields behind B are not looked at.
void CheckTextOrder(FakeTable& table, TorvIndex& index, bool ci, bool desc, const char* step) {
  const int locale = table.Storage().LocaleID();
  for (int i = 1; i < index.Count(); ++i) {
    const std::optional<std::string> a = table.Text(index.Record(i - 1), "B");
    const std::optional<std::string> b = table.Text(index.Record(i), "B");
    if (!a) continue;
    ASSERT_TRUE(b) << index.Name() << " at " << i << " after " << step;
    const int c = CompareLocaleText(locale, ci, a->data(), a->size(), b->data(), b->size());
    ASSERT_NE(c, desc ? 1 : 3) << index.Name() << " at " << i << " (" << *a << ", " << *b << ") after " << step;
  }
}

// Whether a record holding text (none: null) matches key over a key list of
// B with these options, as brute force: a null key matches a null, or
// anything with the ignore-null option; a partial key matches a text whose
// first letters (as many as the key's) equal it in the locale.
bool KeyMatches(int locale, const std::optional<std::string>& key, const std::optional<std::string>& text,
                int options) {
  if (!key) return !text || (options & mtcoIgnoreNullKey) != 0;
  if (!text) return false;
  std::string other = *text;
  if ((options & mtcoPartialKey) != 0 && other.size() > key->size()) other.resize(key->size());
  return CompareLocaleText(locale, (options & mtcoCaseInsensitive) != 0, key->data(), key->size(), other.data(),
                           other.size()) == 2;
}

TEST_F(IndexCollection, RandomChangesKeepEveryIndexInStepWithAModel) {
  // Keys that are prefixes of one another in letter cases that differ; in
  // Czech "ch" is one letter after "h", so a text cut to one letter ("c")
  // sorts elsewhere than the whole text.
  const char* words[] = {"příjemce", "PŘÍJEMCE", "čert", "Cert", "chata", "hrad", "Žába", "zubr", "šum",
                         "Sůl",      "abc",      "ABC",  "",     "Ab",    "Abc",  "a",    "AB",   "novak",
                         "Nov",      "NOVÁK",    "nov",  "h",    "ch",    "Ch",   "cha",  "chat", "c",
                         "ha",       "CHATA",    "cx"};
  constexpr unsigned kWords = sizeof words / sizeof words[0];
  // Indexes whose searches cut texts or pass over null keys: they still
  // keep the whole keys' order, nulls first. Each with the order its
  // records stand in by brute force: (case-insensitive, descending).
  table.Storage().SetLocaleID(1029);
  struct TextOrder {
    TorvIndexDefInfo def;
    bool ci, desc;
  };
  const TextOrder textOrders[] = {{{"ixB", "B:C;A", 0}, true, false},
                                  {{"ixBDesc", "B", fw::ixDescending}, false, true},
                                  {{"ixBC", "B;C", fw::ixUnique}, false, false},
                                  {{"ixBCut", "B:P", 0}, false, false},
                                  {{"ixBNull", "B:N;A", 0}, false, false},
                                  {{"ixBCutNullCI", "B:PN", fw::ixCaseInsensitive | fw::ixDescending}, true, true}};
  for (const TextOrder& o : textOrders)
    if (table.Indexes().FindByName(o.def.Name) == nullptr) table.index_defs_.push_back(o.def);
  table.UpdateIndexes();
  // The search behind Locate and Lookup, with each key list they build (no
  // options, loCaseInsensitive, loPartialKey, and the ignore-null letter),
  // in each index as the current one: the first record of its order that
  // matches, by brute force.
  std::vector<std::optional<std::string>> keys(std::begin(words), std::end(words));
  keys.push_back("chb");  // absent: between "chata" and "i"
  keys.push_back(std::nullopt);
  TorvRecord* key = table.NewBuffer();
  auto checkSearches = [&](const char* step) {
    const int locale = table.Storage().LocaleID();
    for (int n = 0; n < table.Indexes().Count(); ++n) {
      TorvIndex& index = *table.Indexes().Items(n);
      table.SetCurrentIndex(&index);
      for (const char* names : {"B", "B:C", "B:P", "B:CP", "B:N"}) {
        TorvFieldList list;
        ParseFieldNames(table, list, names);
        for (const auto& k : keys) {
          if (k)
            table.SetText(key, "B", *k);
          else
            table.SetNull(key, "B");
          int expected = -1;
          for (int i = 0; i < index.Count() && expected < 0; ++i)
            if (KeyMatches(locale, k, table.Text(index.Record(i), "B"), list.Options(0))) expected = i;
          int found = -2;
          table.Indexes().FindKey(list, key, found, true, false);
          ASSERT_EQ(found, expected) << index.Name() << " key " << (k ? *k : "null") << " over " << names
                                     << " after " << step;
        }
      }
    }
    table.SetCurrentIndex(table.Indexes().RowOrderIndex());
  };
  std::mt19937 rng(2024);
  auto word = [&]() -> std::optional<std::string> {
    const unsigned k = rng() % (kWords + 1);
    if (k == kWords) return std::nullopt;
    return std::string(words[k]);
  };
  std::vector<TorvRecord*> model;   // the row order
  std::vector<TorvRecord*> missed;  // added while indexes were disabled, in that order
  int nextC = 0;
  // A reload keeps the row order; the records it never placed come last,
  // in the order they were added.
  auto reloadRowOrder = [&] {
    for (TorvRecord* r : missed) model.erase(std::find(model.begin(), model.end(), r));
    model.insert(model.end(), missed.begin(), missed.end());
    missed.clear();
  };
  // A reflected change reloads an out-of-date row-order index; while
  // indexes are disabled only a delete is reflected.
  auto beforeChange = [&](bool isDelete = false) {
    if ((table.enable_indexes_ || isDelete) && !table.Indexes().RowOrderIndex()->UpToDate()) reloadRowOrder();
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
      if (!table.enable_indexes_) missed.push_back(model.back());
      if (rowOrderWasCurrent) {
        EXPECT_EQ(table.position_after_post_, static_cast<int>(model.size()) - 1);
      }
    } else if (op < 45) {
      what = "insert";
      beforeChange();
      const int hint = 1 + static_cast<int>(rng() % static_cast<unsigned>(size));
      TorvRecord* r = Append(static_cast<int>(rng() % 20), word(), nextC++, hint);
      model.insert(model.begin() + (hint - 1), r);
      if (!table.enable_indexes_) missed.push_back(r);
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
        if (!table.Indexes().RowOrderIndex()->UpToDate()) reloadRowOrder();
        for (int n = 0; n < table.Indexes().Count(); ++n)
          if (!table.Indexes().Items(n)->UpToDate()) table.Indexes().Items(n)->ReloadIndex();
      }
    }
    CheckIndexes(model, what.c_str());
    if (::testing::Test::HasFatalFailure()) return;
    // A locale comparison per record and index: now and then.
    if (step % 5 == 0) {
      for (const TextOrder& o : textOrders) {
        TorvIndex& index = *table.Indexes().FindByName(o.def.Name);
        if (index.UpToDate()) CheckTextOrder(table, index, o.ci, o.desc, what.c_str());
      }
    }
    if (::testing::Test::HasFatalFailure()) return;
    if (step % 300 == 0) checkSearches(what.c_str());
    if (::testing::Test::HasFatalFailure()) return;
  }
  table.enable_indexes_ = true;
  reloadRowOrder();
  table.Indexes().ReBuildAll();
  CheckIndexes(model, "final reload");
  for (const TextOrder& o : textOrders)
    CheckTextOrder(table, *table.Indexes().FindByName(o.def.Name), o.ci, o.desc, "final reload");
  checkSearches("final reload");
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


// ---- Entry keys ----------------------------------------------------------------

template <typename T>
std::string Bytes(T value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

template <typename T>
std::vector<std::string> AllBytes(std::initializer_list<T> values) {
  std::vector<std::string> out;
  for (T v : values) out.push_back(Bytes(v));
  return out;
}

// A first index field of one type and the values it takes: texts, or the
// bytes of integers as the record holds them.
struct KeyCase {
  const char* name;
  fw::TFieldType type;
  int size;
  TorvPerformance performance;  // balanced keeps texts out of the record
  std::vector<std::string> values;
};

void PrintTo(const KeyCase& kc, std::ostream* os) { *os << kc.name; }

std::vector<KeyCase> KeyCases() {
  using i16 = std::int16_t;
  using u16 = std::uint16_t;
  using i32 = std::int32_t;
  using i64 = std::int64_t;
  const i32 int32Min = std::numeric_limits<i32>::min(), int32Max = std::numeric_limits<i32>::max();
  const i64 int64Min = std::numeric_limits<i64>::min(), int64Max = std::numeric_limits<i64>::max();
  const std::vector<std::string> int32s =
      AllBytes<i32>({int32Min, int32Min + 1, -65536, -256, -1, 0, 1, 255, 65536, int32Max - 1, int32Max});
  // Texts in the table's code page: shared prefixes, differences past the
  // seventh letter or only in case and accents, Czech "ch", hyphens,
  // apostrophes, blanks, control bytes, bytes above 0x7F, the empty text.
  const std::vector<std::string> texts = {
      "", " ", "a", "A", "\xe1", "\xc1", "ab", "aB", "Ab", "a b", "ab ", "abcdefg", "abcdefgh", "abcdefgH",
      "abcdefgi", "abcdefg\xe1", "abcdefghijklmnop", "abcdefghijklmnoq", "c", "cert", "Cert", "\xe8" "ert",
      "\xc8" "ert", "ch", "cH", "Ch", "CH", "chata", "cHata", "hrad", "hz", "i", "co-op", "coop", "co'op",
      "-coop", "'coop", "co op", "a\x01", "\x01" "a", "\x1f", "\t", "\x7f", "\x80", "\x8a" "ab", "\x9a" "um",
      "s", "\xdf", "\xff", "\xa0" "x", "r", "\xf8" "ad", "z", "\x9e" "aba", "\x8e" "aba", "P\xd8\xcdJEMCE",
      "p\xf8\xedjemce", "prijemce"};
  return {
      {"Smallint", fw::ftSmallint, 0, mtpfFast,
       AllBytes<i16>({-32768, -32767, -256, -255, -1, 0, 1, 255, 256, 32766, 32767})},
      {"Word", fw::ftWord, 0, mtpfFast, AllBytes<u16>({0, 1, 255, 256, 32767, 32768, 65534, 65535})},
      {"Boolean", fw::ftBoolean, 0, mtpfFast, AllBytes<u16>({0, 1, 2, 0xFFFF})},  // any non-zero word is True
      {"Integer", fw::ftInteger, 0, mtpfFast, int32s},
      {"Date", fw::ftDate, 0, mtpfFast, int32s},
      {"Largeint", fw::ftLargeint, 0, mtpfFast,
       AllBytes<i64>({int64Min, int64Min + 1, -(i64{1} << 32), -1, 0, 1, (i64{1} << 32) - 1, i64{1} << 32,
                      int64Max - 1, int64Max})},
      {"String", fw::ftString, 20, mtpfFast, texts},
      {"String out of record", fw::ftString, 20, mtpfBalanced, texts},
      {"FixedChar", fw::ftFixedChar, 20, mtpfFast, texts},
  };
}

bool IsText(fw::TFieldType type) { return type == fw::ftString || type == fw::ftFixedChar; }

// Whether any field of the index is compared in the locale.
bool ComparesInLocale(TorvIndex& index) {
  const TorvFieldList& list = index.FieldList();
  for (int i = 0; i < list.Count(); ++i)
    if (IsText(list.Fields(i).DataType) && (list.Options(i) & mtcoIgnoreLocale) == 0) return true;
  return false;
}

// The field letters that search over index's first field as it is ordered.
std::string FirstFieldLetters(TorvIndex& index) {
  const int options = index.FieldList().Options(0);
  std::string letters;
  if (options & mtcoDescending) letters += 'D';
  if (options & mtcoCaseInsensitive) letters += 'C';
  if (options & mtcoIgnoreLocale) letters += 'L';
  return letters;
}

// Index entries keep a key of their first field, and searches, insertions
// and sorts decide by those keys where they can. Whatever they decide must be
// what comparing the records decides: the same table is kept twice, once
// with a compare handler that declines every comparison (so that no entry
// key is ever made or used), and both must hold every index in the same
// order, answer every search alike, and, while the keyed table has a handler
// too, call it exactly as often. Indexes are also held to the order of their
// records and searches to a linear scan, except that an index compared in
// the locale is left in the old order when the locale changes without a
// reload.
class IndexEntryKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(IndexEntryKeys, OrderAndFindAsTheRecordsCompare) {
  {
    const KeyCase& kc = GetParam();
    const std::vector<FieldSpec> fields = {{"K", kc.type, kc.size}, {"T", fw::ftInteger}, {"ID", fw::ftInteger}};
    FakeTable keyed(fields, kc.performance), plain(fields, kc.performance);
    // While the keyed table has a handler, both tables' handlers take every
    // two values for equal; otherwise the plain table's declines.
    long keyedCalls = 0, plainCalls = 0;
    bool tying = false;
    auto handler = [&tying](long& calls) {
      return [&calls, &tying](const std::uint8_t*, const std::uint8_t*, fw::TFieldType, int, bool&, int& result) {
        ++calls;
        if (!tying) return false;
        result = 0;
        return true;
      };
    };
    plain.onCompareFields = handler(plainCalls);
    std::vector<TorvIndexDefInfo> defs = {{"ixK", "K", 0},
                                          {"ixKDesc", "K", fw::ixDescending},
                                          {"ixKTUnique", "K;T", fw::ixUnique},
                                          {"ixKTDesc", "K;T", fw::ixDescending},
                                          {"ixTK", "T;K", 0}};
    if (IsText(kc.type)) {
      defs.push_back({"ixKCase", "K", fw::ixCaseInsensitive});
      defs.push_back({"ixKTCaseDesc", "K;T", fw::ixCaseInsensitive | fw::ixDescending});
      defs.push_back({"ixKCaseTUnique", "K:C;T", fw::ixUnique});
      defs.push_back({"ixKOrdinalT", "K:L;T", 0});
      defs.push_back({"ixKOrdinalCaseDesc", "K:LC", fw::ixDescending});
    }
    for (FakeTable* t : {&keyed, &plain}) {
      t->Storage().SetLocaleID(0x0405);
      t->index_defs_ = defs;
      t->Open();
    }
    TorvIndexes& indexes = keyed.Indexes();
    std::mt19937 rng(5150);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    // K: a value of the case or null; T: few values, so that first fields tie.
    struct Values {
      int k;  // -1: null
      int t;  // -1: null
    };
    auto draw = [&]() { return Values{pick(12) == 0 ? -1 : static_cast<int>(pick(static_cast<unsigned>(kc.values.size()))),
                                      pick(10) == 0 ? -1 : static_cast<int>(pick(12))}; };
    auto write = [&](FakeTable& t, TorvRecord* r, Values v) {
      if (v.k < 0) {
        t.SetNull(r, "K");
      } else if (IsText(kc.type)) {
        t.SetText(r, "K", kc.values[static_cast<std::size_t>(v.k)]);
      } else {
        const std::string& bytes = kc.values[static_cast<std::size_t>(v.k)];
        std::uint8_t* p = FieldDataPtr(t.Storage(), r, t.Field("K"));
        std::memcpy(p + 1, bytes.data(), bytes.size());
        p[0] = 1;
      }
      if (v.t < 0)
        t.SetNull(r, "T");
      else
        t.SetInt(r, "T", v.t);
    };
    std::vector<TorvRecord*> keyedModel, plainModel;  // row order, alike position for position
    auto id = [&](TorvRecord* r) { return *keyed.Int(r, "ID"); };
    bool inLocaleOrder = true;   // no locale change since the last reload
    bool inHandlerOrder = true;  // no handler removed since the last reload
    bool noDuplicates = true;    // the last reload found no unique key twice
    auto ordered = [&](TorvIndex& index) {
      return inHandlerOrder && (inLocaleOrder || !ComparesInLocale(index));
    };
    bool growing = true;
    int nextId = 0;
    // Runs f on both tables; while both have a handler, they must have called
    // it alike.
    auto onBoth = [&](const std::function<void(FakeTable&, std::vector<TorvRecord*>&)>& f, const char* what) {
      const long keyedBefore = keyedCalls, plainBefore = plainCalls;
      f(keyed, keyedModel);
      f(plain, plainModel);
      if (keyed.onCompareFields) {
        EXPECT_EQ(keyedCalls - keyedBefore, plainCalls - plainBefore) << what << ": the handler was passed over";
      }
    };
    // A duplicate of a unique index's key among the live records other than
    // stored, found by comparing records one by one.
    auto duplicates = [&](const TorvRecord* values, const TorvRecord* stored) {
      for (int n = 0; n < indexes.Count(); ++n) {
        TorvIndex& index = *indexes.Items(n);
        if ((index.Options() & fw::ixUnique) == 0) continue;
        for (TorvRecord* r : keyedModel)
          if (r != stored && index.CompareIndexRecords(index.FieldList(), values, r, false, false) == 0) return true;
      }
      return false;
    };
    const std::string duplicate = "Duplicate index value. Operation aborted.";
    const std::string none = ErrorText([] {});
    // A change's outcome: the keyed table's as the plain one's, and refused
    // exactly for a duplicate while the indexes are in order (a unique check
    // searches the index).
    std::string keyedOutcome;
    auto outcome = [&](FakeTable& t, const std::string& error, bool refused) {
      if (&t == &keyed) {
        keyedOutcome = error;
        if (noDuplicates && inHandlerOrder && (inLocaleOrder || !IsText(kc.type))) {
          EXPECT_EQ(error, refused ? duplicate : none);
        }
      } else {
        EXPECT_EQ(error, keyedOutcome);
      }
    };
    for (int step = 0; step < 600; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const int size = static_cast<int>(keyedModel.size());
      if (size >= 150) growing = false;
      if (size <= 10) growing = true;
      const unsigned op = tying && pick(4) == 0 ? 99 : pick(100);  // a tie of all refuses every insert
      std::string what;
      if (size == 0 || op < (growing ? 70u : 20u)) {
        what = "insert";
        const Values v = draw();
        TorvRecord* probe = keyed.NewBuffer();
        write(keyed, probe, v);
        const bool refused = duplicates(probe, nullptr);
        onBoth(
            [&](FakeTable& t, std::vector<TorvRecord*>& model) {
              TorvRecord* buffer = t.NewBuffer();
              write(t, buffer, v);
              t.SetInt(buffer, "ID", nextId);
              TorvRecord* stored = nullptr;
              outcome(t, ErrorText([&] { stored = t.PostNew(buffer); }), refused);
              if (stored != nullptr) model.push_back(stored);
            },
            "insert");
        ++nextId;
      } else if (op < 80) {
        what = "edit";
        const auto i = static_cast<std::size_t>(pick(static_cast<unsigned>(size)));
        const Values v = draw();
        const bool keepT = pick(3) == 0;
        TorvRecord* probe = keyed.EditBuffer(keyedModel[i]);
        write(keyed, probe, v);
        if (keepT) {
          if (auto t = keyed.Int(keyedModel[i], "T")) keyed.SetInt(probe, "T", *t); else keyed.SetNull(probe, "T");
        }
        const bool refused = duplicates(probe, keyedModel[i]);
        onBoth(
            [&](FakeTable& t, std::vector<TorvRecord*>& model) {
              TorvRecord* buffer = t.EditBuffer(model[i]);
              const std::optional<std::int32_t> oldT = t.Int(model[i], "T");
              write(t, buffer, v);
              if (keepT) {
                if (oldT) t.SetInt(buffer, "T", *oldT); else t.SetNull(buffer, "T");
              }
              outcome(t, ErrorText([&] { t.PostEdit(model[i], buffer); }), refused);
            },
            "edit");
      } else if (op < 94) {
        what = "delete";
        const auto i = static_cast<std::size_t>(pick(static_cast<unsigned>(size)));
        onBoth(
            [&](FakeTable& t, std::vector<TorvRecord*>& model) {
              t.Delete(model[i]);
              model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            },
            "delete");
      } else {
        const bool locale = op < 97;
        what = locale ? "locale" : "handler";
        const int newLocale = keyed.Storage().LocaleID() == 0x0405 ? 0x0409 : 0x0405;
        if (locale) {
          keyed.Storage().SetLocaleID(newLocale);
          plain.Storage().SetLocaleID(newLocale);
        } else {
          tying = !keyed.onCompareFields;
          if (tying)
            keyed.onCompareFields = handler(keyedCalls);
          else
            keyed.onCompareFields = nullptr;
        }
        // A changed order leaves the indexes as they are, or they are
        // reloaded; texts that differ in one locale may be equal in the
        // other, and a unique index then refuses the reload.
        const bool reload = pick(2) != 0;
        bool refused = false;
        if (reload) {
          std::vector<std::string> keyedErrors;
          onBoth(
              [&](FakeTable& t, std::vector<TorvRecord*>& model) {
                for (int n = 0; n < t.Indexes().Count(); ++n) {
                  const std::string error = ErrorText([&] { t.Indexes().Items(n)->ReloadIndex(); });
                  if (&t == &keyed) {
                    refused = refused || error != none;
                    keyedErrors.push_back(error);
                  } else {
                    EXPECT_EQ(error, keyedErrors[static_cast<std::size_t>(n)]) << t.Indexes().Items(n)->Name();
                  }
                }
                (void)model;  // the row order stays as it was
              },
              "reload");
        }
        if (reload) {
          // A refused reload has sorted the index before it found the
          // duplicate.
          inLocaleOrder = inHandlerOrder = true;
          noDuplicates = !refused;
        } else if (locale) {
          inLocaleOrder = !IsText(kc.type) && inLocaleOrder;
        } else {
          inHandlerOrder = false;
        }
      }
      SCOPED_TRACE(what);
      CheckIndexes(keyed, keyedModel, what.c_str(), ordered);
      if (::testing::Test::HasFatalFailure()) return;
      for (int n = 0; n < indexes.Count(); ++n) {
        TorvIndex& index = *indexes.Items(n);
        TorvIndex& twin = *plain.Indexes().Items(n);
        ASSERT_EQ(index.Count(), twin.Count()) << index.Name();
        for (int i = 0; i < index.Count(); ++i)
          ASSERT_EQ(id(index.Record(i)), *plain.Int(twin.Record(i), "ID")) << index.Name() << " at " << i;
      }

      // Searches: a drawn key, and a live record's own values.
      const Values v = draw();
      std::vector<TorvRecord*> keys;
      for (FakeTable* t : {&keyed, &plain}) {
        keys.push_back(t->NewBuffer());
        write(*t, keys.back(), v);
      }
      const int pickedIndex = static_cast<int>(pick(static_cast<unsigned>(indexes.Count())));
      const int own = keyedModel.empty() ? -1 : static_cast<int>(pick(static_cast<unsigned>(keyedModel.size())));
      for (int n = 0; n < indexes.Count(); ++n) {
        TorvIndex& index = *indexes.Items(n);
        TorvIndex& twin = *plain.Indexes().Items(n);
        if (index.RowOrder()) continue;
        int found = -2, twinFound = -2;
        int result = 0, twinResult = 0;
        onBoth(
            [&](FakeTable& t, std::vector<TorvRecord*>&) {
              if (&t == &keyed)
                result = index.FindInIndex(nullptr, keys[0], false, false, found);
              else
                twinResult = twin.FindInIndex(nullptr, keys[1], false, false, twinFound);
            },
            "FindInIndex");
        EXPECT_EQ(found, twinFound) << index.Name();
        EXPECT_EQ(result == 0, twinResult == 0) << index.Name();
        if (ordered(index)) {
          int first = -1, below = 0;
          for (int i = 0; i < index.Count(); ++i) {
            const int c = index.CompareIndexRecords(index.FieldList(), keys[0], index.Record(i), false, false);
            if (c == 0 && first < 0) first = i;
            if (c > 0) ++below;
          }
          if (first >= 0) {
            EXPECT_EQ(result, 0) << index.Name();
            EXPECT_EQ(found, first) << index.Name();
          } else if (index.Count() > 0) {  // an empty index answers 0
            EXPECT_NE(result, 0) << index.Name();
            if (index.Count() > 20) {
              EXPECT_EQ(found, below) << index.Name() << ": the insertion place";
            }
          }
        }
        if (own >= 0) {
          TorvRecord* mine = keyedModel[static_cast<std::size_t>(own)];
          onBoth(
              [&](FakeTable& t, std::vector<TorvRecord*>& model) {
                TorvIndex& ix = &t == &keyed ? index : twin;
                int at = -2;
                ix.FindRecordInIndex(model[static_cast<std::size_t>(own)], false, at);
                (&t == &keyed ? found : twinFound) = at;
              },
              "FindRecordInIndex");
          EXPECT_EQ(found, twinFound) << index.Name();
          if (ordered(index)) {
            const auto& refs = index.References();
            EXPECT_EQ(found, std::find(refs.begin(), refs.end(), mine) - refs.begin()) << index.Name();
          }
        }
        if (n != pickedIndex || step % 3 != 0) continue;
        // The table's own search (Locate, FindKey) over the current index,
        // with the index's order, a cut key, and an order that misfits.
        const std::string first = index.FieldList().Fields(0).DisplayName;
        const std::string letters = FirstFieldLetters(index);
        auto flip = [&](char letter) {
          std::string flipped = letters;
          const auto at = flipped.find(letter);
          if (at == std::string::npos) flipped += letter; else flipped.erase(at, 1);
          return flipped;
        };
        for (const std::string& names : {letters, letters + "P", flip('C'), flip('D')}) {
          const std::string listNames = names.empty() ? first : first + ":" + names;
          for (bool partial : {false, true}) {
            onBoth(
                [&](FakeTable& t, std::vector<TorvRecord*>&) {
                  const bool isKeyed = &t == &keyed;
                  TorvFieldList list;
                  ParseFieldNames(t, list, listNames);
                  t.SetCurrentIndex(isKeyed ? &index : &twin);
                  int& at = isKeyed ? found : twinFound;
                  at = -2;
                  (isKeyed ? result : twinResult) = t.Indexes().FindKey(list, keys[isKeyed ? 0 : 1], at, true, partial);
                },
                "FindKey");
            EXPECT_EQ(found, twinFound) << index.Name() << " " << listNames << " partial " << partial;
            EXPECT_EQ(result == 0, twinResult == 0) << index.Name() << " " << listNames;
            if (ordered(index) && index.Count() > 0) {
              TorvFieldList list;
              ParseFieldNames(keyed, list, listNames);
              int scanned = -2;
              const int scanResult = index.ScanIndex(list, 0, index.Count() - 1, keys[0], partial, true, scanned);
              // A bisection goes by the whole key: where a cut key matches
              // nothing whole, it need not stop where a scan does. Cut keys
              // are held to the plain table only.
              if (partial) continue;
              EXPECT_EQ(found, scanned) << index.Name() << " " << listNames << " partial " << partial;
              if (scanned >= 0) {
                EXPECT_EQ(result == 0, scanResult == 0) << index.Name() << " " << listNames;
              }
            }
          }
        }
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKeyedType, IndexEntryKeys, ::testing::ValuesIn(KeyCases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// A field whose option cuts the other text to the key's length is searched
// by a comparison that takes "bCh1" and "bCh11" for equal, but the index
// orders whole texts and keys its entries as any other. Its order must be
// the one a table without keys gives.
TEST(IndexEntryKeysCut, AnIndexThatCutsTextsOrdersAsWithoutKeys) {
  const std::vector<FieldSpec> fields = {{"B", fw::ftString, 20}, {"ID", fw::ftInteger}};
  FakeTable keyed(fields), plain(fields);
  plain.onCompareFields = [](const std::uint8_t*, const std::uint8_t*, fw::TFieldType, int, bool&, int&) {
    return false;  // declines, and so keeps the entries free of keys
  };
  const std::vector<TorvIndexDefInfo> defs = {
      {"ixCut", "B:P", 0}, {"ixOrdinalCut", "B:LCP", 0}, {"ixOrdinalCutDesc", "B:LP", fw::ixDescending}};
  const char* texts[] = {"bCh1", "bCh11", "bCh", "b", "aCh0", "aCh05", "BCH1", "bch111", "c", "", "bCh2"};
  for (FakeTable* t : {&keyed, &plain}) {
    t->index_defs_ = defs;
    t->Open();
  }
  for (int round = 0; round < 2; ++round) {  // placed one by one, then sorted by a reload
    for (int i = 0; i < 44; ++i) {
      for (FakeTable* t : {&keyed, &plain}) {
        TorvRecord* buffer = t->NewBuffer();
        t->SetText(buffer, "B", texts[(i * 7 + round) % (sizeof texts / sizeof texts[0])]);
        t->SetInt(buffer, "ID", round * 100 + i);
        t->PostNew(buffer);
      }
    }
    if (round == 1)
      for (FakeTable* t : {&keyed, &plain}) t->Indexes().ReBuildAll();
    for (const TorvIndexDefInfo& def : defs) {
      TorvIndex& a = *keyed.Indexes().FindByName(def.Name);
      TorvIndex& b = *plain.Indexes().FindByName(def.Name);
      ASSERT_EQ(a.Count(), b.Count());
      for (int i = 0; i < a.Count(); ++i)
        ASSERT_EQ(*keyed.Int(a.Record(i), "ID"), *plain.Int(b.Record(i), "ID")) << def.Name << " at " << i;
    }
  }
}

}  // namespace
}  // namespace tables
