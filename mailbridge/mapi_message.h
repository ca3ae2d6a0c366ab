// The Simple MAPI records of one call, built from a message's recipients,
// subject, note text and attachment paths, and the flags word of the call.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "mailbridge/email_recips.h"
#include "mailbridge/mapi_defs.h"
#include "mailbridge/mcl_file_utils.h"

namespace mailbridge {

// The logon flags of a message without a session; a bit set, bit = 1 << the
// flag's ordinal.
enum TMclLogonFlag : unsigned {
  lfLogonUI = 0,        // show the logon dialog (MAPI_LOGON_UI)
  lfNewSession = 1,     // a new session (MAPI_NEW_SESSION)
  lfForceDownload = 2,  // force a download (MAPI_FORCE_DOWNLOAD)
};
using TMclLogonFlags = unsigned;
constexpr TMclLogonFlags LogonFlagBit(TMclLogonFlag flag) { return 1u << flag; }

// The flags word of a send or save call. With a session only MAPI_DIALOG
// (when the dialog is shown); without one the logon flags' MAPI values plus
// MAPI_DIALOG when the dialog is shown.
ULONG MapiFlags(bool hasSession, TMclLogonFlags logonFlags, bool showDialog);

// A body as it is stored: empty stays empty; any other text ends with CR LF,
// appended unless it is already there.
std::string BodyWithLineEnd(const std::string& text);

// The address a recipient is sent with: type ":" address, where the type is
// the recipient's own or else the list's default, also for an empty address
// ("SMTP:"); the address alone when both types are empty. An empty result is
// sent as no address.
std::string RecipientAddress(const TMclEmailRecip& recip, const std::string& defaultAddressType);

// Makes a path absolute against the current folder; empty when it cannot.
using FullPathOf = std::function<std::string(const std::string& name)>;

// Replaces each attachment, in order, by its full path. Raises Simple MAPI
// error 11 ("A specified attachment was not found") at the first that found()
// rejects, that holds a wildcard ('*' or '?') or whose full path cannot be
// made; the ones before it are already replaced.
void ResolveAttachmentPaths(std::vector<std::string>& attachments, const FileFoundTest& found,
                            const FullPathOf& fullPath);

// The MapiMessage of one call and everything it points to. The records stay
// valid, and unchanged, while the object lives.
class TMclMapiMessage {
 public:
  // Builds the records. Empty subject and note text go as no text. Raises
  // EMclMapiError code 25 ("Invalid recipients") when there are no
  // recipients and the dialog is not shown, or when a recipient has neither a
  // name nor an address. REQUIRES: attachmentPaths are full paths.
  TMclMapiMessage(const TMclEmailRecips& recipients, const std::string& subject,
                  const std::string& noteText, const std::vector<std::string>& attachmentPaths,
                  bool showDialog);
  TMclMapiMessage(const TMclMapiMessage&) = delete;
  TMclMapiMessage& operator=(const TMclMapiMessage&) = delete;

  MapiMessage* Get() { return &message_; }

 private:
  char* Keep(const std::string& text);  // a stable copy; nullptr for ""

  std::deque<std::string> texts_;  // the texts the records point to (a deque never moves them)
  std::vector<MapiRecipDesc> recips_;
  std::vector<MapiFileDesc> files_;
  MapiMessage message_{};
};

}  // namespace mailbridge
