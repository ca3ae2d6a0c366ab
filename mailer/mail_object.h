// The send step's view of the mail bridge's message object (Windows only).
#pragma once

#include "mailbridge/email.h"
#include "mailer/send_step.h"

namespace mailer {

// Passes the send step's calls to a TMclEmail. Recipients get no address
// type of their own, so the message's default type applies.
// REQUIRES: email outlives the object.
class TMclEmailSendMail : public TSendMail {
 public:
  explicit TMclEmailSendMail(mailbridge::TMclEmail& email) : email_(email) {}

  void SetConnectKind(TClientChoice kind) override;
  void SetSelectedClient(int index) override;
  void Clear() override;
  void AddRecipient(const std::string& address, const std::string& name, TRecipientKind kind) override;
  void SetSubject(const std::string& subject) override;
  void SetBody(const std::string& body) override;
  void SetBodyIsHtml(bool isHtml) override;
  void AddAttachment(const std::string& path, bool pathWasCut) override;
  // A cut attachment path fails here with Simple MAPI error 11, as a
  // missing file fails in the mail object, and nothing reaches the client.
  bool Send(bool showDialog) override;

 private:
  mailbridge::TMclEmail& email_;
  bool attachmentCut_ = false;  // an attachment was refused since the last Clear
};

}  // namespace mailer
