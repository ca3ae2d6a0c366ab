/*
 * Implements the base field: the native size of each type, the blob test, property setters that
 * need a closed dataset, and the value path. Reads go GetData to the dataset's ReadFieldValue, and
 * writes go SetData to WriteFieldValue. While Validate runs, GetData returns the pending buffer
 * instead. The typed accessors here raise the access error, so descendants override the forms they
 * support. Value and SetValue handle null through IsNull and Clear before calling the typed
 * variant methods.
 */
#include "framework/data/field.h"

#include <cstring>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/data/dataset.h"

namespace fw {

// Examples: ftString of size 20 needs 21 bytes (text plus terminator); ftWideString of size 20
// needs (20 + 1) * 2 = 42. Blob and unlisted types give 0.
int FieldDataSize(TFieldType type, int size) {
  switch (type) {
    case ftString:
    case ftFixedChar:
      return size + 1;
    case ftWideString:
      return (size + 1) * 2;
    case ftGuid:
      return size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
      return 4;
    case ftDate:
    case ftTime:
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint:
      return 8;
    case ftBCD:
      return 34;
    case ftBytes:
      return size;
    case ftVarBytes:
      return size + 2;
    default:
      return 0;
  }
}

bool IsBlobType(TFieldType type) {
  switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
      return true;
    default:
      return false;
  }
}

TField::TField(TFieldType dataType) : dataType_(dataType) {}

TField::~TField() {
  // Only the owning dataset deletes a field that belongs to it, after
  // taking it off its list.
}

const TFormatSettings& TField::Settings() const {
  // A field without a dataset still formats and parses, using the fixed settings.
  return dataSet_ ? dataSet_->FormatSettings() : FixedFormatSettings();
}

void TField::CheckInactive() const {
  // With no dataset there is nothing to check, so a free field's name, kind and size can change at
  // any time.
  if (dataSet_) dataSet_->CheckInactive();
}

void TField::SetFieldName(const std::string& name) {
  CheckInactive();
  fieldName_ = name;
}

void TField::SetFieldKind(TFieldKind kind) {
  CheckInactive();
  fieldKind_ = kind;
}

void TField::SetSize(int size) {
  CheckInactive();
  size_ = size;
}

int TField::Index() const {
  if (!dataSet_) return -1;
  // Matches by identity, not by name, scanning the dataset's list in order.
  for (int i = 0; i < dataSet_->FieldCount(); ++i)
    if (&dataSet_->Fields(i) == this) return i;
  return -1;
}

int TField::DataSize() const { return FieldDataSize(dataType_, size_); }

bool TField::GetData(void* buffer) const {
  // During OnValidate the pending buffer stands for the value; a pending null (no buffer) reads as
  // null, and DataSize bytes are copied.
  if (validating_) {
    if (!validateBuffer_) return false;
    if (buffer) std::memcpy(buffer, validateBuffer_, static_cast<size_t>(DataSize()));
    return true;
  }
  // A missing or closed dataset reads as null.
  if (!dataSet_ || dataSet_->State() == dsInactive) return false;
  return dataSet_->ReadFieldValue(const_cast<TField*>(this), buffer);
}

void TField::SetData(const void* buffer) {
  // FieldError never returns, so the dataset pointer is never dereferenced while null.
  if (!dataSet_) FieldError(Format("Field '%s' has no dataset", DisplayName().c_str()));
  dataSet_->WriteFieldValue(this, buffer);
}

void TField::Validate(const void* buffer) {
  // Without a handler the pending value is accepted unchanged.
  if (!OnValidate) return;
  // The previous state is saved, so a nested Validate (a handler writing to this same field) gives
  // the outer pending value back when it ends.
  bool wasValidating = validating_;
  const void* savedBuffer = validateBuffer_;
  validating_ = true;
  validateBuffer_ = buffer;
  try {
    OnValidate(*this);
  } catch (...) {
    // Restored before rethrowing, so a rejected value does not leave the field reading a buffer
    // that is about to disappear.
    validating_ = wasValidating;
    validateBuffer_ = savedBuffer;
    throw;
  }
  validating_ = wasValidating;
  validateBuffer_ = savedBuffer;
}

void TField::Change() {
  if (OnChange) OnChange(*this);
}

bool TField::IsNull() const {
  // A null buffer asks GetData only whether a value exists.
  return !GetData(nullptr);
}

void TField::Clear() { SetData(nullptr); }

void TField::AccessError(const char* typeName) const {
  FieldError(Format("Cannot access field '%s' as type %s", DisplayName().c_str(), typeName));
}

void TField::FieldError(const std::string& message) const { DatabaseError(message, dataSet_); }

void TField::RangeError(const std::string& value, const std::string& low, const std::string& high) const {
  FieldError(Format("%s is not a valid value for field '%s'. The allowed range is %s to %s", value.c_str(),
                    DisplayName().c_str(), low.c_str(), high.c_str()));
}

std::string TField::GetAsString() const { AccessError("String"); }
void TField::SetAsStringValue(const std::string&) { AccessError("String"); }
int32_t TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsIntegerValue(int32_t) { AccessError("Integer"); }
// Defaults to the integer form, so a field supporting only integers serves both.
int64_t TField::GetAsLargeInt() const { return GetAsInteger(); }
void TField::SetAsLargeIntValue(int64_t v) {
  // Example: 2147483648 exceeds INT32_MAX and raises the error; -2147483648 passes and is stored.
  if (v < INT32_MIN || v > INT32_MAX)
    FieldError(Format("%lld is not a valid value for field '%s'", static_cast<long long>(v),
                      DisplayName().c_str()));
  SetAsIntegerValue(static_cast<int32_t>(v));
}
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloatValue(double) { AccessError("Float"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBooleanValue(bool) { AccessError("Boolean"); }

}  // namespace fw

namespace fw {

TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError("DateTime"); }
Variant TField::GetAsVariant() const { AccessError("Variant"); }
void TField::SetVarValue(const Variant&) { AccessError("Variant"); }

Variant TField::Value() const {
  // Null is answered here, so GetAsVariant overrides only ever see a value.
  if (IsNull()) return Variant::Null();
  return GetAsVariant();
}

void TField::SetValue(const Variant& v) {
  // Both Null and Empty variants clear the field, and SetVarValue never receives them.
  if (v.IsNull() || v.IsEmpty())
    Clear();
  else
    SetVarValue(v);
}

void TField::SetLookupDataSet(TDataSet* v) {
  lookupDataSet_ = v;
  // Registration happens only when the field has a dataset and the new lookup dataset is not none.
  if (dataSet_ && v) dataSet_->FreeNotification(v);
}

}  // namespace fw
