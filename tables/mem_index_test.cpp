/*
 * Checks the in-memory index against a FakeTable host that has an integer N and a string S of size
 * 10. The tests cover sorting, bisection and linear search, accepted-only search, partial scans,
 * unique checks, progress reports after a failed comparison, and search by record identity. Most
 * tests fill the table with Fill, add an index with AddIndex, reload it, and then compare what it
 * returns with a model built from the index's own order. Seeded std::mt19937 generators make every
 * run repeat the same data. Looping tests clear the storage and the indexes at the start of each
 * round, because the fixture's single table carries over.
 */
#include "tables/mem_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "tables/index_collection.h"
#include "tables/mem_table_error.h"
#include "tables/test_table_host.h"

namespace tables {
namespace {

using testing::FakeTable;

class IndexTest : public ::testing::Test {
 protected:
  // The table is opened in the constructor, so each test body can create buffers and indexes at
  // once.
  IndexTest() : table({{"N", fw::ftInteger}, {"S", fw::ftString, 10}}) { table.Open(); }

  // Stores n records with N drawn from [0, range) (about one in ten null).
  std::vector<TorvRecord*> Fill(int n, int range, std::mt19937& rng) {
    // One buffer is reused for every post. A record that is not null draws from rng twice, once
    // for the null check and once for its value.
    std::vector<TorvRecord*> stored;
    TorvRecord* buffer = table.NewBuffer();
    for (int i = 0; i < n; ++i) {
      if (rng() % 10 == 0)
        table.SetNull(buffer, "N");
      else
        table.SetInt(buffer, "N", static_cast<int>(rng() % static_cast<unsigned>(range)));
      stored.push_back(table.PostNew(buffer));
      stored.back()->RecNo = -1;  // no record number: ties go by record ID
    }
    return stored;
  }
  TorvIndex& AddIndex(const std::string& fields, TorvIndexOptions options = 0) {
    // Names run ix0, ix1 and so on from the current count, so they stay distinct as long as no
    // index is removed between adds.
    return table.Indexes().AddFromDef({"ix" + std::to_string(table.Indexes().Count()), fields, options});
  }
  TorvRecord* Key(std::optional<int> n) {
    // With no value, N is left as the fresh buffer holds it. The tests use such a key as the null
    // key, matching the -1 entries of the model.
    TorvRecord* key = table.NewBuffer();
    if (n) table.SetInt(key, "N", *n);
    return key;
  }
  // -1 for null, else the value.
  int N(const TorvRecord* r) { return table.Int(r, "N").value_or(-1); }

  FakeTable table;
};

// Sizes 0 and 1 cover the empty and single cases, and 100000 covers a large sort. Each size runs
// in both directions on fresh data.
TEST_F(IndexTest, SortGivesAnOrderedPermutationWithTiesByRecordID) {
  std::mt19937 rng(7);
  for (int n : {0, 1, 5, 6, 21, 1000, 100000}) {
    for (bool descending : {false, true}) {
      table.Storage().ClearRecords();
      table.Indexes().Clear();
      // A range of n/3 gives about three records per value, so ties are common. The max(1, ...)
      // keeps the modulo in Fill off zero: n = 5 gives range 1, so every non-null N is 0.
      const std::vector<TorvRecord*> stored = Fill(n, std::max(1, n / 3), rng);
      TorvIndex& index = AddIndex("N", descending ? fw::ixDescending : 0);
      index.ReloadIndex();
      ASSERT_TRUE(index.UpToDate());
      ASSERT_EQ(index.Count(), n);
      // Equal multisets mean every stored record is in the index exactly once.
      EXPECT_EQ(std::multiset<TorvRecord*>(index.References().begin(), index.References().end()),
                std::multiset<TorvRecord*>(stored.begin(), stored.end()));
      for (int i = 1; i < n; ++i) {
        const int a = N(index.Record(i - 1)), b = N(index.Record(i));
        // Nulls first either way; among values the direction asked.
        const bool ordered = a == -1 || (b != -1 && (descending ? a >= b : a <= b));
        ASSERT_TRUE(ordered) << "n " << n << " at " << i;
        // Records with equal values, nulls included, must follow RecordID order, reversed when
        // descending.
        if (a == b) {
          ASSERT_TRUE(descending ? index.Record(i - 1)->RecordID > index.Record(i)->RecordID
                                 : index.Record(i - 1)->RecordID < index.Record(i)->RecordID);
        }
      }
    }
  }
}

// The comparison hook returns -1, 0 or 1 at random, so the order is inconsistent. The only check
// is that sorting still yields a permutation of the stored records.
TEST_F(IndexTest, SortStaysInBoundsWhateverTheComparisonReturns) {
  std::mt19937 rng(11);
  const std::vector<TorvRecord*> stored = Fill(3000, 10, rng);
  table.onCompareFields = [&](const std::uint8_t*, const std::uint8_t*, fw::TFieldType, int, bool&, int& result) {
    result = static_cast<int>(rng() % 3) - 1;
    return true;
  };
  TorvIndex& index = AddIndex("N");
  index.ReloadIndex();
  EXPECT_EQ(std::multiset<TorvRecord*>(index.References().begin(), index.References().end()),
            std::multiset<TorvRecord*>(stored.begin(), stored.end()));
}

TEST_F(IndexTest, BisectionAndLinearScanAgreeWithTheModelForSizesUpTo100) {
  std::mt19937 rng(3);
  // Values fall in [0, n/2 - 1], and q runs from -1 up to n/2 + 1. This covers null keys, present
  // keys and keys above every value.
  for (int n = 0; n <= 100; ++n) {
    table.Storage().ClearRecords();
    table.Indexes().Clear();
    Fill(n, std::max(1, n / 2), rng);
    TorvIndex& index = AddIndex("N");
    index.ReloadIndex();
    std::vector<int> values;
    for (int i = 0; i < n; ++i) values.push_back(N(index.Record(i)));
    for (int q = -1; q <= n / 2 + 1; ++q) {
      TorvRecord* key = Key(q == -1 ? std::nullopt : std::optional<int>(q));
      // Model: first equal key, else the insertion point (nulls are -1).
      const int first = static_cast<int>(std::lower_bound(values.begin(), values.end(), q) - values.begin());
      const bool present = first < n && values[static_cast<std::size_t>(first)] == q;

      // The -2 sentinel shows whether the call wrote its output.
      int position = -2;
      const int bisect = index.BisectIndex(index.FieldList(), 0, n - 1, key, false, false, position);
      EXPECT_EQ(bisect == 0, present) << n << " " << q;
      EXPECT_EQ(position, first) << n << " " << q;

      int found = -2;
      const int scan = index.ScanIndex(index.FieldList(), 0, n - 1, key, false, false, found);
      // With n = 0 the range 0..-1 is empty, and the scan's return value is not checked.
      if (n > 0) {
        EXPECT_EQ(scan == 0, present) << n << " " << q;
      }
      EXPECT_EQ(found, present ? first : -1) << n << " " << q;

      // The index's own search: bisection above 20 references, else a scan.
      found = -2;
      const int result = index.FindInIndex(nullptr, key, false, false, found);
      // For an absent key with n = 21, FindInIndex bisects and reports the insertion point. With n
      // = 20 it scans and reports -1.
      EXPECT_EQ(found, present ? first : (n > 20 ? first : -1)) << n << " " << q;
      if (n > 0) {
        EXPECT_EQ(result == 0, present);
      }
    }
  }
}

TEST_F(IndexTest, AcceptedOnlySearchLooksOnlyThroughTheRunOfEqualKeys) {
  std::mt19937 rng(5);
  // Sizes start at 21, and six values give runs of several equal keys.
  for (int n = 21; n <= 100; n += 7) {
    table.Storage().ClearRecords();
    table.Indexes().Clear();
    Fill(n, 6, rng);
    TorvIndex& index = AddIndex("N");
    index.ReloadIndex();
    std::set<TorvRecord*> hidden;
    for (int i = 0; i < n; ++i)
      if (rng() % 2 == 0) hidden.insert(index.Record(i));
    // The last run of equal keys is hidden entirely.
    for (int i = n - 1; i >= 0 && N(index.Record(i)) == N(index.Record(n - 1)); --i) hidden.insert(index.Record(i));
    table.accepts_ = [&](TorvRecord* r) { return hidden.count(r) == 0; };
    for (int q = -1; q <= 6; ++q) {
      TorvRecord* key = Key(q == -1 ? std::nullopt : std::optional<int>(q));
      // The model is the first record whose key equals q and which is not hidden, or -1 when there
      // is none.
      int expected = -1;
      for (int i = 0; i < n; ++i)
        if (N(index.Record(i)) == q && hidden.count(index.Record(i)) == 0) {
          expected = i;
          break;
        }
      int position = -2;
      const int result = index.BisectIndex(index.FieldList(), 0, n - 1, key, false, true, position);
      if (expected >= 0) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(position, expected);
      } else {
        EXPECT_NE(result, 0) << n << " " << q;  // never a match at the end of the index
        // A miss may leave the position at most one past the last record.
        EXPECT_LE(position, n);
      }
      int found = -2;
      index.ScanIndex(index.FieldList(), 0, n - 1, key, false, true, found);
      EXPECT_EQ(found, expected);
    }
    table.accepts_ = nullptr;
  }
}

// The true argument asks for a partial match.
TEST_F(IndexTest, PartialScanStopsAtTheFirstGreaterKey) {
  TorvRecord* buffer = table.NewBuffer();
  for (const char* s : {"Alfa", "Beta", "Delta"}) {
    table.SetText(buffer, "S", s);
    table.PostNew(buffer);
  }
  TorvIndex& index = AddIndex("S:L");
  index.ReloadIndex();
  TorvRecord* key = table.NewBuffer();
  table.SetText(key, "S", "Ce");
  int found = -2;
  // "Ce" lies between "Beta" and "Delta", so the result is negative and found is 2, the first
  // greater key.
  EXPECT_LT(index.ScanIndex(index.FieldList(), 0, 2, key, true, false, found), 0);
  EXPECT_EQ(found, 2);
  table.SetText(key, "S", "Be");
  // "Be" is a prefix of "Beta", so it matches at 1.
  EXPECT_EQ(index.ScanIndex(index.FieldList(), 0, 2, key, true, false, found), 0);
  EXPECT_EQ(found, 1);
}

TEST_F(IndexTest, UniqueIndexesRefuseEqualKeysButNotDeletedVersions) {
  TorvRecord* buffer = table.NewBuffer();
  table.SetInt(buffer, "N", 1);
  TorvRecord* a = table.PostNew(buffer);
  table.SetInt(buffer, "N", 2);
  table.PostNew(buffer);
  table.SetNull(buffer, "N");
  TorvRecord* null1 = table.PostNew(buffer);
  TorvIndex& index = AddIndex("N", fw::ixUnique);
  index.ReloadIndex();  // one null is no duplicate
  table.enable_indexes_ = false;  // lets the second null in
  table.PostNew(buffer);
  table.enable_indexes_ = true;
  try {
    index.ReloadIndex();
    FAIL() << "two nulls";
  } catch (const EMemTableError& e) {
    EXPECT_EQ(e.Message(), "Duplicate index value. Operation aborted.");
  }
  // The failed reload still leaves the index in ascending order.
  for (int i = 1; i < index.Count(); ++i) EXPECT_LE(N(index.Record(i - 1)), N(index.Record(i)));
  // A record kept as deleted does not count, neither in a reload nor before a post.
  null1->UpdateStatus = kStatusDeleted;
  EXPECT_NO_THROW(index.ReloadIndex());
  table.SetInt(buffer, "N", 1);
  // A nullptr record means a new post, so the value 1 collides with a.
  EXPECT_THROW(table.Indexes().CheckUnique(buffer, nullptr), EMemTableError);
  EXPECT_NO_THROW(table.Indexes().CheckUnique(buffer, a));  // re-posting the record itself
  a->UpdateStatus = kStatusDeleted;
  EXPECT_NO_THROW(table.Indexes().CheckUnique(buffer, nullptr));
  // An index that missed changes is checked against the storage itself.
  a->UpdateStatus = kStatusUnmodified;
  // Even with no references and the index out of date, CheckUnique still finds a's value.
  index.SetUpToDate(false);
  index.References().clear();
  EXPECT_THROW(table.Indexes().CheckUnique(buffer, nullptr), EMemTableError);
}

// The hook throws on the first comparison, during both the sort and the search.
TEST_F(IndexTest, ProgressAndLockAreClosedWhenAComparisonFails) {
  std::mt19937 rng(1);
  Fill(50, 10, rng);
  TorvIndex& index = AddIndex("N");
  table.onCompareFields = [](const std::uint8_t*, const std::uint8_t*, fw::TFieldType, int, bool&, int&) -> bool {
    throw EMemTableError("boom");
  };
  table.progress_.clear();
  EXPECT_THROW(index.ReloadIndex(), EMemTableError);
  ASSERT_FALSE(table.progress_.empty());
  // The last report is the closing 100 for the sort, even though the sort failed.
  EXPECT_EQ(table.progress_.back(), std::make_pair(100, mtpcSort));
  table.progress_.clear();
  int found;
  EXPECT_THROW(index.FindInIndex(nullptr, Key(1), false, false, found), EMemTableError);
  EXPECT_EQ(table.progress_.back(), std::make_pair(100, mtpcSearch));
}

TEST_F(IndexTest, RecordSearchesGoByIdentity) {
  std::mt19937 rng(9);
  std::vector<TorvRecord*> stored = Fill(60, 4, rng);
  // Reused IDs break the row-order index's ascending IDs.
  table.Delete(stored[3]);
  table.Delete(stored[40]);
  TorvRecord* buffer = table.NewBuffer();
  TorvRecord* reused = table.PostNew(buffer);
  EXPECT_EQ(reused->RecordID, 40);
  TorvIndex& rowOrder = *table.Indexes().RowOrderIndex();
  int found;
  // ID 40 is found at the end although the IDs there are no longer ascending. ID 3 is gone, so it
  // gives -1.
  EXPECT_EQ(rowOrder.FindRecordByID(40, found), rowOrder.Count() - 1);
  EXPECT_EQ(rowOrder.FindRecordByID(3, found), -1);
  TorvIndex& index = AddIndex("N");
  index.ReloadIndex();
  for (TorvRecord* r : {stored[0], stored[59], reused}) {
    index.FindRecordInIndex(r, false, found);
    ASSERT_GE(found, 0);
    EXPECT_EQ(index.Record(found), r);
  }
  // A key that no longer matches the stored values still finds the record.
  TorvRecord* probe = table.EditBuffer(stored[10]);
  table.SetInt(probe, "N", 999);
  index.FindRecordInIndex(probe, false, found);
  ASSERT_GE(found, 0);
  EXPECT_EQ(index.Record(found), stored[10]);
}

}  // namespace
}  // namespace tables
