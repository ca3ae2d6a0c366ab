// One e-mail message handed to a Simple MAPI library (Windows only): sent,
// optionally through the client's compose window, or saved.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mailbridge/email_recips.h"
#include "mailbridge/mapi_message.h"
#include "mailbridge/simple_mapi.h"

namespace mailbridge {

// A message read from a client. It belongs to the message object's state, which
// Clear resets; nothing in these programs reads mail, so nothing fills it.
struct TMclEmailReadMsg {
  std::string Subject;
  std::string NoteText;
  std::string MessageType;
  std::string DateReceived;
  std::string ConversationID;
  std::uint32_t Flags = 0;
  std::string OriginatorName;
  std::string OriginatorAddress;
  std::vector<std::string> Attachments;
};

// The message lives in the object and is reused: Clear starts a new one. The
// library chosen and loaded by the base class stays loaded between sends.
class TMclEmail : public TMclSimpleMapi {
 public:
  // The client scan, then an empty message: logon flags lfLogonUI alone,
  // recipients' default address type "SMTP", plain-text body.
  TMclEmail();
  // Unloads the library first, so that a held session is logged off.
  ~TMclEmail() override;

  // Empties the attachments, body, subject and recipients and resets
  // ReadMessage; keeps the client choice, the logon flags, BodyIsHtml and
  // the loaded library.
  void Clear();

  // Stores the body: empty stays empty; any other text ends with CR LF,
  // appended unless already there.
  void SetBody(const std::string& text);
  const std::string& Body() const { return body_; }

  // Sends the message: SendOrSave(false, showDialog).
  bool Send(bool showDialog);

  // Hands the message to the library. True when the library reported
  // success, false when the user cancelled; every other outcome raises:
  // EMclMapiError "No Simple MAPI client installed, cannot send the
  // message" (code 0) when no client is usable; Simple MAPI error 11 for an
  // attachment that does not exist (before any library is loaded); error 25
  // for missing or empty recipients (see TMclMapiMessage); the load errors
  // of LoadClientDll; and any other result of the library. Each attachment
  // line is replaced by its full path, which stays. An HTML body goes as a
  // temporary first attachment, "MclMapi.htm" (or MclMapiTempN.htm) in the
  // temporary folder, which never outlives the call. A crash inside the
  // library's call raises EAccessViolation (or EExternalException for
  // another exception of the system) and the object stays usable.
  bool SendOrSave(bool save, bool showDialog);

  // ParentWindow when ParentWindowSet, else this process's main window.
  HWND GetParentWindow() const;
  ULONG MapiFlags(bool showDialog) const;
  bool HasSession() const { return Session != 0; }
  // Logs a held session off (a user abort counts as done) and forgets it.
  void Logoff();

  std::vector<std::string> Attachments;  // attachment file paths, in order
  bool BodyIsHtml = false;
  TMclLogonFlags LogonFlags = LogonFlagBit(lfLogonUI);
  HWND ParentWindow = nullptr;
  bool ParentWindowSet = false;
  TMclEmailReadMsg ReadMessage;
  TMclEmailRecips Recipients;
  std::string MessageId;  // set by a successful save
  LHANDLE Session = 0;    // no operation here logs on
  std::string Subject;

 protected:
  // Logs off before the library goes, then the base behaviour.
  void NotifyClientUnload() override;

 private:
  std::string body_;
};

}  // namespace mailbridge
