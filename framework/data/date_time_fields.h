// The date and time field classes. Native values (see field.h): ftDate holds
// the time stamp's day number, ftTime its milliseconds, each as int32 in an
// 8-byte slot; ftDateTime the time stamp as milliseconds in a double.
#pragma once

#include "framework/data/field.h"

namespace fw {

class TDateTimeField : public TField {
 public:
  TDateTimeField();
  // A picture for FormatDateTime; empty shows the settings' short date and
  // long time forms.
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& v) { displayFormat_ = v; }
  std::string DisplayText() const override;

 protected:
  explicit TDateTimeField(TFieldType type);
  // Null reads 0.
  TDateTime GetAsDateTime() const override;
  // A date field keeps the day only, a time field the time of day only.
  // Values outside 0001-01-01 00:00:00.000 to 9999-12-31 23:59:59.999
  // (after rounding to the millisecond), and NaN, raise the range error;
  // the field keeps its value.
  void SetAsDateTimeValue(TDateTime v) override;
  double GetAsFloat() const override { return GetAsDateTime(); }
  void SetAsFloatValue(double v) override { SetAsDateTimeValue(v); }
  // DateTimeToStr (DateToStr, TimeToStr) with the dataset's settings; "" for null.
  std::string GetAsString() const override;
  // "" makes the value null; else parsed with the dataset's settings (the
  // parser's EConvertError for text that is no date or time).
  void SetAsStringValue(const std::string& v) override;
  Variant GetAsVariant() const override { return Variant::FromDate(GetAsDateTime()); }
  void SetVarValue(const Variant& v) override { SetAsDateTimeValue(v.AsDateTime(Settings())); }
  int DefaultDisplayWidth() const override { return 18; }

 private:
  std::string displayFormat_;
};

class TDateField : public TDateTimeField {
 public:
  TDateField();

 protected:
  int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
 public:
  TTimeField();

 protected:
  int DefaultDisplayWidth() const override { return 10; }
};

}  // namespace fw
