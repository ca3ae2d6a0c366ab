/*
 * Checks the path-text helpers against fixed tables: trailing backslashes, folder and name parts,
 * the order in which CreateFolderPathWith makes folders, and how ConvertPathElements treats
 * unknown, wildcard and dot elements. Lambdas over a set or fixed answers take the place of the
 * disk, so no file system is touched.
 */
#include "setupkit/file_util.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace setupkit {
namespace {

// Each row gives an input, its form with a final "\" and its form without one. "C:\Data\\" shows
// that only one "\" is dropped, and a lone "\" stays as it is.
TEST(PathTexts, TrailingBackslash) {
  struct Case {
    std::string in, with, without;
  } cases[] = {
      {"", "", ""},
      {"C", "C:\\", "C"},
      {"z", "z:\\", "z"},
      {"C:", "C:", "C:"},
      {"C:\\", "C:\\", "C:\\"},
      {"\\", "\\", "\\"},
      {"C:\\Data", "C:\\Data\\", "C:\\Data"},
      {"C:\\Data\\", "C:\\Data\\", "C:\\Data"},
      {"C:\\Data\\\\", "C:\\Data\\\\", "C:\\Data\\"},
      {"1", "1\\", "1"},
      {"\\\\srv\\share\\", "\\\\srv\\share\\", "\\\\srv\\share"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithTrailingBackslash(c.in), c.with) << c.in;
    EXPECT_EQ(WithoutTrailingBackslash(c.in), c.without) << c.in;
  }
}

TEST(PathTexts, FolderAndNameParts) {
  EXPECT_EQ(ExtractFilePath("C:\\A\\b.dat"), "C:\\A\\");
  EXPECT_EQ(ExtractFileName("C:\\A\\b.dat"), "b.dat");
  EXPECT_EQ(ExtractFilePath("C:b.dat"), "C:");
  EXPECT_EQ(ExtractFileName("C:b.dat"), "b.dat");
  EXPECT_EQ(ExtractFilePath("b.dat"), "");
  EXPECT_EQ(ExtractFileName("b.dat"), "b.dat");
}

// isFolder answers from the row's set and makeFolder records its calls, so made lists the
// creations in order. "ab:" has itself as its folder part, so nothing is made for it.
TEST(CreateFolderPath, MakesTheMissingChainFromTheTopDown) {
  struct Case {
    std::string dir;
    std::set<std::string> existing;
    std::vector<std::string> made;
  } cases[] = {
      {"C:\\A\\B\\C\\", {}, {"C:\\A", "C:\\A\\B", "C:\\A\\B\\C"}},
      {"C:\\A\\B\\C", {"C:\\A"}, {"C:\\A\\B", "C:\\A\\B\\C"}},
      {"C:\\A", {"C:\\A"}, {}},
      {"", {}, {}},
      {"C:", {}, {}},
      {"C:\\", {}, {}},
      {"\\\\srv\\share\\x", {}, {"\\\\srv", "\\\\srv\\share", "\\\\srv\\share\\x"}},
      {"rel\\sub", {}, {"rel", "rel\\sub"}},
      {"ab:", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> made;
    CreateFolderPathWith(
        c.dir, [&](const std::string& p) { return c.existing.count(p) > 0; },
        [&](const std::string& p) { made.push_back(p); });
    EXPECT_EQ(made, c.made) << c.dir;
  }
}

TEST(ConvertPathElements, LooksUpEachElementWithItsPathAndKeepsTheUnknown) {
  // Only two exact paths get an answer, each one the path up to and including its element, so a
  // lookup with any other prefix would show up as an unchanged element.
  const auto item = [](const std::string& p) -> std::string {
    if (p == "C:\\PROGRA~1") return "Program Files";
    if (p == "C:\\PROGRA~1\\CIGLER~1") return "CIGLER SOFTWARE";
    return "";
  };
  EXPECT_EQ(ConvertPathElements("C:\\PROGRA~1\\CIGLER~1", item), "C:\\Program Files\\CIGLER SOFTWARE");
  // An element the lookup does not know stays as given, not empty.
  EXPECT_EQ(ConvertPathElements("C:\\PROGRA~1\\missing\\x", item), "C:\\Program Files\\missing\\x");
  // A wildcard is never looked up: it would name some other entry.
  EXPECT_EQ(ConvertPathElements("C:\\PROGRA~1\\*.dat", [](const std::string&) { return std::string("a.dat"); }),
            "C:\\a.dat\\*.dat");
  // A path with no "\" has no element to look up and comes back unchanged, the empty path
  // included.
  EXPECT_EQ(ConvertPathElements("C:", item), "C:");
  EXPECT_EQ(ConvertPathElements("", item), "");
}

TEST(ConvertPathElements, DotElementsKeepTheirMeaning) {
  // A directory search names the folder itself for "x\." and the parent for
  // "x\y\..": taken as the element's name, the path would point elsewhere.
  const auto item = [](const std::string& p) -> std::string {
    if (p == "C:\\windows" || p == "C:\\windows\\.") return "windows";
    if (p == "C:\\windows\\system32") return "system32";
    if (p == "C:\\windows\\system32\\..") return "windows";
    if (p == "C:\\windows\\system32\\..\\fonts") return "Fonts";
    return "";
  };
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\windows\\.", "C:\\windows\\."},
      {"C:\\windows\\system32\\..", "C:\\windows\\system32\\.."},
      {"C:\\windows\\system32\\..\\fonts", "C:\\windows\\system32\\..\\Fonts"},
      {"C:\\windows\\.\\system32", "C:\\windows\\.\\system32"},
  };
  // Every dot element keeps its text even though the lookup knows it, while "fonts" after ".."
  // still gets its name from the whole path.
  for (const auto& c : cases) EXPECT_EQ(ConvertPathElements(c.path, item), c.expected) << c.path;
}

}  // namespace
}  // namespace setupkit
