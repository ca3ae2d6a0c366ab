// TBytesField (ftBytes, exactly Size bytes) and TVarBytesField (ftVarBytes, up
// to Size bytes behind a 16-bit length). Their text form is the raw bytes.
#pragma once

#include "framework/data/field.h"

namespace fw {

class TBytesField : public TField {
 public:
  TBytesField();

 protected:
  explicit TBytesField(TFieldType type);
  std::string GetAsString() const override;
  // Bytes beyond Size are cut; fewer are padded with zero bytes.
  void SetAsStringValue(const std::string& v) override;
  Variant GetAsVariant() const override { return Variant(GetAsString()); }
  void SetVarValue(const Variant& v) override { SetAsStringValue(v.AsString(Settings())); }
  int DefaultDisplayWidth() const override { return Size() * 2; }
};

class TVarBytesField : public TBytesField {
 public:
  TVarBytesField();

 protected:
  std::string GetAsString() const override;
  // Keeps the length of the value (at most Size bytes).
  void SetAsStringValue(const std::string& v) override;
};

}  // namespace fw
