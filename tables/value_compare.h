// Comparison of stored values and of records over a field list. Results are
// negative, 0 or positive as the key sorts before, with or after the other; a
// null sorts before every value, and a descending field negates only its own
// value comparison.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/data/field_type.h"
#include "tables/field_list.h"
#include "tables/record.h"

namespace tables {

class TorvCommon;

// Compares two values of one type. keySize and otherSize are the bytes
// available at each address: texts end at their terminating zero or there,
// whichever comes first; values of fixed-size types need their whole
// storage size. fullCompare becomes False only when a partial key cut the
// other text. Text compares in locale (see CompareLocaleText) unless
// mtcoIgnoreLocale is set; a locale that cannot compare texts raises
// EMemTableError "Invalid locale. <locale>". BCD values compare exactly by
// their digits; a malformed one compares equal. Blob, byte, wide-text and
// structured types always compare equal.
int CompareFieldValues(const std::uint8_t* keyValue, std::size_t keySize, const std::uint8_t* otherValue,
                       std::size_t otherSize, fw::TFieldType type, int locale, int options, bool& fullCompare);

// Compares the key record with the other record over the first maxCount
// fields of list (all when maxCount <= 0 or beyond the count). ignoreNulls
// skips fields that are null in the key; partial cuts texts as
// mtcoPartialKey does, and a field matched on a cut text ends the
// comparison as equal. A record without its own buffer for an out-of-record
// value reads the stored record in the slot its record ID names; when there
// is none, EMemTableError "Invalid record " is raised. The owner's
// OnCompareFields and OnDecompressField take part when assigned. A null
// record compares equal to anything.
int CompareRecordKeys(TorvCommon& storage, const TorvFieldList& list, int maxCount, const TorvRecord* key,
                      const TorvRecord* other, bool ignoreNulls, bool partial);

// A key of the first field of list in record for an index entry: when two
// records' keys are both non-zero and differ, CompareRecordKeys over list
// (whole keys, nulls not ignored) orders them as their keys do, reversed
// when the field is descending. It holds a text's first letters (see
// LocaleTextKey) or a whole integer. 0 when it can give none: a null, a
// type without one, a field that cuts texts (mtcoPartialKey), a compressed
// value, a compare handler.
std::uint64_t RecordKeyPrefix(TorvCommon& storage, const TorvFieldList& list, const TorvRecord* record);

}  // namespace tables
