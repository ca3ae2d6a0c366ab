// Variant values: the dynamically typed values that fields, filters, keys and
// the host's automation interface pass around, with the platform's rules for
// conversion, comparison and arithmetic. Every failure raises; no operation
// wraps around or divides by zero silently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/core/date_time.h"
#include "framework/core/format_settings.h"
#include "framework/core/number_text.h"

namespace fw {

// Type codes, the platform's numbering.
enum TVarType : std::uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varString = 0x0100,
  varArray = 0x2000,
};

// Outcome of comparing two values; NotEqual when they have no order (a null
// against a value).
enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(bool value);
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                           !std::is_same_v<T, char>, int> = 0>
  Variant(T value) {
    if constexpr (std::is_signed_v<T> ? sizeof(T) <= 4 : sizeof(T) < 4) {
      SetInt(varInteger, static_cast<std::int64_t>(value));
    } else if constexpr (!std::is_signed_v<T> && sizeof(T) == 4) {
      SetInt(varLongWord, static_cast<std::int64_t>(value));
    } else if constexpr (std::is_signed_v<T>) {
      SetInt(varInt64, static_cast<std::int64_t>(value));
    } else {
      SetInt(varInt64, CheckedInt64(static_cast<std::uint64_t>(value)));
    }
  }
  Variant(double value);
  Variant(TCurrency value);
  Variant(const char* text);
  Variant(std::string text);
  Variant(std::string_view text) : Variant(std::string(text)) {}

  static Variant Null();
  static Variant FromDate(TDateTime value);
  static Variant Smallint(std::int16_t value);
  static Variant ShortInt(std::int8_t value);
  static Variant Byte(std::uint8_t value);
  static Variant Word(std::uint16_t value);
  static Variant Single(float value);
  // A one-dimensional array of Empty values indexed low..high; REQUIRES
  // low <= high + 1 (an empty array has high = low - 1).
  static Variant Array(int low, int high);
  // An array of several dimensions, each given as (low, high).
  static Variant ArrayOf(const std::vector<std::pair<int, int>>& bounds);

  Variant(const Variant& other);
  Variant& operator=(const Variant& other);
  Variant(Variant&&) noexcept;
  Variant& operator=(Variant&&) noexcept;
  ~Variant();

  // varArray | varVariant for arrays.
  std::uint16_t VarType() const { return IsArray() ? varArray | varVariant : type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsArray() const { return array_ != nullptr; }
  bool IsNumeric() const;  // an integer type, a real, currency or date
  bool IsString() const { return type_ == varString; }

  // Conversions. Empty gives 0, "" or False; Null raises
  // EVariantTypeCastError, as does text that is not a number, a date or
  // Boolean word; a value outside the target's range raises
  // EVariantOverflowError. Reals become integers rounded half to even.
  bool AsBoolean(const TFormatSettings& fs = FixedFormatSettings()) const;
  std::int32_t AsInteger(const TFormatSettings& fs = FixedFormatSettings()) const;
  std::int64_t AsInt64(const TFormatSettings& fs = FixedFormatSettings()) const;
  double AsDouble(const TFormatSettings& fs = FixedFormatSettings()) const;
  TCurrency AsCurrency(const TFormatSettings& fs = FixedFormatSettings()) const;
  TDateTime AsDateTime(const TFormatSettings& fs = FixedFormatSettings()) const;
  // Booleans as "True"/"False", reals as FloatToStr, dates as DateTimeToStr.
  std::string AsString(const TFormatSettings& fs = FixedFormatSettings()) const;

  // Arrays. Dimensions count from 1; DimCount is 0 for a value that is no
  // array. An index outside the bounds raises EVariantBadIndexError
  // "Variant or safe array index out of bounds"; a value that is no array
  // raises EVariantInvalidOpError.
  int DimCount() const;
  int LowBound(int dim = 1) const;
  int HighBound(int dim = 1) const;
  const Variant& operator[](int index) const;  // REQUIRES one dimension
  Variant& operator[](int index);
  const Variant& At(const std::vector<int>& indexes) const;
  Variant& At(const std::vector<int>& indexes);

 private:
  struct ArrayData;

  void SetInt(std::uint16_t type, std::int64_t value) {
    type_ = type;
    int_ = value;
  }
  static std::int64_t CheckedInt64(std::uint64_t value);
  std::int64_t NumericToInt64(const char* target, const TFormatSettings& fs) const;
  [[noreturn]] void CastError(const char* target) const;
  const Variant& Element(const std::vector<int>& indexes) const;

  std::uint16_t type_ = varEmpty;
  std::int64_t int_ = 0;    // integer types, Boolean (0 or 1), currency (ten-thousandths)
  double real_ = 0;         // varSingle, varDouble, varDate
  std::string text_;        // varString
  std::shared_ptr<ArrayData> array_;  // never shared: copies copy the elements

  friend Variant operator-(const Variant& value);
  friend Variant VarArith(int op, const Variant& a, const Variant& b);
};

// The name of a type code as the platform's messages give it ("Integer",
// "String", "Null", "Array Variant").
std::string VarTypeAsText(std::uint16_t type);

// The value as text, with Null (and Empty) as "".
std::string VarToStr(const Variant& value, const TFormatSettings& fs = FixedFormatSettings());

// Compares under the platform's rules: Null equals Null and has no order
// against any other value; Empty counts as 0 or ""; text against a number is
// read as a number; two texts compare by their bytes. Raises as the
// conversions do, and EVariantInvalidOpError for arrays.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool operator==(const Variant& a, const Variant& b);
bool operator!=(const Variant& a, const Variant& b);
bool operator<(const Variant& a, const Variant& b);
bool operator>(const Variant& a, const Variant& b);
bool operator<=(const Variant& a, const Variant& b);
bool operator>=(const Variant& a, const Variant& b);

// Arithmetic: Null in gives Null out; two texts add by joining; text with a
// number is read as a number; integers stay integers and widen to 64 bits
// when the result does not fit 32; "/" always divides as reals; a date plus
// or minus a number stays a date, and must stay inside the calendar (else
// EOverflow); a date minus a date is the days between them, a double;
// currency with currency or an integer stays
// currency. Integer overflow raises EIntOverflow, division or Mod by zero
// EDivByZero (integers) or EZeroDivide (reals), a real result that
// overflows EOverflow.
Variant operator+(const Variant& a, const Variant& b);
Variant operator-(const Variant& a, const Variant& b);
Variant operator*(const Variant& a, const Variant& b);
Variant operator/(const Variant& a, const Variant& b);
Variant Mod(const Variant& a, const Variant& b);
Variant operator-(const Variant& value);
// Boolean and integer "not": Boolean negated, integers bitwise.
Variant operator!(const Variant& value);

}  // namespace fw
