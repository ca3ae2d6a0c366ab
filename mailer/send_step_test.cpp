/*
 * Drives SendEmail against fakes that log each call as one line of text, so that a test can
 * compare the whole sequence of mail calls and dialogs. RunSend joins a FakeMail, a FakeDialogs
 * scripted with answers and a TParameterList over the given rows. It runs the send step once and
 * returns the outcome with both logs. The tests cover the address check, the order in which the
 * mail object is filled, blank and cut values, the recipient question loop, the client choice, and
 * failures of the hand-over.
 */
#include "mailer/send_step.h"

#include <gtest/gtest.h>

#include <deque>

#include "framework/core/exceptions.h"

namespace mailer {
namespace {

using Calls = std::vector<std::string>;

// Records each call as one line of text.
class FakeMail : public TSendMail {
 public:
  Calls calls;
  // Send returns true for 0 and false for 1, and any larger value throws fw::Exception carrying
  // sendError, which SendEmail must turn into the Failed outcome.
  int sendResult = 0;  // 0 sent, 1 user abort, else raise
  std::string sendError;

  void SetConnectKind(TClientChoice kind) override { Log("kind " + std::to_string(static_cast<int>(kind))); }
  void SetSelectedClient(int index) override { Log("client " + std::to_string(index)); }
  void Clear() override { Log("clear"); }
  void AddRecipient(const std::string& address, const std::string& name, TRecipientKind kind) override {
    Log("recip " + std::to_string(static_cast<int>(kind)) + " [" + address + "] [" + name + "]");
  }
  void SetSubject(const std::string& subject) override { Log("subject [" + subject + "]"); }
  void SetBody(const std::string& body) override { Log("body [" + body + "]"); }
  void SetBodyIsHtml(bool isHtml) override { Log(isHtml ? "html" : "plain"); }
  void AddAttachment(const std::string& path, bool pathWasCut) override {
    Log(std::string(pathWasCut ? "attach cut [" : "attach [") + path + "]");
  }
  bool Send(bool showDialog) override {
    Log(showDialog ? "send dialog" : "send");
    if (sendResult > 1) throw fw::Exception(sendError);
    return sendResult == 0;
  }

 private:
  void Log(std::string line) { calls.push_back(std::move(line)); }
};

// Answers the input box from a script; nullopt stands for Cancel.
class FakeDialogs : public TSendDialogs {
 public:
  std::deque<std::optional<std::string>> answers;
  Calls shown;

  // The prefilled value is logged before answering, so the log shows what SendEmail put in the
  // box. A nullopt answer returns false without being popped. Running out of answers fails the
  // test and also counts as Cancel.
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    shown.push_back("ask " + caption + " | " + prompt + " | [" + value + "]");
    EXPECT_FALSE(answers.empty()) << "asked once too often";
    if (answers.empty() || !answers.front()) return false;
    value = *answers.front();
    answers.pop_front();
    return true;
  }
  void ShowWarning(const std::string& text) override { shown.push_back("warning " + text); }
  void ShowError(const std::string& text) override { shown.push_back("error " + text); }
};

struct SendRun {
  TSendOutcome outcome;
  Calls mail;
  Calls dialogs;
};

// The default selection, SystemMapi on 1-based row 2, makes each default run start with "kind 1"
// and "client 1", because SendEmail subtracts one from the row.
SendRun RunSend(const std::vector<TParameterRow>& rows, std::deque<std::optional<std::string>> answers = {},
            TClientSelection selection = {TClientChoice::SystemMapi, 2}, int sendResult = 0,
            std::string sendError = "") {
  FakeMail mail;
  mail.sendResult = sendResult;
  mail.sendError = std::move(sendError);
  FakeDialogs dialogs;
  dialogs.answers = std::move(answers);
  const TParameterList params(rows);
  const TSendOutcome outcome = SendEmail(selection, params, mail, dialogs);
  return {outcome, mail.calls, dialogs.shown};
}

// Ends just before the bracketed prefill, which each case appends.
const std::string kAsk = "ask E-mail | Zadejte e-mailovou adresu příjemce | ";
const std::string kWarning =
    "warning Zadaná adresa není platná - zadejte e-mailovou adresu ve tvaru user@example.com";

TEST(IsValidEmail, WantsAnAtSignAndADotAnywhere) {
  // Only the presence of both characters counts: ".@" passes, while "a@b" and a blank fail.
  for (const char* valid : {"a@b.cz", ".@", "@.", " a@b.c ", "x.y@z"}) EXPECT_TRUE(IsValidEmail(valid)) << valid;
  for (const char* invalid : {"", "a@b", "a.b", "ab", " "}) EXPECT_FALSE(IsValidEmail(invalid)) << invalid;
}

TEST(SendEmail, FillsTheMailObjectInOrderAndSendsWithTheComposeWindow) {
  // The recipient's outer blanks are trimmed but the copy's leading blank is kept. The second
  // CARBONCOPY row and OTHER are never read.
  const SendRun run = RunSend({{"RECIPIENT", "  a@b.cz  "},
                           {"CARBONCOPY", " c@d.cz"},
                           {"BLINDCARBONCOPY", "e@f.cz"},
                           {"SUBJECT", "Faktura 12"},
                           {"BODY", "Dobrý den"},
                           {"ATTACHMENT", "C:\\f.pdf"},
                           {"CARBONCOPY", "second@d.cz"},
                           {"OTHER", "x"}});
  EXPECT_EQ(run.outcome, TSendOutcome::Sent);
  EXPECT_EQ(run.mail, (Calls{"kind 1", "client 1", "clear", "recip 1 [a@b.cz] [a@b.cz]",
                             "recip 2 [ c@d.cz] [ c@d.cz]", "recip 3 [e@f.cz] [e@f.cz]",
                             "subject [Faktura 12]", "body [Dobrý den]", "plain", "attach [C:\\f.pdf]",
                             "send dialog"}));
  EXPECT_TRUE(run.dialogs.empty());
}

// A path cut to the field size may name another file: the mail object is
// told, so that it attaches nothing. Only the first ATTACHMENT row counts.
TEST(SendEmail, PassesOnThatTheAttachmentPathWasCut) {
  // In each run the attachment is the second-to-last mail call, just before the send. In the third
  // case the first ATTACHMENT row is uncut, so the cut flag of the later row is ignored.
  const std::string cut(255, 'a');
  const struct {
    std::vector<TParameterRow> rows;
    std::string attach;
  } cases[] = {
      {{{"RECIPIENT", "a@b.cz"}, {"ATTACHMENT", cut, true}}, "attach cut [" + cut + "]"},
      {{{"RECIPIENT", "a@b.cz"}, {"ATTACHMENT", cut, false}}, "attach [" + cut + "]"},
      {{{"RECIPIENT", "a@b.cz"}, {"ATTACHMENT", "C:\\f.pdf"}, {"ATTACHMENT", cut, true}}, "attach [C:\\f.pdf]"},
      // Blank as far as it was kept: the name came after the cut.
      {{{"RECIPIENT", "a@b.cz"}, {"ATTACHMENT", std::string(255, ' '), true}},
       "attach cut [" + std::string(255, ' ') + "]"},
  };
  for (const auto& c : cases) {
    const SendRun run = RunSend(c.rows);
    ASSERT_GE(run.mail.size(), 2u);
    EXPECT_EQ(run.mail[run.mail.size() - 2], c.attach);
    EXPECT_EQ(run.mail.back(), "send dialog");
  }
}

TEST(SendEmail, BlankCopiesAndAttachmentAddNothing) {
  // SUBJECT and BODY are passed even when empty, since SendEmail reads them with Find. Blank
  // copies and the blank attachment are dropped through NonBlank.
  const SendRun run = RunSend({{"RECIPIENT", "a@b.cz"},
                           {"CARBONCOPY", ""},
                           {"BLINDCARBONCOPY", "  "},
                           {"SUBJECT", ""},
                           {"BODY", ""},
                           {"ATTACHMENT", " \t"}});
  EXPECT_EQ(run.mail, (Calls{"kind 1", "client 1", "clear", "recip 1 [a@b.cz] [a@b.cz]", "subject []",
                             "body []", "plain", "send dialog"}));
}

// In case two, " a@b " is trimmed into the prefill. The invalid "x@y" brings the warning and is
// prefilled in the next question, where Cancel ends the step. In case four, the lower-case row
// name still matches RECIPIENT.
TEST(SendEmail, AsksForTheRecipientUntilItIsValidOrCancelled) {
  struct Case {
    std::vector<TParameterRow> rows;
    std::deque<std::optional<std::string>> answers;
    TSendOutcome outcome;
    Calls dialogs;
    std::string recipient;  // the To line, empty when nothing was added
  } cases[] = {
      {{}, {std::nullopt}, TSendOutcome::Cancelled, {kAsk + "[]"}, ""},
      {{{"RECIPIENT", " a@b "}},
       {"x@y", std::nullopt},
       TSendOutcome::Cancelled,
       {kAsk + "[a@b]", kWarning, kAsk + "[x@y]"},
       ""},
      // An entry is taken as typed; the mail object trims the address.
      {{}, {" a@b.c"}, TSendOutcome::Sent, {kAsk + "[]"}, "recip 1 [ a@b.c] [ a@b.c]"},
      {{{"recipient", "nobody"}},
       {"a@b", "a@b.cz"},
       TSendOutcome::Sent,
       {kAsk + "[nobody]", kWarning, kAsk + "[a@b]"},
       "recip 1 [a@b.cz] [a@b.cz]"},
  };
  for (const Case& c : cases) {
    const SendRun run = RunSend(c.rows, c.answers);
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.dialogs, c.dialogs);
    // A cancelled step stops before Clear, so only the client choice reaches the mail object.
    if (c.recipient.empty()) {
      EXPECT_EQ(run.mail, (Calls{"kind 1", "client 1"}));
    } else {
      // Index 3 is the To line, after kind, client and clear.
      ASSERT_GE(run.mail.size(), 4u);
      EXPECT_EQ(run.mail[3], c.recipient);
    }
  }
}

// A missing choice skips SetConnectKind, and row -1 skips SetSelectedClient. Clear follows right
// after whatever head was logged.
TEST(SendEmail, TakesTheClientChoiceAsThePageLeftIt) {
  struct Case {
    TClientSelection selection;
    Calls head;
  } cases[] = {
      {{TClientChoice::Automatic, 1}, {"kind 0", "client 0"}},
      {{TClientChoice::SelectedClient, 3}, {"kind 2", "client 2"}},
      {{std::nullopt, 2}, {"client 1"}},
      // No listed client: the selected client stays as the mail object has it.
      {{TClientChoice::SystemMapi, -1}, {"kind 1"}},
  };
  for (const Case& c : cases) {
    const SendRun run = RunSend({{"RECIPIENT", "a@b.cz"}}, {}, c.selection);
    EXPECT_EQ(run.outcome, TSendOutcome::Sent);
    const Calls head(run.mail.begin(), run.mail.begin() + static_cast<long>(c.head.size()));
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(run.mail[c.head.size()], "clear");
  }
}

// The error text is SendErrorText's head, the message and its tail, joined by carriage returns. A
// cancel inside the client returns false from Send, which gives Abandoned with no dialog.
TEST(SendEmail, ShowsAFailedHandOverInTheErrorBoxAndAnAbortNot) {
  const SendRun failed = RunSend({{"RECIPIENT", "a@b.cz"}}, {}, {TClientChoice::SystemMapi, 1}, 2,
                             "MAPI Error: (11) \"A specified attachment was not found\"");
  EXPECT_EQ(failed.outcome, TSendOutcome::Failed);
  EXPECT_EQ(failed.dialogs,
            (Calls{"error Při generování karty e-mailu došlo k následující chybě:\r"
                   "MAPI Error: (11) \"A specified attachment was not found\"\r\r"
                   "Zkontrolujte, zda je správně vybraný klient pro odesílání e-mailových zpráv."}));

  const SendRun abandoned = RunSend({{"RECIPIENT", "a@b.cz"}}, {}, {TClientChoice::SystemMapi, 1}, 1);
  EXPECT_EQ(abandoned.outcome, TSendOutcome::Abandoned);
  EXPECT_TRUE(abandoned.dialogs.empty());
}

}  // namespace
}  // namespace mailer
