#include "tables/persistence.h"

#include <memory>
#include <utility>

#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_system.h"
#include "framework/core/streams.h"
#include "tables/binary_format.h"
#include "tables/file_replace.h"
#include "tables/format_common.h"
#include "tables/mem_table_error.h"
#include "tables/shared_storage.h"
#include "tables/text_format.h"

namespace tables {

namespace {

constexpr std::uint16_t kLoadMode = fw::fmOpenRead | fw::fmShareDenyWrite;

void ReadBinaryFileWith(TorvCustomMemTable& table, const std::string& fileName, const TorvMemTableSaveFlags* flags) {
  fw::TFileStream file(fileName, kLoadMode);
  if (table.OnLoad) table.OnLoad(table, mtstBinaryFile, file);
  if (flags != nullptr)
    ReadBinaryFormatWrittenWith(table, file, *flags);
  else
    ReadBinaryFormat(table, file);
}

// OnSave, then the format's writer.
void SaveInto(TorvCustomMemTable& table, fw::TStream& stream, TorvMemTableStorageType type,
              TorvMemTableSaveFlags flags) {
  if (table.OnSave) table.OnSave(table, type, stream);
  if (type == mtstTextFile)
    WriteTextFormat(table, stream, flags);
  else
    WriteBinaryFormat(table, stream, flags);
}

void SaveReplacing(TorvCustomMemTable& table, const std::string& fileName, const std::string& backup,
                   TorvMemTableStorageType type, TorvMemTableSaveFlags flags, TorvNoTemporary noTemporary) {
  WriteFileReplacing(
      fileName, backup, [&](fw::TStream& file) { SaveInto(table, file, type, flags); }, noTemporary);
}

// The file `name` reaches from the current folder now.
TorvPersistentTarget Reach(const std::string& name) {
  if (name.empty()) return {};
  return {name, fw::ExpandFileName(name), fw::FileIdentity(name)};
}

// The file the table's PersistentFile means: the one the open reached while
// the name stays as it was then, else the one the name reaches now.
TorvPersistentTarget& TargetOf(TorvCustomMemTable& table) {
  TorvPersistentTarget& target = TorvFormatAccess::PersistentTarget(table);
  if (target.Name.empty() || target.Name != table.PersistentFile()) target = Reach(table.PersistentFile());
  return target;
}

// The name that opens the target: the user's own while it still reaches
// that file (errors then name the file as the user gave it), else the
// absolute one.
std::string NameOf(const TorvPersistentTarget& target) {
  return fw::ExpandFileName(target.Name) == target.Path ? target.Name : target.Path;
}

bool StorageHasRecords(TorvCommon& storage) {
  TorvStorageLock lock(storage);
  for (int id = 0; id < storage.RecordSlotCount(); ++id)
    if (storage.RecordInSlot(id) != nullptr) return true;
  return false;
}

// What the table's storage holds of its persistent file now.
TorvPersistentHold HoldOf(TorvCustomMemTable& table, bool whole, bool others) {
  TorvCommon& storage = table.Storage();
  return {TargetOf(table).Identity, storage.ContentsGeneration(), storage.ChangeCount(), whole, others};
}

// The storage still holds the records `hold` describes (some may have
// changed since): it has not been emptied, nor left for another. Whatever
// name reached the file, it is the one the table's name reaches.
bool StorageHolds(TorvCustomMemTable& table, const TorvPersistentHold& hold) {
  return !hold.File.empty() && hold.File == TargetOf(table).Identity &&
         hold.Generation == table.Storage().ContentsGeneration();
}

bool StorageChangedSince(TorvCustomMemTable& table, const TorvPersistentHold& hold) {
  return !StorageHolds(table, hold) || hold.Changes != table.Storage().ChangeCount();
}

// What the storage holds of table's file: its own hold, else that of
// another table on the storage that read or wrote the same file (which a
// second read would copy). Null when the storage holds none of it.
const TorvPersistentHold* HoldOnStorage(TorvCustomMemTable& table) {
  const TorvPersistentHold& own = TorvFormatAccess::PersistentHold(table);
  if (StorageHolds(table, own)) return &own;
  for (TorvTableHost* host : table.Storage().AttachedTables()) {
    auto* other = dynamic_cast<TorvCustomMemTable*>(host);
    if (other == nullptr || other == &table) continue;
    const TorvPersistentHold& theirs = TorvFormatAccess::PersistentHold(*other);
    if (StorageHolds(table, theirs)) return &theirs;
  }
  return nullptr;
}

// The table's file holds what the storage holds, written as the table
// would write it: by the table at an owner's close that was then refused,
// or during this close by another table on the storage that keeps the
// file too (under any name), with nothing changed since. The same records
// again would only push the file as it was before into the backup.
bool WrittenUnchanged(TorvCustomMemTable& table) {
  if (std::exchange(TorvFormatAccess::PersistentWritten(table), false) &&
      !StorageChangedSince(table, TorvFormatAccess::PersistentHold(table)))
    return true;
  for (TorvTableHost* host : table.Storage().AttachedTables()) {
    auto* other = dynamic_cast<TorvCustomMemTable*>(host);
    // An open table whose file is written is in its close.
    if (other == nullptr || other == &table || !other->Active() || !TorvFormatAccess::PersistentSaved(*other) ||
        other->PersistentSaveFormat() != table.PersistentSaveFormat() ||
        other->PersistentSaveOptions() != table.PersistentSaveOptions())
      continue;
    if (!StorageChangedSince(table, TorvFormatAccess::PersistentHold(*other))) return true;
  }
  return false;
}

}  // namespace

void CheckPersistentChangesSaved(TorvCustomMemTable& table) {
  if (TorvFormatAccess::PersistentSaved(table) || !table.Persistent() || table.PersistentFile().empty() ||
      !TorvFormatAccess::PersistentLoadFailed(table))
    return;
  // Writing part of the file over the whole would lose the rest; not
  // writing loses what changed since, and what the storage held before the
  // load, which the user must hear of.
  const TorvPersistentHold& hold = TorvFormatAccess::PersistentHold(table);
  if (StorageChangedSince(table, hold) || hold.Others)
    throw EMemTableError(fw::Format("Table was loaded only in part from %s: its changes cannot be saved there.",
                                    table.PersistentFile().c_str()));
}

void WriteTextFile(TorvCustomMemTable& table, const std::string& fileName, TorvMemTableSaveFlags flags) {
  if ((flags & SaveFlag(mtfSaveAppend)) == 0 || !fw::FileExists(fileName)) {
    SaveReplacing(table, fileName, std::string(), mtstTextFile, flags, TorvNoTemporary::WriteInPlace);
    return;
  }
  WriteFileAppending(fileName, [&](fw::TStream& file, std::int64_t length) {
    // A second definition block or header in the middle of a file would
    // read back as records: a file that has them keeps its own.
    TorvMemTableSaveFlags appended = flags;
    if (length > 0) {
      appended &= ~SaveFlag(mtfSaveDef);
      appended |= SaveFlag(mtfSaveNoHeader);
    }
    SaveInto(table, file, mtstTextFile, appended);
  });
}

void WriteBinaryFile(TorvCustomMemTable& table, const std::string& fileName, TorvMemTableSaveFlags flags) {
  if ((flags & SaveFlag(mtfSaveAppend)) == 0) {
    SaveReplacing(table, fileName, std::string(), mtstBinaryFile, flags, TorvNoTemporary::WriteInPlace);
    return;
  }
  // Each append adds a whole block, which the reader takes after the ones
  // before.
  WriteFileAppending(fileName,
                     [&](fw::TStream& file, std::int64_t) { SaveInto(table, file, mtstBinaryFile, flags); });
}

void ReadTextFile(TorvCustomMemTable& table, const std::string& fileName) {
  fw::TFileStream file(fileName, kLoadMode);
  if (table.OnLoad) table.OnLoad(table, mtstTextFile, file);
  ReadTextFormat(table, file);
}

void ReadBinaryFile(TorvCustomMemTable& table, const std::string& fileName) {
  ReadBinaryFileWith(table, fileName, nullptr);
}

void WritePersistentFile(TorvCustomMemTable& table) {
  if (TorvFormatAccess::PersistentSaved(table) || !table.Persistent() || table.PersistentFile().empty()) return;
  TorvPersistentTarget& reached = TargetOf(table);
  const std::string target = NameOf(reached);
  if (TorvFormatAccess::PersistentLoadFailed(table)) {
    CheckPersistentChangesSaved(table);
    return;
  }
  if (WrittenUnchanged(table) && fw::FileExists(reached.Path)) {
    TorvFormatAccess::PersistentSaved(table) = true;
    TorvFormatAccess::PersistentHold(table) = HoldOf(table, true, false);
    return;
  }
  const std::string backup =
      table.PersistentBackup() ? fw::ChangeFileExt(target, table.PersistentBackupExt()) : std::string();
  // The file is written whole (an append flag among the options has
  // nothing before it to append to), and a text file with its header: the
  // reader takes the first line for it, which would cost a record. It is
  // the table's whole store: no selection of the table's hides a record.
  const TorvMemTableSaveFlags flags = (table.PersistentSaveOptions() & ~SaveFlag(mtfSaveNoHeader)) |
                                      SaveFlag(mtfSaveFiltered) | SaveFlag(mtfSaveIgnoreRange) |
                                      SaveFlag(mtfSaveIgnoreMasterDetail);
  {
    TorvStatusSelectionScope noSelection(table, 0);
    SaveReplacing(table, target, backup, table.PersistentSaveFormat() == mtsfCSV ? mtstTextFile : mtstBinaryFile,
                  flags, TorvNoTemporary::Fail);
  }
  TorvFormatAccess::PersistentSaved(table) = true;
  // A file the open did not find has a place of its own now.
  reached.Identity = fw::FileIdentity(reached.Path);
  TorvFormatAccess::PersistentHold(table) = HoldOf(table, true, false);
}

void ReadPersistentFile(TorvCustomMemTable& table) {
  TorvFormatAccess::PersistentSaved(table) = false;
  TorvFormatAccess::PersistentWritten(table) = false;
  // A relative name means, until the close, the file it reaches now.
  TorvPersistentTarget& reached = TorvFormatAccess::PersistentTarget(table);
  reached = table.Persistent() ? Reach(table.PersistentFile()) : TorvPersistentTarget{};
  if (reached.Name.empty() || !fw::FileExists(reached.Path)) {
    TorvFormatAccess::PersistentLoadFailed(table) = false;
    return;
  }
  TorvPersistentHold& hold = TorvFormatAccess::PersistentHold(table);
  if (const TorvPersistentHold* held = HoldOnStorage(table)) {
    // Its records are still in the storage, which other tables kept open:
    // a second copy of them would be written back at the close.
    if (held != &hold) hold = *held;
    TorvFormatAccess::PersistentLoadFailed(table) = !hold.Whole;
    table.First();
    return;
  }
  TorvFormatAccess::PersistentLoadFailed(table) = true;
  TorvFormatAccess::LoadedCompletely(table) = true;  // an empty file loads no records and leaves it
  const bool others = StorageHasRecords(table.Storage());
  try {
    if (table.PersistentSaveFormat() == mtsfCSV) {
      ReadTextFile(table, reached.Name);
    } else {
      // The file holds the fields its save options select, which need not
      // be every field of the table.
      const TorvMemTableSaveFlags flags = table.PersistentSaveOptions();
      ReadBinaryFileWith(table, reached.Name, &flags);
    }
  } catch (...) {
    // The records read before the failure stay, as part of the file.
    hold = HoldOf(table, false, others);
    throw;
  }
  // A load that LoadLimit stopped holds only part of the file, which must
  // not be written over the whole at the close.
  TorvFormatAccess::PersistentLoadFailed(table) = !table.LoadedCompletely();
  hold = HoldOf(table, table.LoadedCompletely(), others);
  table.First();
}

bool WriteFormData(TorvCustomMemTable& table, fw::TStream& stream) {
  if (!table.StoreDataOnForm()) return false;
  if (table.Active()) {
    // The flags let every record through that a filter, range or master
    // hides; no flag reaches the status selection.
    TorvStatusSelectionScope noSelection(table, 0);
    WriteBinaryFormat(table, stream, kFormDataFlags);
  }
  return true;
}

void ReadFormData(TorvCustomMemTable& table, fw::TStream& stream) {
  auto held = std::make_unique<fw::TMemoryStream>();
  const std::int64_t left = stream.Size() - stream.Position();
  if (left > 0) held->CopyFrom(stream, left);
  held->SetPosition(0);
  TorvFormatAccess::FormData(table) = std::move(held);
}

void LoadHeldFormData(TorvCustomMemTable& table) {
  std::unique_ptr<fw::TStream> held = std::move(TorvFormatAccess::FormData(table));
  if (held && table.StoreDataOnForm()) {
    held->SetPosition(0);
    ReadBinaryFormat(table, *held);
  }
}

}  // namespace tables
