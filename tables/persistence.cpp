#include "tables/persistence.h"

#include <memory>

#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_system.h"
#include "framework/core/streams.h"
#include "tables/binary_format.h"
#include "tables/format_common.h"
#include "tables/text_format.h"

namespace tables {

namespace {

constexpr std::uint16_t kAppendMode = fw::fmOpenReadWrite | fw::fmShareDenyWrite;
constexpr std::uint16_t kLoadMode = fw::fmOpenRead | fw::fmShareDenyWrite;

void ReadBinaryFileWith(TorvCustomMemTable& table, const std::string& fileName, const TorvMemTableSaveFlags* flags) {
  fw::TFileStream file(fileName, kLoadMode);
  if (table.OnLoad) table.OnLoad(table, mtstBinaryFile, file);
  if (flags != nullptr)
    ReadBinaryFormatWrittenWith(table, file, *flags);
  else
    ReadBinaryFormat(table, file);
}

}  // namespace

void WriteTextFile(TorvCustomMemTable& table, const std::string& fileName, TorvMemTableSaveFlags flags) {
  std::unique_ptr<fw::TFileStream> file;
  if ((flags & SaveFlag(mtfSaveAppend)) != 0 && fw::FileExists(fileName)) {
    file = std::make_unique<fw::TFileStream>(fileName, kAppendMode);
    // A second definition block or header in the middle of a file would
    // read back as records: a file that has them keeps its own.
    if (file->Seek(0, fw::TSeekOrigin::soEnd) > 0) {
      flags &= ~SaveFlag(mtfSaveDef);
      flags |= SaveFlag(mtfSaveNoHeader);
    }
  } else {
    file = std::make_unique<fw::TFileStream>(fileName, fw::fmCreate);
  }
  if (table.OnSave) table.OnSave(table, mtstTextFile, *file);
  WriteTextFormat(table, *file, flags);
}

void WriteBinaryFile(TorvCustomMemTable& table, const std::string& fileName, TorvMemTableSaveFlags flags) {
  std::unique_ptr<fw::TFileStream> file;
  if ((flags & SaveFlag(mtfSaveAppend)) != 0) {
    file = std::make_unique<fw::TFileStream>(fileName, kAppendMode);
    file->Seek(0, fw::TSeekOrigin::soEnd);
  } else {
    file = std::make_unique<fw::TFileStream>(fileName, fw::fmCreate);
  }
  if (table.OnSave) table.OnSave(table, mtstBinaryFile, *file);
  WriteBinaryFormat(table, *file, flags);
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
  if (TorvFormatAccess::PersistentSaved(table) || TorvFormatAccess::PersistentLoadFailed(table) ||
      !table.Persistent() || table.PersistentFile().empty())
    return;
  const std::string& target = table.PersistentFile();
  const std::string temp = fw::ChangeFileExt(target, ".$$$");
  const TorvMemTableSaveFlags flags = table.PersistentSaveOptions();
  if (table.PersistentSaveFormat() == mtsfCSV)
    WriteTextFile(table, temp, flags);
  else
    WriteBinaryFile(table, temp, flags);
  // The old file is replaced in one step, so a failure or a crash never
  // leaves the table without a file; a failed replace is reported and the
  // new data stays in the temporary file.
  if (table.PersistentBackup() && fw::FileExists(target)) {
    const std::string backup = fw::ChangeFileExt(target, table.PersistentBackupExt());
    fw::RemoveFile(backup);
    fw::RenameFile(target, backup);
  }
  if (!ReplaceFileWith(temp, target))
    throw fw::EFCreateError(fw::Format("Cannot create file %s", target.c_str()));
  TorvFormatAccess::PersistentSaved(table) = true;
}

void ReadPersistentFile(TorvCustomMemTable& table) {
  TorvFormatAccess::PersistentSaved(table) = false;
  if (!table.Persistent() || table.PersistentFile().empty() || !fw::FileExists(table.PersistentFile())) {
    TorvFormatAccess::PersistentLoadFailed(table) = false;
    return;
  }
  TorvFormatAccess::PersistentLoadFailed(table) = true;
  if (table.PersistentSaveFormat() == mtsfCSV) {
    ReadTextFile(table, table.PersistentFile());
  } else {
    // The file holds the fields its save options select, which need not be
    // every field of the table.
    const TorvMemTableSaveFlags flags = table.PersistentSaveOptions();
    ReadBinaryFileWith(table, table.PersistentFile(), &flags);
  }
  TorvFormatAccess::PersistentLoadFailed(table) = false;
  table.First();
}

bool WriteFormData(TorvCustomMemTable& table, fw::TStream& stream) {
  if (!table.StoreDataOnForm()) return false;
  if (table.Active()) WriteBinaryFormat(table, stream, kFormDataFlags);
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
