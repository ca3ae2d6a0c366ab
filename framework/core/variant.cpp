/*
 * Implements a tagged value with integer, real, currency, date, boolean, text, Null and Empty
 * kinds plus owned multi-dimensional arrays, along with its conversions, comparison and
 * arithmetic. Integer kinds, booleans and currency share int_, reals and dates share real_, text
 * lives in text_, and type_ picks which one is meaningful. The As... methods convert, throwing
 * cast or overflow errors. Comparison and arithmetic first deal with arrays, Null and Empty, then
 * read text operands as numbers and pick the result kind by precedence. Copying a Variant
 * deep-copies its array.
 */
#include "framework/core/variant.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"

namespace fw {

// Elements are stored flat; their count is the product of the extents of all dimensions.
struct Variant::ArrayData {
  std::vector<std::pair<int, int>> bounds;  // (low, high) per dimension
  // With bounds (1..2, 0..2), element [2, 1] sits at (2 - 1) + (1 - 0) * 2 = 3.
  std::vector<Variant> elements;            // first index runs fastest
};

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Boolean and Currency are not counted here; callers that treat a Boolean as a whole number add
// varBoolean themselves.
bool IsIntegerType(std::uint16_t t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

bool IsRealType(std::uint16_t t) { return t == varSingle || t == varDouble; }

[[noreturn]] void Overflow() { throw EVariantOverflowError("Variant overflow"); }
[[noreturn]] void InvalidOp() { throw EVariantInvalidOpError("Invalid variant operation"); }
[[noreturn]] void BadIndex() { throw EVariantBadIndexError("Variant or safe array index out of bounds"); }

// Rounds half to even into 64 bits; false when the value has no such integer.
bool RoundToInt64(double value, std::int64_t& result) {
  if (!std::isfinite(value)) return false;
  const double r = std::nearbyint(value);
  // -2^63 is exactly the lowest Int64 and so is allowed, while 2^63 is one past the highest; 2.5
  // rounds to 2 and 3.5 to 4.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
  result = static_cast<std::int64_t>(r);
  return true;
}

// Currency ten-thousandths rounded half to even to whole units.
std::int64_t RoundCurrency(std::int64_t value) {
  // Division truncates toward zero, so r has the sign of value. 25000 gives q 2, r 5000, and q is
  // even, so 2; 35000 gives 4; -35000 gives q -3, r -5000, and q is odd, so -4.
  std::int64_t q = value / 10000, r = value % 10000;
  if (r > 5000 || (r == 5000 && (q & 1) != 0)) ++q;
  if (r < -5000 || (r == -5000 && (q & 1) != 0)) --q;
  return q;
}

std::string RealToText(double value, bool single, const TFormatSettings& fs) {
  if (!single) return FloatToStr(value, fs);
  // A single shows the seven digits it holds, not the double's noise.
  char buffer[48];
  // The float widened to double, such as 0.100000001490116..., prints as 0.1 with seven
  // significant digits; it is parsed back with default settings and only then formatted with the
  // caller's.
  std::snprintf(buffer, sizeof buffer, "%.7G", value);
  double rounded = 0;
  TFormatSettings dot;
  TryStrToFloat(buffer, rounded, dot);
  return FloatToStr(rounded, fs);
}

}  // namespace

std::string VarTypeAsText(std::uint16_t type) {
  // The array flag adds a prefix to the element type's name, so an ArrayOf result reads "Array
  // Variant"; an unknown code shows as '$' and four hex digits.
  if ((type & varArray) != 0) return "Array " + VarTypeAsText(type & ~varArray);
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    default: return Format("$%04X", type);
  }
}

// True is stored as -1, so AsInteger of True gives -1, and so does True in arithmetic.
Variant::Variant(bool value) : type_(varBoolean), int_(value ? -1 : 0) {}
Variant::Variant(double value) : type_(varDouble), real_(value) {}
Variant::Variant(TCurrency value) : type_(varCurrency), int_(value.Value) {}
// A null pointer becomes empty text.
Variant::Variant(const char* text) : type_(varString), text_(text != nullptr ? text : "") {}
Variant::Variant(std::string text) : type_(varString), text_(std::move(text)) {}

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::FromDate(TDateTime value) {
  Variant v(value);
  v.type_ = varDate;
  return v;
}

Variant Variant::Smallint(std::int16_t value) {
  Variant v;
  v.SetInt(varSmallint, value);
  return v;
}

Variant Variant::ShortInt(std::int8_t value) {
  Variant v;
  v.SetInt(varShortInt, value);
  return v;
}

Variant Variant::Byte(std::uint8_t value) {
  Variant v;
  v.SetInt(varByte, value);
  return v;
}

Variant Variant::Word(std::uint16_t value) {
  Variant v;
  v.SetInt(varWord, value);
  return v;
}

Variant Variant::Single(float value) {
  Variant v(static_cast<double>(value));
  v.type_ = varSingle;
  return v;
}

Variant Variant::Array(int low, int high) { return ArrayOf({{low, high}}); }

Variant Variant::ArrayOf(const std::vector<std::pair<int, int>>& bounds) {
  if (bounds.empty()) BadIndex();
  std::int64_t count = 1;
  for (const auto& b : bounds) {
    // Counted in 64 bits so extreme bounds cannot overflow; high = low - 1 gives an empty
    // dimension, and anything lower is rejected.
    const std::int64_t n = static_cast<std::int64_t>(b.second) - b.first + 1;
    if (n < 0) BadIndex();
    count *= n;
    // The total element count across dimensions is capped at 2^28.
    if (count > (std::int64_t{1} << 28)) throw EVariantError("Out of memory while expanding memory stream");
  }
  Variant v;
  v.type_ = varArray | varVariant;
  v.array_ = std::make_shared<ArrayData>();
  v.array_->bounds = bounds;
  v.array_->elements.resize(static_cast<size_t>(count));
  return v;
}

Variant::Variant(const Variant& other)
    : type_(other.type_), int_(other.int_), real_(other.real_), text_(other.text_) {
  // Each copy gets its own elements, so writing through At on one copy never changes another.
  if (other.array_) array_ = std::make_shared<ArrayData>(*other.array_);
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is built before *this changes, so a throwing copy leaves *this as it was.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant::~Variant() = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(Variant&&) noexcept = default;

bool Variant::IsNumeric() const {
  return IsIntegerType(type_) || IsRealType(type_) || type_ == varCurrency || type_ == varDate;
}

std::int64_t Variant::CheckedInt64(std::uint64_t value) {
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) Overflow();
  return static_cast<std::int64_t>(value);
}

void Variant::CastError(const char* target) const {
  throw EVariantTypeCastError(Format("Could not convert variant of type (%s) into type (%s)",
                                     VarTypeAsText(VarType()).c_str(), target));
}

// target names the requested type only for the error message. Empty gives 0, a Boolean -1 or 0,
// currency and reals round half to even, and Null and other kinds without an integer form raise a
// cast error.
std::int64_t Variant::NumericToInt64(const char* target, const TFormatSettings& fs) const {
  if (IsArray()) CastError(target);
  std::int64_t result = 0;
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      return int_;
    case varCurrency:
      return RoundCurrency(int_);
    case varSingle: case varDouble: case varDate:
      if (!RoundToInt64(real_, result)) Overflow();
      return result;
    case varString: {
      // "12" parses as a whole number; "2.5" fails that, is read as a real with fs and rounds to
      // 2.
      if (TryStrToInt64(Trim(text_), result)) return result;
      double real;
      if (TryStrToFloat(text_, real, fs)) {
        if (!RoundToInt64(real, result)) Overflow();
        return result;
      }
      CastError(target);
    }
    default:
      if (IsIntegerType(type_)) return int_;
      CastError(target);
  }
}

std::int64_t Variant::AsInt64(const TFormatSettings& fs) const { return NumericToInt64("Int64", fs); }

std::int32_t Variant::AsInteger(const TFormatSettings& fs) const {
  const std::int64_t value = NumericToInt64("Integer", fs);
  // The Int64 result must also fit 32 bits.
  if (value < kInt32Min || value > kInt32Max) Overflow();
  return static_cast<std::int32_t>(value);
}

double Variant::AsDouble(const TFormatSettings& fs) const {
  if (IsArray()) CastError("Double");
  switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return static_cast<double>(int_);
    case varCurrency: return CurrToDouble(TCurrency{int_});
    case varSingle: case varDouble: case varDate: return real_;
    case varString: {
      double value;
      // Text is tried as a real first, then as a trimmed whole number.
      if (TryStrToFloat(text_, value, fs)) return value;
      std::int64_t whole;
      if (TryStrToInt64(Trim(text_), whole)) return static_cast<double>(whole);
      CastError("Double");
    }
    default:
      if (IsIntegerType(type_)) return static_cast<double>(int_);
      CastError("Double");
  }
}

bool Variant::AsBoolean(const TFormatSettings& fs) const {
  if (IsArray()) CastError("Boolean");
  switch (type_) {
    case varEmpty: return false;
    case varBoolean: return int_ != 0;
    case varCurrency: return int_ != 0;
    case varSingle: case varDouble: case varDate: return real_ != 0;
    case varString: {
      const std::string t = Trim(text_);
      // "True" and "False" match without regard to case after trimming; numeric text is true when
      // non-zero.
      if (SameText(t, "True")) return true;
      if (SameText(t, "False")) return false;
      double value;
      if (TryStrToFloat(t, value, fs)) return value != 0;
      std::int64_t whole;
      if (TryStrToInt64(t, whole)) return whole != 0;
      CastError("Boolean");
    }
    default:
      if (IsIntegerType(type_)) return int_ != 0;
      CastError("Boolean");
  }
}

TCurrency Variant::AsCurrency(const TFormatSettings& fs) const {
  if (IsArray()) CastError("Currency");
  switch (type_) {
    case varEmpty: return TCurrency{};
    case varCurrency: return TCurrency{int_};
    case varString: {
      TCurrency value;
      if (TryStrToCurr(text_, value, fs)) return value;
      CastError("Currency");
    }
    case varNull:
      CastError("Currency");
    default:
      break;
  }
  // Whole numbers and booleans scale by 10000 with an overflow check: Byte 3 gives 30000 and True
  // gives -10000. Reals and dates go through DoubleToCurr below.
  if (IsIntegerType(type_) || type_ == varBoolean) {
    std::int64_t scaled;
    if (__builtin_mul_overflow(int_, std::int64_t{10000}, &scaled)) Overflow();
    return TCurrency{scaled};
  }
  // Infinity and NaN count as overflow before DoubleToCurr sees them.
  if (!std::isfinite(real_)) Overflow();
  try {
    return DoubleToCurr(real_);
  } catch (const EMathError&) {
    Overflow();
  }
}

TDateTime Variant::AsDateTime(const TFormatSettings& fs) const {
  if (type_ == varString && !IsArray()) {
    TDateTime value;
    if (TryStrToDateTime(text_, value, fs)) return value;
    CastError("Date");
  }
  if (type_ == varNull || IsArray()) CastError("Date");
  // Kinds other than text reuse AsDouble, so Empty gives 0 and True gives -1.
  return AsDouble(fs);
}

std::string Variant::AsString(const TFormatSettings& fs) const {
  if (IsArray()) CastError("String");
  switch (type_) {
    case varEmpty: return std::string();
    // Null cannot become text here; VarToStr below turns it into empty text instead.
    case varNull: CastError("String");
    case varBoolean: return int_ != 0 ? "True" : "False";
    case varCurrency: return CurrToStr(TCurrency{int_}, fs);
    case varSingle: return RealToText(real_, true, fs);
    case varDouble: return RealToText(real_, false, fs);
    case varDate: return DateTimeToStr(real_, fs);
    case varString: return text_;
    // Every integer kind prints its int_ value in decimal.
    default: return std::to_string(int_);
  }
}

std::string VarToStr(const Variant& value, const TFormatSettings& fs) {
  return value.IsNull() ? std::string() : value.AsString(fs);
}

int Variant::DimCount() const { return array_ ? static_cast<int>(array_->bounds.size()) : 0; }

int Variant::LowBound(int dim) const {
  if (!array_) InvalidOp();
  // Dimensions are numbered from 1.
  if (dim < 1 || dim > DimCount()) BadIndex();
  return array_->bounds[static_cast<size_t>(dim - 1)].first;
}

int Variant::HighBound(int dim) const {
  if (!array_) InvalidOp();
  if (dim < 1 || dim > DimCount()) BadIndex();
  return array_->bounds[static_cast<size_t>(dim - 1)].second;
}

const Variant& Variant::Element(const std::vector<int>& indexes) const {
  if (!array_) InvalidOp();
  // One index per dimension is required; each is checked against its bounds before the flat
  // position is built with growing strides.
  if (indexes.size() != array_->bounds.size()) BadIndex();
  size_t flat = 0, stride = 1;
  for (size_t d = 0; d < indexes.size(); ++d) {
    const auto& b = array_->bounds[d];
    if (indexes[d] < b.first || indexes[d] > b.second) BadIndex();
    flat += static_cast<size_t>(static_cast<std::int64_t>(indexes[d]) - b.first) * stride;
    stride *= static_cast<size_t>(static_cast<std::int64_t>(b.second) - b.first + 1);
  }
  return array_->elements[flat];
}

const Variant& Variant::At(const std::vector<int>& indexes) const { return Element(indexes); }
Variant& Variant::At(const std::vector<int>& indexes) { return const_cast<Variant&>(Element(indexes)); }
const Variant& Variant::operator[](int index) const { return Element({index}); }
// The non-const overloads reuse the const lookup and return the element inside this Variant's own
// array.
Variant& Variant::operator[](int index) { return const_cast<Variant&>(Element({index})); }

// ---- comparison ----

namespace {

int Sign(std::int64_t a, std::int64_t b) { return (a > b) - (a < b); }

TVariantRelationship FromSign(int s) {
  return s < 0 ? TVariantRelationship::vrLessThan
               : (s > 0 ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrEqual);
}

// NaN gives vrNotEqual, so ==, < and > are all false and only != holds.
TVariantRelationship CompareReals(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return TVariantRelationship::vrNotEqual;
  return FromSign((a > b) - (a < b));
}

// A whole number against a real, by their exact values: a whole number
// beyond 2^53 has no double of its own, and rounding it to one would make
// two different whole numbers equal to the same real.
TVariantRelationship CompareWholeWithReal(std::int64_t whole, double real) {
  if (std::isnan(real)) return TVariantRelationship::vrNotEqual;
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // Reals at 2^63 and above exceed every Int64, and those below -2^63 are under every Int64.
  if (real >= kTwoTo63) return TVariantRelationship::vrLessThan;
  if (real < -kTwoTo63) return TVariantRelationship::vrGreaterThan;
  // Within the Int64 range the whole part of a real is exact as an Int64.
  const double truncated = std::trunc(real);
  const std::int64_t part = static_cast<std::int64_t>(truncated);
  if (whole != part) return FromSign(Sign(whole, part));
  // With equal whole parts the fraction decides: 2 against 2.5 gives vrLessThan, -2 against -2.5
  // gives vrGreaterThan.
  return FromSign((truncated > real) - (truncated < real));
}

TVariantRelationship Reversed(TVariantRelationship r) {
  if (r == TVariantRelationship::vrLessThan) return TVariantRelationship::vrGreaterThan;
  if (r == TVariantRelationship::vrGreaterThan) return TVariantRelationship::vrLessThan;
  return r;
}

// A text read as a number for comparing or arithmetic: an integer when it is
// one, else a real.
Variant TextAsNumber(const Variant& text) {
  std::int64_t whole;
  if (TryStrToInt64(Trim(text.AsString()), whole)) {
    if (whole >= kInt32Min && whole <= kInt32Max) return Variant(static_cast<std::int32_t>(whole));
    return Variant(whole);
  }
  return Variant(text.AsDouble());
}

TVariantRelationship CompareNumbers(const Variant& a, const Variant& b) {
  const bool aInt = IsIntegerType(a.VarType()) || a.VarType() == varBoolean;
  const bool bInt = IsIntegerType(b.VarType()) || b.VarType() == varBoolean;
  if (aInt && bInt) return FromSign(Sign(a.AsInt64(), b.AsInt64()));
  const bool aCur = a.VarType() == varCurrency, bCur = b.VarType() == varCurrency;
  if ((aCur || aInt) && (bCur || bInt)) {
    // Whole numbers against currency compare exactly, in ten-thousandths,
    // unless scaling would overflow (then the whole number is out of reach).
    auto scaled = [](const Variant& v, bool isCur, std::int64_t& out) {
      if (isCur) {
        out = v.AsCurrency().Value;
        return true;
      }
      // A whole number whose scaling overflows lies beyond currency's range, so the comparison
      // falls through to the real paths below.
      return !__builtin_mul_overflow(v.AsInt64(), std::int64_t{10000}, &out);
    };
    std::int64_t x, y;
    if (scaled(a, aCur, x) && scaled(b, bCur, y)) return FromSign(Sign(x, y));
  }
  // A whole number against a real or date compares exactly; currency against a real falls to
  // CompareReals.
  if (aInt && !bCur) return CompareWholeWithReal(a.AsInt64(), b.AsDouble());
  if (bInt && !aCur) return Reversed(CompareWholeWithReal(b.AsInt64(), a.AsDouble()));
  return CompareReals(a.AsDouble(), b.AsDouble());
}

}  // namespace

// Arrays are invalid. Null equals only Null and gives vrNotEqual against anything else, so < and >
// are false. Empty equals Empty, text compares as bytes with Empty as empty text, Booleans compare
// by truth, and everything else compares as numbers, with text read as a number.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) InvalidOp();
  if (a.IsNull() || b.IsNull())
    return a.IsNull() && b.IsNull() ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
  if (a.IsEmpty() && b.IsEmpty()) return TVariantRelationship::vrEqual;
  if (a.IsString() && (b.IsString() || b.IsEmpty())) {
    const std::string x = a.AsString(), y = b.AsString();
    // A case-sensitive byte comparison.
    return FromSign(x.compare(y) < 0 ? -1 : (x.compare(y) > 0 ? 1 : 0));
  }
  // Empty is less than any non-empty text and equal to empty text.
  if (a.IsEmpty() && b.IsString()) return FromSign(b.AsString().empty() ? 0 : -1);
  if (a.VarType() == varBoolean || b.VarType() == varBoolean) {
    // Booleans order False before True.
    const int x = a.AsBoolean() ? 1 : 0, y = b.AsBoolean() ? 1 : 0;
    return FromSign(x - y);
  }
  const Variant x = a.IsString() ? TextAsNumber(a) : a;
  const Variant y = b.IsString() ? TextAsNumber(b) : b;
  return CompareNumbers(x, y);
}

bool operator==(const Variant& a, const Variant& b) {
  return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}
bool operator!=(const Variant& a, const Variant& b) {
  return VarCompareValue(a, b) != TVariantRelationship::vrEqual;
}
bool operator<(const Variant& a, const Variant& b) {
  return VarCompareValue(a, b) == TVariantRelationship::vrLessThan;
}
bool operator>(const Variant& a, const Variant& b) {
  return VarCompareValue(a, b) == TVariantRelationship::vrGreaterThan;
}
bool operator<=(const Variant& a, const Variant& b) {
  const TVariantRelationship r = VarCompareValue(a, b);
  return r == TVariantRelationship::vrLessThan || r == TVariantRelationship::vrEqual;
}
bool operator>=(const Variant& a, const Variant& b) {
  const TVariantRelationship r = VarCompareValue(a, b);
  return r == TVariantRelationship::vrGreaterThan || r == TVariantRelationship::vrEqual;
}

// ---- arithmetic ----

namespace {

enum Op { kAdd, kSub, kMul, kDiv };

// Results that fit 32 bits stay Integer unless an operand was Int64, so Integer 2000000000 +
// 2000000000 gives an Int64 and raises no error.
Variant IntResult(std::int64_t value, bool wide) {
  if (!wide && value >= kInt32Min && value <= kInt32Max) return Variant(static_cast<std::int32_t>(value));
  return Variant(value);
}

// NaN raises EInvalidOp and an infinity EOverflow.
double CheckedReal(double value) {
  if (std::isnan(value)) throw EInvalidOp();
  if (std::isinf(value)) throw EOverflow();
  return value;
}

// A date result past either end of the calendar overflows: no field or text
// could take it back.
Variant DateResult(double value) {
  // DateTimeToTimeStamp serves as a range check; its EConvertError is reported as EOverflow.
  try {
    DateTimeToTimeStamp(CheckedReal(value));
  } catch (const EConvertError&) {
    throw EOverflow();
  }
  return Variant::FromDate(value);
}

// The product of two amounts in ten-thousandths, rounded to a ten-thousandth
// with ties to the even amount. Each factor splits into whole units and a
// remainder of the same sign, so every partial product has the result's sign
// and a partial sum that overflows means the result does too; only the
// product of the remainders has a fraction.
TCurrency CurrencyProduct(std::int64_t a, std::int64_t b) {
  // For 1.5 × 2.5, a = 15000 and b = 25000 split into 1, 5000 and 2, 5000. low = 25000000 gives q
  // 2500 and r 0, and the terms give 20000 + 5000 + 10000 + 2500 = 37500, that is 3.75. For 0.0003
  // × 0.5, low = 15000 gives q 1 and r 5000; 1 is odd, so the result rounds up to 2.
  const std::int64_t a1 = a / 10000, a0 = a % 10000, b1 = b / 10000, b0 = b % 10000;
  const std::int64_t low = a0 * b0;
  const std::int64_t q = low / 10000, r = low % 10000;
  std::int64_t result, term;
  bool overflow = __builtin_mul_overflow(a1, b1, &result);
  overflow = overflow || __builtin_mul_overflow(result, std::int64_t{10000}, &result);
  overflow = overflow || __builtin_mul_overflow(a1, b0, &term) || __builtin_add_overflow(result, term, &result);
  overflow = overflow || __builtin_mul_overflow(a0, b1, &term) || __builtin_add_overflow(result, term, &result);
  overflow = overflow || __builtin_add_overflow(result, q, &result);
  if (!overflow && (r > 5000 || (r == 5000 && (result & 1) != 0)))
    overflow = __builtin_add_overflow(result, std::int64_t{1}, &result);
  if (!overflow && (r < -5000 || (r == -5000 && (result & 1) != 0)))
    overflow = __builtin_sub_overflow(result, std::int64_t{1}, &result);
  if (overflow) throw EOverflow();
  return TCurrency{result};
}

// An operand made numeric: Empty as 0, Boolean as its integer, text read.
Variant Numeric(const Variant& v) {
  // Empty becomes Integer 0 and True becomes Integer -1.
  if (v.IsEmpty()) return Variant(0);
  if (v.VarType() == varBoolean) return Variant(v.AsInteger());
  if (v.IsString()) return TextAsNumber(v);
  return v;
}

}  // namespace

Variant VarArith(int op, const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) InvalidOp();
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  // Concatenation happens only when both operands are text or Empty and at least one is text; "2"
  // + 3 reads the text as a number and gives 5.
  if (op == kAdd && (a.IsString() || b.IsString()) &&
      (a.IsString() || a.IsEmpty()) && (b.IsString() || b.IsEmpty()))
    return Variant(a.AsString() + b.AsString());
  // Empty + Empty gives Integer 0 for every operation, even division.
  if (a.IsEmpty() && b.IsEmpty()) return Variant(0);
  const Variant x = Numeric(a), y = Numeric(b);
  const std::uint16_t tx = x.VarType(), ty = y.VarType();

  // Division always gives a Double; 0 / 0 and NaN / 0 raise EInvalidOp, and any other number over
  // 0 raises EZeroDivide.
  if (op == kDiv) {
    const double d = y.AsDouble(), n = x.AsDouble();
    if (d == 0) {
      if (n == 0 || std::isnan(n)) throw EInvalidOp();
      throw EZeroDivide();
    }
    return Variant(CheckedReal(n / d));
  }
  if (tx == varDate || ty == varDate) {
    const double n = x.AsDouble(), d = y.AsDouble();
    const double r = CheckedReal(op == kAdd ? n + d : op == kSub ? n - d : n * d);
    // The difference of two dates is a count of days, never a moment: it
    // may reach far beyond the calendar's ends in either direction.
    const bool days = op == kSub && tx == varDate && ty == varDate;
    // A date plus or minus a number stays a date and is range-checked; a product involving a date
    // is a plain Double.
    return op == kMul || days ? Variant(r) : DateResult(r);
  }
  if (IsRealType(tx) || IsRealType(ty)) {
    const double n = x.AsDouble(), d = y.AsDouble();
    return Variant(CheckedReal(op == kAdd ? n + d : op == kSub ? n - d : n * d));
  }
  // Currency × currency rounds through CurrencyProduct. Currency times a whole number multiplies
  // the ten-thousandths without rounding, so 1.5 × 3 gives 45000. Addition and subtraction first
  // scale the whole number to currency.
  if (tx == varCurrency || ty == varCurrency) {
    if (op == kMul && tx == varCurrency && ty == varCurrency)
      return Variant(CurrencyProduct(x.AsCurrency().Value, y.AsCurrency().Value));
    std::int64_t result;
    bool overflow;
    if (op == kMul) {
      const std::int64_t scaled = tx == varCurrency ? x.AsCurrency().Value : y.AsCurrency().Value;
      const std::int64_t factor = tx == varCurrency ? y.AsInt64() : x.AsInt64();
      overflow = __builtin_mul_overflow(scaled, factor, &result);
    } else {
      const std::int64_t n = x.AsCurrency().Value, d = y.AsCurrency().Value;
      overflow = op == kAdd ? __builtin_add_overflow(n, d, &result) : __builtin_sub_overflow(n, d, &result);
    }
    if (overflow) throw EOverflow();
    return Variant(TCurrency{result});
  }
  // Only whole numbers remain here, and an overflow raises EIntOverflow.
  const std::int64_t n = x.AsInt64(), d = y.AsInt64();
  std::int64_t result;
  const bool overflow = op == kAdd   ? __builtin_add_overflow(n, d, &result)
                        : op == kSub ? __builtin_sub_overflow(n, d, &result)
                                     : __builtin_mul_overflow(n, d, &result);
  if (overflow) throw EIntOverflow();
  return IntResult(result, tx == varInt64 || ty == varInt64);
}

Variant operator+(const Variant& a, const Variant& b) { return VarArith(kAdd, a, b); }
Variant operator-(const Variant& a, const Variant& b) { return VarArith(kSub, a, b); }
Variant operator*(const Variant& a, const Variant& b) { return VarArith(kMul, a, b); }
Variant operator/(const Variant& a, const Variant& b) { return VarArith(kDiv, a, b); }

Variant Mod(const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) InvalidOp();
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  const Variant x = Numeric(a), y = Numeric(b);
  // Reals are rounded half to even before the remainder, and the remainder takes the dividend's
  // sign: -7 mod 3 gives -1.
  const std::int64_t n = x.AsInt64(), d = y.AsInt64();
  if (d == 0) throw EDivByZero();
  // The most negative value by -1 would trap; its remainder is 0.
  const std::int64_t r = (d == -1) ? 0 : n % d;
  return IntResult(r, x.VarType() == varInt64 || y.VarType() == varInt64);
}

Variant operator-(const Variant& value) {
  if (value.IsArray()) InvalidOp();
  if (value.IsNull()) return Variant::Null();
  const Variant x = Numeric(value);
  const std::uint16_t t = x.VarType();
  // A negated real needs no check; a negated date must still lie within the calendar.
  if (IsRealType(t)) return Variant(-x.AsDouble());
  if (t == varDate) return DateResult(-x.AsDouble());
  if (t == varCurrency) {
    const std::int64_t c = x.AsCurrency().Value;
    // The lowest currency value has no positive counterpart.
    if (c == std::numeric_limits<std::int64_t>::min()) throw EOverflow();
    return Variant(TCurrency{-c});
  }
  const std::int64_t n = x.AsInt64();
  if (n == std::numeric_limits<std::int64_t>::min()) throw EIntOverflow();
  return IntResult(-n, t == varInt64);
}

Variant operator!(const Variant& value) {
  if (value.IsArray()) InvalidOp();
  if (value.IsNull()) return Variant::Null();
  // Booleans and text are negated logically; other kinds take the bitwise complement of their
  // Int64, so 0 gives -1, 5 gives -6, a real 2.5 gives -3 and Empty gives -1.
  if (value.VarType() == varBoolean || value.IsString()) return Variant(!value.AsBoolean());
  const std::int64_t n = value.AsInt64();
  return IntResult(~n, value.VarType() == varInt64);
}

}  // namespace fw
