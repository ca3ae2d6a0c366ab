// The folder edit's decisions on its text, apart from any window: where the
// folder dialog starts, how a chosen or dropped folder joins the text, the
// long and short forms of a folder list, what a paste may put into the one
// line, and the key shortcut that opens the dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace setupkit {

using TPathTest = std::function<bool(const std::string&)>;

// The folder a dialog starts in: the text, or initialDir when the text is
// empty, or "\" when that is empty too; "\" (the current drive's root) also
// when the folder found so does not exist.
std::string BrowseStartFolder(const std::string& text, const std::string& initialDir, const TPathTest& folderExists);

// The text after a folder joins it: the folder alone when the text is empty
// or multipleDirs is false, else text + ";" + folder.
std::string JoinFolderText(const std::string& text, const std::string& folder, bool multipleDirs);

// The folder a dropped path stands for: its folder part (with the trailing
// "\") when it names an existing file, else the path as dropped.
std::string DroppedFolder(const std::string& path, const TPathTest& fileExists);

// The text with each folder converted: the whole text when multipleDirs is
// false; else each ";"-separated part, joined by single ";" with the parts
// whose conversion is empty left out.
std::string ConvertFolderList(const std::string& text, bool multipleDirs,
                              const std::function<std::string(const std::string&)>& convert);

// What a paste may put into a one-line field: the text up to its first line
// break.
std::wstring FirstLineOf(std::wstring_view text);

// A key shortcut: the key code plus Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
using TShortCut = uint16_t;
inline constexpr TShortCut kAltDown = 0x8000 | 0x28;  // 32808, Alt + Down arrow
inline TShortCut ShortCutOf(uint16_t key, bool shift, bool ctrl, bool alt) {
  return static_cast<TShortCut>((key & 0xFF) | (shift ? 0x2000 : 0) | (ctrl ? 0x4000 : 0) | (alt ? 0x8000 : 0));
}

}  // namespace setupkit
