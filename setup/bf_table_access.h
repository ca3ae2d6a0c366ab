// The host table access of the program: a TBFTable (COM client of the host's
// table class) behind the interface the setup's logic uses. Values cross as
// VARIANTs: integers as VT_I4, texts as BSTR; what the host returns is
// turned into the matching fw::Variant and back again unchanged in kind.
#pragma once

#include "setup/host/tbf_table.h"
#include "setup/host_table_access.h"

namespace setup {

// The VARIANT's value as an fw::Variant (null, empty, the integer and real
// kinds, currency, date, Boolean, text); other kinds are converted to text
// by the system. Raises EOleSysError when that fails.
fw::Variant FromOleVariant(const OleVariant& value);
// The fw::Variant as a VARIANT of the matching kind. Raises
// fw::EVariantTypeCastError for arrays.
OleVariant ToOleVariant(const fw::Variant& value);

class TBFTableAccess : public THostTableAccess {
 public:
  // The component with Ostrel's settings: AutoConnect false, ConnectKind
  // running-or-new.
  TBFTableAccess();

  std::int32_t Open(const std::string& path) override;
  void Close() override;
  std::int32_t RecordCount() override;
  void Last() override;
  std::int32_t Next() override;
  std::int32_t Post() override;
  void SetValue(const std::string& field, const fw::Variant& value) override;
  fw::Variant Value(const std::string& field) override;
  std::int32_t Seek(const fw::Variant& key) override;
  std::int32_t SeekKeys(const std::vector<fw::Variant>& keys) override;
  void Append() override;
  std::int32_t SetIndex(const std::string& name) override;

  TBFTable& Component() { return table_; }

 private:
  TBFTable table_;
};

}  // namespace setup
