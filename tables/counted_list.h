// CountedList: a sequence addressed by position whose insertion, removal and
// access at any position each cost O(log n): a B+-tree whose inner nodes
// count the entries below each child. An index keeps its record references
// in one, so a table of millions of records stays cheap to change anywhere.
// Up to one leaf's worth of entries it is a plain array.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace tables {

// LeafCapacity and InnerCapacity are the node sizes; small ones serve tests.
template <class T, int LeafCapacity = 128, int InnerCapacity = 64>
class CountedList {
  struct Leaf;

 public:
  // A read-only forward walk over the entries; stepping is O(1), the
  // distance of two iterators is the difference of their positions.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return leaf_->items[index_]; }
    pointer operator->() const { return &leaf_->items[index_]; }
    const_iterator& operator++() {
      ++position_;
      if (++index_ == leaf_->count) {
        leaf_ = leaf_->next;
        index_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    // O(log n): a new descent from the root.
    const_iterator operator+(difference_type n) const {
      return list_->IteratorAt(static_cast<std::size_t>(static_cast<difference_type>(position_) + n));
    }
    difference_type operator-(const const_iterator& other) const {
      return static_cast<difference_type>(position_) - static_cast<difference_type>(other.position_);
    }
    bool operator==(const const_iterator& other) const { return position_ == other.position_; }
    std::size_t Position() const { return position_; }

   private:
    friend class CountedList;
    const_iterator(const CountedList* list, const Leaf* leaf, int index, std::size_t position)
        : list_(list), leaf_(leaf), index_(index), position_(position) {}
    const CountedList* list_ = nullptr;
    const Leaf* leaf_ = nullptr;  // null at the end
    int index_ = 0;               // within the leaf
    std::size_t position_ = 0;
  };
  using iterator = const_iterator;
  using value_type = T;
  using size_type = std::size_t;

  CountedList() = default;
  ~CountedList() { clear(); }
  CountedList(const CountedList&) = delete;
  CountedList& operator=(const CountedList&) = delete;
  CountedList(CountedList&& other) noexcept { swap(other); }
  CountedList& operator=(CountedList&& other) noexcept {
    swap(other);
    return *this;
  }

  // Exchanges the entries of two lists in O(1); fingers into either are
  // no longer trusted.
  void swap(CountedList& other) noexcept {
    std::swap(root_, other.root_);
    std::swap(size_, other.size_);
    shape_ = NextShape();
    other.shape_ = NextShape();
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // REQUIRES: i < size().
  const T& operator[](std::size_t i) const {
    int index;
    const Leaf* leaf = LeafAt(i, index);
    return leaf->items[index];
  }
  // Where a reader last was: the leaf, the position of its first entry and
  // the list's shape then. A reader that steps by position (a cursor) keeps
  // one of its own, so that the next position costs no descent; the list
  // itself keeps no reading state and may be read from several threads.
  struct Finger {
    const void* leaf = nullptr;
    std::size_t start = 0;
    std::uint64_t shape = 0;
  };
  // As operator[], O(1) when i is in the finger's leaf or the next one.
  // REQUIRES: i < size().
  const T& At(std::size_t i, Finger& finger) const {
    if (finger.shape == shape_ && finger.leaf != nullptr && i >= finger.start) {
      const Leaf* leaf = static_cast<const Leaf*>(finger.leaf);
      const std::size_t end = finger.start + static_cast<std::size_t>(leaf->count);
      if (i < end) return leaf->items[i - finger.start];
      if (leaf->next != nullptr && i < end + static_cast<std::size_t>(leaf->next->count)) {
        finger.leaf = leaf->next;
        finger.start = end;
        return leaf->next->items[i - end];
      }
    }
    int index;
    const Leaf* leaf = LeafAt(i, index);
    finger = Finger{leaf, i - static_cast<std::size_t>(index), shape_};
    return leaf->items[index];
  }

  // Raises std::out_of_range past the end.
  const T& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("CountedList::at");
    return (*this)[i];
  }
  // REQUIRES: i < size().
  void Set(std::size_t i, T value) {
    Node* node = root_;
    while (!node->leaf) {
      std::size_t start;
      Inner* inner = static_cast<Inner*>(node);
      const int c = ChildFor(inner, i, start);
      i -= start;
      if (i == 0) inner->firsts[c] = value;
      node = inner->children[c];
    }
    static_cast<Leaf*>(node)->items[i] = value;
  }

  // For a list whose entries below(entry) holds for first and then no more
  // (sorted, below asking "sorts before the key"): the position of the
  // first entry it does not hold for, or size(). O(log n) with one leaf
  // read: the inner nodes keep a copy of each child's first entry.
  template <class Below>
  std::size_t PartitionPoint(Below below) const {
    if (root_ == nullptr) return 0;
    const Node* node = root_;
    PrefetchBytes(node, sizeof(Leaf));
    std::size_t base = 0;
    while (!node->leaf) {
      const Inner* inner = static_cast<const Inner*>(node);
      // The point is in that child or at its end.
      const int c = ChildBelow(inner, below);
      if (c > 0) base += inner->ends[c - 1];
      node = inner->children[c];
    }
    return base + LeafPoint(static_cast<const Leaf*>(node), below);
  }

  // Inserts value before position i (i == size() appends).
  // REQUIRES: i <= size().
  void insert(std::size_t i, T value) {
    shape_ = NextShape();
    if (root_ == nullptr) root_ = new Leaf();
    GrowRoot(Insert(root_, i, value));
  }

  // Inserts value at PartitionPoint(below) in the same descent, and returns
  // that position.
  template <class Below>
  std::size_t InsertAtPartitionPoint(Below below, T value) {
    shape_ = NextShape();
    if (root_ == nullptr) root_ = new Leaf();
    std::size_t position = 0;
    GrowRoot(InsertAtPoint(root_, below, value, position));
    return position;
  }
  void push_back(T value) { insert(size_, value); }

  // Removes the entry at position i. REQUIRES: i < size().
  void erase(std::size_t i) {
    shape_ = NextShape();
    Erase(root_, i);
    --size_;
    while (!root_->leaf && root_->count == 1) {
      Inner* old = static_cast<Inner*>(root_);
      root_ = old->children[0];
      old->count = 0;
      delete old;
    }
    if (size_ == 0) clear();
  }
  // REQUIRES: it is a valid position before end().
  void erase(const_iterator it) { erase(it.position_); }
  // Removes every entry equal to value; O(n).
  void RemoveAll(const T& value) {
    std::vector<T> kept;
    kept.reserve(size_);
    for (const T& v : *this)
      if (!(v == value)) kept.push_back(v);
    if (kept.size() != size_) Assign(kept);
  }

  void clear() {
    shape_ = NextShape();
    Free(root_);
    root_ = nullptr;
    size_ = 0;
  }
  void reserve(std::size_t) {}

  // Replaces the contents with values, built bottom-up with full nodes: O(n).
  void Assign(const std::vector<T>& values) {
    clear();
    if (values.empty()) return;
    std::vector<Node*> level;
    Leaf* previous = nullptr;
    for (std::size_t i = 0; i < values.size(); i += kLeafCapacity) {
      Leaf* leaf = new Leaf();
      const std::size_t n = std::min<std::size_t>(kLeafCapacity, values.size() - i);
      std::copy(values.begin() + static_cast<std::ptrdiff_t>(i), values.begin() + static_cast<std::ptrdiff_t>(i + n),
                leaf->items);
      leaf->count = static_cast<int>(n);
      leaf->prev = previous;
      if (previous != nullptr) previous->next = leaf;
      previous = leaf;
      level.push_back(leaf);
    }
    while (level.size() > 1) {
      std::vector<Node*> upper;
      for (std::size_t i = 0; i < level.size(); i += kInnerCapacity) {
        Inner* inner = new Inner();
        const std::size_t n = std::min<std::size_t>(kInnerCapacity, level.size() - i);
        std::size_t end = 0;
        for (std::size_t k = 0; k < n; ++k) {
          inner->children[k] = level[i + k];
          inner->firsts[k] = First(level[i + k]);
          end += SizeOf(level[i + k]);
          inner->ends[k] = end;
        }
        inner->count = static_cast<int>(n);
        upper.push_back(inner);
      }
      level.swap(upper);
    }
    root_ = level.front();
    size_ = values.size();
  }

  std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }
  // Also into a vector of what an entry converts to.
  template <class U>
  operator std::vector<U>() const {  // NOLINT: reads like the array it replaced
    return std::vector<U>(begin(), end());
  }

  const_iterator begin() const {
    if (size_ == 0) return end();
    const Node* node = root_;
    while (!node->leaf) node = static_cast<const Inner*>(node)->children[0];
    return const_iterator(this, static_cast<const Leaf*>(node), 0, 0);
  }
  const_iterator end() const { return const_iterator(this, nullptr, 0, size_); }
  // REQUIRES: i <= size().
  const_iterator IteratorAt(std::size_t i) const {
    if (i >= size_) return end();
    int index;
    const Leaf* leaf = LeafAt(i, index);
    return const_iterator(this, leaf, index, i);
  }

  template <class U>
  friend bool operator==(const CountedList& a, const std::vector<U>& b) {
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
  }

 private:
  // A leaf holds up to kLeafCapacity entries, an inner node up to
  // kInnerCapacity children; one slot more is there for the moment before
  // a full node splits.
  static constexpr int kLeafCapacity = LeafCapacity;
  static constexpr int kInnerCapacity = InnerCapacity;
  static_assert(kLeafCapacity >= 2 && kInnerCapacity >= 3);

  struct Node {
    int count = 0;  // entries of a leaf, children of an inner node
    bool leaf;
    explicit Node(bool isLeaf) : leaf(isLeaf) {}
  };
  struct Leaf : Node {
    Leaf() : Node(true) {}
    Leaf* prev = nullptr;  // the leaves in order, for walking
    Leaf* next = nullptr;
    T items[kLeafCapacity + 1];
  };
  struct Inner : Node {
    Inner() : Node(false) {}
    T firsts[kInnerCapacity + 1];  // firsts[k]: the first entry of child k; first, for the searches
    std::size_t ends[kInnerCapacity + 1];  // ends[k]: entries in children 0..k
    Node* children[kInnerCapacity + 1];
  };

  // A bisection of a node's entries waits on one memory line after another;
  // asking for all of them at once, as soon as the node is known, lets the
  // memory fetch them side by side. A leaf's size covers an inner node's
  // count and first entries too.
  static void PrefetchBytes(const void* from, std::size_t bytes) {
#if defined(__GNUC__)
    const char* p = static_cast<const char*>(from);
    for (const char* end = p + bytes; p < end; p += 64) __builtin_prefetch(p);
#else
    (void)from;
    (void)bytes;
#endif
  }

  static const T& First(const Node* node) {
    return node->leaf ? static_cast<const Leaf*>(node)->items[0] : static_cast<const Inner*>(node)->firsts[0];
  }

  static std::size_t SizeOf(const Node* node) {
    if (node->leaf) return static_cast<std::size_t>(node->count);
    const Inner* inner = static_cast<const Inner*>(node);
    return inner->count == 0 ? 0 : inner->ends[inner->count - 1];
  }

  static void Free(Node* node) {
    if (node == nullptr) return;
    if (node->leaf) {
      delete static_cast<Leaf*>(node);
      return;
    }
    Inner* inner = static_cast<Inner*>(node);
    for (int k = 0; k < inner->count; ++k) Free(inner->children[k]);
    delete inner;
  }

  // The child of inner holding position i, and the position of its first
  // entry. For i == the node's size, the last child.
  static int ChildFor(const Inner* inner, std::size_t i, std::size_t& start) {
    // Appending and reading the newest entries go to the last child: no search.
    const int last = inner->count - 1;
    if (last > 0 && i >= inner->ends[last - 1]) {
      start = inner->ends[last - 1];
      return last;
    }
    int c = static_cast<int>(std::upper_bound(inner->ends, inner->ends + inner->count, i) - inner->ends);
    if (c == inner->count) c = inner->count - 1;
    start = c == 0 ? 0 : inner->ends[c - 1];
    return c;
  }

  const Leaf* LeafAt(std::size_t i, int& index) const {
    const Node* node = root_;
    while (!node->leaf) {
      std::size_t start;
      const Inner* inner = static_cast<const Inner*>(node);
      node = inner->children[ChildFor(inner, i, start)];
      i -= start;
    }
    index = static_cast<int>(i);
    return static_cast<const Leaf*>(node);
  }

  // After an insertion: one entry more, and a root that split gets a new
  // root above it.
  void GrowRoot(Node* split) {
    if (split != nullptr) {
      Inner* root = new Inner();
      root->count = 2;
      root->children[0] = root_;
      root->children[1] = split;
      root->firsts[0] = First(root_);
      root->firsts[1] = First(split);
      root->ends[0] = size_ + 1 - SizeOf(split);
      root->ends[1] = size_ + 1;
      root_ = root;
    }
    ++size_;
  }

  // Each change of a list's shape takes a number no list has had, so a
  // finger can tell whether it still fits.
  static std::uint64_t NextShape() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  // Inserts into the subtree; returns the new right sibling when the node
  // split. A node that splits because of an entry added at its very end
  // keeps its entries and gives the sibling only the new one, so that
  // appending fills nodes completely.
  static Node* Insert(Node* node, std::size_t i, T value) {
    if (node->leaf) return InsertIntoLeaf(static_cast<Leaf*>(node), i, value);
    Inner* inner = static_cast<Inner*>(node);
    std::size_t start;
    const int c = ChildFor(inner, i, start);
    return AfterChildInsert(inner, c, start, Insert(inner->children[c], i - start, value));
  }

  // Insert at the partition point of below; position receives it.
  template <class Below>
  static Node* InsertAtPoint(Node* node, Below& below, T value, std::size_t& position) {
    if (node->leaf) {
      Leaf* leaf = static_cast<Leaf*>(node);
      const std::size_t i = LeafPoint(leaf, below);
      position += i;
      return InsertIntoLeaf(leaf, i, value);
    }
    Inner* inner = static_cast<Inner*>(node);
    const int c = ChildBelow(inner, below);
    const std::size_t start = c == 0 ? 0 : inner->ends[c - 1];
    position += start;
    return AfterChildInsert(inner, c, start, InsertAtPoint(inner->children[c], below, value, position));
  }

  // The partition point of below within a leaf.
  template <class Below>
  static std::size_t LeafPoint(const Leaf* leaf, Below& below) {
    return static_cast<std::size_t>(std::partition_point(leaf->items, leaf->items + leaf->count, below) -
                                    leaf->items);
  }

  // The last child of inner whose first entry is below, or the first child;
  // that child's lines are asked for at once.
  template <class Below>
  static int ChildBelow(const Inner* inner, Below& below) {
    PrefetchBytes(inner->ends, sizeof inner->ends);
    PrefetchBytes(inner->children, sizeof inner->children);
    int low = 1, high = inner->count;
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if (below(inner->firsts[middle]))
        low = middle + 1;
      else
        high = middle;
    }
    PrefetchBytes(inner->children[low - 1], sizeof(Leaf));
    return low - 1;
  }

  static Node* InsertIntoLeaf(Leaf* leaf, std::size_t i, T value) {
    std::copy_backward(leaf->items + i, leaf->items + leaf->count, leaf->items + leaf->count + 1);
    leaf->items[i] = value;
    if (++leaf->count <= kLeafCapacity) return nullptr;
    Leaf* right = new Leaf();
    const int keep = i == static_cast<std::size_t>(kLeafCapacity) ? kLeafCapacity : leaf->count / 2;
    right->count = leaf->count - keep;
    std::copy(leaf->items + keep, leaf->items + leaf->count, right->items);
    leaf->count = keep;
    right->next = leaf->next;
    right->prev = leaf;
    if (leaf->next != nullptr) leaf->next->prev = right;
    leaf->next = right;
    return right;
  }


  // Child c of inner, whose entries began at start, took one entry more and
  // may have split.
  static Node* AfterChildInsert(Inner* inner, int c, std::size_t start, Node* split) {
    for (int k = c; k < inner->count; ++k) ++inner->ends[k];
    inner->firsts[c] = First(inner->children[c]);
    if (split == nullptr) return nullptr;
    for (int k = inner->count; k > c + 1; --k) {
      inner->children[k] = inner->children[k - 1];
      inner->ends[k] = inner->ends[k - 1];
      inner->firsts[k] = inner->firsts[k - 1];
    }
    inner->children[c + 1] = split;
    inner->firsts[c + 1] = First(split);
    inner->ends[c + 1] = inner->ends[c];
    inner->ends[c] = start + SizeOf(inner->children[c]);
    if (++inner->count <= kInnerCapacity) return nullptr;
    Inner* right = new Inner();
    const int keep = c + 1 == kInnerCapacity ? kInnerCapacity : inner->count / 2;
    const std::size_t base = inner->ends[keep - 1];
    right->count = inner->count - keep;
    for (int k = 0; k < right->count; ++k) {
      right->children[k] = inner->children[keep + k];
      right->ends[k] = inner->ends[keep + k] - base;
      right->firsts[k] = inner->firsts[keep + k];
    }
    inner->count = keep;
    return right;
  }

  static void Erase(Node* node, std::size_t i) {
    if (node->leaf) {
      Leaf* leaf = static_cast<Leaf*>(node);
      std::copy(leaf->items + i + 1, leaf->items + leaf->count, leaf->items + i);
      --leaf->count;
      return;
    }
    Inner* inner = static_cast<Inner*>(node);
    std::size_t start;
    const int c = ChildFor(inner, i, start);
    Erase(inner->children[c], i - start);
    for (int k = c; k < inner->count; ++k) --inner->ends[k];
    Node* child = inner->children[c];
    if (child->count == 0) {
      RemoveChild(inner, c);
      return;
    }
    inner->firsts[c] = First(child);
    // Two neighbours that fit in one node become one, so that nodes stay
    // more than half full on average however entries are removed.
    if (c > 0 && Fits(inner, c - 1, child->leaf))
      Merge(inner, c - 1);
    else if (c + 1 < inner->count && Fits(inner, c, child->leaf))
      Merge(inner, c);
  }

  // Whether children k and k + 1 of inner, leaves or not as leaves says,
  // fit in one node. A leaf's count is what inner already knows, so a
  // neighbour leaf, elsewhere in memory, is not read for it.
  static bool Fits(const Inner* inner, int k, bool leaves) {
    if (!leaves) return inner->children[k]->count + inner->children[k + 1]->count <= kInnerCapacity;
    const std::size_t start = k == 0 ? 0 : inner->ends[k - 1];
    return inner->ends[k + 1] - start <= static_cast<std::size_t>(kLeafCapacity);
  }

  // Moves child c + 1 of inner into child c and drops it.
  static void Merge(Inner* inner, int c) {
    Node* left = inner->children[c];
    Node* right = inner->children[c + 1];
    if (left->leaf) {
      Leaf* l = static_cast<Leaf*>(left);
      Leaf* r = static_cast<Leaf*>(right);
      std::copy(r->items, r->items + r->count, l->items + l->count);
      l->count += r->count;
      r->count = 0;
    } else {
      Inner* l = static_cast<Inner*>(left);
      Inner* r = static_cast<Inner*>(right);
      const std::size_t base = SizeOf(l);
      for (int k = 0; k < r->count; ++k) {
        l->children[l->count + k] = r->children[k];
        l->ends[l->count + k] = r->ends[k] + base;
        l->firsts[l->count + k] = r->firsts[k];
      }
      l->count += r->count;
      r->count = 0;
    }
    inner->ends[c] = inner->ends[c + 1];
    RemoveChild(inner, c + 1);
  }

  // Drops child c of inner, which holds no entries (a leaf is unlinked).
  static void RemoveChild(Inner* inner, int c) {
    Node* child = inner->children[c];
    if (child->leaf) {
      Leaf* leaf = static_cast<Leaf*>(child);
      if (leaf->prev != nullptr) leaf->prev->next = leaf->next;
      if (leaf->next != nullptr) leaf->next->prev = leaf->prev;
    }
    Free(child);
    for (int k = c; k + 1 < inner->count; ++k) {
      inner->children[k] = inner->children[k + 1];
      inner->ends[k] = inner->ends[k + 1];
      inner->firsts[k] = inner->firsts[k + 1];
    }
    --inner->count;
  }

  Node* root_ = nullptr;  // null when empty
  std::size_t size_ = 0;
  std::uint64_t shape_ = NextShape();  // renewed by every insertion and removal
};

}  // namespace tables
