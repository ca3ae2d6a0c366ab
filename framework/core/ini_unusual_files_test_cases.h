// Profile files of unusual shape and what the Windows profile functions read
// from them: shared by the INI class's tests (both builds) and the test that
// runs the native reader beside the profile functions.
#pragma once

#include <string>
#include <vector>

namespace fw::test {

struct TUnusualIniLookup {
  const char* section;
  const char* key;
  std::string expected;  // kIniMissing when the key is not found
};

struct TUnusualIniFile {
  const char* name;
  std::string text;
  std::vector<TUnusualIniLookup> lookups;
};

// What a read of a missing key gives back as its default in these cases.
inline const std::string kIniMissing = "<none>";

// The literals hold NUL bytes: their whole length counts.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

inline const std::vector<TUnusualIniFile>& UnusualIniFiles() {
  static const std::vector<TUnusualIniFile> files = {
      {"CR line ends only", Bytes("[S]\rK=v\rL=w"), {{"S", "K", "v"}, {"S", "L", "w"}}},
      {"CR line ends, then CR LF", Bytes("[S]\rK=v\rL=w\r\nM=m\r\n"),
       {{"S", "K", "v"}, {"S", "L", "w"}, {"S", "M", "m"}}},
      {"lone CR inside a line", Bytes("[S]\r\nA=x\ry\r\nB\rC=z\r\nD=last\r"),
       {{"S", "A", "x"}, {"S", "B", kIniMissing}, {"S", "C", "z"}, {"S", "D", "last"}}},
      {"UTF-8 byte-order mark", Bytes("\xEF\xBB\xBF[S]\r\nK=v\r\n[T]\r\nK=t\r\n"),
       {{"S", "K", "v"}, {"T", "K", "t"}}},
      // "žluť" in UTF-8 comes back in 1250.
      {"UTF-8 text after the mark", Bytes("\xEF\xBB\xBF[S]\r\nK=\xC5\xBElu\xC5\xA5\r\n"),
       {{"S", "K", "\x9Elu\x9D"}}},
      // "ža" in the second value.
      {"UTF-16 little-endian mark",
       Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0v\0\r\0\n\0L\0=\0\x7E\x01" "a\0\r\0\n\0"),
       {{"S", "K", "v"}, {"S", "L", "\x9E" "a"}}},
      {"UTF-16 big-endian mark", Bytes("\xFE\xFF\0[\0S\0]\0\r\0\n\0K\0=\0v\0\r\0\n"), {{"S", "K", "v"}}},
      {"UTF-16 without a mark", Bytes("[\0S\0]\0\r\0\n\0K\0=\0v\0\r\0\n\0"), {{"S", "K", kIniMissing}}},
      {"half a byte-order mark", Bytes("\xEF\xBB[S]\r\nK=v\r\n"), {{"S", "K", kIniMissing}}},
      {"NUL in values", Bytes("[S]\r\nK=ab\0cd\r\nE=\0cd\r\nB=ab \0cd\r\nQ=\"ab\0\"\r\nL=x\r\n"),
       {{"S", "K", "ab"}, {"S", "E", ""}, {"S", "B", "ab "}, {"S", "Q", "\"ab"}, {"S", "L", "x"}}},
      {"NUL in names", Bytes("[S\0X]\r\nK\0J=v\r\n[T]\r\nK=t\r\n"), {{"S", "K", "v"}, {"T", "K", "t"}}},
      {"Ctrl-Z", Bytes("[S]\x1A\r\nK=v\x1A\r\nM=a\x1A" "b\r\nQ=\"q\"\x1A\r\nR=\"r\x1A\"\r\n\x1AL=\x1A" "l\r\n\x1A"),
       {{"S", "K", "v"}, {"S", "M", "a\x1A" "b"}, {"S", "Q", "q"}, {"S", "R", "r\x1A"}, {"S", "L", "l"}}},
  };
  return files;
}

}  // namespace fw::test
