// The test clients as mcl_mapi_register.exe leaves them in the prefix's real
// registry (this test runs after it): what vamblo.exe and the other tests of
// separate processes rely on.
#include <windows.h>

#include <gtest/gtest.h>

#include "mailbridge/email.h"
#include "mailbridge/mcl_registry.h"
#include "testing/mapi/test_mail_clients.h"
#include "testing/wine_path.h"

namespace {

namespace tm = ::testing::mapi;
using namespace mailbridge;

TEST(MapiRegistration, RecorderIsTheDefaultClientAndTheSystemLibraryReachesIt) {
  EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail", "", ""), "MclTestRecorder");
  TMclEmail mail;
  ASSERT_GE(mail.DefaultClient(), 0);
  const TMclMapiClient recorder = mail.GetClient(mail.DefaultClient());
  EXPECT_EQ(recorder.DisplayName, "Mcl Test Recorder");
  EXPECT_TRUE(recorder.Usable);
  EXPECT_TRUE(mail.SystemMapiAvailable());

  // A Unix path, as a shell script would give it.
  const std::string unixRecord = MCL_REGISTRATION_RECORD;
  const std::string record = ::testing::WinePath(unixRecord);
  DeleteFileA(record.c_str());
  SetEnvironmentVariableA("MCL_MAPI_RECORD", unixRecord.c_str());
  mail.SetConnectKind(ConnectSystemMapi);
  mail.Recipients.AddRecipient("a@b.cz", "", "", MAPI_TO);
  mail.Subject = "Zkouška";
  EXPECT_TRUE(mail.Send(true));
  EXPECT_EQ(tm::ReadFileBytes(record),
            "MAPISendMail\nsession: 0\nwindow: none\nflags: 0x00000009\nsubject: \"Zkouška\"\n"
            "note: (none)\nmessage type: (none)\noriginator: (none)\nrecipients: 1\n"
            "recipient 1: class 1, name \"a@b.cz\", address \"SMTP:a@b.cz\"\nfiles: 0\n"
            "result: 0\nend\n");
  DeleteFileA(record.c_str());
}

}  // namespace
