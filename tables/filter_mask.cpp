/*
 * Matches text against a like-operator mask in two steps. Compile turns the mask into items: a
 * literal, any one character, a collapsed star, or a 256-bit set of upper-cased bytes. MatchesMask
 * then walks text and items together, backing up only to the latest star. Letters fold to ASCII
 * upper case on both sides.
 */
#include "tables/filter_mask.h"

#include <bitset>
#include <vector>

namespace tables {

namespace {

// Only a to z fold; bytes above 127 compare as they are.
unsigned char Up(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

struct Item {
  enum Kind { Literal, Any, Star, Set } kind = Literal;
  unsigned char ch = 0;
  std::bitset<256> set;  // upper-cased members; negation already applied
};

[[noreturn]] void Invalid(std::string_view mask, std::size_t position) {
  throw EMaskException(
      fw::Format("'%s' is an invalid mask at (%d)", std::string(mask).c_str(), static_cast<int>(position)));
}

std::vector<Item> Compile(std::string_view mask) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    Item item;
    const char c = mask[i];
    if (c == '*') {
      item.kind = Item::Star;
      // Runs of stars collapse: "a**b" compiles to three items.
      if (!items.empty() && items.back().kind == Item::Star) continue;
    } else if (c == '?') {
      item.kind = Item::Any;
    } else if (c == '[') {
      const std::size_t open = i;
      item.kind = Item::Set;
      bool negate = false;
      ++i;
      if (i < mask.size() && mask[i] == '!') {
        negate = true;
        ++i;
      }
      bool closed = false;
      for (; i < mask.size(); ++i) {
        const char m = mask[i];
        if (m == ']') {
          closed = true;
          break;
        }
        if (m == '-') {
          // A range needs the character before it in this set.
          if (i == open + 1 || (negate && i == open + 2)) Invalid(mask, i + 1);
          // A dash before ] or at the end is a member itself: "[a-]" holds A and -. In "[a-c]" the
          // range adds A to C and the c is skipped.
          if (i + 1 < mask.size() && mask[i + 1] != ']') {
            const unsigned char from = Up(mask[i - 1]);
            const unsigned char to = Up(mask[i + 1]);
            for (unsigned v = from; v <= to; ++v) item.set.set(v);
            ++i;
            continue;
          }
        }
        item.set.set(Up(m));
      }
      // An unclosed set reports the position of its [.
      if (!closed) Invalid(mask, open + 1);
      if (negate) item.set.flip();
    } else {
      item.ch = Up(c);
    }
    items.push_back(item);
  }
  return items;
}

bool MatchOne(const Item& item, char c) {
  switch (item.kind) {
    case Item::Any: return true;
    case Item::Set: return item.set.test(Up(c));
    default: return item.ch == Up(c);
  }
}

}  // namespace

bool MatchesMask(std::string_view text, std::string_view mask) {
  const std::vector<Item> items = Compile(mask);
  // Greedy match with one back-up point at the last star: a later star
  // makes the earlier one's choice final, so no exponential back-tracking.
  std::size_t t = 0, m = 0;
  std::size_t starItem = std::string_view::npos, starText = 0;
  while (t < text.size()) {
    if (m < items.size() && items[m].kind == Item::Star) {
      starItem = m++;
      starText = t;
    } else if (m < items.size() && MatchOne(items[m], text[t])) {
      ++m;
      ++t;
    } else if (starItem != std::string_view::npos) {
      // On a mismatch after a star, the star takes one more character. With text "abxc" and mask
      // "a*c", b and x each fail against c and move starText on, then c matches.
      m = starItem + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (m < items.size() && items[m].kind == Item::Star) ++m;
  return m == items.size();
}

}  // namespace tables
