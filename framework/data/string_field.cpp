/*
 * Stores a string field's value as a zero-filled buffer of DataSize() bytes holding at most Size()
 * characters, and converts every other value type through that text. Each typed setter formats its
 * value as text and passes it to SetAsStringValue. Each typed getter reads GetAsString and parses
 * it, so a value read back is whatever survived the cut to Size() characters.
 */
#include "framework/data/string_field.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/core/number_text.h"

namespace fw {

TStringField::TStringField() : TField(ftString) { TField::SetSize(20); }

void TStringField::SetSize(int size) {
  if (size < 1) FieldError("Invalid field size");
  TField::SetSize(size);
}

std::string TStringField::GetAsString() const {
  // Read straight into the result: one allocation a read, not two.
  std::string text(static_cast<size_t>(DataSize()) + 1, '\0');
  // When GetData reports no value, the result is the empty text, the same as a stored empty
  // string.
  if (!GetData(text.data())) return std::string();
  // Example: a field of Size() 20 holding "abc" followed by zeros gives a strnlen of 3, so the
  // string shrinks to "abc".
  text.resize(strnlen(text.data(), static_cast<size_t>(Size())));
  return text;
}

void TStringField::SetAsStringValue(const std::string& v) {
  // Most texts fit a buffer on the stack; only long fields take the heap.
  constexpr size_t kStackBuffer = 256;
  char stack[kStackBuffer];
  std::vector<char> heap;
  const size_t size = static_cast<size_t>(DataSize());
  char* buf = stack;
  // The heap vector is sized and used only when DataSize() exceeds 256 bytes.
  if (size > kStackBuffer) {
    heap.resize(size);
    buf = heap.data();
  }
  // Zero-filling first leaves zeros after the copied text, which GetAsString reads as the end; an
  // empty v stores all zeros.
  std::memset(buf, 0, size);
  // Longer text is cut: a 25-character text in a 20-character field keeps its first 20.
  size_t len = std::min(v.size(), static_cast<size_t>(Size()));
  std::memcpy(buf, v.data(), len);
  SetData(buf);
}

int32_t TStringField::GetAsInteger() const {
  int64_t v = StrToInt64(GetAsString());
  // A text that fits int64 but not int32, such as "3000000000", raises EConvertError naming the
  // text instead of being truncated.
  if (v < INT32_MIN || v > INT32_MAX)
    throw EConvertError(Format("'%s' is not a valid integer value", GetAsString().c_str()));
  return static_cast<int32_t>(v);
}

void TStringField::SetAsIntegerValue(int32_t v) { SetAsStringValue(std::to_string(v)); }

int64_t TStringField::GetAsLargeInt() const { return StrToInt64(GetAsString()); }

void TStringField::SetAsLargeIntValue(int64_t v) { SetAsStringValue(std::to_string(v)); }

double TStringField::GetAsFloat() const { return StrToFloat(GetAsString(), Settings()); }

void TStringField::SetAsFloatValue(double v) { SetAsStringValue(FloatToStr(v, Settings())); }

bool TStringField::GetAsBoolean() const {
  std::string s = GetAsString();
  if (s.empty()) return false;
  // Only the first character decides: "Yes" is true, "no" is false and "x" raises EConvertError.
  switch (s[0]) {
    case 'T': case 't': case 'Y': case 'y': case '1':
      return true;
    case 'F': case 'f': case 'N': case 'n': case '0':
      return false;
    default:
      throw EConvertError(Format("'%s' is not a valid boolean value", s.c_str()));
  }
}

// GetAsBoolean reads "T" and "F" back as true and false.
void TStringField::SetAsBooleanValue(bool v) { SetAsStringValue(v ? "T" : "F"); }

TDateTime TStringField::GetAsDateTime() const { return StrToDateTime(GetAsString(), Settings()); }

void TStringField::SetAsDateTimeValue(TDateTime v) { SetAsStringValue(DateTimeToStr(v, Settings())); }

}  // namespace fw
