/*
 * Stores a boolean field as a 16-bit word and maps it to text through two display texts.
 * SetDisplayValues splits the texts at the first ";". Text input matches any non-empty beginning
 * of either text, ignoring ASCII case.
 */
#include "framework/data/boolean_field.h"

#include <cstring>

#include "framework/core/exceptions.h"

namespace fw {

namespace {
// True when text is a non-empty beginning of word, ASCII case ignored.
bool IsPrefixOf(const std::string& text, const std::string& word) {
  if (text.empty() || text.size() > word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(word[i]);
    // Lowercase ASCII letters become uppercase by subtracting 32; other bytes compare unchanged.
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    if (a != b) return false;
  }
  return true;
}
}  // namespace

TBooleanField::TBooleanField() : TField(ftBoolean) {}

void TBooleanField::SetDisplayValues(const std::string& v) {
  displayValues_ = v;
  size_t semi = v.find(';');
  trueText_ = v.substr(0, semi);
  // With no ";" the false text is empty, and IsPrefixOf never matches an empty word.
  falseText_ = semi == std::string::npos ? std::string() : v.substr(semi + 1);
}

bool TBooleanField::GetAsBoolean() const {
  unsigned char buf[2] = {};
  // A null value reads as false.
  if (!GetData(buf)) return false;
  uint16_t w;
  std::memcpy(&w, buf, 2);
  return w != 0;
}

void TBooleanField::SetAsBooleanValue(bool v) {
  // The platform's 16-bit true is all bits set.
  uint16_t w = v ? 0xFFFF : 0;
  unsigned char buf[2];
  std::memcpy(buf, &w, 2);
  SetData(buf);
}

std::string TBooleanField::GetAsString() const {
  if (IsNull()) return std::string();
  return GetAsBoolean() ? trueText_ : falseText_;
}

void TBooleanField::SetAsStringValue(const std::string& v) {
  if (v.empty()) {
    Clear();
  } else if (IsPrefixOf(v, falseText_)) {
    SetAsBooleanValue(false);
  } else if (IsPrefixOf(v, trueText_)) {
    SetAsBooleanValue(true);
  } else {
    FieldError(Format("'%s' is not a valid boolean value for field '%s'", v.c_str(),
                      DisplayName().c_str()));
  }
}

}  // namespace fw
