// TStringField: text of a declared size (ftString, 20 characters unless set).
#pragma once

#include "framework/data/field.h"

namespace fw {

class TStringField : public TField {
 public:
  TStringField();
  // Sizes below 1 are refused with "Invalid field size".
  void SetSize(int size) override;
  // Whether values pass through the dataset's character-set translation.
  bool Transliterate() const { return transliterate_; }
  void SetTransliterate(bool v) { transliterate_ = v; }
  // Marks a fixed-length text column (informational).
  bool FixedChar() const { return fixedChar_; }
  void SetFixedChar(bool v) { fixedChar_ = v; }

 protected:
  // Reads at most Size characters, stopping at the first zero byte.
  std::string GetAsString() const override;
  // Cuts the text to Size characters. An empty text is stored as an empty,
  // non-null value.
  void SetAsStringValue(const std::string& v) override;
  // The text as an integer; EConvertError when it is none.
  int32_t GetAsInteger() const override;
  void SetAsIntegerValue(int32_t v) override;
  int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(int64_t v) override;
  double GetAsFloat() const override;
  void SetAsFloatValue(double v) override;
  // "T"/"Y"/"1"... true, "F"/"N"/"0"... false, empty false; else an error.
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool v) override;
  // The text parsed as a date-time with the dataset's settings.
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeValue(TDateTime v) override;
  Variant GetAsVariant() const override { return Variant(GetAsString()); }
  void SetVarValue(const Variant& v) override { SetAsStringValue(v.AsString(Settings())); }
  int DefaultDisplayWidth() const override { return Size(); }

 private:
  bool transliterate_ = true;
  bool fixedChar_ = false;
};

}  // namespace fw
