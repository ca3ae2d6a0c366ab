#include "mailbridge/email.h"

#include <cstring>

#include "mailbridge/mcl_errors.h"
#include "mailbridge/mcl_file_utils.h"
#include "mailbridge/mcl_strings.h"
#include "mailbridge/mcl_sys_info.h"

namespace mailbridge {

namespace {

constexpr size_t kMessageIdSize = 513;

// The temporary file an HTML body travels in: removed from disk, and from
// the front of the attachment list once it is there, however the call ends.
class TempBodyFile {
 public:
  explicit TempBodyFile(std::vector<std::string>& attachments) : attachments_(attachments) {}
  ~TempBodyFile() {
    if (path_.empty()) return;
    DeleteFileA(path_.c_str());
    if (listed_ && !attachments_.empty()) attachments_.erase(attachments_.begin());
  }
  TempBodyFile(const TempBodyFile&) = delete;
  TempBodyFile& operator=(const TempBodyFile&) = delete;

  // Writes body into a free file in the temporary folder and puts its path
  // first in the attachments. A failed write removes what was written and
  // leaves the list untouched.
  void Create(const std::string& body) {
    path_ = FreeNumberedFileName(TempFolderPath() + "\\MclMapi", "htm", "Temp");
    WriteTextFile(path_, body);
    attachments_.insert(attachments_.begin(), path_);
    listed_ = true;
  }

 private:
  std::vector<std::string>& attachments_;
  std::string path_;    // the file, once chosen
  bool listed_ = false; // its path is the first attachment
};

}  // namespace

TMclEmail::TMclEmail() { Recipients.DefaultAddressType = "SMTP"; }

TMclEmail::~TMclEmail() {
  try {
    UnloadClientDll();
  } catch (...) {
    // A failed log-off at the end changes nothing: the library is released.
  }
}

void TMclEmail::Clear() {
  Attachments.clear();
  body_.clear();
  Subject.clear();
  Recipients.Clear();
  ReadMessage = TMclEmailReadMsg();
}

void TMclEmail::SetBody(const std::string& text) { body_ = BodyWithLineEnd(text); }

bool TMclEmail::Send(bool showDialog) { return SendOrSave(false, showDialog); }

HWND TMclEmail::GetParentWindow() const {
  return ParentWindowSet ? ParentWindow : FindProcessMainWindow(GetCurrentProcessId());
}

ULONG TMclEmail::MapiFlags(bool showDialog) const {
  return mailbridge::MapiFlags(HasSession(), LogonFlags, showDialog);
}

void TMclEmail::Logoff() {
  if (!HasSession()) return;
  const LHANDLE session = Session;
  Session = 0;
  if (LPMAPILOGOFF logoff = MAPILogoff()) {
    const auto parent = reinterpret_cast<ULONG_PTR>(GetParentWindow());
    CheckMapiResult(static_cast<int>(CallClient([&] { return logoff(session, parent, 0, 0); })), true);
  }
}

void TMclEmail::NotifyClientUnload() {
  Logoff();
  TMclSimpleMapi::NotifyClientUnload();
}

bool TMclEmail::SendOrSave(bool save, bool showDialog) {
  if (!AnyClientUsable()) throw EMclMapiError(MclTextId::NoClientInstalled);

  TempBodyFile tempBody(Attachments);
  if (BodyIsHtml) tempBody.Create(body_);

  ResolveAttachmentPaths(
      Attachments, [](const std::string& name) { return FileOrFolderFound(name); },
      [](const std::string& name) { return ExpandFileName(name); });

  TMclMapiMessage message(Recipients, Subject, BodyIsHtml ? std::string() : body_, Attachments,
                          showDialog);
  LoadClientDll();
  const FLAGS flags = MapiFlags(showDialog);
  const auto parent = reinterpret_cast<ULONG_PTR>(GetParentWindow());

  // The client's code runs under the guard: a crash there is an error of
  // this call, not the end of the process.
  ULONG result;
  if (save) {
    char messageId[kMessageIdSize] = {};
    std::strncpy(messageId, MessageId.c_str(), kMessageIdSize - 1);
    const LPMAPISAVEMAIL saveMail = MAPISaveMail();
    result = CallClient([&] { return saveMail(Session, parent, message.Get(), flags, 0, messageId); });
    messageId[kMessageIdSize - 1] = '\0';
    if (result == 0) MessageId = messageId;
  } else {
    const LPMAPISENDMAIL sendMail = MAPISendMail();
    result = CallClient([&] { return sendMail(Session, parent, message.Get(), flags, 0); });
  }
  return CheckMapiResult(static_cast<int>(result), true) == 0;
}

}  // namespace mailbridge
