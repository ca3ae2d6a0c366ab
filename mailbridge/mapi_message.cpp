/*
 * Turns a message's recipients, subject, note text and attachment paths into Simple MAPI records,
 * and computes the flags word of the send or save call. ResolveAttachmentPaths is meant to run
 * first, since the constructor takes full paths. TMclMapiMessage copies every text a record points
 * to into its own deque through Keep, so the MapiMessage and its recipient and file arrays stay
 * valid after the caller's strings are gone. Rejected input goes through CheckMapiResult, which
 * surfaces as EMclMapiError carrying the Simple MAPI code.
 */
#include "mailbridge/mapi_message.h"

#include "mailbridge/mcl_errors.h"
#include "mailbridge/mcl_strings.h"

namespace mailbridge {

namespace {
constexpr int kInvalidRecipients = 25;  // MAPI_E_INVALID_RECIPS
}  // namespace

void ResolveAttachmentPaths(std::vector<std::string>& attachments, const FileFoundTest& found,
                            const FullPathOf& fullPath) {
  for (std::string& attachment : attachments) {
    // A wildcard name matches files without being one: the client would get
    // a path that names nothing.
    const bool wildcard = attachment.find_first_of("*?") != std::string::npos;
    // The check stops at the first bad attachment: earlier entries are already replaced, and later
    // ones are left as they were.
    if (wildcard || !found(attachment)) CheckMapiResult(kMapiAttachmentNotFound, true);
    std::string full = fullPath(attachment);
    // An empty full path also fails; a relative name is never passed on as it stands.
    if (full.empty()) CheckMapiResult(kMapiAttachmentNotFound, true);
    attachment = std::move(full);
  }
}

// Example: without a session, with all three logon flags and the dialog, the result is 0x1 | 0x2 |
// 0x1000 | 0x8 = 0x100B; with a session it is just 0x8.
ULONG MapiFlags(bool hasSession, TMclLogonFlags logonFlags, bool showDialog) {
  ULONG flags = 0;
  if (!hasSession) {
    if (logonFlags & LogonFlagBit(lfLogonUI)) flags |= MAPI_LOGON_UI;
    if (logonFlags & LogonFlagBit(lfNewSession)) flags |= MAPI_NEW_SESSION;
    if (logonFlags & LogonFlagBit(lfForceDownload)) flags |= MAPI_FORCE_DOWNLOAD;
  }
  if (showDialog) flags |= MAPI_DIALOG;
  return flags;
}

std::string BodyWithLineEnd(const std::string& text) {
  // Returning empty as is keeps an empty body empty, so Keep turns it into no text.
  if (text.empty()) return text;
  return AppendSuffixIfMissing("\r\n", text);
}

std::string RecipientAddress(const TMclEmailRecip& recip, const std::string& defaultAddressType) {
  const std::string& type = recip.AddressType.empty() ? defaultAddressType : recip.AddressType;
  // Both types empty gives the bare address ("x"). Otherwise the type is always prefixed, even to
  // an empty address ("SMTP:").
  if (type.empty()) return recip.Address;
  return type + ":" + recip.Address;
}

// push_back on a deque never moves elements already stored, so each pointer returned earlier stays
// valid. Empty text gets nullptr and stores nothing.
char* TMclMapiMessage::Keep(const std::string& text) {
  if (text.empty()) return nullptr;
  texts_.push_back(text);
  return texts_.back().data();
}

TMclMapiMessage::TMclMapiMessage(const TMclEmailRecips& recipients, const std::string& subject,
                                 const std::string& noteText,
                                 const std::vector<std::string>& attachmentPaths, bool showDialog) {
  // An empty list is allowed only when the dialog lets the user add recipients.
  if (recipients.Count() == 0 && !showDialog) CheckMapiResult(kInvalidRecipients, true);
  recips_.reserve(static_cast<size_t>(recipients.Count()));
  for (int i = 0; i < recipients.Count(); ++i) {
    const TMclEmailRecip& recip = recipients[i];
    if (recip.Name.empty() && recip.Address.empty()) CheckMapiResult(kInvalidRecipients, true);
    MapiRecipDesc desc{};
    desc.ulRecipClass = recip.Kind;  // the kinds are the MAPI classes; an unknown one is the client's to refuse
    // A recipient without a name is shown under its address.
    desc.lpszName = Keep(recip.Name.empty() ? recip.Address : recip.Name);
    desc.lpszAddress = Keep(RecipientAddress(recip, recipients.DefaultAddressType));
    recips_.push_back(desc);
  }
  files_.reserve(attachmentPaths.size());
  for (const std::string& path : attachmentPaths) {
    MapiFileDesc desc{};
    desc.nPosition = static_cast<ULONG>(-1);  // no place in the body
    desc.lpszPathName = Keep(path);
    files_.push_back(desc);
  }
  message_.lpszSubject = Keep(subject);
  message_.lpszNoteText = Keep(noteText);
  message_.nRecipCount = static_cast<ULONG>(recips_.size());
  // Empty arrays go as null pointers, not pointers to nothing. The pointers are taken only after
  // both vectors are filled, so reallocation cannot leave them stale.
  message_.lpRecips = recips_.empty() ? nullptr : recips_.data();
  message_.nFileCount = static_cast<ULONG>(files_.size());
  message_.lpFiles = files_.empty() ? nullptr : files_.data();
}

}  // namespace mailbridge
