// The send step: the client choice, the e-mail's data from the parameter
// rows, the recipient check and question, and the hand-over to the mail
// client. The mail object, the dialogs and the parameter rows are reached
// through the interfaces below, so that the rules run without windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailer/client_settings.h"
#include "mailer/parameter_grammar.h"

namespace mailer {

// Parameter names the send step reads.
inline constexpr const char* kRecipientName = "RECIPIENT";
inline constexpr const char* kCarbonCopyName = "CARBONCOPY";
inline constexpr const char* kBlindCarbonCopyName = "BLINDCARBONCOPY";
inline constexpr const char* kSubjectName = "SUBJECT";
inline constexpr const char* kBodyName = "BODY";
inline constexpr const char* kAttachmentName = "ATTACHMENT";

// Simple MAPI recipient classes.
enum class TRecipientKind : int { To = 1, Cc = 2, Bcc = 3 };

// True when `address` holds at least one "@" and at least one "." anywhere.
// Nothing else is checked.
bool IsValidEmail(std::string_view address);

// The error box text around the message of a failed hand-over.
std::string SendErrorText(const std::string& message);

// The parameter rows as the send step reads them.
class TParameterSource {
 public:
  virtual ~TParameterSource() = default;
  // The value of the first row whose name equals `name` without regard to
  // letter case; none when there is no such row.
  virtual std::optional<std::string> Find(std::string_view name) const = 0;
  // True when that row's value was longer than the table holds, so that
  // Find gives only its start.
  virtual bool WasCut(std::string_view name) const = 0;
};

// A TParameterSource over a plain list of rows.
// REQUIRES: rows outlives the object.
class TParameterList : public TParameterSource {
 public:
  explicit TParameterList(const std::vector<TParameterRow>& rows) : rows_(rows) {}
  std::optional<std::string> Find(std::string_view name) const override;
  bool WasCut(std::string_view name) const override;

 private:
  const TParameterRow* FirstRow(std::string_view name) const;

  const std::vector<TParameterRow>& rows_;
};

// The mail object as the send step fills it, in the order of its calls.
class TSendMail {
 public:
  virtual ~TSendMail() = default;
  virtual void SetConnectKind(TClientChoice kind) = 0;
  // May raise when `index` is not a listed client.
  virtual void SetSelectedClient(int index) = 0;
  virtual void Clear() = 0;
  virtual void AddRecipient(const std::string& address, const std::string& name, TRecipientKind kind) = 0;
  virtual void SetSubject(const std::string& subject) = 0;
  virtual void SetBody(const std::string& body) = 0;
  virtual void SetBodyIsHtml(bool isHtml) = 0;
  // A path that was cut is no file to attach: the hand-over then fails as for
  // a missing file.
  virtual void AddAttachment(const std::string& path, bool pathWasCut) = 0;
  // Hands the message to the client; false when the user cancelled there.
  // Raises on every other failure.
  virtual bool Send(bool showDialog) = 0;
};

// The modal dialogs of the send step.
class TSendDialogs {
 public:
  virtual ~TSendDialogs() = default;
  // Shows the input box with `value` prefilled; true and the entered text in
  // `value` on OK, false on Cancel or closing.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  virtual void ShowWarning(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
};

// The client choice as the settings page left it.
struct TClientSelection {
  std::optional<TClientChoice> choice;  // none: no radio button checked
  int currentRecNo = -1;                // 1-based row of the client list; -1 when it is empty
};

enum class TSendOutcome {
  Cancelled,  // the user cancelled the recipient question; nothing was sent
  Sent,       // the client took the message
  Abandoned,  // the user cancelled in the client
  Failed,     // the hand-over failed and the error box was shown
};

// Runs the send step once. An empty client list leaves the mail object's
// selected client as it is, so a choice that needs no listed client still
// sends. Empty CARBONCOPY, BLINDCARBONCOPY and ATTACHMENT values (blanks
// only) add nothing. Any failure of the hand-over is shown in the error box
// and not raised; the caller ends the program whatever the outcome.
TSendOutcome SendEmail(const TClientSelection& selection, const TParameterSource& params,
                       TSendMail& mail, TSendDialogs& dialogs);

}  // namespace mailer
