// TBooleanField (ftBoolean): a 16-bit flag, non-zero true.
#pragma once

#include "framework/data/field.h"

namespace fw {

class TBooleanField : public TField {
 public:
  TBooleanField();
  // The texts for true and false, "True;False" by default; a text without
  // ";" names true only (false then reads "").
  const std::string& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const std::string& v);

 protected:
  bool GetAsBoolean() const override;
  void SetAsBooleanValue(bool v) override;
  // The display value for the flag; "" for null.
  std::string GetAsString() const override;
  // "" makes the value null; else the text must begin one of the display
  // values (ASCII case ignored), else
  // "'%s' is not a valid boolean value for field '%s'".
  void SetAsStringValue(const std::string& v) override;
  int32_t GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
  void SetAsIntegerValue(int32_t v) override { SetAsBooleanValue(v != 0); }
  Variant GetAsVariant() const override { return Variant(GetAsBoolean()); }
  void SetVarValue(const Variant& v) override { SetAsBooleanValue(v.AsBoolean(Settings())); }
  int DefaultDisplayWidth() const override { return 5; }

 private:
  std::string displayValues_ = "True;False";
  std::string trueText_ = "True";
  std::string falseText_ = "False";
};

}  // namespace fw
