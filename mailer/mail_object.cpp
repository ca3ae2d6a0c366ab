/*
 * Passes each send-step call to the bound TMclEmail, casting the choice to the bridge's connect
 * kind and the recipient kind to a byte, with an empty third recipient argument. A refused
 * attachment is only remembered in attachmentCut_, which Clear resets, so the message never holds
 * a shortened path.
 */
#include "mailer/mail_object.h"

#include <cstdint>

#include "mailbridge/mcl_errors.h"

namespace mailer {

void TMclEmailSendMail::SetConnectKind(TClientChoice kind) {
  email_.SetConnectKind(static_cast<mailbridge::TMclConnectKind>(kind));
}

void TMclEmailSendMail::SetSelectedClient(int index) { email_.SetSelectedClient(index); }

void TMclEmailSendMail::Clear() {
  email_.Clear();
  attachmentCut_ = false;
}

void TMclEmailSendMail::AddRecipient(const std::string& address, const std::string& name,
                                     TRecipientKind kind) {
  email_.Recipients.AddRecipient(address, name, "", static_cast<std::uint8_t>(kind));
}

void TMclEmailSendMail::SetSubject(const std::string& subject) { email_.Subject = subject; }

void TMclEmailSendMail::SetBody(const std::string& body) { email_.SetBody(body); }

void TMclEmailSendMail::SetBodyIsHtml(bool isHtml) { email_.BodyIsHtml = isHtml; }

void TMclEmailSendMail::AddAttachment(const std::string& path, bool pathWasCut) {
  // A cut path is kept out of Attachments instead of being stored shortened; Send reports it
  // later.
  if (pathWasCut) {
    attachmentCut_ = true;
  } else {
    email_.Attachments.push_back(path);
  }
}

bool TMclEmailSendMail::Send(bool showDialog) {
  if (attachmentCut_) mailbridge::CheckMapiResult(mailbridge::kMapiAttachmentNotFound, true);
  return email_.Send(showDialog);
}

}  // namespace mailer
