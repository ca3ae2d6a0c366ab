#include "setupkit/file_copy.h"

#include <vector>

#include "framework/core/exceptions.h"
#include "setupkit/file_util.h"
#include "setupkit/sk_utils.h"

namespace setupkit {

namespace {
const char kSFOpenError[] = "Cannot open file %s";
const char kSFCreateError[] = "Cannot create file %s";
const char kSReadError[] = "Stream read error";
const char kSWriteError[] = "Stream write error";
// How many temporary names are tried before the target counts as refused.
constexpr int kTempNameAttempts = 1000;

std::string Msg(const char* fmt, const std::string& arg) { return fw::Format(ResourceText(fmt).c_str(), arg.c_str()); }

// Puts the progress control back to 0 however the copy ends.
struct ProgressReset {
  TPropertyControl* progress;
  ~ProgressReset() {
    if (progress != nullptr) ProgressSetPosition(progress, 0);
  }
};
}  // namespace

std::string CopyTempName(std::string_view target, int attempt) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string digits;
  for (int n = attempt;; n /= 36) {
    digits.insert(digits.begin(), kDigits[n % 36]);
    if (n < 36) break;
  }
  const std::string folder = ExtractFilePath(target);
  const size_t room = target.size() - folder.size();
  // The longest marker that leaves the name within the target's own length.
  for (const char* marker : {"~cp", "~", ""}) {
    const std::string name = marker + digits;
    if (name.size() <= room) return folder + name;
  }
  return std::string();
}

void CopyFileWith(TCopyFileSystem& fs, std::string_view source, std::string_view dest, bool overwriteReadOnly,
                  TPropertyControl* progress) {
  const std::string src(source);
  std::string target(dest);
  // Into an existing folder under the source's name; a plain "\" is added,
  // because a one-letter folder name here is a folder and not a drive.
  if (!target.empty() && fs.IsFolder(target)) {
    if (target.back() != '\\' && target.back() != ':') target += '\\';
    target += ExtractFileName(src);
  }
  std::vector<char> buffer(kCopyBlockSize);
  const int64_t size = fs.FileSizeByName(src);

  std::unique_ptr<TCopySource> in = fs.OpenForRead(src);
  if (!in) throw fw::EFOpenError(Msg(kSFOpenError, src));
  if (fs.IsSameFile(*in, target)) throw fw::EFCreateError(Msg(kSFCreateError, target));

  ProgressReset reset{progress};
  if (progress != nullptr) {
    ProgressSetMax(progress, static_cast<int32_t>(static_cast<uint32_t>(size)));
    ProgressSetMin(progress, 0);
    ProgressSetPosition(progress, 0);
  }

  CreateFolderPathWith(
      ExtractFilePath(target), [&fs](const std::string& p) { return fs.IsFolder(p); },
      [&fs](const std::string& p) { fs.MakeFolder(p); });
  // A link is written through, as the file it names is created over: the
  // copy replaces that file and the link stays.
  const std::string file = fs.FileBehind(target);
  if (file.empty()) throw fw::EFCreateError(Msg(kSFCreateError, target));
  if (fs.IsReadOnly(file)) {
    if (!overwriteReadOnly) throw fw::EFCreateError(Msg(kSFCreateError, target));
    fs.ClearReadOnly(file);
  }

  // A name no file has: a file of the user's that happens to carry one of
  // these names is never written over nor removed.
  std::string temp;
  std::unique_ptr<TCopyTarget> out;
  for (int attempt = 0; attempt < kTempNameAttempts && !out; ++attempt) {
    temp = CopyTempName(file, attempt);
    if (temp.empty()) break;
    if (fs.Exists(temp)) continue;
    out = fs.CreateNew(temp);
    // Refused for another reason than a file made there meanwhile.
    if (!out && !fs.Exists(temp)) break;
  }
  if (!out) throw fw::EFCreateError(Msg(kSFCreateError, target));
  try {
    int64_t total = 0;
    int32_t count = 0;
    do {
      count = in->Read(buffer.data(), kCopyBlockSize);
      if (count < 0) throw fw::EReadError(ResourceText(kSReadError));
      total += count;
      if (count > 0 && !out->Write(buffer.data(), count)) throw fw::EWriteError(ResourceText(kSWriteError));
      if (progress != nullptr) ProgressSetPosition(progress, static_cast<int32_t>(static_cast<uint32_t>(total)));
    } while (count == kCopyBlockSize);
    if (std::optional<TPackedFileDate> date = in->LastWriteDate()) out->SetLastWriteDate(*date);
    const bool closed = out->Close();
    out.reset();
    if (!closed) throw fw::EWriteError(ResourceText(kSWriteError));
    if (!fs.ReplaceWith(temp, file)) throw fw::EFCreateError(Msg(kSFCreateError, target));
  } catch (...) {
    out.reset();
    fs.Remove(temp);
    throw;
  }
}

}  // namespace setupkit
