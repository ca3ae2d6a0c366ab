#include "tables/counted_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>
#include <vector>

namespace tables {
namespace {

// Small nodes, so that a few thousand entries make a tree four levels deep
// and every split, merge and root change is reached.
using SmallList = CountedList<int, 4, 3>;

template <class List>
void ExpectSame(const List& list, const std::vector<int>& model, int step) {
  ASSERT_EQ(list.size(), model.size()) << "step " << step;
  ASSERT_EQ(list.ToVector(), model) << "step " << step;
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(list[i], model[i]) << "step " << step << " at " << i;
  ASSERT_EQ(static_cast<std::size_t>(list.end() - list.begin()), model.size());
  // A search by value reads only the copies of first entries in the inner
  // nodes on its way down: with distinct values, asking for "among the
  // first k" must find k wherever k is.
  const std::unordered_set<int> distinct(model.begin(), model.end());
  if (distinct.size() != model.size()) return;
  for (std::size_t k : {std::size_t{0}, model.size() / 3, model.size() / 2, model.size()}) {
    const std::unordered_set<int> firstK(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(k));
    ASSERT_EQ(list.PartitionPoint([&](int v) { return firstK.count(v) != 0; }), k) << "step " << step;
  }
}

// Random insertions, removals and overwrites at random places, with runs at
// the front and at the end, against a vector doing the same.
template <class List>
void RunAgainstVector(unsigned seed, int steps, std::size_t maxSize) {
  std::mt19937 rng(seed);
  List list;
  std::vector<int> model;
  for (int step = 0; step < steps; ++step) {
    const int op = static_cast<int>(rng() % 10);
    const bool growing = (step / 500) % 2 == 0 && model.size() < maxSize;
    const std::size_t n = model.size();
    if (growing ? op < 7 : op < 3) {
      std::size_t at = op == 0 ? 0 : (op == 1 ? n : rng() % (n + 1));
      const int value = static_cast<int>(rng());
      list.insert(at, value);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), value);
    } else if (n > 0 && op < 9) {
      std::size_t at = op == 3 ? 0 : (op == 4 ? n - 1 : rng() % n);
      list.erase(at);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (n > 0) {
      const std::size_t at = rng() % n;
      list.Set(at, step);
      model[at] = step;
    }
    if (!model.empty()) {
      const std::size_t probe = rng() % model.size();
      ASSERT_EQ(list[probe], model[probe]) << "step " << step;
      ASSERT_EQ(*list.IteratorAt(probe), model[probe]) << "step " << step;
    }
    if (step % 97 == 0) ExpectSame(list, model, step);
  }
  ExpectSame(list, model, steps);
  while (!model.empty()) {
    const std::size_t at = rng() % model.size();
    list.erase(at);
    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
  }
  ExpectSame(list, model, steps);
  EXPECT_TRUE(list.begin() == list.end());
}

TEST(CountedList, MatchesAVectorUnderRandomChangesWithSmallNodes) {
  for (unsigned seed = 1; seed <= 4; ++seed) RunAgainstVector<SmallList>(seed, 6000, 3000);
}

TEST(CountedList, MatchesAVectorUnderRandomChangesWithFullSizeNodes) {
  RunAgainstVector<CountedList<int>>(7, 20000, 20000);
}

// A sorted list kept by inserting each value where it belongs, found in the
// same descent, with removals between, against a sorted vector.
TEST(CountedList, InsertsAtThePartitionPointAsASortedVectorDoes) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 rng(seed);
    SmallList list;
    std::vector<int> model;
    for (int step = 0; step < 5000; ++step) {
      if (model.empty() || rng() % 4 != 0) {
        const int value = static_cast<int>(rng() % 1000);  // many equal values
        const auto at = static_cast<std::size_t>(std::lower_bound(model.begin(), model.end(), value) - model.begin());
        ASSERT_EQ(list.InsertAtPartitionPoint([&](int v) { return v < value; }, value), at) << "step " << step;
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), value);
      } else {
        const std::size_t at = rng() % model.size();
        list.erase(at);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      }
      if (step % 101 == 0) ExpectSame(list, model, step);
    }
    ExpectSame(list, model, 5000);
  }
}

TEST(CountedList, AppendsAndRemovesFromTheFrontInOrder) {
  SmallList list;
  std::vector<int> model;
  for (int i = 0; i < 1000; ++i) {
    list.push_back(i);
    model.push_back(i);
  }
  ExpectSame(list, model, 0);
  for (int i = 0; i < 600; ++i) list.erase(0);
  model.erase(model.begin(), model.begin() + 600);
  ExpectSame(list, model, 1);
}

TEST(CountedList, AssignBuildsWhatInsertionBuilds) {
  for (std::size_t n : {0u, 1u, 4u, 5u, 12u, 13u, 100u, 1000u}) {
    std::vector<int> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<int>(i * 7 % 11);
    SmallList list;
    list.push_back(42);
    list.Assign(values);
    ExpectSame(list, values, static_cast<int>(n));
    // Changes after a bulk build behave as after insertion.
    list.insert(n / 2, -1);
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(n / 2), -1);
    list.erase(0);
    values.erase(values.begin());
    ExpectSame(list, values, static_cast<int>(n));
  }
}

TEST(CountedList, RemoveAllTakesEveryEqualEntryAndKeepsTheOrder) {
  SmallList list;
  list.Assign({3, 1, 3, 2, 3, 3, 4});
  list.RemoveAll(3);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 4}));
  list.RemoveAll(9);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 4}));
}

// A finger taken on a list before a swap would read the other list's
// leaf if the swap left it trusted.
TEST(CountedList, SwapExchangesTheEntriesAndNoFingerReadsTheOldOnes) {
  SmallList a, b;
  std::vector<int> many(40), few{100, 101, 102};
  for (int i = 0; i < 40; ++i) many[static_cast<std::size_t>(i)] = i;
  a.Assign(many);
  b.Assign(few);
  SmallList::Finger onA, onB;
  EXPECT_EQ(a.At(1, onA), 1);
  EXPECT_EQ(b.At(1, onB), 101);
  a.swap(b);
  EXPECT_EQ(a, few);
  EXPECT_EQ(b, many);
  EXPECT_EQ(a.At(1, onA), 101);
  EXPECT_EQ(b.At(1, onB), 1);
  SmallList moved(std::move(b));
  EXPECT_EQ(moved, many);
  EXPECT_TRUE(b.empty());  // NOLINT: a moved-from list is empty
}

TEST(CountedList, AtRefusesAPositionPastTheEnd) {
  CountedList<int> list;
  EXPECT_THROW(list.at(0), std::out_of_range);
  list.push_back(5);
  EXPECT_EQ(list.at(0), 5);
  EXPECT_THROW(list.at(1), std::out_of_range);
}

}  // namespace
}  // namespace tables
