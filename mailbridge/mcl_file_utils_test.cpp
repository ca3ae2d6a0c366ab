/*
 * Checks that a trailing backslash is added or dropped only once, and that the free-name search
 * returns, and stops at, the first name that is not present.
 */
#include "mailbridge/mcl_file_utils.h"

#include <gtest/gtest.h>

#include <set>

namespace mailbridge {
namespace {

TEST(MclTrailingBackslash, AddedOnceAndDroppedOnce) {
  EXPECT_EQ(EnsureTrailingBackslash(""), "\\");
  EXPECT_EQ(EnsureTrailingBackslash("C:\\T"), "C:\\T\\");
  EXPECT_EQ(EnsureTrailingBackslash("C:\\T\\"), "C:\\T\\");
  EXPECT_EQ(DropTrailingBackslash(""), "");
  EXPECT_EQ(DropTrailingBackslash("C:\\T\\"), "C:\\T");
  EXPECT_EQ(DropTrailingBackslash("C:\\T"), "C:\\T");
  // Only one backslash is dropped, even from a path made of nothing but backslashes.
  EXPECT_EQ(DropTrailingBackslash("\\\\"), "\\");
}

TEST(FreeNumberedFileName, TakesTheFirstNameNotPresent) {
  const struct {
    std::set<std::string> present;
    const char* expected;
  } cases[] = {
      {{}, "C:\\T\\MclMapi.htm"},
      {{"C:\\T\\MclMapi.htm"}, "C:\\T\\MclMapiTemp1.htm"},
      {{"C:\\T\\MclMapi.htm", "C:\\T\\MclMapiTemp1.htm"}, "C:\\T\\MclMapiTemp2.htm"},
      // A gap is reused; names further on are never looked at.
      {{"C:\\T\\MclMapi.htm", "C:\\T\\MclMapiTemp2.htm"}, "C:\\T\\MclMapiTemp1.htm"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    // Every name asked for is recorded, so asked.back() shows where the search ended.
    const std::string name = FreeNumberedFileName("C:\\T\\MclMapi", "htm", "Temp", [&](const std::string& n) {
      asked.push_back(n);
      return c.present.count(n) > 0;
    });
    EXPECT_EQ(name, c.expected);
    EXPECT_EQ(asked.back(), c.expected);  // the search stops at the free name
  }
}

}  // namespace
}  // namespace mailbridge
