#include "mailer/send_step.h"

#include <exception>

#include "framework/core/char_tables.h"
#include "framework/core/text_trim.h"
#include "mailer/vamblo_texts.h"

namespace mailer {
namespace {

// The value of `name` when the caller gave one that is not blank.
std::optional<std::string> NonBlank(const TParameterSource& params, const char* name) {
  std::optional<std::string> value = params.Find(name);
  if (value && fw::Trim(*value).empty()) return std::nullopt;
  return value;
}

}  // namespace

bool IsValidEmail(std::string_view address) {
  return address.find('@') != std::string_view::npos && address.find('.') != std::string_view::npos;
}

std::string SendErrorText(const std::string& message) {
  std::string text = texts::kSendErrorHead;
  text += '\r';
  text += message;
  text += "\r\r";
  text += texts::kSendErrorTail;
  return text;
}

const TParameterRow* TParameterList::FirstRow(std::string_view name) const {
  for (const TParameterRow& row : rows_) {
    if (fw::AnsiSameText(row.Nazev, name)) return &row;
  }
  return nullptr;
}

std::optional<std::string> TParameterList::Find(std::string_view name) const {
  const TParameterRow* row = FirstRow(name);
  if (row == nullptr) return std::nullopt;
  return row->Hodnota;
}

bool TParameterList::WasCut(std::string_view name) const {
  const TParameterRow* row = FirstRow(name);
  return row != nullptr && row->HodnotaCut;
}

TSendOutcome SendEmail(const TClientSelection& selection, const TParameterSource& params,
                       TSendMail& mail, TSendDialogs& dialogs) {
  if (selection.choice) mail.SetConnectKind(*selection.choice);
  // An empty list has no row to select; a choice that needs one then fails
  // inside the hand-over below, where the user is told.
  if (selection.currentRecNo >= 1) mail.SetSelectedClient(selection.currentRecNo - 1);

  std::string recipient = fw::Trim(params.Find(kRecipientName).value_or(""));
  while (!IsValidEmail(recipient)) {
    if (!dialogs.InputQuery(texts::kRecipientCaption, texts::kRecipientPrompt, recipient)) {
      return TSendOutcome::Cancelled;
    }
    if (IsValidEmail(recipient)) break;
    dialogs.ShowWarning(texts::kInvalidRecipient);
  }

  mail.Clear();
  mail.AddRecipient(recipient, recipient, TRecipientKind::To);
  if (const auto cc = NonBlank(params, kCarbonCopyName)) mail.AddRecipient(*cc, *cc, TRecipientKind::Cc);
  if (const auto bcc = NonBlank(params, kBlindCarbonCopyName)) mail.AddRecipient(*bcc, *bcc, TRecipientKind::Bcc);
  if (const auto subject = params.Find(kSubjectName)) mail.SetSubject(*subject);
  if (const auto body = params.Find(kBodyName)) mail.SetBody(*body);
  mail.SetBodyIsHtml(false);
  // A cut value is passed on even when its kept start is blank: the name
  // may have stood after the cut, and the message must not go without it.
  if (params.WasCut(kAttachmentName)) {
    mail.AddAttachment(params.Find(kAttachmentName).value_or(""), true);
  } else if (const auto attachment = NonBlank(params, kAttachmentName)) {
    mail.AddAttachment(*attachment, false);
  }

  try {
    return mail.Send(true) ? TSendOutcome::Sent : TSendOutcome::Abandoned;
  } catch (const std::exception& e) {
    // The library's texts and the run-time's alike: the user sees what went
    // wrong and the program still ends.
    dialogs.ShowError(SendErrorText(e.what()));
    return TSendOutcome::Failed;
  }
}

}  // namespace mailer
