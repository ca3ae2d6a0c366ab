// Vamblo end to end under Wine: the real program, started with a literal
// command line from its own folder, hands its e-mail to the recording test
// mail client (registered as the default client), and its windows are driven
// from outside by the UI driver.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "testing/drives/small_drives.h"
#include "testing/mapi/test_mail_clients.h"
#include "testing/uidriver/driver_client.h"

namespace {

constexpr DWORD kExitTimeoutMs = 20000;
const std::string kSettingsTitle = "Pracuji... - ver. 1.02";
const std::string kRecorderName = "Mcl Test Recorder";

// A folder of its own per test with a copy of vamblo.exe, so that each test
// has its own vamblo.ini.
class VambloRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = testing::WinePath(VAMBLO_E2E_DIR) + "\\" + info->name() + "\\";
    CreateDirectoryA(testing::WinePath(VAMBLO_E2E_DIR).c_str(), nullptr);
    CreateDirectoryA(folder_.c_str(), nullptr);
    DeleteFileA((folder_ + "vamblo.ini").c_str());
    RemoveDirectoryA((folder_ + "vamblo.ini").c_str());
    ASSERT_TRUE(CopyFileA(testing::WinePath(VAMBLO_EXE).c_str(), Exe().c_str(), FALSE));
  }

  std::string Exe() const { return folder_ + "vamblo.exe"; }

  // Starts vamblo.exe with the arguments written exactly as given after it.
  std::unique_ptr<testing::TTestProcess> Start(const std::string& arguments) {
    std::string line = testing::QuoteArgument(Exe());
    if (!arguments.empty()) line += " " + arguments;
    return std::make_unique<testing::TTestProcess>(line, folder_);
  }

  // Starts vamblo.exe with a wide command line: arguments may hold
  // characters the ANSI code page lacks.
  std::unique_ptr<testing::TTestProcess> StartWide(const std::wstring& arguments) {
    return std::make_unique<testing::TTestProcess>(L"\"" + Wide(Exe()) + L"\" " + arguments, folder_);
  }

  static std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                        wide.data(), static_cast<int>(wide.size()))));
    return wide;
  }

  // Runs to the end without any window to answer; returns the exit code.
  DWORD RunToEnd(const std::string& arguments) {
    auto app = Start(arguments);
    DWORD code = 99;
    EXPECT_TRUE(app->WaitExit(kExitTimeoutMs, &code)) << "vamblo.exe did not end by itself";
    return code;
  }

  std::string IniText() const { return testing::mapi::ReadFileBytes(folder_ + "vamblo.ini"); }

  // The 0-based row of the client grid that shows `client`; -1 when none.
  static int GridRowOf(const testing::TUiDriver& ui, const std::string& client) {
    const std::string rows = ui.Rows(kSettingsTitle, "name:grEmailKlient");
    int row = -1;
    std::size_t start = rows.find('\n');  // after the titles line
    while (start != std::string::npos) {
      ++row;
      std::size_t end = rows.find('\n', start + 1);
      std::string line = rows.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
      if (!line.empty() && line[0] == '*') line.erase(0, 1);
      if (line.rfind(client + "\t", 0) == 0) return row;
      start = end;
    }
    return -1;
  }

  std::string folder_;  // Windows path, with a trailing backslash
  testing::mapi::RecordingSession recording_;
};

TEST_F(VambloRun, HandsTheCommandLinesMessageToTheClient) {
  const std::string attachment = folder_ + "faktura 12.pdf";
  const HANDLE file = CreateFileA(attachment.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  EXPECT_EQ(RunToEnd("\"?RECIPIENT=a@b.cz?RECIPIENT\" \"?SUBJECT=Faktura\" \"12?SUBJECT\" "
                     "\"?BODY=Dobrý den?BODY\" \"?ATTACHMENT=" + attachment + "?ATTACHMENT\""),
            0u);
  EXPECT_EQ(recording_.Record(),
            "MAPISendMail\n"
            "session: 0\n"
            "window: present\n"
            "flags: 0x00000009\n"
            "subject: \"Faktura 12\"\n"
            "note: \"Dobrý den<CR><LF>\"\n"
            "message type: (none)\n"
            "originator: (none)\n"
            "recipients: 1\n"
            "recipient 1: class 1, name \"a@b.cz\", address \"SMTP:a@b.cz\"\n"
            "files: 1\n"
            "file 1: position -1, path \"" + attachment + "\", name (none), present yes\n"
            "result: 0\n"
            "end\n");
}

TEST_F(VambloRun, SendsWhenTheCallerPassesEmptyCopiesAndAttachment) {
  EXPECT_EQ(RunToEnd("\"?RECIPIENT= a@b.cz ?RECIPIENT\" ?CARBONCOPY=?CARBONCOPY \"?BLINDCARBONCOPY= ?BLINDCARBONCOPY\" "
                     "?SUBJECT=?SUBJECT ?ATTACHMENT=?ATTACHMENT"),
            0u);
  const std::string record = recording_.Record();
  EXPECT_NE(record.find("recipients: 1\nrecipient 1: class 1, name \"a@b.cz\", address \"SMTP:a@b.cz\"\n"
                        "files: 0\n"),
            std::string::npos)
      << record;
  EXPECT_NE(record.find("result: 0\n"), std::string::npos) << record;
}

TEST_F(VambloRun, AsksForAMissingRecipientAndEndsOnCancel) {
  auto app = Start("?SUBJECT=x?SUBJECT");
  const testing::TUiDriver ui(app->Pid());
  ASSERT_TRUE(ui.Wait("E-mail"));
  EXPECT_EQ(ui.Text("E-mail", "class:Edit:1"), "");
  ASSERT_TRUE(ui.Type("E-mail", "class:Edit:1", "a@b"));
  ASSERT_TRUE(ui.Click("E-mail", "OK"));
  ASSERT_TRUE(ui.Wait("Warning"));
  EXPECT_EQ(ui.Text("Warning", "name:Message"),
            "Zadaná adresa není platná - zadejte e-mailovou adresu ve tvaru user@example.com");
  ASSERT_TRUE(ui.Run({"answer", "Warning", "OK"}).Ok());
  ASSERT_TRUE(ui.Wait("E-mail"));
  EXPECT_EQ(ui.Text("E-mail", "class:Edit:1"), "a@b");
  ASSERT_TRUE(ui.Click("E-mail", "Cancel"));
  DWORD code = 99;
  ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(recording_.Record(), "");
}

// A missing file, a wildcard name that matches a present file, and paths
// longer than the parameter table holds, whose start names a present file
// or is blank: none is a file to attach.
TEST_F(VambloRun, ShowsAMissingAttachmentInTheErrorBox) {
  const std::string cutToOther = folder_ + std::string(255 - folder_.size(), 'f');
  for (const std::string& present : {folder_ + "faktura.pdf", cutToOther}) {
    const HANDLE file = CreateFileA(present.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  for (const std::string& attachment :
       {folder_ + "chybí.pdf", folder_ + "*.pdf", cutToOther + "x.pdf", std::string(255, ' ') + folder_ + "x.pdf"}) {
    SCOPED_TRACE(attachment);
    auto app = Start("\"?RECIPIENT=a@b.cz?RECIPIENT\" \"?ATTACHMENT=" + attachment + "?ATTACHMENT\"");
    const testing::TUiDriver ui(app->Pid());
    ASSERT_TRUE(ui.Wait("Error"));
    // The box shows each carriage return of the text as a line break (the
    // driver reads lines back joined by LF).
    EXPECT_EQ(ui.Text("Error", "name:Message"),
              "Při generování karty e-mailu došlo k následující chybě:\n"
              "MAPI Error: (11) \"A specified attachment was not found\"\n\n"
              "Zkontrolujte, zda je správně vybraný klient pro odesílání e-mailových zpráv.");
    ASSERT_TRUE(ui.Run({"answer", "Error", "OK"}).Ok());
    DWORD code = 99;
    ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(recording_.Record(), "");
  }
  DeleteFileA(cutToOther.c_str());
}

// A character 1250 lacks stays inside its value as "?": it never becomes
// the question mark of a marker, not even before the name of its own pair.
TEST_F(VambloRun, CharactersTheCodePageLacksStayInsideTheirValue) {
  auto app = StartWide(L"\"?RECIPIENT=a@b.cz?RECIPIENT\" \"?SUBJECT=Cena \u0416 100 K\u010D?SUBJECT\" "
                       L"\"?BODY=Cen\u00EDk \u2193Body p\u0159\u00EDlohy?BODY\" ?CARBONCOPY=c@d.cz?CARBONCOPY");
  DWORD code = 99;
  ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
  EXPECT_EQ(code, 0u);
  const std::string record = recording_.Record();
  EXPECT_NE(record.find("subject: \"Cena ? 100 Kč\"\nnote: \"Ceník ?Body přílohy<CR><LF>\"\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find("recipient 2: class 2, name \"c@d.cz\", address \"SMTP:c@d.cz\"\n"), std::string::npos)
      << record;
}

// A relative attachment reaches the client with its full path, also when
// that passes MAX_PATH.
TEST_F(VambloRun, ARelativeAttachmentGoesWithItsFullPathPastMaxPath) {
  const std::string relative = std::string(230, 'q') + ".pdf";
  const std::string full = folder_ + relative;
  ASSERT_GT(full.size(), static_cast<size_t>(MAX_PATH));
  const std::wstring longName = L"\\\\?\\" + Wide(full);
  const HANDLE file = CreateFileW(longName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(RunToEnd("\"?RECIPIENT=a@b.cz?RECIPIENT\" \"?ATTACHMENT=" + relative + "?ATTACHMENT\""), 0u);
  const std::string record = recording_.Record();
  EXPECT_NE(record.find("file 1: position -1, path \"" + full + "\""), std::string::npos) << record;
  DeleteFileW(longName.c_str());
}

// A client that writes through a null pointer: the access violation is shown
// in the error box, and the program ends as after any other error.
TEST_F(VambloRun, AClientThatCrashesIsShownInTheErrorBox) {
  recording_.SetCrash(true);
  auto app = Start("?RECIPIENT=a@b.cz?RECIPIENT");
  const testing::TUiDriver ui(app->Pid());
  ASSERT_TRUE(ui.Wait("Error"));
  const std::string text = ui.Text("Error", "name:Message");
  const std::string head = "Při generování karty e-mailu došlo k následující chybě:\nAccess violation at address ";
  const std::string tail =
      " in module 'mcl_recording_client.dll'. Write of address 00000000\n\n"
      "Zkontrolujte, zda je správně vybraný klient pro odesílání e-mailových zpráv.";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  EXPECT_EQ(text.size() > tail.size() ? text.substr(text.size() - tail.size()) : text, tail) << text;
  ASSERT_TRUE(ui.Run({"answer", "Error", "OK"}).Ok());
  DWORD code = 99;
  ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_NE(recording_.Record().find("result: crash\n"), std::string::npos);
}

// A client that leaves behind windows and a timer of its own on Vamblo's
// thread, its procedure in place of Vamblo's window's, the processor's
// direction flag set, values on its floating-point stack or a request to
// quit in the queue, and fails or crashes: the error box shows the call's
// outcome in full and stays until answered while none of the client's code
// runs any more, and the program ends with 0.
TEST_F(VambloRun, NothingAClientLeavesBehindEndsTheProgramOrChangesTheErrorText) {
  const std::string head = "Při generování karty e-mailu došlo k následující chybě:\n";
  const std::string tail = "\n\nZkontrolujte, zda je správně vybraný klient pro odesílání e-mailových zpráv.";
  const struct {
    const char* leftovers;
    bool crash;
  } cases[] = {
      {"window,message window,timer,parent subclassed", false},
      {"window,message window,timer,parent subclassed", true},
      {"direction flag", false},
      {"floating-point stack", false},
      {"quit", false},
      {"window,quit", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.leftovers) + (c.crash ? ", crash" : ", error 2"));
    testing::mapi::RecordingSession recording(2);
    recording.SetLeftovers(c.leftovers);
    recording.SetCrash(c.crash);
    auto app = Start("?RECIPIENT=a@b.cz?RECIPIENT");
    const testing::TUiDriver ui(app->Pid());
    ASSERT_TRUE(ui.Wait("Error"));
    // Time for the client's timers to come due many times over.
    Sleep(500);
    const std::string text = ui.Text("Error", "name:Message");
    if (c.crash) {
      const std::string module = " in module 'mcl_recording_client.dll'. Write of address 00000000";
      EXPECT_EQ(text.rfind(head + "Access violation at address ", 0), 0u) << text;
      EXPECT_NE(text.find(module + tail), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, head + "MAPI Error: (2) \"General MAPI failure\"" + tail);
    }
    ASSERT_TRUE(ui.Run({"answer", "Error", "OK"}).Ok());
    DWORD code = 99;
    ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
    const std::string record = recording.Record();
    EXPECT_EQ(record.find("WindowProc"), std::string::npos) << record;
    EXPECT_EQ(record.find("TimerProc"), std::string::npos) << record;
  }
}

// A client that chains a procedure of its own to Vamblo's window through
// the common controls' SetWindowSubclass (the window's procedure stays
// theirs, so nothing after the call sees the client's code in it), posts
// that window a message, which the procedure answers by writing through a
// null pointer, and fails. The fault comes from the error box's loop: the
// box still shows the call's failure and stays until answered, the
// client's code runs that once only, and the program ends with 0.
TEST_F(VambloRun, AFaultOfAProcedureAClientChainedToVamblosWindowLeavesTheErrorBoxAndTheProgramEndsWithZero) {
  testing::mapi::RecordingSession recording(2);
  recording.SetLeftovers("comctl subclass");
  auto app = Start("?RECIPIENT=a@b.cz?RECIPIENT");
  const testing::TUiDriver ui(app->Pid());
  ASSERT_TRUE(ui.Wait("Error"));
  Sleep(500);
  EXPECT_EQ(ui.Text("Error", "name:Message"),
            "Při generování karty e-mailu došlo k následující chybě:\nMAPI Error: (2) \"General MAPI failure\""
            "\n\nZkontrolujte, zda je správně vybraný klient pro odesílání e-mailových zpráv.");
  ASSERT_TRUE(ui.Run({"answer", "Error", "OK"}).Ok());
  DWORD code = 99;
  ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
  EXPECT_EQ(code, 0u);
  const std::string record = recording.Record();
  const std::size_t first = record.find("WindowProc");
  EXPECT_NE(first, std::string::npos) << record;
  EXPECT_EQ(record.find("WindowProc", first + 1), std::string::npos) << record;
}

TEST_F(VambloRun, EndsQuietlyWhenTheUserAbortsInTheClient) {
  recording_.SetResult(1);
  EXPECT_EQ(RunToEnd("?RECIPIENT=a@b.cz?RECIPIENT"), 0u);
  EXPECT_NE(recording_.Record().find("result: 1\n"), std::string::npos);
}

TEST_F(VambloRun, SettingsPageKeepsTheChosenClientInVambloIni) {
  {
    auto app = Start("");
    const testing::TUiDriver ui(app->Pid());
    ASSERT_TRUE(ui.Wait(kSettingsTitle));
    EXPECT_TRUE(ui.WaitState(kSettingsTitle, "name:rbMapiRadioBtn", "checked"));
    EXPECT_TRUE(ui.WaitState(kSettingsTitle, "name:grEmailKlient", "disabled"));
    ASSERT_TRUE(ui.Check(kSettingsTitle, "použít vybraný"));
    EXPECT_TRUE(ui.WaitState(kSettingsTitle, "name:grEmailKlient", "enabled"));
    const int row = GridRowOf(ui, kRecorderName);
    ASSERT_GE(row, 0) << ui.Rows(kSettingsTitle, "name:grEmailKlient");
    ASSERT_TRUE(ui.SelectRow(kSettingsTitle, "name:grEmailKlient", row));
    ASSERT_TRUE(ui.Click(kSettingsTitle, "Uložit"));
    DWORD code = 99;
    ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
  }
  const std::string ini = IniText();
  EXPECT_NE(ini.find("[MAIN]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ClientType=3"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ClientDirectName=" + kRecorderName), std::string::npos) << ini;

  auto app = Start("");
  const testing::TUiDriver ui(app->Pid());
  ASSERT_TRUE(ui.Wait(kSettingsTitle));
  EXPECT_TRUE(ui.WaitState(kSettingsTitle, "name:rbDirectRadioBtn", "checked"));
  EXPECT_TRUE(ui.WaitState(kSettingsTitle, "name:grEmailKlient", "enabled"));
  const std::string rows = ui.Rows(kSettingsTitle, "name:grEmailKlient");
  EXPECT_NE(rows.find("\n*" + kRecorderName + "\t"), std::string::npos) << rows;
  ASSERT_TRUE(ui.Click(kSettingsTitle, "Storno"));
  DWORD code = 99;
  ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
  EXPECT_EQ(code, 0u);
}

// Real clicks on the grid: a click on a row chooses its client, a click
// below the rows changes nothing, and Uložit saves the client shown chosen.
TEST_F(VambloRun, MouseClickBelowTheRowsKeepsTheChosenClientThatUlozitSaves) {
  auto app = Start("");
  const testing::TUiDriver ui(app->Pid());
  ASSERT_TRUE(ui.Wait(kSettingsTitle));
  ASSERT_TRUE(ui.Check(kSettingsTitle, "použít vybraný"));
  ASSERT_TRUE(ui.WaitState(kSettingsTitle, "name:grEmailKlient", "enabled"));
  const std::string before = ui.Rows(kSettingsTitle, "name:grEmailKlient");
  const int rows = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  ASSERT_GE(rows, 2) << before;
  ASSERT_TRUE(ui.MouseClickRow(kSettingsTitle, "name:grEmailKlient", 1));
  ASSERT_TRUE(ui.MouseClickRow(kSettingsTitle, "name:grEmailKlient", rows));
  // Input is handled in order: once Tab has reached Uložit, both clicks have
  // been handled.
  ASSERT_TRUE(ui.Press(kSettingsTitle, "tab"));
  ASSERT_TRUE(ui.WaitState(kSettingsTitle, "name:btnUlozit", "focused")) << ui.List(kSettingsTitle);
  const std::string shown = ui.Rows(kSettingsTitle, "name:grEmailKlient");
  const std::size_t mark = shown.find("\n*");
  ASSERT_NE(mark, std::string::npos) << shown;
  const std::string chosen = shown.substr(mark + 2, shown.find('\t', mark) - mark - 2);
  EXPECT_EQ(GridRowOf(ui, chosen), 1) << shown;
  ASSERT_TRUE(ui.Press(kSettingsTitle, "space"));
  DWORD code = 99;
  ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
  EXPECT_EQ(code, 0u);
  const std::string ini = IniText();
  EXPECT_NE(ini.find("ClientDirectName=" + chosen + "\r\n"), std::string::npos) << ini;
}

// The client choice is one tab stop, on its checked button: Tab never lands
// on another choice, and Space there leaves the choice as it is.
TEST_F(VambloRun, KeyboardReachesTheClientChoiceOnlyOnItsCheckedButton) {
  struct Case {
    const char* clientType;
    const char* checked;
    std::vector<std::string> round;  // what Tab visits from the first focus on
  } cases[] = {
      {"3", "name:rbDirectRadioBtn",
       {"name:grEmailKlient", "name:btnUlozit", "name:btnStorno", "name:rbDirectRadioBtn"}},
      {"1", "name:rbAutomaticRadioBtn", {"name:btnUlozit", "name:btnStorno", "name:rbAutomaticRadioBtn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ClientType=") + c.clientType);
    {
      std::ofstream ini(folder_ + "vamblo.ini", std::ios::binary | std::ios::trunc);
      ini << "[MAIN]\r\nClientType=" << c.clientType << "\r\n";
    }
    auto app = Start("");
    const testing::TUiDriver ui(app->Pid());
    ASSERT_TRUE(ui.Wait(kSettingsTitle));
    ASSERT_TRUE(ui.WaitState(kSettingsTitle, c.checked, "checked"));
    EXPECT_TRUE(ui.WaitState(kSettingsTitle, c.checked, "focused")) << ui.List(kSettingsTitle);
    const std::string list = ui.List(kSettingsTitle);
    for (const char* radio : {"rbAutomaticRadioBtn", "rbMapiRadioBtn", "rbDirectRadioBtn"}) {
      const std::size_t at = list.find("\t" + std::string(radio) + "\t");
      ASSERT_NE(at, std::string::npos) << list;
      const std::string line = list.substr(at, list.find('\n', at) - at);
      EXPECT_EQ(line.find(" tabstop") != std::string::npos, "name:" + std::string(radio) == c.checked) << line;
    }
    for (const std::string& next : c.round) {
      ASSERT_TRUE(ui.Key(kSettingsTitle, "tab"));
      EXPECT_TRUE(ui.WaitState(kSettingsTitle, next, "focused")) << next << "\n" << ui.List(kSettingsTitle);
    }
    ASSERT_TRUE(ui.Key(kSettingsTitle, "space"));
    ASSERT_TRUE(ui.Key(kSettingsTitle, "tab"));
    ASSERT_TRUE(ui.WaitState(kSettingsTitle, c.round.front(), "focused"));
    EXPECT_TRUE(ui.WaitState(kSettingsTitle, c.checked, "checked"));
    ASSERT_TRUE(ui.Click(kSettingsTitle, "Storno"));
    DWORD code = 99;
    ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
  }
}

// An arrow key that moves the focus within the client choice chooses the
// button it reaches, with its click (the grid follows), and the tab stop
// goes with it; a keyboard user then tabs to Uložit and saves that choice.
TEST_F(VambloRun, KeyboardArrowsChooseTheClientAndUlozitSavesIt) {
  struct Case {
    const char* clientType;         // in vamblo.ini; nullptr: no file
    std::vector<std::string> keys;  // pressed on the checked button
    const char* checked;            // the button checked and focused afterwards
    bool gridEnabled;
    const char* saved;              // ClientType that Uložit writes
  } cases[] = {
      {nullptr, {"down"}, "rbDirectRadioBtn", true, "3"},
      {nullptr, {"up"}, "rbAutomaticRadioBtn", false, "1"},
      {"3", {"up"}, "rbMapiRadioBtn", false, "2"},
      {"3", {"up", "up"}, "rbAutomaticRadioBtn", false, "1"},
      {"1", {"down", "down"}, "rbDirectRadioBtn", true, "3"},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& key : c.keys) keys += key + " ";
    SCOPED_TRACE(std::string("ClientType=") + (c.clientType ? c.clientType : "(none)") + ", keys " + keys);
    DeleteFileA((folder_ + "vamblo.ini").c_str());
    if (c.clientType) {
      std::ofstream ini(folder_ + "vamblo.ini", std::ios::binary | std::ios::trunc);
      ini << "[MAIN]\r\nClientType=" << c.clientType << "\r\n";
    }
    auto app = Start("");
    const testing::TUiDriver ui(app->Pid());
    ASSERT_TRUE(ui.Wait(kSettingsTitle));
    const std::string checked = "name:" + std::string(c.checked);
    for (const std::string& key : c.keys) ASSERT_TRUE(ui.Press(kSettingsTitle, key));
    EXPECT_TRUE(ui.WaitState(kSettingsTitle, checked, "checked")) << ui.List(kSettingsTitle);
    EXPECT_TRUE(ui.WaitState(kSettingsTitle, checked, "focused")) << ui.List(kSettingsTitle);
    EXPECT_TRUE(ui.WaitState(kSettingsTitle, "name:grEmailKlient", c.gridEnabled ? "enabled" : "disabled"));
    const std::string list = ui.List(kSettingsTitle);
    for (const char* radio : {"rbAutomaticRadioBtn", "rbMapiRadioBtn", "rbDirectRadioBtn"}) {
      const std::size_t at = list.find("\t" + std::string(radio) + "\t");
      ASSERT_NE(at, std::string::npos) << list;
      const std::string line = list.substr(at, list.find('\n', at) - at);
      const bool chosen = std::string(radio) == c.checked;
      EXPECT_EQ(line.find(" checked") != std::string::npos, chosen) << line;
      EXPECT_EQ(line.find(" tabstop") != std::string::npos, chosen) << line;
    }
    // Tab leaves the choice (through the grid when it is enabled) for Uložit.
    for (int tab = 0; tab < (c.gridEnabled ? 2 : 1); ++tab) ASSERT_TRUE(ui.Press(kSettingsTitle, "tab"));
    ASSERT_TRUE(ui.WaitState(kSettingsTitle, "name:btnUlozit", "focused")) << ui.List(kSettingsTitle);
    ASSERT_TRUE(ui.Press(kSettingsTitle, "space"));
    DWORD code = 99;
    ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
    const std::string ini = IniText();
    EXPECT_NE(ini.find(std::string("ClientType=") + c.saved + "\r\n"), std::string::npos) << ini;
  }
}

TEST_F(VambloRun, ReportsSettingsThatCannotBeWritten) {
  // A folder in the file's place: the profile functions cannot write it.
  ASSERT_TRUE(CreateDirectoryA((folder_ + "vamblo.ini").c_str(), nullptr));
  auto app = Start("");
  const testing::TUiDriver ui(app->Pid());
  ASSERT_TRUE(ui.Wait(kSettingsTitle));
  ASSERT_TRUE(ui.Click(kSettingsTitle, "Uložit"));
  // The application's error box, captioned with the program file's name.
  ASSERT_TRUE(ui.Wait("vamblo")) << "no error box";
  ASSERT_TRUE(ui.Run({"answer", "vamblo", "OK"}).Ok());
  // Not saved, so not ended: the user may choose again or cancel.
  ASSERT_TRUE(ui.Wait(kSettingsTitle));
  ASSERT_TRUE(ui.Click(kSettingsTitle, "Storno"));
  DWORD code = 99;
  ASSERT_TRUE(app->WaitExit(kExitTimeoutMs, &code));
  EXPECT_EQ(code, 0u);
  RemoveDirectoryA((folder_ + "vamblo.ini").c_str());
}

// Vamblo's own folder on a small drive that refuses the settings file
// (testing/drives): "Uložit" shows the error, the window stays, and
// vamblo.ini keeps the user's notes.
TEST(VambloOnSmallDrives, SettingsTheDriveRefusesAreReportedAndTheFileKept) {
  SKIP_WITHOUT_SMALL_DRIVES();
  namespace drives = testing::drives;
  const std::string fullIni = drives::NotesFile(8192);
  const std::string fullFolder = drives::FullDrive();
  ASSERT_TRUE(CopyFileA(testing::WinePath(VAMBLO_EXE).c_str(), (fullFolder + "vamblo.exe").c_str(), FALSE));
  std::ofstream(fullFolder + "vamblo.ini", std::ios::binary) << fullIni;

  for (const std::string& folder : {fullFolder, drives::ReadOnlyDrive()}) {
    SCOPED_TRACE(folder);
    const std::string ini = folder + "vamblo.ini";
    const std::string before = testing::mapi::ReadFileBytes(ini);
    ASSERT_FALSE(before.empty()) << ini;
    const drives::TFilledDrive filled;
    testing::TTestProcess app(testing::QuoteArgument(folder + "vamblo.exe"), folder);
    const testing::TUiDriver ui(app.Pid());
    ASSERT_TRUE(ui.Wait(kSettingsTitle));
    ASSERT_TRUE(ui.Click(kSettingsTitle, "Uložit"));
    ASSERT_TRUE(ui.Wait("vamblo")) << "no error box";
    EXPECT_NE(ui.List("vamblo").find("Unable to write to " + ini), std::string::npos) << ui.List("vamblo");
    ASSERT_TRUE(ui.Run({"answer", "vamblo", "OK"}).Ok());
    ASSERT_TRUE(ui.Wait(kSettingsTitle));
    ASSERT_TRUE(ui.Click(kSettingsTitle, "Storno"));
    DWORD code = 99;
    ASSERT_TRUE(app.WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(testing::mapi::ReadFileBytes(ini) == before) << testing::mapi::ReadFileBytes(ini).size() << " bytes";
  }
  DeleteFileA((fullFolder + "vamblo.exe").c_str());
  DeleteFileA((fullFolder + "vamblo.ini").c_str());
}

}  // namespace
