/*
 * Maps each field type to the field class that holds its values. The four text types share
 * TStringField, and the fixed-char type is flagged on it. The numeric types get their own classes,
 * and every other type is handed to CreateMoreFieldForType. FieldTypeName turns a type into the
 * name messages show.
 */
#include "framework/data/field_factory.h"

#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"

namespace fw {

std::unique_ptr<TField> CreateFieldForType(TFieldType type) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
      auto f = std::make_unique<TStringField>();
      // ftWideString and ftGuid get a plain TStringField with no further setting.
      if (type == ftFixedChar) f->SetFixedChar(true);
      return f;
    }
    case ftSmallint: return std::make_unique<TSmallintField>();
    case ftInteger: return std::make_unique<TIntegerField>();
    case ftWord: return std::make_unique<TWordField>();
    case ftAutoInc: return std::make_unique<TAutoIncField>();
    case ftLargeint: return std::make_unique<TLargeintField>();
    case ftFloat: return std::make_unique<TFloatField>();
    case ftCurrency: return std::make_unique<TCurrencyField>();
    case ftBCD: return std::make_unique<TBCDField>();
    // Types not listed here, including date, time, Boolean and blob types, get their answer from
    // CreateMoreFieldForType.
    default: return CreateMoreFieldForType(type);
  }
}

const char* FieldTypeName(TFieldType type) {
  // The type's numeric value indexes this table, so the entries must stay in the order of
  // TFieldType's values.
  static const char* const names[] = {
      "Unknown",   "String",     "SmallInt",     "Integer",  "Word",       "Boolean",
      "Float",     "Currency",   "BCD",          "Date",     "Time",       "DateTime",
      "Bytes",     "VarBytes",   "AutoInc",      "Blob",     "Memo",       "Graphic",
      "FmtMemo",   "ParadoxOle", "dBaseOle",     "TypedBinary", "Cursor",  "FixedChar",
      "WideString", "Largeint",  "ADT",          "Array",    "Reference",  "DataSet",
      "OraBlob",   "OraClob",    "Variant",      "Interface", "IDispatch", "Guid"};
  int i = static_cast<int>(type);
  // Values outside the table give "Unknown" instead of reading past its end.
  if (i < 0 || i >= static_cast<int>(sizeof names / sizeof names[0])) return "Unknown";
  return names[i];
}

}  // namespace fw
