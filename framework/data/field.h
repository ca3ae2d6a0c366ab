// TField: one column of a dataset, as a component the programs read and write
// by name. A field holds no value of its own: every read asks the dataset's
// ReadFieldValue for the value of the record the dataset's state addresses,
// and every write goes through WriteFieldValue. Values travel in a field's
// native buffer format:
//
//   ftString, ftFixedChar   Size + 1 bytes, the text zero-terminated
//   ftSmallint, ftWord      2 bytes (int16 / uint16)
//   ftBoolean               2 bytes, non-zero is true
//   ftInteger, ftAutoInc    4 bytes (int32)
//   ftDate                  8 bytes: days of the time stamp (1 = 0001-01-01)
//                           as int32 in the first 4, the rest zero
//   ftTime                  8 bytes: milliseconds since midnight as int32
//                           in the first 4, the rest zero
//   ftFloat, ftCurrency     8 bytes (double)
//   ftDateTime              8 bytes: the time stamp in milliseconds (double)
//   ftLargeint              8 bytes (int64)
//   ftBytes                 Size bytes; ftVarBytes: a 2-byte length, Size bytes
//   blob types              no buffer: values go through CreateBlobStream
//
// All multi-byte values are in host byte order and may sit unaligned.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/date_time.h"
#include "framework/core/format_settings.h"
#include "framework/core/variant.h"
#include "framework/data/data_types.h"
#include "framework/data/field_type.h"

namespace fw {

class TDataSet;

class TField {
 public:
  explicit TField(TFieldType dataType = ftUnknown);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;
  // Leaves the dataset's field list.
  virtual ~TField();

  // --- identity ---------------------------------------------------------
  const std::string& FieldName() const { return fieldName_; }
  // REQUIRES: the dataset is closed.
  void SetFieldName(const std::string& name);
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  // REQUIRES: the dataset is closed.
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  bool Lookup() const { return fieldKind_ == fkLookup; }
  // Declared size (text length for strings; 0 for fixed types).
  int Size() const { return size_; }
  // REQUIRES: the dataset is closed.
  virtual void SetSize(int size);
  // The dataset this field belongs to (and is owned by), or none. Fields
  // join a dataset with TDataSet::AddField and leave it with TakeField.
  TDataSet* DataSet() const { return dataSet_; }
  // 1-based number of the field's definition while the dataset is open; 0
  // before binding; negative for calculated and lookup fields.
  int FieldNo() const { return fieldNo_; }
  // Position in the dataset's field list, or -1.
  int Index() const;
  // Bytes of the native buffer format (see above); 0 for blob types.
  virtual int DataSize() const;
  // Offset of a calculated or lookup field inside the descendant's calculated
  // area (see TDataSet::CalcFieldsSize).
  int Offset() const { return offset_; }
  virtual bool IsBlob() const { return false; }
  // True while the field is bound to an open dataset's definitions.
  bool Bound() const { return bound_; }

  // --- display and validation properties ----------------------------------
  const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const std::string& v) { displayLabel_ = v; }
  // The name the messages show: the display label, else the field name.
  const std::string& DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const { return displayWidth_ >= 0 ? displayWidth_ : DefaultDisplayWidth(); }
  void SetDisplayWidth(int v) { displayWidth_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // Text a new record's field takes before OnNewRecord (the descendant applies it).
  const std::string& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(const std::string& v) { defaultExpression_ = v; }
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(const std::string& v) { editMask_ = v; }
  // 0 left, 1 right, 2 centre.
  int Alignment() const { return alignment_; }
  void SetAlignment(int v) { alignment_ = v; }
  unsigned ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(unsigned v) { providerFlags_ = v; }
  int Tag() const { return tag_; }
  void SetTag(int v) { tag_ = v; }

  // Lookup settings. A field of kind fkLookup takes, whenever the
  // calculated fields are computed, the LookupResultField of the first
  // record of LookupDataSet whose LookupKeyFields equal this dataset's
  // KeyFields (null when none does); the user cannot write it.
  const std::string& KeyFields() const { return keyFields_; }
  void SetKeyFields(const std::string& v) { keyFields_ = v; }
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  // The field's dataset asks to be told when the lookup dataset is freed,
  // and then forgets it.
  void SetLookupDataSet(TDataSet* v);
  const std::string& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const std::string& v) { lookupKeyFields_ = v; }
  const std::string& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const std::string& v) { lookupResultField_ = v; }

  // Runs before a new value is stored; raising rejects it. While it runs the
  // field reads as the new value.
  TFieldNotifyEvent OnValidate;
  // Runs after a value was stored in the record buffer.
  TFieldNotifyEvent OnChange;

  // --- values of the record the dataset's state addresses ------------------
  // True when the record holds no value for the field (also on a closed
  // dataset or an empty one).
  virtual bool IsNull() const;
  // Text form. A null value is "". Writing converts to the field's type:
  // a text too long for a string field is cut to Size.
  std::string AsString() const { return GetAsString(); }
  void SetAsString(const std::string& v) { SetAsStringValue(v); }
  // Integer form; null reads 0.
  int32_t AsInteger() const { return GetAsInteger(); }
  void SetAsInteger(int32_t v) { SetAsIntegerValue(v); }
  int64_t AsLargeInt() const { return GetAsLargeInt(); }
  void SetAsLargeInt(int64_t v) { SetAsLargeIntValue(v); }
  double AsFloat() const { return GetAsFloat(); }
  void SetAsFloat(double v) { SetAsFloatValue(v); }
  double AsCurrency() const { return GetAsFloat(); }
  void SetAsCurrency(double v) { SetAsFloatValue(v); }
  bool AsBoolean() const { return GetAsBoolean(); }
  void SetAsBoolean(bool v) { SetAsBooleanValue(v); }
  // Day-count date-time (date and time fields; text parsed with the
  // dataset's settings for string fields).
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime v) { SetAsDateTimeValue(v); }
  // Variant form: Null for a null value, else the field type's own variant
  // type (text, integer, double, currency, Boolean, date).
  Variant Value() const;
  // Null or Empty makes the value null; other values are converted to the
  // field's type by the variant rules (their errors pass on).
  void SetValue(const Variant& v);
  // Display text (the text form unless a descendant formats it).
  virtual std::string DisplayText() const { return GetAsString(); }
  // Makes the value null.
  virtual void Clear();
  // True after a blob value was written through a stream (blob fields only).
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }

  // --- native buffer access, for the dataset and its descendants -----------
  // Copies the native value into buffer (may be none: only the null test).
  // Returns false for null. During OnValidate the pending value is read.
  bool GetData(void* buffer) const;
  // Writes the native value in buffer (none writes null) through the
  // dataset's WriteFieldValue.
  // REQUIRES: a dataset; the dataset decides whether writing is allowed.
  void SetData(const void* buffer);
  // Runs OnValidate with buffer as the pending value (none: null). Called by
  // the descendant's WriteFieldValue before it changes anything.
  void Validate(const void* buffer);
  // Called by the dataset after the field's value changed: runs OnChange.
  virtual void Change();

  // --- used by the dataset while binding -----------------------------------
  void SetFieldNo(int v) { fieldNo_ = v; }
  void SetOffset(int v) { offset_ = v; }
  void SetBound(bool v) { bound_ = v; }

 protected:
  // Accessors each field class overrides for the forms it supports; the
  // base raises "Cannot access field '%s' as type %s".
  virtual std::string GetAsString() const;
  virtual void SetAsStringValue(const std::string& v);
  virtual int32_t GetAsInteger() const;
  virtual void SetAsIntegerValue(int32_t v);
  virtual int64_t GetAsLargeInt() const;
  virtual void SetAsLargeIntValue(int64_t v);
  virtual double GetAsFloat() const;
  virtual void SetAsFloatValue(double v);
  virtual bool GetAsBoolean() const;
  virtual void SetAsBooleanValue(bool v);
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTimeValue(TDateTime v);
  // The variant of a value that is not null.
  virtual Variant GetAsVariant() const;
  // Stores a variant that is neither Null nor Empty.
  virtual void SetVarValue(const Variant& v);
  virtual int DefaultDisplayWidth() const { return 10; }
  // Raises EDatabaseError "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(const char* typeName) const;
  // Raises EDatabaseError with the dataset's name prefix.
  [[noreturn]] void FieldError(const std::string& message) const;
  // The range error: "%s is not a valid value for field '%s'. The allowed
  // range is %s to %s", the texts as the caller gives them.
  [[noreturn]] void RangeError(const std::string& value, const std::string& low, const std::string& high) const;
  void SetDataType(TFieldType t) { dataType_ = t; }
  // The dataset's text settings; the fixed ones without a dataset.
  const TFormatSettings& Settings() const;
  void CheckInactive() const;

 private:
  friend class TDataSet;
  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  TFieldType dataType_;
  TFieldKind fieldKind_ = fkData;
  int size_ = 0;
  int fieldNo_ = 0;
  int offset_ = 0;
  bool bound_ = false;
  std::string displayLabel_;
  int displayWidth_ = -1;
  bool visible_ = true;
  bool required_ = false;
  bool readOnly_ = false;
  bool modified_ = false;
  std::string defaultExpression_;
  std::string editMask_;
  int alignment_ = 0;
  unsigned providerFlags_ = 0;
  int tag_ = 0;
  std::string keyFields_;
  TDataSet* lookupDataSet_ = nullptr;
  std::string lookupKeyFields_;
  std::string lookupResultField_;
  // Pending value while OnValidate runs (validating_ true; none = null).
  const void* validateBuffer_ = nullptr;
  bool validating_ = false;
};

// Native size of a field of the type and declared size (see the table above).
int FieldDataSize(TFieldType type, int size);
// True for the types whose values live out of the record (streams).
bool IsBlobType(TFieldType type);

}  // namespace fw
