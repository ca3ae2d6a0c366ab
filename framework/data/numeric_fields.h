// The number field classes: integers of the platform's widths and kinds, and
// floating-point and currency values.
#pragma once

#include "framework/core/number_text.h"
#include "framework/data/field.h"

namespace fw {

// Base of the number fields: right-aligned, with display and edit formats
// kept for the descendants that format values.
class TNumericField : public TField {
 public:
  explicit TNumericField(TFieldType type);
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& v) { displayFormat_ = v; }
  const std::string& EditFormat() const { return editFormat_; }
  void SetEditFormat(const std::string& v) { editFormat_ = v; }

 private:
  std::string displayFormat_;
  std::string editFormat_;
};

// 32-bit integer (ftInteger); also the base of the 16-bit and auto-increment
// kinds, which differ only in type, storage width and range.
class TIntegerField : public TNumericField {
 public:
  TIntegerField();
  // A range that values must keep; both 0 means the type's own range.
  int32_t MinValue() const { return minValue_; }
  void SetMinValue(int32_t v) { minValue_ = v; }
  int32_t MaxValue() const { return maxValue_; }
  void SetMaxValue(int32_t v) { maxValue_ = v; }

 protected:
  TIntegerField(TFieldType type, int32_t minRange, int32_t maxRange);
  std::string GetAsString() const override;
  // "" makes the value null; other text must be an integer, else
  // "'%s' is not a valid integer value for field '%s'".
  void SetAsStringValue(const std::string& v) override;
  int32_t GetAsInteger() const override;
  // Out of range: "%d is not a valid value for field '%s'. The allowed
  // range is %d to %d".
  void SetAsIntegerValue(int32_t v) override;
  double GetAsFloat() const override { return GetAsInteger(); }
  void SetAsFloatValue(double v) override;
  bool GetAsBoolean() const override { return GetAsInteger() != 0; }
  void SetAsBooleanValue(bool v) override { SetAsIntegerValue(v ? 1 : 0); }
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& v) override { SetAsIntegerValue(v.AsInteger(Settings())); }
  int DefaultDisplayWidth() const override { return 11; }

 private:
  bool ReadValue(int32_t& v) const;
  int32_t minRange_, maxRange_;
  int32_t minValue_ = 0, maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
 public:
  TSmallintField();
};

class TWordField : public TIntegerField {
 public:
  TWordField();
};

class TAutoIncField : public TIntegerField {
 public:
  TAutoIncField();
};

// 64-bit integer (ftLargeint).
class TLargeintField : public TNumericField {
 public:
  TLargeintField();
  int64_t MinValue() const { return minValue_; }
  void SetMinValue(int64_t v) { minValue_ = v; }
  int64_t MaxValue() const { return maxValue_; }
  void SetMaxValue(int64_t v) { maxValue_ = v; }

 protected:
  std::string GetAsString() const override;
  void SetAsStringValue(const std::string& v) override;
  int32_t GetAsInteger() const override;
  void SetAsIntegerValue(int32_t v) override { SetAsLargeIntValue(v); }
  int64_t GetAsLargeInt() const override;
  void SetAsLargeIntValue(int64_t v) override;
  double GetAsFloat() const override { return static_cast<double>(GetAsLargeInt()); }
  void SetAsFloatValue(double v) override;
  Variant GetAsVariant() const override { return Variant(GetAsLargeInt()); }
  void SetVarValue(const Variant& v) override { SetAsLargeIntValue(v.AsInt64(Settings())); }
  int DefaultDisplayWidth() const override { return 15; }

 private:
  int64_t minValue_ = 0, maxValue_ = 0;
};

// Double (ftFloat); TCurrencyField is the same with the currency flag.
class TFloatField : public TNumericField {
 public:
  TFloatField();
  bool Currency() const { return currency_; }
  void SetCurrency(bool v) { currency_ = v; }
  // Significant digits of the text form (2..15, default 15).
  int Precision() const { return precision_; }
  void SetPrecision(int v) { precision_ = v < 2 ? 2 : (v > 15 ? 15 : v); }
  double MinValue() const { return minValue_; }
  void SetMinValue(double v) { minValue_ = v; }
  double MaxValue() const { return maxValue_; }
  void SetMaxValue(double v) { maxValue_ = v; }

 protected:
  explicit TFloatField(TFieldType type);
  std::string GetAsString() const override;
  // "" makes the value null; other text must be a number, else
  // "'%s' is not a valid floating point value for field '%s'".
  void SetAsStringValue(const std::string& v) override;
  int32_t GetAsInteger() const override;
  void SetAsIntegerValue(int32_t v) override { SetAsFloatValue(v); }
  int64_t GetAsLargeInt() const override;
  double GetAsFloat() const override;
  // Out of a set range (MinValue/MaxValue not both 0), not finite, or for
  // ftCurrency a double with no amount in the currency range (it could not
  // be read back): "%s is not a valid value for field '%s'. The allowed
  // range is %s to %s", and the field keeps its value. A currency field
  // keeps the double of the amount nearest v, not v itself.
  void SetAsFloatValue(double v) override;
  // Currency fields give currency variants, float fields doubles.
  Variant GetAsVariant() const override;
  // A currency field refuses an amount its double cannot give back (beyond
  // 2^53 ten-thousandths not every amount has one), with the range error.
  void SetVarValue(const Variant& v) override;
  int DefaultDisplayWidth() const override { return 10; }

 private:
  bool currency_ = false;
  int precision_ = 15;
  double minValue_ = 0, maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
 public:
  TCurrencyField();
};

// Exact decimal amount (ftBCD), kept as the platform's BCD record and read
// and written as currency: Size is the number of fraction digits (0..4,
// default 4), Precision the most digits in all (0: no limit).
class TBCDField : public TNumericField {
 public:
  TBCDField();
  // Sizes outside 0..4 are refused with "Invalid field size".
  void SetSize(int size) override;
  int Precision() const { return precision_; }
  void SetPrecision(int v) { precision_ = v; }
  bool Currency() const { return currency_; }
  void SetCurrency(bool v) { currency_ = v; }
  // A range values must keep; both 0 means none.
  TCurrency MinValue() const { return minValue_; }
  void SetMinValue(TCurrency v) { minValue_ = v; }
  TCurrency MaxValue() const { return maxValue_; }
  void SetMaxValue(TCurrency v) { maxValue_ = v; }
  // Null reads 0.
  TCurrency AsBcdCurrency() const;
  // Rounds to Size places; out of the set range, rounded past the currency
  // range or more than Precision digits: "%s is not a valid value for field
  // '%s'. The allowed range is %s to %s", and the field keeps its value.
  void SetAsBcdCurrency(TCurrency v);

 protected:
  std::string GetAsString() const override;
  // "" makes the value null; other text must be an amount, else
  // "'%s' is not a valid floating point value for field '%s'".
  void SetAsStringValue(const std::string& v) override;
  int32_t GetAsInteger() const override;
  void SetAsIntegerValue(int32_t v) override { SetAsBcdCurrency(TCurrency{int64_t{v} * 10000}); }
  double GetAsFloat() const override { return CurrToDouble(AsBcdCurrency()); }
  void SetAsFloatValue(double v) override;
  Variant GetAsVariant() const override { return Variant(AsBcdCurrency()); }
  void SetVarValue(const Variant& v) override { SetAsBcdCurrency(v.AsCurrency(Settings())); }
  // The range error for the value's text: the set range, else the currency
  // range cut to the field's places.
  [[noreturn]] void AmountRangeError(const std::string& value) const;

 private:
  int precision_ = 0;
  bool currency_ = false;
  TCurrency minValue_{}, maxValue_{};
};

}  // namespace fw
