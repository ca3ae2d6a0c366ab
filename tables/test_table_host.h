// A table for the engine core's tests: a list of fields, its own storage
// and index collection, and helpers that write values and post records the
// way the table component does. Test-only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tables/index_collection.h"
#include "tables/mem_table_error.h"
#include "tables/record_storage.h"
#include "tables/shared_storage.h"
#include "tables/table_host.h"

namespace tables::testing {

// The message of the EMemTableError f raises, or "(no EMemTableError)";
// any other exception goes on.
inline std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EMemTableError& e) {
    return e.Message();
  }
  return "(no EMemTableError)";
}

struct FieldSpec {
  std::string Name;
  fw::TFieldType Type;
  int Size = 0;
  TorvFieldRole Role = TorvFieldRole::Data;
};

class FakeTable : public TorvTableHost {
 public:
  // Data fields get FieldNo 1, 2, ...; calculated fields live in a
  // calculated area behind them.
  explicit FakeTable(std::vector<FieldSpec> fields, TorvPerformance performance = mtpfFast);
  ~FakeTable() override;

  // Attaches to the storage, lays the fields out and opens.
  void Open();

  TorvCommon& Storage() override { return storage_; }
  bool IsActive() const override { return active_; }
  int AttachPosition() const override { return attach_position_; }
  void SetAttachPosition(int position) override { attach_position_ = position; }
  void CloseTable() override { active_ = false; }
  void RefreshIfBrowsing() override {}
  void EmptyCursorAndIndexes() override { indexes_.EmptyAll(); }
  TorvIndexes& Indexes() override { return indexes_; }
  void UpdateIndexes() override { indexes_.UpdateFromDefs(index_defs_); }
  void RebuildIndexes() override { indexes_.ReBuildAll(); }
  bool SetupFieldHook(int fieldNo, std::uint8_t& flags) override;
  bool HasCompareFieldsHook() const override { return static_cast<bool>(onCompareFields); }
  bool CompareFieldsHook(const std::uint8_t* key, const std::uint8_t* other, fw::TFieldType type, int options,
                         bool& fullCompare, int& result) override;
  TorvFieldRef FindFieldRef(const std::string& name) override;
  bool RecalcOnIndex() const override { return recalc_on_index_; }
  void SetRecalcOnIndex(bool value) override { recalc_on_index_ = value; }
  bool FilterIndexHook(TorvIndex& index, TorvRecord* record, bool& accept) override;
  bool IsSelectionInForce() override { return static_cast<bool>(accepts_); }
  bool IsRecordAccepted(TorvRecord* record) override { return !accepts_ || accepts_(record); }
  void ReportProgress(int percentage, TorvProgressCode code) override { progress_.push_back({percentage, code}); }
  TorvIndex* CurrentIndex() const override { return current_; }
  void SetCurrentIndex(TorvIndex* index) override { current_ = index; }
  int CurrentPosition() const override { return position_; }
  void SetCurrentPosition(int position) override { position_ = position; }
  void SetPositionAfterPost(int position) override { position_after_post_ = position; }
  bool EnableIndexes() const override { return enable_indexes_; }

  // ---- Test controls ------------------------------------------------------
  std::function<bool(int fieldNo, std::uint8_t& flags)> onSetupField;
  std::function<bool(const std::uint8_t*, const std::uint8_t*, fw::TFieldType, int, bool&, int&)> onCompareFields;
  std::function<bool(TorvRecord*)> onFilterIndex;
  std::function<bool(TorvRecord*)> accepts_;  // a selection in force when set
  bool enable_indexes_ = true;
  std::vector<std::pair<int, TorvProgressCode>> progress_;
  int position_after_post_ = -2;
  std::vector<TorvIndexDefInfo> index_defs_;

  const TorvFieldRef& Field(const std::string& name) const;

  // ---- Records ------------------------------------------------------------
  // A cleared buffer of this table's layout; freed with the table.
  TorvRecord* NewBuffer();
  void SetText(TorvRecord* r, const std::string& field, const std::string& text);
  void SetInt(TorvRecord* r, const std::string& field, std::int32_t value);
  void SetFloat(TorvRecord* r, const std::string& field, double value);
  void SetNull(TorvRecord* r, const std::string& field);
  std::optional<std::string> Text(const TorvRecord* r, const std::string& field) const;
  std::optional<std::int32_t> Int(const TorvRecord* r, const std::string& field) const;

  // Posts a new record from buffer (unique check, slot, reflection) as the
  // table component does; hint is the 1-based number before which it is
  // inserted, -1 to append. Returns the stored record.
  TorvRecord* PostNew(TorvRecord* buffer, int hint = -1);
  // Posts buffer's values into stored (unique check, reflection, copy).
  void PostEdit(TorvRecord* stored, TorvRecord* buffer, int position = -1);
  // Removes stored from the indexes and frees it.
  void Delete(TorvRecord* stored, int position = -1);
  // An edit buffer of a stored record (no blobs of its own).
  TorvRecord* EditBuffer(TorvRecord* stored);

 private:
  TorvCommon storage_;
  TorvIndexes indexes_;
  std::vector<TorvFieldRef> fields_;
  std::vector<TorvLayoutDef> defs_;
  int calc_size_ = 0;
  bool active_ = false;
  int attach_position_ = -1;
  bool recalc_on_index_ = false;
  TorvIndex* current_ = nullptr;
  int position_ = -1;
  struct BufferDeleter {
    FakeTable* table;
    void operator()(TorvRecord* r) const;
  };
  std::vector<std::unique_ptr<TorvRecord, BufferDeleter>> buffers_;
};

}  // namespace tables::testing
