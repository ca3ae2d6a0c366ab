#include "tables/file_replace.h"

#include <memory>

#include "framework/core/exceptions.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_system.h"

#if defined(_WIN32)
#include <windows.h>

#include "framework/core/char_tables.h"
#else
#include <cstdio>
#endif

namespace tables {

namespace {

bool SameFileName(const std::string& a, const std::string& b) {
#if defined(_WIN32)
  return fw::AnsiSameText(a, b);
#else
  return a == b;
#endif
}

}  // namespace

bool ReplaceFileWith(const std::string& temp, const std::string& target) {
#if defined(_WIN32)
  return MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(temp.c_str(), target.c_str()) == 0;
#endif
}

std::string TemporaryFileFor(const std::string& target, const std::string& avoid) {
  std::string temp = fw::ChangeFileExt(target, ".$$$");
  for (int n = 1; SameFileName(temp, target) || SameFileName(temp, avoid); ++n)
    temp = target + "." + std::to_string(n) + ".$$$";
  return temp;
}

void WriteFileReplacing(const std::string& target, const std::string& backup,
                        const std::function<void(fw::TStream&)>& write) {
  const std::string temp = TemporaryFileFor(target, backup);
  std::unique_ptr<fw::TFileStream> file;
  try {
    file = std::make_unique<fw::TFileStream>(temp, fw::fmCreate);
  } catch (const fw::EFCreateError&) {
    // The caller knows the file it saves, not the temporary one.
    throw fw::EFCreateError(fw::Format("Cannot create file %s", target.c_str()));
  }
  try {
    write(*file);
    file.reset();
  } catch (...) {
    file.reset();
    fw::RemoveFile(temp);
    throw;
  }
  bool kept = false;
  if (!backup.empty() && !SameFileName(backup, target) && fw::FileExists(target)) {
    fw::RemoveFile(backup);
    kept = fw::RenameFile(target, backup);
  }
  if (!ReplaceFileWith(temp, target)) {
    if (kept) fw::RenameFile(backup, target);
    fw::RemoveFile(temp);
    throw fw::EFCreateError(fw::Format("Cannot create file %s", target.c_str()));
  }
}

void WriteFileAppending(const std::string& target, const std::function<void(fw::TStream&, std::int64_t)>& write) {
  fw::TFileStream file(target, fw::fmOpenReadWrite | fw::fmShareDenyWrite);
  const std::int64_t length = file.Seek(0, fw::TSeekOrigin::soEnd);
  try {
    write(file, length);
  } catch (...) {
    try {
      file.SetSize(length);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
}

}  // namespace tables
