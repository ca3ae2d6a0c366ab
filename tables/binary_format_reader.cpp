// The binary reader. Records go straight into the shared storage, with the
// update status and older versions the file holds; indexes catch up once at
// the end.
#include <cmath>
#include <memory>
#include <vector>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"
#include "framework/core/streams.h"
#include "framework/data/numeric_fields.h"
#include "tables/binary_format.h"
#include "tables/format_common.h"
#include "tables/record_storage.h"
#include "tables/shared_storage.h"
#include "tables/value_stream.h"

namespace tables {

namespace {

// The versions whose layout the reader knows: a file without a version
// number counts as the oldest.
constexpr int kNoVersion = 100;
constexpr int kNewestVersion = kBinaryFormatVersion;

class BinaryReader {
 public:
  BinaryReader(TorvCustomMemTable& table, fw::TStream& in, const TorvMemTableSaveFlags* flags)
      : t_(table), r_(in), flags_(flags) {}

  bool ReopenDue() const { return reopenDue_; }

  // Reads the first block and every block appended after it (each saved
  // with mtfSaveAppend adds one, with its own signature, version and
  // definitions).
  void Run() {
    r_.ReadSignature();
    ReadVersion();
    ReadFieldDefinitions();
    if (!t_.Active()) t_.Open();
    if (version_ >= 200) ReadIndexDefinitions();
    SelectFields();
    TorvFormatAccess::LoadedCount(t_) = 0;
    TorvFormatAccess::LoadedCompletely(t_) = true;
    ReadRecords();
    while (!limitReached_ && r_.BytesLeft() > 0) {
      r_.ReadSignature();
      ReadVersion();
      CheckAppendedFieldDefinitions();
      if (version_ >= 200) SkipIndexDefinitions();
      ReadRecords();
    }
    if (indexesRead_) t_.UpdateIndexes();
  }

 private:
  // Before anything of the block is used: a layout the reader does not
  // know would misread every record.
  void ReadVersion() {
    version_ = r_.NextValue() == vaList ? kNoVersion : r_.ReadInteger();
    if (version_ < kNoVersion || version_ > kNewestVersion)
      throw EMemTableError(fw::Format("Unknown file version (%d)", version_));
  }

  void SelectFields() {
    if (definitions_ || flags_ == nullptr)
      selected_.assign(static_cast<std::size_t>(t_.FieldCount()), true);
    else
      selected_ = SelectWrittenFields(t_, *flags_, true);
  }

  // An appended block's records are read into the fields the first block
  // set up, so its definitions, when it has any, must name those fields in
  // their order, with their types and sizes.
  void CheckAppendedFieldDefinitions() {
    r_.ReadListBegin();
    if (r_.EndOfList()) return;
    int i = 0;
    auto nextSelected = [this, &i]() -> fw::TField* {
      while (i < t_.FieldCount() && !selected_[static_cast<std::size_t>(i)]) ++i;
      return i < t_.FieldCount() ? &t_.Fields(i++) : nullptr;
    };
    do {
      const std::string name = r_.ReadText();
      const std::string typeName = r_.ReadText();
      const int size = r_.ReadInteger();
      r_.ReadText();     // display name
      r_.ReadText();     // edit mask
      r_.ReadInteger();  // display width
      r_.ReadBoolean();  // required
      r_.ReadBoolean();  // read-only
      if (version_ >= 250) r_.ReadText();  // kind
      if (version_ >= 251) r_.ReadText();  // default expression
      const fw::TField* f = nextSelected();
      if (f == nullptr || !fw::SameText(f->FieldName(), name) || TorvFieldTypeName(f->DataType()) != typeName ||
          f->Size() != size)
        Mismatch(name);
    } while (!r_.EndOfList());
    if (const fw::TField* f = nextSelected()) Mismatch(f->FieldName());
  }

  [[noreturn]] static void Mismatch(const std::string& name) {
    throw EMemTableError(fw::Format("Appended records do not match the table's fields (%s)", name.c_str()));
  }

  // The first block's index definitions stand.
  void SkipIndexDefinitions() {
    r_.ReadListBegin();
    while (!r_.EndOfList()) {
      r_.ReadText();
      r_.ReadText();
      r_.ReadText();
      for (int b = 0; b < 4; ++b) r_.ReadBoolean();
    }
  }

  void ReadFieldDefinitions() {
    r_.ReadListBegin();
    int count = 0;
    while (!r_.EndOfList()) {
      if (count == 0) {
        TorvFormatAccess::ResetFields(t_);
        t_.FieldDefs().Clear();
        reopenDue_ = true;
        definitions_ = true;
      }
      ++count;
      const std::string name = r_.ReadText();
      const std::string typeName = r_.ReadText();
      const int size = r_.ReadInteger();
      const std::string label = r_.ReadText();
      const std::string mask = r_.ReadText();
      const int width = r_.ReadInteger();
      const bool required = r_.ReadBoolean();
      const bool readOnly = r_.ReadBoolean();
      const std::string kind = version_ >= 250 ? r_.ReadText() : std::string("Data");
      const std::string defaultExpression = version_ >= 251 ? r_.ReadText() : std::string();
      fw::TFieldType type = fw::ftUnknown;
      if (!TorvStoredFieldType(typeName, type))
        throw EMemTableError(fw::Format("Unknown field type (%s)", typeName.c_str()));
      CheckFieldDefinition(name, type, size, count);
      std::unique_ptr<fw::TField> f = CreateLoadedField(type, size);
      if (!f) throw EMemTableError(fw::Format("Unknown field type (%s)", typeName.c_str()));
      f->SetFieldName(name);
      f->SetFieldKind(TorvFieldKindOf(kind));
      f->SetRequired(required);
      f->SetDisplayLabel(label);
      f->SetEditMask(mask);
      f->SetReadOnly(readOnly);
      f->SetDisplayWidth(width);
      f->SetDefaultExpression(defaultExpression);
      t_.AddField(std::move(f));
    }
    if (reopenDue_) {
      reopenDue_ = false;
      // As the text reader does: the table's own index definitions that
      // name a field the file dropped (an invisible one saved without
      // mtfSaveNonVisible) go, or the open would refuse them and the
      // file's records with them.
      DropUnbuildableIndexDefinitions(t_);
      t_.Open();
    }
  }

  void ReadIndexDefinitions() {
    r_.ReadListBegin();
    bool first = true;
    while (!r_.EndOfList()) {
      if (first) {
        t_.IndexDefs().Clear();
        t_.UpdateIndexes();
        first = false;
        indexesRead_ = true;
      }
      const std::string name = r_.ReadText();
      const std::string fields = r_.ReadText();
      const std::string displayName = r_.ReadText();
      fw::TIndexOptions options = 0;
      if (r_.ReadBoolean()) options |= fw::ixDescending;
      if (r_.ReadBoolean()) options |= fw::ixCaseInsensitive;
      if (r_.ReadBoolean()) options |= fw::ixNonMaintained;
      if (r_.ReadBoolean()) options |= fw::ixUnique;
      t_.IndexDefs().Add(name, fields, options).SetName(displayName);
    }
  }

  void ReadValue(fw::TField& f) {
    switch (f.DataType()) {
      case fw::ftSmallint: case fw::ftInteger: case fw::ftWord:
        f.SetAsInteger(r_.ReadInteger());
        break;
      case fw::ftAutoInc: {
        const std::int32_t v = r_.ReadInteger();
        f.SetAsInteger(v);
        if (t_.Storage().LastAutoIncValue() < v) t_.Storage().SetLastAutoIncValue(v);
        break;
      }
      case fw::ftBoolean:
        f.SetAsBoolean(r_.ReadBoolean());
        break;
      case fw::ftLargeint: {
        std::int64_t v = 0;
        if (!ExtendedToInt64(r_.ReadExtended(), v)) throw fw::EReadError("Invalid property value");
        f.SetAsLargeInt(v);
        break;
      }
      case fw::ftFloat:
        f.SetAsFloat(r_.ReadFloat());
        break;
      case fw::ftCurrency: {
        // Rounded to four places exactly; beyond the range of amounts a
        // double holds no fraction to round.
        const TorvExtended80 v = r_.ReadExtended();
        std::int64_t amount = 0;
        f.SetAsFloat(ExtendedToCurrency(v, amount) ? CurrencyToDouble(amount) : ExtendedToDouble(v));
        break;
      }
      case fw::ftBCD: {
        const TorvExtended80 v = r_.ReadExtended();
        std::int64_t amount = 0;
        auto* bcd = dynamic_cast<fw::TBCDField*>(&f);
        if (bcd != nullptr && ExtendedToCurrency(v, amount))
          bcd->SetAsBcdCurrency(fw::TCurrency{amount});
        else
          f.SetAsFloat(ExtendedToDouble(v));  // beyond the range the field refuses it, with its own message
        break;
      }
      case fw::ftDate: case fw::ftTime: case fw::ftDateTime: {
        const double v = r_.ReadFloat();
        // Files without null flags stored a missing date as 0; newer ones
        // say null themselves, so midnight and 30/12/1899 stay values.
        if (version_ < 249 && v == 0)
          f.Clear();
        else
          f.SetAsDateTime(v);
        break;
      }
      default:
        f.SetAsString(r_.ReadText());
    }
  }

  void ReadVersionValues(bool newest) {
    for (int i = 0; i < t_.FieldCount(); ++i) {
      if (!selected_[static_cast<std::size_t>(i)]) continue;
      fw::TField& f = t_.Fields(i);
      if (version_ >= 249 && r_.ReadBoolean())
        f.Clear();
      else
        ReadValue(f);
      if (newest && t_.OnLoadField) t_.OnLoadField(t_, i, f);
    }
  }

  std::uint8_t ReadStatus() {
    const std::int32_t status = r_.ReadInteger();
    if (status < kStatusUnmodified || status > kStatusDeleted) throw fw::EReadError("Invalid property value");
    return static_cast<std::uint8_t>(status);
  }

  void ReadRecords() {
    TorvCommon& storage = t_.Storage();
    TorvStorageLock lock(storage);
    TorvRecord*& target = TorvFormatAccess::OverrideRecord(t_);
    const fw::TDataSetState oldState = TorvFormatAccess::SetTempState(t_, fw::dsInsert);
    struct Restore {
      TorvCustomMemTable& t;
      fw::TDataSetState s;
      ~Restore() {
        TorvFormatAccess::OverrideRecord(t) = nullptr;
        TorvFormatAccess::RestoreState(t, s);
      }
    } restore{t_, oldState};
    r_.ReadListBegin();
    int read = 0;
    while (!r_.EndOfList()) {
      if (read > 0 && read % 100 == 0) {
        const std::int64_t size = r_.Size();
        t_.ReportProgress(size > 0 ? static_cast<int>(r_.Position() * 100 / size) : 0, mtpcLoad);
      }
      const int limit = t_.LoadLimit();
      if (limit > 0 && TorvFormatAccess::LoadedCount(t_) >= limit) {
        TorvFormatAccess::LoadedCompletely(t_) = false;
        limitReached_ = true;
        return;
      }
      ++read;
      // Owned here until it is stored; a failure frees it with its versions.
      std::unique_ptr<TorvRecord, std::function<void(TorvRecord*)>> record(
          AllocateRecord(storage), [&storage](TorvRecord* r) { ReleaseRecord(storage, r, true, true); });
      record->Stored = 1;
      target = record.get();
      if (version_ >= 230) {
        r_.ReadListBegin();
        TorvRecord* last = nullptr;
        while (!r_.EndOfList()) {
          TorvRecord* version = record.get();
          if (last != nullptr) {
            version = AllocateRecord(storage);
            version->Stored = 1;
            last->PrevVersion = version;
            target = version;
          }
          version->UpdateStatus = ReadStatus();
          ReadVersionValues(last == nullptr);
          last = version;
        }
        if (last == nullptr) throw fw::EReadError("Invalid property value");
      } else {
        ReadVersionValues(true);
      }
      target = record.get();
      bool accept = true;
      if (t_.OnLoadRecord) t_.OnLoadRecord(t_, accept);
      if (!accept) continue;
      const std::uint8_t status = record->UpdateStatus;
      storage.AddRecordSlot(record.get());
      TorvRecord* stored = record.release();
      stored->UpdateStatus = status;
      stored->Stored = 1;
      // A record read from a file belongs to no open level: a discard keeps
      // a load whole, as the file held it.
      for (TorvRecord* v = stored; v != nullptr; v = v->PrevVersion) v->TransactionLevel = 0;
      if (status == kStatusDeleted) storage.SetDeletedCount(storage.DeletedCount() + 1);
      ++TorvFormatAccess::LoadedCount(t_);
    }
    target = nullptr;
  }

  TorvCustomMemTable& t_;
  TorvValueReader r_;
  const TorvMemTableSaveFlags* flags_;
  int version_ = kNoVersion;
  bool reopenDue_ = false;
  bool definitions_ = false;
  bool indexesRead_ = false;
  bool limitReached_ = false;
  std::vector<bool> selected_;
};

void ReadBinary(TorvCustomMemTable& table, fw::TStream& stream, const TorvMemTableSaveFlags* flags) {
  const bool persistent = table.Persistent();
  const bool enableIndexes = table.EnableIndexes();
  table.SetPersistent(false);
  table.SetEnableIndexes(false);
  table.SetLoadingRecords(true);
  std::exception_ptr failure;
  ReportLoadStart(table, failure);
  table.DisableControls();
  if (!failure) {
    try {
      std::unique_ptr<fw::TMemoryStream> plain;
      fw::TStream* in = &DecompressedLoadStream(table, stream, plain);
      if (in->Size() - in->Position() > 0) {
        BinaryReader reader(table, *in, flags);
        try {
          reader.Run();
        } catch (...) {
          failure = std::current_exception();
          // A table closed for new definitions opens again when it has fields.
          if (reader.ReopenDue() && table.FieldCount() > 0) {
            try {
              table.Open();
            } catch (...) {
            }
          }
        }
      }
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  table.SetLoadingRecords(false);
  table.SetPersistent(persistent);
  RestoreIndexesAfterLoad(table, enableIndexes, failure);
  table.EnableControls();
  table.ReportProgress(100, mtpcLoad);
  if (table.Active() && table.State() == fw::dsBrowse) {
    try {
      table.Refresh();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void ReadBinaryFormat(TorvCustomMemTable& table, fw::TStream& stream) { ReadBinary(table, stream, nullptr); }

void ReadBinaryFormatWrittenWith(TorvCustomMemTable& table, fw::TStream& stream, TorvMemTableSaveFlags flags) {
  ReadBinary(table, stream, &flags);
}

}  // namespace tables
