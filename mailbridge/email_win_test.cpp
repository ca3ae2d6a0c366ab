// Sending through the recording test client under Wine: the record the
// client receives, the outcomes, and the temporary HTML body file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "mailbridge/client_call_guard.h"
#include "mailbridge/email.h"
#include "mailbridge/mcl_errors.h"
#include "mailbridge/mcl_file_utils.h"
#include "mailbridge/mcl_sys_info.h"
#include "testing/mapi/test_mail_clients.h"
#include "testing/processor_state.h"

namespace mailbridge {
namespace {

namespace tm = ::testing::mapi;

// The recording client registered as the only, default, client; a work
// folder of the test's own, which is also the current folder and, for HTML
// bodies, the temporary folder.
class EmailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tm::WriteRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows Messaging Subsystem",
                          "MAPI", "1");
    tm::RegisterMailClient("MclTestRecorder", "Záznamník", tm::RecordingClientPath());
    tm::SetDefaultMailClient("MclTestRecorder");

    dir_ = TempFolderPath() + "\\mcl_email_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(GetTickCount());
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
    GetCurrentDirectoryA(MAX_PATH, previousDir_);
    SetCurrentDirectoryA(dir_.c_str());
    Touch("příloha.txt");
  }
  void TearDown() override {
    SetCurrentDirectoryA(previousDir_);
    for (const std::string& f : files_) DeleteFileA(f.c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  std::string Touch(const std::string& name) {
    const std::string path = dir_ + "\\" + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    files_.push_back(path);
    return path;
  }
  void FillMessage(TMclEmail& mail) {
    mail.Recipients.AddRecipient("  a@b.cz  ", "", "", MAPI_TO);
    mail.Recipients.AddRecipient("c@d.cz", "Účetní", "", MAPI_CC);
    mail.Recipients.AddRecipient("e@f.cz", "", "", MAPI_BCC);
    mail.Subject = "Faktura 12 – příliš";
    mail.SetBody("Dobrý den,\r\nv příloze.");
    mail.Attachments = {"příloha.txt"};
  }
  std::string ExpectedSendRecord(const std::string& attachment) {
    return "MAPISendMail\n"
           "session: 0\n"
           "window: none\n"
           "flags: 0x00000009\n"
           "subject: \"Faktura 12 – příliš\"\n"
           "note: \"Dobrý den,<CR><LF>v příloze.<CR><LF>\"\n"
           "message type: (none)\n"
           "originator: (none)\n"
           "recipients: 3\n"
           "recipient 1: class 1, name \"a@b.cz\", address \"SMTP:a@b.cz\"\n"
           "recipient 2: class 2, name \"Účetní\", address \"SMTP:c@d.cz\"\n"
           "recipient 3: class 3, name \"e@f.cz\", address \"SMTP:e@f.cz\"\n"
           "files: 1\n"
           "file 1: position -1, path \"" + attachment + "\", name (none), present yes\n"
           "result: 0\n"
           "end\n";
  }

  tm::ScratchRegistry registry_;
  tm::RecordingSession recording_;
  std::string dir_;
  char previousDir_[MAX_PATH + 1] = {};
  std::vector<std::string> files_;
};

TEST_F(EmailTest, SendingThroughEachRouteGivesExactlyTheExpectedRecord) {
  for (TMclConnectKind kind : {ConnectSelectedClient, ConnectSystemMapi}) {
    SCOPED_TRACE(kind == ConnectSystemMapi ? "system library" : "selected client");
    tm::RecordingSession recording;
    TMclEmail mail;
    mail.SetConnectKind(kind);
    FillMessage(mail);
    EXPECT_TRUE(mail.Send(true));
    const std::string full = dir_ + "\\příloha.txt";
    EXPECT_EQ(recording.Record(), ExpectedSendRecord(full));
    EXPECT_EQ(mail.Attachments, std::vector<std::string>{full});  // full paths stay
    EXPECT_TRUE(mail.IsClientLoaded());  // kept for the next send
  }
}

TEST_F(EmailTest, OutcomesOfTheCall) {
  const struct {
    int clientResult;
    bool showDialog;
    bool noRecipients;
    bool missingAttachment;
    const char* error;  // nullptr: returns
    bool returns;
    bool called;
  } cases[] = {
      {1, true, false, false, nullptr, false, true},  // the user cancelled: no error
      {2, true, false, false, "MAPI Error: (2) \"General MAPI failure\"", false, true},
      {26, false, false, false, "MAPI Error: (26) \"Not supported\"", false, true},
      {0, true, false, true, "MAPI Error: (11) \"A specified attachment was not found\"", false, false},
      {0, false, true, false, "MAPI Error: (25) \"Invalid recipients\"", false, false},
      {0, true, true, false, nullptr, true, true},  // the user adds them in the compose window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.clientResult) + (c.error ? c.error : ""));
    tm::RecordingSession recording(c.clientResult);
    TMclEmail mail;
    mail.SetConnectKind(ConnectSelectedClient);
    FillMessage(mail);
    if (c.noRecipients) mail.Recipients.Clear();
    if (c.missingAttachment) mail.Attachments.push_back("chybí.pdf");
    if (c.error == nullptr) {
      EXPECT_EQ(mail.Send(c.showDialog), c.returns);
    } else {
      try {
        mail.Send(c.showDialog);
        ADD_FAILURE() << "no error";
      } catch (const EMclMapiError& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
    }
    const std::string record = recording.Record();
    EXPECT_EQ(!record.empty(), c.called) << record;
    // Failures before the call never load a library.
    EXPECT_EQ(mail.IsClientLoaded(), c.called);
    if (c.noRecipients && c.called) {
      EXPECT_NE(record.find("recipients: 0\n"), std::string::npos);
    }
    if (!c.showDialog && c.called) {
      EXPECT_NE(record.find("flags: 0x00000001\n"), std::string::npos);
    }
  }
}

// A client that writes through a null pointer: the call raises the
// platform's access violation, and the message object stays usable.
TEST_F(EmailTest, AClientThatCrashesRaisesAnAccessViolation) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "send");
    TMclEmail mail;
    FillMessage(mail);
    recording_.SetCrash(true);
    try {
      mail.SendOrSave(save, true);
      ADD_FAILURE() << "no error";
    } catch (const EAccessViolation& e) {
      EXPECT_EQ(e.ExceptionCode(), static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
      EXPECT_EQ(e.Message().rfind("Access violation at address ", 0), 0u) << e.Message();
      EXPECT_NE(e.Message().find(" in module 'mcl_recording_client.dll'. Write of address 00000000"),
                std::string::npos)
          << e.Message();
    }
    EXPECT_NE(recording_.Record().find("result: crash\n"), std::string::npos);
    recording_.SetCrash(false);
    EXPECT_TRUE(mail.SendOrSave(save, true));
  }
}

// Handles this thread's messages for a while, as the program's own loop
// does after a call.
void RunMessageLoopFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// A client that leaves a window or a timer of its own on the calling thread,
// or its procedure in place of our window's, and then fails or crashes:
// once the call is over none of its code runs from this thread's messages
// (its procedures would crash), our window is there with its own procedure,
// and the library stays loaded for the next message. A request to quit it
// left in the queue is gone: the loops after the call (the error box's
// among them) would end at once. Through the system library too, which
// loads the client itself.
TEST_F(EmailTest, NothingAClientLeftOnTheThreadRunsAfterTheCall) {
  const struct {
    const char* leftovers;
    TMclConnectKind kind;
  } cases[] = {
      {"window", ConnectSelectedClient},
      {"message window", ConnectSelectedClient},
      {"timer", ConnectSelectedClient},
      {"parent subclassed", ConnectSelectedClient},
      {"window,message window,timer,parent subclassed", ConnectSelectedClient},
      {"window,message window,timer,parent subclassed", ConnectSystemMapi},
      {"quit", ConnectSelectedClient},
      {"window,quit", ConnectSystemMapi},
  };
  const HWND parent = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  const LONG_PTR parentProc = GetWindowLongPtrW(parent, GWLP_WNDPROC);
  for (const auto& c : cases) {
    for (const bool crash : {false, true}) {
      SCOPED_TRACE(std::string(c.leftovers) + (crash ? ", crash" : ", error 2") +
                   (c.kind == ConnectSystemMapi ? ", system library" : ""));
      tm::RecordingSession recording(2);
      recording.SetLeftovers(c.leftovers);
      recording.SetCrash(crash);
      TMclEmail mail;
      mail.SetConnectKind(c.kind);
      mail.ParentWindow = parent;
      mail.ParentWindowSet = true;
      FillMessage(mail);
      try {
        mail.Send(true);
        ADD_FAILURE() << "no error";
      } catch (const EAccessViolation& e) {
        EXPECT_TRUE(crash) << e.Message();
      } catch (const EMclMapiError& e) {
        EXPECT_FALSE(crash);
        EXPECT_EQ(e.Message(), "MAPI Error: (2) \"General MAPI failure\"");
      }
      MSG quit;
      EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
      RunMessageLoopFor(300);
      const std::string record = recording.Record();
      EXPECT_EQ(record.find("WindowProc"), std::string::npos) << record;
      EXPECT_EQ(record.find("TimerProc"), std::string::npos) << record;
      EXPECT_NE(record.find(crash ? "result: crash\n" : "result: 2\n"), std::string::npos) << record;
      EXPECT_NE(record.find("window: present\n"), std::string::npos) << record;
      EXPECT_TRUE(IsWindow(parent));
      EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), parentProc);
      recording.SetLeftovers("");
      recording.SetCrash(false);
      recording.SetResult(0);
      EXPECT_TRUE(mail.Send(true));
    }
  }
  DestroyWindow(parent);
}

// A client that returns, successfully or not, with the direction flag set or
// values left on the floating-point stack: the program's string copies and
// arithmetic right after the call come out as ever.
TEST_F(EmailTest, AfterTheCallStringsCopyForwardsAndArithmeticIsExact) {
  for (const char* leftovers : {"direction flag", "floating-point stack", "direction flag,floating-point stack"}) {
    for (const int result : {0, 2}) {
      SCOPED_TRACE(std::string(leftovers) + ", result " + std::to_string(result));
      tm::RecordingSession recording(result);
      recording.SetLeftovers(leftovers);
      TMclEmail mail;
      mail.SetConnectKind(ConnectSelectedClient);
      FillMessage(mail);
      std::string error;
      bool sent = false;
      try {
        sent = mail.Send(true);
      } catch (const EMclMapiError& e) {
        error = e.Message();
      }
      const bool backwards = ::testing::DirectionFlagSet();
      const double third = ::testing::OneThird();
      EXPECT_FALSE(backwards);
      EXPECT_EQ(third, 1.0 / 3.0);
      EXPECT_EQ(sent, result == 0);
      EXPECT_EQ(error, result == 0 ? "" : "MAPI Error: (2) \"General MAPI failure\"");
      EXPECT_NE(recording.Record().find("result: " + std::to_string(result) + "\n"), std::string::npos);
    }
  }
}

TEST_F(EmailTest, SaveHandsBackTheMessageIdentifier) {
  TMclEmail mail;
  mail.SetConnectKind(ConnectSelectedClient);
  FillMessage(mail);
  mail.MessageId = "předchozí";
  EXPECT_TRUE(mail.SendOrSave(true, false));
  EXPECT_EQ(mail.MessageId, "MclRecorded-1");
  const std::string record = recording_.Record();
  EXPECT_EQ(record.rfind("MAPISaveMail\n", 0), 0u) << record;
  EXPECT_NE(record.find("message id: \"předchozí\"\n"), std::string::npos) << record;
}

TEST(EmailNoClient, NothingUsableIsReportedBeforeAnythingElse) {
  tm::ScratchRegistry registry;
  tm::RegisterMailClient("MclTestPartial", "Částečný", tm::PartialClientPath());
  TMclEmail mail;
  mail.Recipients.AddRecipient("a@b.cz", "", "", MAPI_TO);
  mail.Attachments = {"chybí.pdf"};
  try {
    mail.Send(true);
    ADD_FAILURE() << "sent";
  } catch (const EMclMapiError& e) {
    EXPECT_EQ(e.Message(), "No Simple MAPI client installed, cannot send the message");
    EXPECT_EQ(e.ErrorCode(), 0);
  }
}

// HTML bodies travel as a temporary first attachment in the temporary folder.
class EmailHtmlTest : public EmailTest {
 protected:
  void SetUp() override {
    EmailTest::SetUp();
    GetEnvironmentVariableA("TMP", previousTmp_, MAX_PATH);
    SetEnvironmentVariableA("TMP", dir_.c_str());
    ASSERT_EQ(TempFolderPath(), dir_);
    Touch("MclMapi.htm");  // taken: the body goes into MclMapiTemp1.htm
  }
  void TearDown() override {
    SetEnvironmentVariableA("TMP", previousTmp_);
    EmailTest::TearDown();
  }
  char previousTmp_[MAX_PATH + 1] = {};
};

TEST_F(EmailHtmlTest, BodyFileIsFirstAttachmentDuringTheCallAndGoneAfterwards) {
  const std::string temp = dir_ + "\\MclMapiTemp1.htm";
  const std::string full = dir_ + "\\příloha.txt";
  for (int result : {0, 2}) {
    SCOPED_TRACE(result);
    tm::RecordingSession recording(result);
    TMclEmail mail;
    mail.SetConnectKind(ConnectSelectedClient);
    FillMessage(mail);
    mail.BodyIsHtml = true;
    mail.SetBody("<p>Dobrý den</p>");
    if (result == 0) {
      EXPECT_TRUE(mail.Send(true));
    } else {
      EXPECT_THROW(mail.Send(true), EMclMapiError);
    }
    const std::string record = recording.Record();
    EXPECT_NE(record.find("note: (none)\n"), std::string::npos) << record;
    EXPECT_NE(record.find("files: 2\nfile 1: position -1, path \"" + temp +
                          "\", name (none), present yes\nfile 2: position -1, path \"" + full + "\""),
              std::string::npos)
        << record;
    EXPECT_FALSE(FileOrFolderFound(temp));
    EXPECT_EQ(mail.Attachments, std::vector<std::string>{full});
  }
}

TEST_F(EmailHtmlTest, AFailedBodyWriteLeavesNothingBehind) {
  const std::string missing = dir_ + "\\chybějící-složka";
  SetEnvironmentVariableA("TMP", missing.c_str());
  TMclEmail mail;
  mail.SetConnectKind(ConnectSelectedClient);
  FillMessage(mail);
  mail.BodyIsHtml = true;
  mail.SetBody("<p>x</p>");
  EXPECT_THROW(mail.Send(true), fw::EFCreateError);
  EXPECT_EQ(mail.Attachments, std::vector<std::string>{"příloha.txt"});
  EXPECT_TRUE(recording_.Record().empty());
  EXPECT_FALSE(mail.IsClientLoaded());
}

}  // namespace
}  // namespace mailbridge
