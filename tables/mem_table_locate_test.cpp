// Locate and Lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/data_source.h"
#include "framework/data/date_time_fields.h"
#include "tables/collation.h"
#include "tables/mem_table_test_support.h"

namespace tables {
namespace {

using testing::AppendRow;
using testing::CurrentID;
using testing::DeclareFields;
using testing::EventLog;

class LocateTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclareFields(t); }
  void Fill(const std::vector<std::pair<int, std::string>>& rows) {
    t.Open();
    for (const auto& [id, name] : rows) AppendRow(t, id, name);
  }
  TorvMemTable t;
};

TEST_F(LocateTest, LetterCaseMattersUnlessAsked) {
  Fill({{1, "xyz"}, {2, "ABC"}, {3, "ČEŠTINA"}});
  t.First();
  struct Case {
    const char* fields;
    const char* value;
    fw::TLocateOptions options;
    int expectedID;  // 0: not found
  };
  const Case cases[] = {
      {"Name", "abc", 0, 0},
      {"Name", "abc", fw::loCaseInsensitive, 2},
      {"Name:c", "abc", 0, 2},
      {"Name", "ABC", 0, 2},
      {"Name", "čeština", fw::loCaseInsensitive, 3},
      {"Name", "ab", fw::loCaseInsensitive, 0},
      {"Name", "ab", fw::loCaseInsensitive | fw::loPartialKey, 2},
      {"ID;Name;", "x", 0, -1},  // two fields, one value
  };
  for (const Case& c : cases) {
    t.First();
    if (c.expectedID < 0) {
      EXPECT_THROW(t.Locate(c.fields, fw::Variant(c.value), c.options), EMemTableError);
      continue;
    }
    const bool found = t.Locate(c.fields, fw::Variant(c.value), c.options);
    EXPECT_EQ(found, c.expectedID != 0) << c.fields << " " << c.value;
    EXPECT_EQ(t.Found(), found);
    EXPECT_EQ(CurrentID(t), found ? c.expectedID : 1) << c.value;
  }
}

TEST_F(LocateTest, FindsTheFirstMatchInTheCurrentOrder) {
  t.IndexDefs().Add("byIDDesc", "ID", fw::ixDescending);
  Fill({{1, "same"}, {2, "other"}, {3, "same"}});
  EXPECT_TRUE(t.Locate("Name", fw::Variant("same"), 0));
  EXPECT_EQ(CurrentID(t), 1);
  t.SetIndexName("byIDDesc");
  EXPECT_TRUE(t.Locate("Name", fw::Variant("same"), 0));
  EXPECT_EQ(CurrentID(t), 3);
  fw::Variant keys = fw::Variant::Array(0, 1);
  keys[0] = 1;
  keys[1] = "same";
  EXPECT_TRUE(t.Locate("ID;Name", keys, 0));
  EXPECT_EQ(CurrentID(t), 1);
}

TEST_F(LocateTest, NotFoundLeavesTheCursorAndRunsOnlyBeforeScroll) {
  t.Open();
  EventLog log;
  log.Watch(t);
  EXPECT_FALSE(t.Locate("Name", fw::Variant("a"), 0));
  AppendRow(t, 1, "a");
  AppendRow(t, 2, "b");
  log.items.clear();
  EXPECT_FALSE(t.Locate("Name", fw::Variant("c"), 0));
  EXPECT_EQ(CurrentID(t), 2);
  EXPECT_FALSE(t.Found());
  EXPECT_EQ(log.items, (std::vector<std::string>{"BeforeScroll"}));
  log.items.clear();
  EXPECT_TRUE(t.Locate("Name", fw::Variant("a"), 0));
  EXPECT_EQ(log.items, (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
}

TEST_F(LocateTest, HiddenRecordsAreNeverFound) {
  Fill({{1, "a"}, {2, "b"}});
  t.OnFilterRecord = [](fw::TDataSet& ds, bool& accept) { accept = ds.FieldByName("ID").AsInteger() != 2; };
  EXPECT_TRUE(t.IsSequenced());
  t.SetFiltered(true);
  EXPECT_FALSE(t.IsSequenced());
  EXPECT_FALSE(t.Locate("Name", fw::Variant("b"), 0));
  EXPECT_TRUE(t.Lookup("Name", fw::Variant("b"), "ID").IsNull());
}

TEST_F(LocateTest, FieldListsAndKeyValuesAreChecked) {
  Fill({{1, "a"}});
  t.FieldByName("Memo").SetDisplayLabel("Poznámka");
  struct Case {
    const char* fields;
    fw::Variant values;
    const char* error;
  };
  const Case cases[] = {
      {"ID;;Name", fw::Variant(1), "Field '' not found"},
      {"Name :C", fw::Variant("a"), "Field 'Name ' not found"},
      {"Memo", fw::Variant("a"), "Can't index on field Poznámka"},
      {"ID;Name", fw::Variant::ArrayOf({{0, 1}, {0, 1}}), "Values variant array has invalid dimension count"},
      {"ID;Name", fw::Variant(1), "More fields than values"},
      {"", fw::Variant(1), "There must be at least one field"},
  };
  for (const Case& c : cases) {
    try {
      t.Locate(c.fields, c.values, 0);
      ADD_FAILURE() << c.fields;
    } catch (const fw::EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(CurrentID(t), 1);
  }
  fw::Variant keys = fw::Variant::Array(0, 1);
  keys[0] = 1;
  keys[1] = "a";
  EXPECT_TRUE(t.Locate("ID;Name;", keys, 0));
}

TEST_F(LocateTest, APendingEditIsPostedWhenModifiedElseCancelled) {
  Fill({{1, "a"}, {2, "b"}});
  t.First();
  t.Edit();
  t.FieldByName("Name").SetAsString("changed");
  EXPECT_TRUE(t.Locate("ID", fw::Variant(2), 0));
  EXPECT_TRUE(t.Locate("Name", fw::Variant("changed"), 0));
  t.Edit();
  EXPECT_TRUE(t.Locate("ID", fw::Variant(2), 0));
  EXPECT_EQ(t.State(), fw::dsBrowse);
}

TEST_F(LocateTest, LookupReadsWithoutMoving) {
  Fill({{1, "a"}, {2, "b"}, {3, "c"}});
  t.SetRecNo(3);
  EXPECT_EQ(t.Lookup("Name", fw::Variant("b"), "ID").AsInteger(), 2);
  EXPECT_EQ(CurrentID(t), 3);
  EXPECT_TRUE(t.Found());
  EXPECT_TRUE(t.Lookup("Name", fw::Variant("B"), "ID").IsNull());  // case-sensitive
  EXPECT_FALSE(t.Found());
  const fw::Variant both = t.Lookup("ID", fw::Variant(1), "Name;ID");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both[both.LowBound()].AsString(), "a");
  EXPECT_EQ(both[both.LowBound() + 1].AsInteger(), 1);
  EXPECT_EQ(CurrentID(t), 3);
}

// The index's own search is used only when its order options agree with the
// key's; every answer must equal a plain scan of the current order.
TEST_F(LocateTest, IndexSearchAgreesWithAScanWhateverTheOptions) {
  struct IndexCase {
    const char* name;
    fw::TIndexOptions options;
  };
  for (int rows : {20, 21, 60}) {
    for (const IndexCase& ic : {IndexCase{"asc", 0}, IndexCase{"desc", fw::ixDescending},
                                IndexCase{"ci", fw::ixCaseInsensitive}}) {
      TorvMemTable m;
      DeclareFields(m);
      m.IndexDefs().Add(ic.name, "Name", ic.options);
      m.Open();
      for (int i = 0; i < rows; ++i) {
        std::string name = "k" + std::to_string(i % 17 + 10);
        if (i % 3 == 0) name[0] = 'K';
        AppendRow(m, i, name);
      }
      m.SetIndexName(ic.name);
      std::vector<std::string> order;
      for (m.First(); !m.Eof(); m.Next()) order.push_back(m.FieldByName("Name").AsString());
      for (int q = 5; q < 30; ++q) {
        for (bool ci : {false, true}) {
          for (const std::string& key : {"k" + std::to_string(q), "K" + std::to_string(q)}) {
            int expected = 0;
            for (std::size_t i = 0; i < order.size() && expected == 0; ++i) {
              const bool equal = ci ? std::tolower(static_cast<unsigned char>(order[i][0])) ==
                                              std::tolower(static_cast<unsigned char>(key[0])) &&
                                          order[i].substr(1) == key.substr(1)
                                    : order[i] == key;
              if (equal) expected = static_cast<int>(i) + 1;
            }
            m.First();
            const bool found = m.Locate("Name", fw::Variant(key), ci ? fw::loCaseInsensitive : 0);
            EXPECT_EQ(found ? m.RecNo() : 0, expected) << rows << " " << ic.name << " " << key << " " << ci;
          }
        }
      }
    }
  }
}

// Keys that are prefixes of one another, in letter cases that differ, put
// into descending, case-sensitive, case-insensitive and unique indexes by
// appends: the index must stay sorted after every post, so that a search
// past 20 references (bisection) still finds every key and a unique index
// still sees a duplicate.
TEST(KeyedIndexes, KeysThatArePrefixesOfOneAnotherKeepTheIndexSorted) {
  struct Case {
    const char* keyFields;  // the index's order written as key options
    fw::TIndexOptions options;
    std::vector<const char*> names;
  };
  const Case cases[] = {
      {"Name:C", fw::ixCaseInsensitive, {"novak", "Nov", "NOVÁK", "no"}},
      {"Name:D", fw::ixDescending, {"ab", "a", "abc", "Ab"}},
      {"Name", 0, {"novak", "Nov", "nov", "NOVAK", "No"}},
      {"Name:DC", fw::ixDescending | fw::ixCaseInsensitive, {"Ab", "a", "abc", "ABCD"}},
  };
  for (const Case& c : cases) {
    for (bool unique : {false, true}) {
      for (bool fillerFirst : {false, true}) {
        SCOPED_TRACE(std::string(c.keyFields) + (unique ? " unique" : "") + (fillerFirst ? " filler first" : ""));
        TorvMemTable t;
        DeclareFields(t);
        t.IndexDefs().Add("ix", "Name", c.options | (unique ? fw::ixUnique : 0));
        t.Open();
        t.SetIndexName("ix");
        int id = 0;
        auto filler = [&] {
          for (int i = 0; i < 24; ++i) AppendRow(t, ++id, "m" + std::to_string(i + 10));
        };
        if (fillerFirst) filler();
        for (const char* name : c.names) AppendRow(t, ++id, name);
        if (!fillerFirst) filler();
        TorvIndex& index = *t.GetIndexes().FindByName("ix");
        ASSERT_EQ(index.Count(), id);
        int unsortedAt = 0;
        for (int i = 1; i < index.Count() && unsortedAt == 0; ++i)
          if (index.CompareIndexRecords(index.FieldList(), index.Record(i - 1), index.Record(i), false, false) > 0)
            unsortedAt = i;
        EXPECT_EQ(unsortedAt, 0);
        for (std::size_t n = 0; n < c.names.size(); ++n) {
          t.First();
          EXPECT_TRUE(t.Locate(c.keyFields, fw::Variant(c.names[n]), 0)) << c.names[n];
          EXPECT_EQ(t.FieldByName("Name").AsString(), c.names[n]);
          if (unique) {
            EXPECT_EQ(testing::ErrorOf([&] { AppendRow(t, 1000, c.names[n]); }),
                      "Duplicate index value. Operation aborted.")
                << c.names[n];
            t.Cancel();
          }
        }
      }
    }
  }
}

// A table of an ID and a text S in a locale, with one index on S current.
struct KeyedTexts {
  KeyedTexts(int locale, const char* fields, fw::TIndexOptions options = 0) {
    t.AddField<fw::TIntegerField>("ID");
    t.AddField<fw::TStringField>("S", 20);
    t.SetLocaleID(locale);
    t.IndexDefs().Add("ixS", fields, options);
    t.Open();
    t.SetIndexName("ixS");
  }
  void Append(int id, const char* text) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    if (text != nullptr) t.FieldByName("S").SetAsString(text);
    t.Post();
  }
  // The rows as a walk shows them, "null" for a null S.
  std::vector<std::pair<int, std::string>> Walk() {
    std::vector<std::pair<int, std::string>> rows;
    for (t.First(); !t.Eof(); t.Next())
      rows.emplace_back(CurrentID(t), t.FieldByName("S").IsNull() ? "null" : t.FieldByName("S").AsString());
    return rows;
  }
  // The walk is in the index's true order (nulls first, then the texts as
  // the locale orders them, without regard to case when caseInsensitive),
  // and Locate and Lookup of every text find the first row holding it.
  void CheckOrderAndSearches(const std::vector<std::string>& texts, bool caseInsensitive) {
    const auto rows = Walk();
    std::string walk;
    for (const auto& [id, s] : rows) walk += std::to_string(id) + ":" + s + " ";
    SCOPED_TRACE("walk " + walk);
    std::size_t outOfOrderAt = 0;
    for (std::size_t i = 1; i < rows.size() && outOfOrderAt == 0; ++i) {
      const std::string& a = rows[i - 1].second;
      const std::string& b = rows[i].second;
      if (a != "null" && (b == "null" || CompareLocaleText(t.LocaleID(), caseInsensitive, a.data(), a.size(),
                                                           b.data(), b.size()) == 3))
        outOfOrderAt = i;
    }
    EXPECT_EQ(outOfOrderAt, 0u);
    for (const std::string& text : texts) {
      int expected = 0;  // 1-based place in the walk
      for (std::size_t i = 0; i < rows.size() && expected == 0; ++i)
        if (rows[i].second == text) expected = static_cast<int>(i) + 1;
      const fw::Variant id = t.Lookup("S", fw::Variant(text), "ID");
      EXPECT_EQ(id.IsNull() ? 0 : id.AsInteger(), expected == 0 ? 0 : rows[expected - 1].first) << text;
      t.First();
      const bool found = t.Locate("S", fw::Variant(text), 0);
      EXPECT_EQ(found ? t.RecNo() : 0, expected) << text;
    }
  }
  TorvMemTable t;
};

// Czech sorts "ch" as one letter after "h": a text cut to one letter ("c")
// orders elsewhere than the whole text. An index with the partial option is
// kept in the whole texts' order, so a search past 20 records (bisection)
// finds every text; the option shapes only searches.
TEST(KeyedIndexes, APartialIndexKeepsATrueOrderAndEveryTextIsFound) {
  const char* words[] = {"h",     "cha", "chat", "chata", "rak", "c",  "cx", "hrad",
                         "chlad", "ha",  "ch",   "Ch",    "d",   "i",  "CHATA", "ca"};
  std::vector<std::string> texts(std::begin(words), std::end(words));
  for (const char* absent : {"chb", "hz", "b", "cz", "chatb"}) texts.push_back(absent);
  struct Case {
    int locale;
    const char* fields;
    bool caseInsensitive;
  };
  for (const Case& c : {Case{1029, "S:P", false}, Case{1029, "S:CP", true}, Case{1029, "S:PN", false},
                        Case{1033, "S:P", false}, Case{1029, "S", false}}) {
    SCOPED_TRACE(std::to_string(c.locale) + " " + c.fields);
    KeyedTexts k(c.locale, c.fields);
    for (int i = 0; i < 40; ++i) k.Append(i + 1, words[i * 7 % 16]);
    k.CheckOrderAndSearches(texts, c.caseInsensitive);
    // Sorted afresh, the order is the same.
    k.t.GetIndexes().FindByName("ixS")->ReloadIndex();
    k.CheckOrderAndSearches(texts, c.caseInsensitive);
  }
}

// A key that goes from null to a value, or back, moves in an index with the
// ignore-null option as in any other: nulls stand first.
TEST(KeyedIndexes, AnIgnoreNullIndexMovesAKeyThatLeavesOrBecomesNull) {
  for (const char* fields : {"S:N", "S:NP", "S"}) {
    SCOPED_TRACE(fields);
    KeyedTexts k(1029, fields);
    std::vector<std::string> texts = {"cx", "ax", "chx", "hx"};
    for (int i = 1; i <= 30; ++i) {
      if (i <= 4) {
        k.Append(i, nullptr);
        continue;
      }
      texts.push_back(std::string(1, static_cast<char>('a' + (i * 7) % 26)) + "x" + std::to_string(i % 5));
      k.Append(i, texts.back().c_str());
    }
    ASSERT_TRUE(k.t.Locate("ID", fw::Variant(3), 0));
    k.t.Edit();
    k.t.FieldByName("S").SetAsString("cx");
    k.t.Post();
    k.CheckOrderAndSearches(texts, false);
    const fw::Variant found = k.t.Lookup("S", fw::Variant("cx"), "ID");
    EXPECT_EQ(found.IsNull() ? 0 : found.AsInteger(), 3);
    ASSERT_TRUE(k.t.Locate("ID", fw::Variant(20), 0));
    k.t.Edit();
    k.t.FieldByName("S").Clear();
    k.t.Post();
    k.CheckOrderAndSearches(texts, false);
    k.t.GetIndexes().FindByName("ixS")->ReloadIndex();
    k.CheckOrderAndSearches(texts, false);
  }
}

// A unique index judges whole keys, as its order does: with the partial or
// the ignore-null option a text and a longer one that starts with it, or a
// null and a text, are no duplicates; equal texts and two nulls are.
TEST(KeyedIndexes, AUniqueIndexWithSearchOptionsJudgesWholeKeys) {
  for (const char* fields : {"S:P", "S:N", "S:PN"}) {
    SCOPED_TRACE(fields);
    KeyedTexts k(1029, fields, fw::ixUnique);
    k.Append(1, "ch");
    k.Append(2, "cha");
    k.Append(3, "c");
    k.Append(4, nullptr);
    EXPECT_EQ(testing::ErrorOf([&] { k.Append(5, "cha"); }), "Duplicate index value. Operation aborted.");
    k.t.Cancel();
    EXPECT_EQ(testing::ErrorOf([&] { k.Append(6, nullptr); }), "Duplicate index value. Operation aborted.");
    k.t.Cancel();
    EXPECT_EQ(k.t.RecordCount(), 4);
  }
}

// A detail linked through an index with the partial and ignore-null options
// matches the master's key with them (a text cut to the key's length, a null
// key matching every record) and shows those records in the index's
// whole-key order, where Czech "ch" follows "h"; its searches find every
// record it shows.
TEST(KeyedIndexes, ADetailThroughAPartialIndexShowsTheCutKeysRecordsInOrder) {
  const char* words[] = {"h",     "cha", "chat", "chata", "rak", "c",  "cx",    "hrad",
                         "chlad", "ha",  "ch",   "Ch",    "d",   "i",  "CHATA", "ca"};
  struct Case {
    const char* fields;
    const char* masterKey;  // nullptr: null
    std::set<std::string> shown;  // "null" for a null S; empty: every record
  };
  const Case cases[] = {
      {"S:PN", "c", {"c", "ca", "cx", "ch", "cha", "chat", "chata", "chlad"}},
      {"S:CPN", "c", {"c", "ca", "cx", "ch", "Ch", "cha", "chat", "chata", "CHATA", "chlad"}},
      {"S:PN", "ch", {"ch", "cha", "chat", "chata", "chlad"}},
      {"S:PN", "h", {"h", "ha", "hrad"}},
      {"S:PN", nullptr, {}},
      {"S:P", nullptr, {"null"}},
      {"S:N", "c", {"c"}},
  };
  std::vector<std::string> texts(std::begin(words), std::end(words));
  for (const char* absent : {"chb", "hz", "b", "cz"}) texts.push_back(absent);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " " + (c.masterKey != nullptr ? c.masterKey : "null"));
    TorvMemTable master;
    master.AddField<fw::TStringField>("S", 20);
    master.Open();
    master.Append();
    if (c.masterKey != nullptr) master.FieldByName("S").SetAsString(c.masterKey);
    master.Post();
    KeyedTexts k(1029, c.fields);
    for (int i = 0; i < 40; ++i) k.Append(i + 1, i % 9 == 4 ? nullptr : words[i * 7 % 16]);
    const bool caseInsensitive = std::string(c.fields).find('C') != std::string::npos;
    k.CheckOrderAndSearches(texts, caseInsensitive);
    std::vector<std::pair<int, std::string>> expected;
    for (const auto& row : k.Walk())
      if (c.shown.empty() || c.shown.count(row.second) != 0) expected.push_back(row);
    fw::TDataSource source{&master};
    k.t.SetMasterFields("S");
    k.t.SetMasterSource(&source);
    EXPECT_EQ(k.Walk(), expected);
    // The record number counts hidden records too: the searches are judged
    // by the record they find.
    for (const std::string& text : texts) {
      const auto first =
          std::find_if(expected.begin(), expected.end(), [&](const auto& row) { return row.second == text; });
      const int id = first == expected.end() ? 0 : first->first;
      const fw::Variant found = k.t.Lookup("S", fw::Variant(text), "ID");
      EXPECT_EQ(found.IsNull() ? 0 : found.AsInteger(), id) << text;
      k.t.First();
      EXPECT_EQ(k.t.Locate("S", fw::Variant(text), 0) ? CurrentID(k.t) : 0, id) << text;
    }
    k.t.SetMasterSource(nullptr);
  }
}

// A key that no value of its field can equal (an integer beyond the field's
// width, a text longer than the field, a date beyond the calendar) matches
// nothing: Locate answers false and Lookup null, without an error and
// without wrapping the key into the field's range.
TEST(LocateKeys, KeysOutsideTheFieldsRangeMatchNothing) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TSmallintField>("S");
  t.AddField<fw::TWordField>("W");
  t.AddField<fw::TIntegerField>("I");
  t.AddField<fw::TLargeintField>("L");
  t.AddField<fw::TStringField>("N", 5);
  t.AddField<fw::TDateTimeField>("D");
  t.Open();
  auto add = [&](int id, int s, int w, std::int64_t l, const char* n) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("S").SetAsInteger(s);
    t.FieldByName("W").SetAsInteger(w);
    t.FieldByName("I").SetAsInteger(s);
    t.FieldByName("L").SetValue(fw::Variant(l));
    t.FieldByName("N").SetAsString(n);
    t.FieldByName("D").SetAsFloat(id);
    t.Post();
  };
  add(1, 4464, 4464, 2, "abcde");  // 70000 wrapped to 16 bits is 4464
  add(2, -4465, 0, -2, "x");
  struct Case {
    const char* field;
    fw::Variant key;
    int expectedID;  // 0: no match
  };
  const Case cases[] = {
      {"S", fw::Variant(70000), 0},
      {"S", fw::Variant(-70001), 0},
      {"S", fw::Variant(1e30), 0},
      {"S", fw::Variant(4464), 1},
      {"W", fw::Variant(70000), 0},
      {"W", fw::Variant(-65536), 0},
      {"W", fw::Variant(0), 2},
      {"I", fw::Variant(std::int64_t{4294971760}), 0},  // 4464 + 2^32
      {"I", fw::Variant(4464), 1},
      {"L", fw::Variant(1e30), 0},
      {"L", fw::Variant(2.7), 1},    // truncated toward zero, not rounded
      {"L", fw::Variant(-2.7), 2},
      {"L", fw::Variant("-2"), 2},
      {"N", fw::Variant("abcdef"), 0},  // the field holds "abcde" at most
      {"N", fw::Variant("abcde"), 1},
      {"D", fw::Variant(1e12), 0},
      {"D", fw::Variant(2.0), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.key.AsString());
    t.Last();
    bool found = false;
    EXPECT_NO_THROW(found = t.Locate(c.field, c.key, 0));
    EXPECT_EQ(found, c.expectedID != 0);
    EXPECT_EQ(CurrentID(t), found ? c.expectedID : 2);
    fw::Variant looked;
    EXPECT_NO_THROW(looked = t.Lookup(c.field, c.key, "ID"));
    EXPECT_EQ(looked.IsNull() ? 0 : looked.AsInteger(), c.expectedID);
  }
  // The keys of several fields: one out of range fails the whole key.
  fw::Variant keys = fw::Variant::Array(0, 1);
  keys[0] = 70000;
  keys[1] = 2;
  EXPECT_FALSE(t.Locate("S;L", keys, 0));
  // A key that is no number at all is still an error.
  EXPECT_THROW(t.Locate("S", fw::Variant("many"), 0), fw::Exception);
}

// BCD amounts compare as 4-place currency: digits beyond the fourth place
// do not tell two values apart.
TEST(LocateKeys, BcdKeysCompareAsCurrency) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TBCDField>("Amount", 4);
  t.Open();
  for (int id : {1, 2}) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("Amount").SetAsFloat(id * 1.25);
    t.Post();
  }
  EXPECT_TRUE(t.Locate("Amount", fw::Variant(2.5), 0));
  EXPECT_EQ(CurrentID(t), 2);
  EXPECT_TRUE(t.Locate("Amount", fw::Variant(1.25), 0));
  EXPECT_EQ(CurrentID(t), 1);
  EXPECT_FALSE(t.Locate("Amount", fw::Variant(3.0), 0));
  EXPECT_TRUE(t.Locate("Amount", fw::Variant(2.50001), 0));
  EXPECT_EQ(CurrentID(t), 2);
}

// A currency field's value is the amount nearest its double, and that
// amount as a key finds the record again, also where a double has fewer
// places than an amount, or more (a computed double, a half between two
// amounts); so does the double that was set.
TEST(LocateKeys, CurrencyValuesFindTheirOwnRecord) {
  TorvMemTable t;
  t.AddField<fw::TIntegerField>("ID");
  t.AddField<fw::TCurrencyField>("C");
  t.Open();
  const double amounts[] = {1880812062138.657, 922337203685477.5, -922337203685477.5, 900719925474.0995,
                            562949953421.3125, 0.1,               -1234.5678,         0.0001,
                            0.1 + 0.2,         1.00005,           0.03125,            -0.15625};
  int id = 0;
  for (double amount : amounts) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(++id);
    t.FieldByName("C").SetAsFloat(amount);
    t.Post();
  }
  for (t.First(); !t.Eof(); t.Next()) {
    const int expected = t.FieldByName("ID").AsInteger();
    const fw::Variant value = t.FieldByName("C").Value();
    SCOPED_TRACE(fw::VarToStr(value));
    EXPECT_EQ(value.AsCurrency().Value, fw::DoubleToCurr(amounts[expected - 1]).Value);
    EXPECT_EQ(t.Lookup("C", value, "ID").AsInteger(), expected);
    EXPECT_EQ(t.Lookup("C", amounts[expected - 1], "ID").AsInteger(), expected);
    const std::string here = t.GetBookmark();
    EXPECT_TRUE(t.Locate("C", value, 0));
    EXPECT_EQ(CurrentID(t), expected);
    t.GotoBookmark(here);
  }
  // An amount the field cannot hold (its double gives a neighbour back)
  // finds nothing, not the neighbour 1880812062138.657.
  EXPECT_FALSE(t.Locate("C", fw::Variant(fw::TCurrency{18808120621386571}), 0));
}

TEST(MemTableCalculated, CalculatedFieldsAreComputedOnFetchAndFoundByLocate) {
  TorvMemTable t;
  DeclareFields(t);
  auto& twice = t.AddField<fw::TIntegerField>("Twice");
  twice.SetFieldKind(fw::fkCalculated);
  t.OnCalcFields = [](fw::TDataSet& ds) {
    ds.FieldByName("Twice").SetAsInteger(ds.FieldByName("ID").AsInteger() * 2);
  };
  t.Open();
  for (int id : {1, 2, 3}) AppendRow(t, id, "x");
  std::vector<int> seen;
  for (t.First(); !t.Eof(); t.Next()) seen.push_back(t.FieldByName("Twice").AsInteger());
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 6}));
  EXPECT_TRUE(t.Locate("Twice", fw::Variant(4), 0));
  EXPECT_EQ(CurrentID(t), 2);
  EXPECT_EQ(t.Lookup("ID", fw::Variant(3), "Twice").AsInteger(), 6);
  EXPECT_EQ(CurrentID(t), 2);
}

// A table that runs an action once, just before its next fetch: what
// another thread's post may do between a search and the fetch that shows
// the record found.
class InterruptedTable : public TorvMemTable {
 public:
  std::function<void()> BeforeFetch;

 protected:
  fw::TGetResult FetchRecord(fw::TRecordBuffer buffer, fw::TGetMode mode, bool doCheck) override {
    if (auto action = std::exchange(BeforeFetch, nullptr)) action();
    return TorvMemTable::FetchRecord(buffer, mode, doCheck);
  }
};

// Locate shows the very record its search found, wherever the record has
// moved meanwhile; a record gone meanwhile is searched for again.
TEST(LocateBetweenSearchAndFetch, ShowsTheRecordFoundOrSearchesAgain) {
  const struct {
    const char* name;
    const char* key;
    std::function<void(TorvMemTable& other)> meanwhile;
    bool found;
    int shows;  // the current ID afterwards
  } cases[] = {
      {"a record comes before it", "x", [](TorvMemTable& o) { AppendRow(o, 0, "new"); }, true, 2},
      {"it goes, another matches", "x",
       [](TorvMemTable& o) {
         ASSERT_TRUE(o.Locate("ID", fw::Variant(2), 0));
         o.Delete();
       },
       true, 4},
      {"it goes, none other matches", "c",
       [](TorvMemTable& o) {
         ASSERT_TRUE(o.Locate("ID", fw::Variant(3), 0));
         o.Delete();
       },
       false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InterruptedTable t;
    DeclareFields(t);
    TorvMemTable other;
    other.SetAttachedTo(&t);
    // As on another thread: no refresh of this table from there.
    t.SetAttachedAutoRefresh(false);
    other.SetAttachedAutoRefresh(false);
    t.Open();
    other.Open();
    t.SetIndexFieldNames("ID");
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{{1, "a"}, {2, "x"}, {3, "c"}, {4, "x"}, {5, "e"}})
      AppendRow(t, id, name);
    t.First();
    t.BeforeFetch = [&] { c.meanwhile(other); };
    EXPECT_EQ(t.Locate("Name", fw::Variant(c.key), 0), c.found);
    EXPECT_EQ(t.Found(), c.found);
    EXPECT_EQ(CurrentID(t), c.shows);
    EXPECT_EQ(t.FieldByName("Name").AsString(), c.found ? "x" : "a");
  }
}

TEST_F(LocateTest, IndexFieldsAreKnown) {
  t.IndexDefs().Add("byName", "Name", 0);
  Fill({{1, "a"}});
  EXPECT_FALSE(t.GetIsIndexField(&t.FieldByName("Name")));
  t.SetIndexFieldNames("Name");
  EXPECT_EQ(t.IndexName(), "byName");
  EXPECT_TRUE(t.GetIsIndexField(&t.FieldByName("Name")));
  EXPECT_FALSE(t.GetIsIndexField(&t.FieldByName("ID")));
  t.SetIndexFieldNames("ID");  // no such index: nothing changes
  EXPECT_EQ(t.IndexName(), "byName");
}

}  // namespace
}  // namespace tables
