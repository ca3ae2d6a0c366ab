/*
 * Adapts the TBFTable COM component to the THostTableAccess interface. Each method forwards to the
 * component, turning fw::Variant values into OLE VARIANTs on the way in and back on the way out.
 * The constructor sets the component to connect to a running or new server and not to connect
 * automatically. The kinds are not always kept on a round trip: varLongWord and varInt64 both
 * become VT_I8, varSingle becomes VT_R8, and all integers of 32 bits or less become one integer
 * VARIANT.
 */
#include "setup/bf_table_access.h"

#include "framework/core/exceptions.h"

namespace setup {

fw::Variant FromOleVariant(const OleVariant& value) {
  const VARIANT& v = *value.Get();
  switch (V_VT(&v)) {
    case VT_EMPTY:
      return fw::Variant();
    case VT_NULL:
      return fw::Variant::Null();
    // Each fixed-width kind maps to the fw::Variant of the same width and signedness, so a VT_I1
    // stays a ShortInt instead of widening to an integer.
    case VT_I1:
      return fw::Variant::ShortInt(V_I1(&v));
    case VT_UI1:
      return fw::Variant::Byte(V_UI1(&v));
    case VT_I2:
      return fw::Variant::Smallint(V_I2(&v));
    case VT_UI2:
      return fw::Variant::Word(V_UI2(&v));
    case VT_I4:
    // VT_INT's value is read through the same 4-byte union member as VT_I4, and VT_UINT's through
    // that of VT_UI4.
    case VT_INT:
      return fw::Variant(static_cast<std::int32_t>(V_I4(&v)));
    case VT_UI4:
    case VT_UINT:
      return fw::Variant(static_cast<std::uint32_t>(V_UI4(&v)));
    case VT_I8:
      return fw::Variant(static_cast<std::int64_t>(V_I8(&v)));
    case VT_R4:
      return fw::Variant::Single(V_R4(&v));
    case VT_R8:
      return fw::Variant(V_R8(&v));
    case VT_CY:
      // The CY's raw 64-bit integer is handed to TCurrency unchanged, with no rescaling; 1.5 is
      // stored there as 15000.
      return fw::Variant(fw::TCurrency{V_CY(&v).int64});
    case VT_DATE:
      return fw::Variant::FromDate(fw::TDateTime(V_DATE(&v)));
    case VT_BOOL:
      return fw::Variant(V_BOOL(&v) != VARIANT_FALSE);
    case VT_BSTR:
      return fw::Variant(BStr::ToAnsi(V_BSTR(&v)));
    default:
      // Any kind not listed above, VT_DECIMAL for one, reaches the caller as the text
      // value.AsString() gives.
      return fw::Variant(value.AsString());
  }
}

OleVariant ToOleVariant(const fw::Variant& value) {
  OleVariant result;
  VARIANT& v = *result.Get();
  switch (value.VarType()) {
    case fw::varEmpty:
      // An empty fw::Variant is returned as the default-constructed OleVariant.
      return result;
    case fw::varNull:
      return OleVariant::Null();
    // All integer kinds of 32 bits or less go through AsInteger into the integer constructor, so a
    // varWord 65535 arrives as the plain integer 65535.
    case fw::varSmallint:
    case fw::varShortInt:
    case fw::varByte:
    case fw::varWord:
    case fw::varInteger:
      return OleVariant(value.AsInteger());
    // varLongWord joins varInt64 in VT_I8, since values above 2147483647, such as 4000000000,
    // would not fit the 32-bit integer.
    case fw::varLongWord:
    case fw::varInt64:
      V_VT(&v) = VT_I8;
      V_I8(&v) = value.AsInt64();
      return result;
    case fw::varSingle:
    case fw::varDouble:
      V_VT(&v) = VT_R8;
      V_R8(&v) = value.AsDouble();
      return result;
    case fw::varCurrency:
      V_VT(&v) = VT_CY;
      V_CY(&v).int64 = value.AsCurrency().Value;
      return result;
    case fw::varDate:
      V_VT(&v) = VT_DATE;
      V_DATE(&v) = static_cast<double>(value.AsDateTime());
      return result;
    case fw::varBoolean:
      V_VT(&v) = VT_BOOL;
      V_BOOL(&v) = value.AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
      return result;
    case fw::varString:
      return OleVariant(value.AsString());
    default:
      // Arrays and any other unlisted kind raise here, before anything reaches the host.
      throw fw::EVariantTypeCastError("Invalid variant type conversion");
  }
}

TBFTableAccess::TBFTableAccess() {
  table_.SetAutoConnect(false);
  table_.SetConnectKind(ckRunningOrNew);
}

// The path crosses as a text VARIANT; the component's status code is returned as it is.
std::int32_t TBFTableAccess::Open(const std::string& path) { return table_.Open(OleVariant(path)); }
void TBFTableAccess::Close() { table_.Close(); }
std::int32_t TBFTableAccess::RecordCount() { return table_.RecordCount(); }
void TBFTableAccess::Last() { table_.Last(); }
std::int32_t TBFTableAccess::Next() { return table_.Next(); }
std::int32_t TBFTableAccess::Post() { return table_.Post(); }

void TBFTableAccess::SetValue(const std::string& field, const fw::Variant& value) {
  table_.SetValue(field, ToOleVariant(value));
}

fw::Variant TBFTableAccess::Value(const std::string& field) { return FromOleVariant(table_.Value(field)); }

std::int32_t TBFTableAccess::Seek(const fw::Variant& key) { return table_.Seek(ToOleVariant(key)); }

std::int32_t TBFTableAccess::SeekKeys(const std::vector<fw::Variant>& keys) {
  // A zero-based SAFEARRAY of VARIANTs with one element per key, in the caller's order; an empty
  // key list gives an array with no elements.
  SafeArray array(VT_VARIANT, 0, static_cast<ULONG>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i) array.PutVariant(static_cast<LONG>(i), ToOleVariant(keys[i]));
  return table_.SeekKeys(array);
}

void TBFTableAccess::Append() { table_.Append(); }
std::int32_t TBFTableAccess::SetIndex(const std::string& name) { return table_.SetIndex(name); }

}  // namespace setup
