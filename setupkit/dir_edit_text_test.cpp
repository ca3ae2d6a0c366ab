/*
 * Checks the folder edit's text rules with fixed sets of paths as the existence tests, so every
 * result depends only on the strings given.
 */
#include "setupkit/dir_edit_text.h"

#include <gtest/gtest.h>

#include <set>

namespace setupkit {
namespace {

TEST(DirEditText, BrowseStartsAtAnExistingFolderOrTheRoot) {
  const std::set<std::string> folders = {"C:\\A", "C:\\Init"};
  auto exists = [&](const std::string& p) { return folders.count(p) > 0; };
  struct Case { const char* text; const char* initial; const char* start; };
  // "C:\Missing" is not replaced by the existing initialDir: a missing text folder goes straight
  // to the root.
  const Case cases[] = {
      {"", "", "\\"},
      {"", "C:\\Gone", "\\"},
      {"", "C:\\Init", "C:\\Init"},
      {"C:\\A", "C:\\Init", "C:\\A"},
      {"C:\\Missing", "C:\\Init", "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowseStartFolder(c.text, c.initial, exists), c.start) << c.text;
}

TEST(DirEditText, ChosenAndDroppedFoldersJoinTheText) {
  EXPECT_EQ(JoinFolderText("C:\\A", "D:\\B", true), "C:\\A;D:\\B");
  EXPECT_EQ(JoinFolderText("C:\\A", "D:\\B", false), "D:\\B");
  EXPECT_EQ(JoinFolderText("", "D:\\B", true), "D:\\B");

  // Only this one path counts as a file, so a missing file path is kept whole.
  auto isFile = [](const std::string& p) { return p == "C:\\X\\a.txt"; };
  // The folder part keeps its trailing backslash.
  EXPECT_EQ(DroppedFolder("C:\\X\\a.txt", isFile), "C:\\X\\");
  EXPECT_EQ(DroppedFolder("C:\\X", isFile), "C:\\X");
  EXPECT_EQ(DroppedFolder("C:\\missing\\b.txt", isFile), "C:\\missing\\b.txt");
}

TEST(DirEditText, FolderListConversionLeavesNoTraceOfEmptyParts) {
  auto upper = [](const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return r;
  };
  // With multipleDirs the empty middle part is dropped along with its separator.
  EXPECT_EQ(ConvertFolderList("c:\\a;;c:\\b", true, upper), "C:\\A;C:\\B");
  // Without multipleDirs the text is converted as one piece, so ";;" stays.
  EXPECT_EQ(ConvertFolderList("c:\\a;;c:\\b", false, upper), "C:\\A;;C:\\B");
  // A trailing ";" leaves no separator behind.
  EXPECT_EQ(ConvertFolderList("c:\\a;", true, upper), "C:\\A");
  auto dropB = [](const std::string& s) { return s == "b" ? std::string() : s; };
  // The first part converts to empty, so "a" gets no leading ";".
  EXPECT_EQ(ConvertFolderList("b;a", true, dropB), "a");
  // An empty text never enters the loop.
  EXPECT_EQ(ConvertFolderList("", true, upper), "");
}

TEST(DirEditText, PasteKeepsTheFirstLineAndShortcuts) {
  EXPECT_EQ(FirstLineOf(L"C:\\A\r\nC:\\B"), L"C:\\A");
  EXPECT_EQ(FirstLineOf(L"C:\\A\nx"), L"C:\\A");
  EXPECT_EQ(FirstLineOf(L"C:\\A"), L"C:\\A");
  EXPECT_EQ(FirstLineOf(L"\r\n"), L"");
  // 0x28 | 0x8000 is 32808, the value of kAltDown.
  EXPECT_EQ(ShortCutOf(0x28, false, false, true), 32808);
  // Ctrl adds 0x4000 on top of the Alt bit.
  EXPECT_EQ(ShortCutOf(0x28, false, true, true), 32808 | 0x4000);
}

}  // namespace
}  // namespace setupkit
