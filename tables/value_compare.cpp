#include "tables/value_compare.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/data/bcd.h"
#include "tables/collation.h"
#include "tables/mem_table_error.h"
#include "tables/record_storage.h"
#include "tables/shared_storage.h"
#include "tables/table_host.h"

namespace tables {

namespace {

template <typename T>
T Read(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareOrdinal(const unsigned char* a, std::size_t na, const unsigned char* b, std::size_t nb, bool fold) {
  const std::size_t n = na < nb ? na : nb;
  for (std::size_t i = 0; i < n; ++i) {
    int ca = a[i], cb = b[i];
    if (fold) {
      if (ca >= 'a' && ca <= 'z') ca -= 'a' - 'A';
      if (cb >= 'a' && cb <= 'z') cb -= 'a' - 'A';
    }
    if (ca != cb) return ca - cb;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

int CompareText(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* other, std::size_t otherSize,
                int locale, int options, bool& fullCompare) {
  const auto* k = reinterpret_cast<const char*>(key);
  const auto* o = reinterpret_cast<const char*>(other);
  const std::size_t keyLen = strnlen(k, keySize);
  std::size_t otherLen = strnlen(o, otherSize);
  if ((options & mtcoPartialKey) != 0) {
    const std::size_t n = keyLen < otherLen ? keyLen : otherLen;
    fullCompare = n == otherLen;
    otherLen = n;
  }
  if ((options & mtcoIgnoreLocale) != 0)
    return CompareOrdinal(key, keyLen, other, otherLen, (options & mtcoCaseInsensitive) != 0);
  const int r = CompareLocaleText(locale, (options & mtcoCaseInsensitive) != 0, k, keyLen, o, otherLen);
  if (r == 0) throw EMemTableError("Invalid locale. " + std::to_string(locale));
  return r - 2;
}

// The key of a text: its first seven bytes, a zero for each one past its end,
// under a one so that even the empty text has a key.
std::uint64_t OrdinalTextKey(const unsigned char* s, std::size_t n, bool fold) {
  std::uint64_t key = 1;
  for (std::size_t i = 0; i < 7; ++i) {
    unsigned c = i < n ? s[i] : 0;
    if (fold && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    key = (key << 8) | c;
  }
  return key;
}

// BCD amounts compare as the platform's 4-place currency; a value that is
// malformed or beyond the currency range compares equal to anything.
int CompareBcd(const std::uint8_t* key, const std::uint8_t* other) {
  fw::TBcd a, b;
  std::memcpy(&a, key, sizeof a);
  std::memcpy(&b, other, sizeof b);
  fw::TCurrency ca, cb;
  if (!fw::TryBcdToCurr(a, ca) || !fw::TryBcdToCurr(b, cb)) return 0;
  return ca.Value < cb.Value ? -1 : (ca.Value > cb.Value ? 1 : 0);
}

}  // namespace

int CompareFieldValues(const std::uint8_t* keyValue, std::size_t keySize, const std::uint8_t* otherValue,
                       std::size_t otherSize, fw::TFieldType type, int locale, int options, bool& fullCompare) {
  fullCompare = true;
  int result = 0;
  switch (type) {
    case fw::ftString:
    case fw::ftFixedChar:
      result = CompareText(keyValue, keySize, otherValue, otherSize, locale, options, fullCompare);
      break;
    case fw::ftSmallint:
      result = Order(Read<std::int16_t>(keyValue), Read<std::int16_t>(otherValue));
      break;
    case fw::ftWord:
      result = Order(Read<std::uint16_t>(keyValue), Read<std::uint16_t>(otherValue));
      break;
    case fw::ftBoolean:
      result = Order(Read<std::uint16_t>(keyValue) != 0, Read<std::uint16_t>(otherValue) != 0);
      break;
    case fw::ftInteger:
    case fw::ftAutoInc:
    case fw::ftDate:
    case fw::ftTime:
      result = Order(Read<std::int32_t>(keyValue), Read<std::int32_t>(otherValue));
      break;
    case fw::ftLargeint:
      result = Order(Read<std::int64_t>(keyValue), Read<std::int64_t>(otherValue));
      break;
    case fw::ftFloat:
    case fw::ftCurrency:
    case fw::ftDateTime: {
      // Not ordered (NaN) compares equal, as the platform does.
      const double a = Read<double>(keyValue), b = Read<double>(otherValue);
      result = a > b ? 1 : (a < b ? -1 : 0);
      break;
    }
    case fw::ftBCD:
      result = CompareBcd(keyValue, otherValue);
      break;
    default:
      result = 0;
      break;
  }
  if ((options & mtcoDescending) != 0) result = -result;
  return result;
}

namespace {

// The value of one field of a record: its address and how many bytes may be
// read there. owned keeps decompressed bytes alive for the comparison.
struct FieldValue {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::vector<std::uint8_t> owned;
};

void ReadOutOfRecord(TorvCommon& storage, const TorvRecord* record, const TorvFieldRef& field, bool compressed,
                     FieldValue& value) {
  TorvBlobBuffer buffer = GetBlobRef(FieldDataPtr(storage, record, field));
  if (buffer == nullptr) {
    const TorvRecord* stored = storage.StoredRecordOf(record);
    if (record->RecordID < 0 || stored == nullptr) throw EMemTableError("Invalid record ");
    buffer = GetBlobRef(FieldDataPtr(storage, stored, field));
    if (buffer == nullptr) throw EMemTableError("Invalid record ");
  }
  value.data = BlobBufferData(buffer);
  value.size = BlobBufferLength(buffer);
  if (compressed) {
    TorvTableHost* owner = storage.Owner();
    if (owner != nullptr && owner->DecompressFieldHook(field, value.data, value.size, value.owned)) {
      value.data = value.owned.data();
      value.size = value.owned.size();
    } else {
      storage.DecompressFieldValue(field.DataType, value.data, value.size);
    }
  }
}

// The storage flags of a field; a calculated one has none.
std::uint8_t FlagsOf(const TorvCommon& storage, const TorvFieldRef& field) {
  return field.FieldNo > 0 ? storage.FieldFlags(field.FieldNo - 1) : 0;
}

// The value of one field of a record that is not null, whose field data
// (null byte first) is at ptr; flags are the field's (FlagsOf).
void ReadFieldValue(TorvCommon& storage, const TorvRecord* record, const TorvFieldRef& field,
                    const std::uint8_t* ptr, std::uint8_t flags, FieldValue& value) {
  if ((flags & kFieldOutOfRecord) != 0) {
    ReadOutOfRecord(storage, record, field, (flags & kFieldCompressed) != 0, value);
  } else {
    value.data = ptr + 1;
    value.size = static_cast<std::size_t>(FieldStorageSize(field.DataType, field.Size));
  }
}

}  // namespace

std::uint64_t RecordKeyPrefix(TorvCommon& storage, const TorvFieldList& list, const TorvRecord* record) {
  if (record == nullptr || list.Count() == 0) return 0;
  const TorvFieldRef& field = list.Fields(0);
  // A calculated value may change under the entry; a handler compares as it
  // likes; a decompressing one may not be there yet when the key is made.
  const std::uint8_t flags = FlagsOf(storage, field);
  if (field.FieldNo <= 0 || (flags & kFieldCompressed) != 0) return 0;
  if (TorvTableHost* owner = storage.Owner(); owner != nullptr && owner->HasCompareFieldsHook()) return 0;
  const int options = list.Options(0);
  // A comparison that cuts texts to the key's length takes "ab" and "abc"
  // for equal: no key of first letters agrees with that.
  if ((options & mtcoPartialKey) != 0) return 0;
  const std::uint8_t* ptr = FieldDataPtr(storage, record, field);
  if (ptr[0] == 0) return 0;
  FieldValue value;
  ReadFieldValue(storage, record, field, ptr, flags, value);
  // Integers move up so that the smallest keeps clear of 0.
  switch (field.DataType) {
    case fw::ftString:
    case fw::ftFixedChar: {
      const auto* text = reinterpret_cast<const char*>(value.data);
      const std::size_t n = strnlen(text, value.size);
      if ((options & mtcoIgnoreLocale) != 0)
        return OrdinalTextKey(value.data, n, (options & mtcoCaseInsensitive) != 0);
      return LocaleTextKey(storage.LocaleID(), (options & mtcoCaseInsensitive) != 0, text, n);
    }
    case fw::ftSmallint:
      return static_cast<std::uint64_t>(Read<std::int16_t>(value.data) + 32769);
    case fw::ftWord:
      return static_cast<std::uint64_t>(Read<std::uint16_t>(value.data)) + 1;
    case fw::ftBoolean:
      return Read<std::uint16_t>(value.data) != 0 ? 2 : 1;
    case fw::ftInteger:
    case fw::ftAutoInc:
    case fw::ftDate:
    case fw::ftTime:
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(Read<std::int32_t>(value.data)) + 0x80000001ll);
    case fw::ftLargeint:
      // The smallest value comes out as 0: no key, which is allowed.
      return static_cast<std::uint64_t>(Read<std::int64_t>(value.data)) ^ (1ull << 63);
    default:
      return 0;
  }
}

int CompareRecordKeys(TorvCommon& storage, const TorvFieldList& list, int maxCount, const TorvRecord* key,
                      const TorvRecord* other, bool ignoreNulls, bool partial) {
  if (key == nullptr || other == nullptr) return 0;
  int n = list.Count();
  if (maxCount > 0 && maxCount < n) n = maxCount;
  TorvTableHost* owner = storage.Owner();
  for (int i = 0; i < n; ++i) {
    const TorvFieldRef& field = list.Fields(i);
    int options = list.Options(i);
    const bool ignoreNull = (options & mtcoIgnoreNullKey) != 0 || ignoreNulls;
    if (partial) options |= mtcoPartialKey;
    bool fullCompare = true;
    const std::uint8_t* keyPtr = FieldDataPtr(storage, key, field);
    const std::uint8_t* otherPtr = FieldDataPtr(storage, other, field);
    if (ignoreNull && keyPtr[0] == 0) continue;
    int result;
    if (keyPtr[0] == 0 || otherPtr[0] == 0) {
      result = keyPtr[0] != 0 ? 1 : (otherPtr[0] != 0 ? -1 : 0);
    } else {
      FieldValue keyValue, otherValue;
      const std::uint8_t flags = FlagsOf(storage, field);
      ReadFieldValue(storage, key, field, keyPtr, flags, keyValue);
      ReadFieldValue(storage, other, field, otherPtr, flags, otherValue);
      result = 0;
      if (owner == nullptr ||
          !owner->CompareFieldsHook(keyValue.data, otherValue.data, field.DataType, options, fullCompare, result)) {
        result = CompareFieldValues(keyValue.data, keyValue.size, otherValue.data, otherValue.size,
                                    field.DataType, storage.LocaleID(), options, fullCompare);
      }
    }
    if (result != 0) return result;
    if (!fullCompare) return 0;
  }
  return 0;
}

}  // namespace tables
