/*
 * Checks TStringList through its public calls: order and case-insensitive lookup with index
 * errors, reading and writing name=value lines after SetText, and how SetText splits the different
 * line breaks.
 */
#include "framework/core/string_list.h"

#include <gtest/gtest.h>

#include "framework/core/exceptions.h"

namespace fw {
namespace {

TEST(StringList, KeepsOrderAndFindsWithoutRegardToCase) {
  TStringList list;
  EXPECT_EQ(list.Add("Outlook"), 0);
  EXPECT_EQ(list.Add("Příjemce"), 1);
  list.Insert(0, "first");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], "first");
  EXPECT_EQ(list.IndexOf("PŘÍJEMCE"), 2);
  EXPECT_EQ(list.IndexOf("outlook"), 1);
  EXPECT_EQ(list.IndexOf("none"), -1);
  list.Delete(0);
  EXPECT_EQ(list.Strings(0), "Outlook");
  // After Delete(0) two lines remain, so the highest readable index is 1.
  EXPECT_THROW(list.Strings(2), EStringListError);
  // Insert accepts up to Count(), here 2, so 3 is one past it.
  EXPECT_THROW(list.Insert(3, "x"), EStringListError);
  try {
    list.Delete(-1);
    FAIL();
  } catch (const EStringListError& e) {
    // The message carries the rejected index as formatted by %d.
    EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
  }
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  // The four lines end in CR LF, LF, CR and no break, one of each kind.
  list.SetText("Key=Value\r\nplain\nother=a=b\rlast=");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Names(0), "Key");
  EXPECT_EQ(list.Names(1), "plain");
  EXPECT_EQ(list.Values("KEY"), "Value");
  EXPECT_EQ(list.Values("other"), "a=b");
  EXPECT_EQ(list.Values("last"), "");
  EXPECT_EQ(list.Values("missing"), "");
  list.SetValue("key", "new");
  list.SetValue("added", "1");
  list.SetValue("plain", "");
  // "key" was replaced in place at position 0, "plain" was deleted by its empty value, and "added"
  // went to the end.
  EXPECT_EQ(list.Text(), "key=new\r\nother=a=b\r\nlast=\r\nadded=1\r\n");
}

TEST(StringList, TextSplitsAtEveryLineBreak) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
  };
  // The last case shows LF followed by CR as two breaks with an empty line between them.
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), c.lines) << c.text;
  }
}

}  // namespace
}  // namespace fw
