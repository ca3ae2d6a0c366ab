/*
 * Implements the number fields over the field's raw bytes, which each class packs and unpacks with
 * memcpy through GetData and SetData: 2 or 4 bytes for the integer kinds, 8 for largeint and
 * float, and a BCD record for BCD. Every setter of a class funnels into one typed setter
 * (SetAsIntegerValue, SetAsLargeIntValue, SetAsFloatValue or SetAsBcdCurrency) that checks the
 * range before anything is written, so text, float, boolean and variant input all meet the same
 * limits. A null value reads back as 0 or as empty text.
 */
#include "framework/data/numeric_fields.h"

#include <cmath>
#include <cstring>

#include "framework/core/exceptions.h"
#include "framework/core/number_text.h"
#include "framework/data/bcd.h"

namespace fw {

TNumericField::TNumericField(TFieldType type) : TField(type) { SetAlignment(1); }

// ---------------------------------------------------------------- integers

TIntegerField::TIntegerField() : TIntegerField(ftInteger, INT32_MIN, INT32_MAX) {}

// minRange and maxRange are the storage type's own limits, used whenever MinValue and MaxValue are
// both 0.
TIntegerField::TIntegerField(TFieldType type, int32_t minRange, int32_t maxRange)
    : TNumericField(type), minRange_(minRange), maxRange_(maxRange) {}

TSmallintField::TSmallintField() : TIntegerField(ftSmallint, -32768, 32767) {}
TWordField::TWordField() : TIntegerField(ftWord, 0, 65535) {}
TAutoIncField::TAutoIncField() : TIntegerField(ftAutoInc, INT32_MIN, INT32_MAX) {}

// Reads by width: smallint sign-extends 2 bytes, so the bytes of -1 give -1, while word
// zero-extends the same bytes to 65535; other kinds take all 4. False when GetData yields nothing,
// which the getters turn into 0 or empty text.
bool TIntegerField::ReadValue(int32_t& v) const {
  unsigned char buf[4] = {};
  if (!GetData(buf)) return false;
  switch (DataType()) {
    case ftSmallint: {
      int16_t s;
      std::memcpy(&s, buf, 2);
      v = s;
      break;
    }
    case ftWord: {
      uint16_t w;
      std::memcpy(&w, buf, 2);
      v = w;
      break;
    }
    default:
      std::memcpy(&v, buf, 4);
  }
  return true;
}

std::string TIntegerField::GetAsString() const {
  int32_t v;
  return ReadValue(v) ? std::to_string(v) : std::string();
}

void TIntegerField::SetAsStringValue(const std::string& v) {
  if (v.empty()) {
    Clear();
    return;
  }
  // Parsing to 64 bits first lets text such as 3000000000 reach the range message rather than the
  // not-an-integer one.
  int64_t n;
  if (!TryStrToInt64(v, n))
    FieldError(Format("'%s' is not a valid integer value for field '%s'", v.c_str(),
                      DisplayName().c_str()));
  // The message shows the set range when MinValue or MaxValue is nonzero, else the type's own;
  // values inside 32 bits but outside a narrower range are caught by SetAsIntegerValue.
  if (n < INT32_MIN || n > INT32_MAX)
    FieldError(Format("%s is not a valid value for field '%s'. The allowed range is %d to %d",
                      v.c_str(), DisplayName().c_str(), minValue_ || maxValue_ ? minValue_ : minRange_,
                      minValue_ || maxValue_ ? maxValue_ : maxRange_));
  SetAsIntegerValue(static_cast<int32_t>(n));
}

Variant TIntegerField::GetAsVariant() const {
  int32_t v = GetAsInteger();
  // Smallint and word values give variants of their own width rather than a plain 32-bit integer.
  if (DataType() == ftSmallint) return Variant::Smallint(static_cast<int16_t>(v));
  if (DataType() == ftWord) return Variant::Word(static_cast<uint16_t>(v));
  return Variant(v);
}

int32_t TIntegerField::GetAsInteger() const {
  int32_t v;
  return ReadValue(v) ? v : 0;
}

void TIntegerField::SetAsIntegerValue(int32_t v) {
  int32_t lo = minRange_, hi = maxRange_;
  // A set range replaces the type range entirely: a smallint with MinValue 0 and MaxValue 100
  // refuses 101 though it fits 16 bits.
  if (minValue_ != 0 || maxValue_ != 0) {
    lo = minValue_;
    hi = maxValue_;
  }
  if (v < lo || v > hi)
    FieldError(Format("%d is not a valid value for field '%s'. The allowed range is %d to %d", v,
                      DisplayName().c_str(), lo, hi));
  unsigned char buf[4] = {};
  // The 16-bit kinds write 2 bytes, matching how ReadValue reads them back.
  if (DataType() == ftSmallint) {
    int16_t s = static_cast<int16_t>(v);
    std::memcpy(buf, &s, 2);
  } else if (DataType() == ftWord) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(buf, &w, 2);
  } else {
    std::memcpy(buf, &v, 4);
  }
  SetData(buf);
}

void TIntegerField::SetAsFloatValue(double v) {
  // nearbyint rounds in the current rounding mode, half to even by default, so 2.5 stores 2 and
  // 3.5 stores 4; the negated test also catches NaN, whose comparisons are all false.
  double r = std::nearbyint(v);
  if (!(r >= INT32_MIN && r <= INT32_MAX))
    FieldError(Format("%s is not a valid value for field '%s'. The allowed range is %d to %d",
                      FloatToStr(v, Settings()).c_str(), DisplayName().c_str(), minRange_, maxRange_));
  SetAsIntegerValue(static_cast<int32_t>(r));
}

// ---------------------------------------------------------------- largeint

TLargeintField::TLargeintField() : TNumericField(ftLargeint) {}

int64_t TLargeintField::GetAsLargeInt() const {
  int64_t v = 0;
  unsigned char buf[8] = {};
  if (!GetData(buf)) return 0;
  std::memcpy(&v, buf, 8);
  return v;
}

std::string TLargeintField::GetAsString() const {
  // IsNull is checked first because GetAsLargeInt turns a null into 0, which would otherwise print
  // as "0".
  return IsNull() ? std::string() : std::to_string(GetAsLargeInt());
}

void TLargeintField::SetAsStringValue(const std::string& v) {
  if (v.empty()) {
    Clear();
    return;
  }
  int64_t n;
  if (!TryStrToInt64(v, n))
    FieldError(Format("'%s' is not a valid integer value for field '%s'", v.c_str(),
                      DisplayName().c_str()));
  SetAsLargeIntValue(n);
}

int32_t TLargeintField::GetAsInteger() const {
  int64_t v = GetAsLargeInt();
  // Values outside 32 bits raise EConvertError rather than wrapping, so 5000000000 fails.
  if (v < INT32_MIN || v > INT32_MAX)
    throw EConvertError(Format("'%lld' is not a valid integer value", static_cast<long long>(v)));
  return static_cast<int32_t>(v);
}

void TLargeintField::SetAsLargeIntValue(int64_t v) {
  // With no set range every 64-bit value is accepted.
  if ((minValue_ != 0 || maxValue_ != 0) && (v < minValue_ || v > maxValue_))
    FieldError(Format("%lld is not a valid value for field '%s'. The allowed range is %lld to %lld",
                      static_cast<long long>(v), DisplayName().c_str(),
                      static_cast<long long>(minValue_), static_cast<long long>(maxValue_)));
  unsigned char buf[8];
  std::memcpy(buf, &v, 8);
  SetData(buf);
}

void TLargeintField::SetAsFloatValue(double v) {
  // Rounds as the integer field does; a NaN fails the negated bounds test below.
  double r = std::nearbyint(v);
  // 2^63 itself does not fit; the bound is exclusive.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    FieldError(Format("%s is not a valid value for field '%s'", FloatToStr(v, Settings()).c_str(),
                      DisplayName().c_str()));
  SetAsLargeIntValue(static_cast<int64_t>(r));
}

// ---------------------------------------------------------------- float

TFloatField::TFloatField() : TFloatField(ftFloat) {}
TFloatField::TFloatField(TFieldType type) : TNumericField(type) {}
// The currency behavior below keys on the ftCurrency data type; the flag set here is what
// Currency() reports.
TCurrencyField::TCurrencyField() : TFloatField(ftCurrency) { SetCurrency(true); }

double TFloatField::GetAsFloat() const {
  unsigned char buf[8] = {};
  if (!GetData(buf)) return 0;
  double v;
  std::memcpy(&v, buf, 8);
  return v;
}

std::string TFloatField::GetAsString() const {
  return IsNull() ? std::string() : FloatToStr(GetAsFloat(), Settings());
}

void TFloatField::SetAsStringValue(const std::string& v) {
  if (v.empty()) {
    Clear();
    return;
  }
  double d;
  if (!TryStrToFloat(v, d, Settings()))
    FieldError(Format("'%s' is not a valid floating point value for field '%s'", v.c_str(),
                      DisplayName().c_str()));
  SetAsFloatValue(d);
}

Variant TFloatField::GetAsVariant() const {
  // A currency field turns its stored double back into a currency amount for the variant.
  if (DataType() == ftCurrency) return Variant(DoubleToCurr(GetAsFloat()));
  return Variant(GetAsFloat());
}

int32_t TFloatField::GetAsInteger() const {
  // Rounds as nearbyint does, then refuses anything outside 32 bits, NaN included, naming the
  // field's text.
  double r = std::nearbyint(GetAsFloat());
  if (!(r >= INT32_MIN && r <= INT32_MAX))
    throw EConvertError(Format("'%s' is not a valid integer value", GetAsString().c_str()));
  return static_cast<int32_t>(r);
}

int64_t TFloatField::GetAsLargeInt() const {
  double r = std::nearbyint(GetAsFloat());
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw EConvertError(Format("'%s' is not a valid integer value", GetAsString().c_str()));
  return static_cast<int64_t>(r);
}

void TFloatField::SetAsFloatValue(double v) {
  // The range is tested on the value as given, before any currency rounding, and with no set range
  // every value passes.
  const bool ranged = minValue_ != 0 || maxValue_ != 0;
  const bool inRange = !ranged || (v >= minValue_ && v <= maxValue_);
  // A currency field holds an amount: it takes only a double that has one,
  // and keeps the amount's own double, so that its value, its keys, its
  // order and what the formats carry are all the same amount.
  bool amount = true;
  // Non-finite values skip the conversion and are refused below as not finite; DoubleToCurr
  // raising EMathError marks a double with no amount in range.
  if (DataType() == ftCurrency && std::isfinite(v)) {
    try {
      v = CurrToDouble(DoubleToCurr(v));
    } catch (const EMathError&) {
      amount = false;
    }
  }
  // The bounds reported are the narrowest that apply, in order: a set range, then the currency
  // range for a currency field, then the full double range.
  if (!std::isfinite(v) || !inRange || !amount) {
    const std::string value = FloatToStr(v, Settings());
    if (!inRange) RangeError(value, FloatToStr(minValue_, Settings()), FloatToStr(maxValue_, Settings()));
    if (DataType() == ftCurrency)
      RangeError(value, CurrToStr(kMinCurrency, Settings()), CurrToStr(kMaxCurrency, Settings()));
    RangeError(value, FloatToStr(-1.7976931348623157e308, Settings()),
               FloatToStr(1.7976931348623157e308, Settings()));
  }
  // Only a value that passed every check reaches the buffer.
  unsigned char buf[8];
  std::memcpy(buf, &v, 8);
  SetData(buf);
}

void TFloatField::SetVarValue(const Variant& v) {
  if (DataType() == ftCurrency && v.VarType() == varCurrency) {
    // An amount whose double lies past the range (beyond the largest
    // double inside, 922337203685477.5) is refused below, by that double.
    const TCurrency amount = v.AsCurrency();
    if (!CurrHasOwnDouble(amount) && std::fabs(CurrToDouble(amount)) <= 922337203685477.5)
      RangeError(CurrToStr(amount, Settings()), CurrToStr(kMinCurrency, Settings()),
                 CurrToStr(kMaxCurrency, Settings()));
  }
  // Every variant, currency or not, goes through SetAsFloatValue as a double, so the same range
  // and rounding rules apply.
  SetAsFloatValue(v.AsDouble(Settings()));
}

// ---------------------------------------------------------------- BCD

TBCDField::TBCDField() : TNumericField(ftBCD) { TField::SetSize(4); }

void TBCDField::SetSize(int size) {
  // Size counts fraction digits, held to the 0..4 places currency carries.
  if (size < 0 || size > 4) FieldError("Invalid field size");
  TField::SetSize(size);
}

TCurrency TBCDField::AsBcdCurrency() const {
  TBcd bcd;
  // A stored BCD too large for currency raises EConvertError naming the field.
  if (!GetData(&bcd)) return TCurrency{};
  TCurrency c;
  if (!TryBcdToCurr(bcd, c))
    throw EConvertError(Format("BCD overflow in field '%s'", DisplayName().c_str()));
  return c;
}

void TBCDField::SetAsBcdCurrency(TCurrency v) {
  // The BCD is built with Size places, so the amount rounds there: with Size 2, 1.2345 becomes
  // 1.23.
  TBcd bcd = CurrToBcd(v, Size());
  TCurrency rounded;
  // With fewer places the amount rounds, at either end of the range to one
  // that currency no longer holds: such a value could not be read back.
  const bool fits = TryBcdToCurr(bcd, rounded);
  // The set range is compared with the rounded amount, not with v.
  bool ranged = minValue_.Value != 0 || maxValue_.Value != 0;
  int intDigits = bcd.Precision - (bcd.SignSpecialPlaces & 0x3F);
  // tooLong compares intDigits with what Precision leaves after Size fraction digits: Precision 6
  // and Size 2 refuse intDigits above 4, and Precision 0 sets no limit.
  bool tooLong = precision_ > 0 && intDigits > precision_ - Size();
  if (!fits || (ranged && (rounded.Value < minValue_.Value || rounded.Value > maxValue_.Value)) || tooLong)
    AmountRangeError(CurrToStr(v, Settings()));
  SetData(&bcd);
}

void TBCDField::AmountRangeError(const std::string& value) const {
  if (minValue_.Value != 0 || maxValue_.Value != 0)
    RangeError(value, CurrToStr(minValue_, Settings()), CurrToStr(maxValue_, Settings()));
  // The ends of the currency range cut to the field's places.
  std::int64_t step = 1;
  // step is 10 to the power of the missing places: Size 2 gives 100, so dividing and multiplying
  // by it drops the last two digits of each currency limit, toward zero.
  for (int i = Size(); i < 4; ++i) step *= 10;
  RangeError(value, CurrToStr(TCurrency{kMinCurrency.Value / step * step}, Settings()),
             CurrToStr(TCurrency{kMaxCurrency.Value / step * step}, Settings()));
}

std::string TBCDField::GetAsString() const {
  return IsNull() ? std::string() : CurrToStr(AsBcdCurrency(), Settings());
}

void TBCDField::SetAsStringValue(const std::string& v) {
  if (v.empty()) {
    Clear();
    return;
  }
  TCurrency c;
  if (!TryStrToCurr(v, c, Settings()))
    FieldError(Format("'%s' is not a valid floating point value for field '%s'", v.c_str(),
                      DisplayName().c_str()));
  SetAsBcdCurrency(c);
}

int32_t TBCDField::GetAsInteger() const {
  TCurrency c = AsBcdCurrency();
  // Rounds half away from zero in units of 10000: 2.5 (25000) gives 3, -2.5 gives -3, 2.4999 gives
  // 2.
  int64_t q = c.Value / 10000, r = c.Value % 10000;
  if (2 * (r < 0 ? -r : r) >= 10000) q += c.Value < 0 ? -1 : 1;
  if (q < INT32_MIN || q > INT32_MAX)
    throw EConvertError(Format("'%s' is not a valid integer value", GetAsString().c_str()));
  return static_cast<int32_t>(q);
}

void TBCDField::SetAsFloatValue(double v) {
  TCurrency amount;
  try {
    // A double with no currency amount is refused with the currency-range error for the field's
    // places, showing the double's text.
    amount = DoubleToCurr(v);
  } catch (const EMathError&) {
    AmountRangeError(FloatToStr(v, Settings()));
  }
  SetAsBcdCurrency(amount);
}

}  // namespace fw
