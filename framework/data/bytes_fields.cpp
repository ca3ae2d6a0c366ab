/*
 * Maps byte fields to their raw bytes as text. A fixed field always fills DataSize bytes. A
 * variable field keeps a 16-bit length in front of its bytes, and that length is clamped to Size.
 */
#include "framework/data/bytes_fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fw {

TBytesField::TBytesField() : TBytesField(ftBytes) {}
// Without a set size a bytes field holds 16 bytes.
TBytesField::TBytesField(TFieldType type) : TField(type) { TField::SetSize(16); }
TVarBytesField::TVarBytesField() : TBytesField(ftVarBytes) {}

std::string TBytesField::GetAsString() const {
  std::vector<char> buf(static_cast<size_t>(DataSize()));
  // A null value reads as an empty text.
  if (!GetData(buf.data())) return std::string();
  return std::string(buf.data(), buf.size());
}

void TBytesField::SetAsStringValue(const std::string& v) {
  std::vector<char> buf(static_cast<size_t>(DataSize()), '\0');
  std::memcpy(buf.data(), v.data(), std::min(v.size(), buf.size()));
  SetData(buf.data());
}

std::string TVarBytesField::GetAsString() const {
  std::vector<char> buf(static_cast<size_t>(DataSize()));
  if (!GetData(buf.data())) return std::string();
  uint16_t len;
  std::memcpy(&len, buf.data(), 2);
  // A stored length above Size is cut to Size.
  len = static_cast<uint16_t>(std::min<int>(len, Size()));
  return std::string(buf.data() + 2, len);
}

void TVarBytesField::SetAsStringValue(const std::string& v) {
  std::vector<char> buf(static_cast<size_t>(DataSize()), '\0');
  // With Size 16, "abc" stores length 3 in the first two bytes, then "abc", then zero bytes.
  uint16_t len = static_cast<uint16_t>(std::min<size_t>(v.size(), static_cast<size_t>(Size())));
  std::memcpy(buf.data(), &len, 2);
  std::memcpy(buf.data() + 2, v.data(), len);
  SetData(buf.data());
}

}  // namespace fw
