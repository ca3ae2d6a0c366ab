/*
 * Tests for how a Simple MAPI call is prepared: the flags word, body line ends, recipient trimming
 * and addresses, the TMclMapiMessage records and their lifetime, attachment path resolution and
 * the client index check. The attachment tests pass lambdas in place of the file system, so they
 * need no real files. Each expected failure is caught as EMclMapiError and checked by code and
 * message; ADD_FAILURE marks a call that should have thrown but returned.
 */
#include "mailbridge/mapi_message.h"

#include <gtest/gtest.h>

#include <memory>

#include "mailbridge/mapi_client.h"
#include "mailbridge/mcl_errors.h"

namespace mailbridge {
namespace {

// Null pointers show as "(none)", so a text sent as nothing is told apart from an empty one in
// failures.
std::string TextOf(const char* p) { return p == nullptr ? "(none)" : std::string(p); }

TEST(MapiFlags, WithAndWithoutTheComposeWindow) {
  const TMclLogonFlags logonUI = LogonFlagBit(lfLogonUI);
  const TMclLogonFlags all =
      LogonFlagBit(lfLogonUI) | LogonFlagBit(lfNewSession) | LogonFlagBit(lfForceDownload);
  // 9 is MAPI_LOGON_UI (1) with MAPI_DIALOG (8). 0x100B adds MAPI_NEW_SESSION (2) and
  // MAPI_FORCE_DOWNLOAD (0x1000).
  EXPECT_EQ(MapiFlags(false, logonUI, true), 9u);  // the creation defaults with the dialog
  EXPECT_EQ(MapiFlags(false, logonUI, false), 1u);
  EXPECT_EQ(MapiFlags(false, all, true), 0x100Bu);
  EXPECT_EQ(MapiFlags(false, 0, false), 0u);
  EXPECT_EQ(MapiFlags(true, all, true), 8u);  // a session ignores the logon flags
  EXPECT_EQ(MapiFlags(true, all, false), 0u);
}

TEST(BodyWithLineEnd, EndsEveryNonEmptyBodyWithCrLf) {
  EXPECT_EQ(BodyWithLineEnd("Hello"), "Hello\r\n");
  EXPECT_EQ(BodyWithLineEnd("Hello\r\n"), "Hello\r\n");
  EXPECT_EQ(BodyWithLineEnd(""), "");
  EXPECT_EQ(BodyWithLineEnd("Hello\n"), "Hello\n\r\n");
  EXPECT_EQ(BodyWithLineEnd("\r"), "\r\r\n");
}

// Leading and trailing blanks, tab included, go from the address only; the name keeps its spaces.
// AddRecipient returns the new recipient's index.
TEST(TMclEmailRecips, AddTrimsTheAddressOnly) {
  TMclEmailRecips recips;
  EXPECT_EQ(recips.AddRecipient("  x@y.cz \t", " Jan ", "", MAPI_CC), 0);
  EXPECT_EQ(recips.AddRecipient("b@c", "", "FAX", MAPI_BCC), 1);
  ASSERT_EQ(recips.Count(), 2);
  EXPECT_EQ(recips[0].Address, "x@y.cz");
  EXPECT_EQ(recips[0].Name, " Jan ");
  EXPECT_EQ(recips[0].Kind, MAPI_CC);
  EXPECT_EQ(recips[1].AddressType, "FAX");
  recips.Clear();
  EXPECT_EQ(recips.Count(), 0);
}

TEST(RecipientAddress, TypeColonAddressAndItsFallbacks) {
  const struct {
    const char* address;
    const char* type;
    const char* defaultType;
    const char* expected;
  } cases[] = {
      {"x", "", "SMTP", "SMTP:x"},
      {"x", "FAX", "SMTP", "FAX:x"},
      {"x", "", "", "x"},
      // A blank address still carries its type; only an empty result goes as none.
      {"", "", "SMTP", "SMTP:"},
      {"", "FAX", "", "FAX:"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    TMclEmailRecip recip;
    recip.Address = c.address;
    recip.AddressType = c.type;
    EXPECT_EQ(RecipientAddress(recip, c.defaultType), c.expected) << c.address << "/" << c.type;
  }
}

class MapiMessageTest : public ::testing::Test {
 protected:
  // SMTP is the default type for recipients that name no type of their own.
  MapiMessageTest() { recips_.DefaultAddressType = "SMTP"; }
  TMclEmailRecips recips_;
};

TEST_F(MapiMessageTest, RecordsCarryRecipientsSubjectNoteAndFiles) {
  // "  x  " trims to "x". With no name given, the address also becomes the name.
  recips_.AddRecipient("  x  ", "", "", MAPI_TO);
  recips_.AddRecipient("a@b.cz", "Účtárna", "", MAPI_CC);
  recips_.AddRecipient("", "Jen jméno", "", MAPI_BCC);
  recips_.AddRecipient("o@b.cz", "Já", "EX", MAPI_ORIG);
  const std::vector<std::string> files = {"C:\\T\\faktura.pdf", "Z:\\tmp\\příloha.txt"};
  TMclMapiMessage message(recips_, "Faktura 12", "Dobrý den\r\n", files, false);
  const MapiMessage& m = *message.Get();

  EXPECT_EQ(TextOf(m.lpszSubject), "Faktura 12");
  EXPECT_EQ(TextOf(m.lpszNoteText), "Dobrý den\r\n");
  // Fields the constructor never sets stay zero or null.
  EXPECT_EQ(m.lpszMessageType, nullptr);
  EXPECT_EQ(m.lpOriginator, nullptr);
  EXPECT_EQ(m.flFlags, 0u);

  ASSERT_EQ(m.nRecipCount, 4u);
  const struct {
    ULONG recipClass;
    const char* name;
    const char* address;
  } expected[] = {
      {MAPI_TO, "x", "SMTP:x"},
      {MAPI_CC, "Účtárna", "SMTP:a@b.cz"},
      {MAPI_BCC, "Jen jméno", "SMTP:"},  // a name with a blank address still gets its type
      {MAPI_ORIG, "Já", "EX:o@b.cz"},
  };
  for (ULONG i = 0; i < m.nRecipCount; ++i) {
    const MapiRecipDesc& r = m.lpRecips[i];
    EXPECT_EQ(r.ulRecipClass, expected[i].recipClass) << i;
    EXPECT_EQ(TextOf(r.lpszName), expected[i].name) << i;
    EXPECT_EQ(TextOf(r.lpszAddress), expected[i].address) << i;
    EXPECT_EQ(r.ulEIDSize, 0u);
    EXPECT_EQ(r.lpEntryID, nullptr);
  }

  ASSERT_EQ(m.nFileCount, 2u);
  for (ULONG i = 0; i < m.nFileCount; ++i) {
    EXPECT_EQ(m.lpFiles[i].nPosition, static_cast<ULONG>(-1));
    EXPECT_EQ(TextOf(m.lpFiles[i].lpszPathName), files[i]);
    EXPECT_EQ(m.lpFiles[i].lpszFileName, nullptr);
    EXPECT_EQ(m.lpFiles[i].flFlags, 0u);
  }
}

// The inputs live in an inner scope and are gone before the records are read, so the records must
// point to the message's own copies.
TEST_F(MapiMessageTest, EmptyTextsGoAsNoneAndRecordsOutliveTheInputs) {
  std::unique_ptr<TMclMapiMessage> message;
  {
    TMclEmailRecips recips;
    recips.DefaultAddressType = "SMTP";
    recips.AddRecipient(std::string(40, 'a') + "@b.cz", "", "", MAPI_TO);
    std::string subject;
    std::vector<std::string> none;
    message = std::make_unique<TMclMapiMessage>(recips, subject, "", none, true);
  }
  const MapiMessage& m = *message->Get();
  EXPECT_EQ(m.lpszSubject, nullptr);
  EXPECT_EQ(m.lpszNoteText, nullptr);
  EXPECT_EQ(m.nFileCount, 0u);
  EXPECT_EQ(m.lpFiles, nullptr);
  ASSERT_EQ(m.nRecipCount, 1u);
  EXPECT_EQ(TextOf(m.lpRecips[0].lpszAddress), "SMTP:" + std::string(40, 'a') + "@b.cz");
}

TEST_F(MapiMessageTest, RecipientRulesAndError25) {
  // With the compose window the user may add recipients there.
  TMclMapiMessage withDialog(recips_, "s", "b", {}, true);
  EXPECT_EQ(withDialog.Get()->nRecipCount, 0u);
  EXPECT_EQ(withDialog.Get()->lpRecips, nullptr);

  auto expectInvalidRecipients = [&](bool showDialog) {
    try {
      TMclMapiMessage message(recips_, "s", "b", {}, showDialog);
      ADD_FAILURE() << "no error";
    } catch (const EMclMapiError& e) {
      EXPECT_EQ(e.ErrorCode(), 25);
      EXPECT_EQ(e.Message(), "MAPI Error: (25) \"Invalid recipients\"");
    }
  };
  expectInvalidRecipients(false);  // none, no dialog
  recips_.AddRecipient("a@b.cz", "", "", MAPI_TO);
  recips_.AddRecipient("   ", "", "", MAPI_CC);  // blank address trims to nothing, no name
  // The blank recipient fails even with the dialog, since it has neither a name nor an address.
  expectInvalidRecipients(true);
}

TEST(ResolveAttachmentPaths, FullPathsInOrderAndError11AtTheFirstMissing) {
  // found rejects any name containing "chybí". full treats a name with a drive letter as absolute
  // and otherwise prefixes a folder, leaving "..\\y" unnormalised.
  auto found = [](const std::string& n) { return n.find("chybí") == std::string::npos; };
  auto full = [](const std::string& n) { return n[1] == ':' ? n : "C:\\Práce\\" + n; };

  std::vector<std::string> all = {"faktura.pdf", "D:\\x.txt", "..\\y"};
  ResolveAttachmentPaths(all, found, full);
  EXPECT_EQ(all, (std::vector<std::string>{"C:\\Práce\\faktura.pdf", "D:\\x.txt", "C:\\Práce\\..\\y"}));

  std::vector<std::string> gap = {"a.pdf", "chybí.pdf", "b.pdf"};
  try {
    ResolveAttachmentPaths(gap, found, full);
    ADD_FAILURE() << "no error";
  } catch (const EMclMapiError& e) {
    EXPECT_EQ(e.ErrorCode(), 11);
    EXPECT_EQ(e.Message(), "MAPI Error: (11) \"A specified attachment was not found\"");
  }
  // The first entry is replaced; the failing one and every entry after it stay as they were.
  EXPECT_EQ(gap, (std::vector<std::string>{"C:\\Práce\\a.pdf", "chybí.pdf", "b.pdf"}));

  // A name whose full path the system cannot make (too long for it, say) is
  // not sent as it stands: the client would resolve it against a folder of
  // its own.
  std::vector<std::string> unresolved = {"a.pdf", "dlouhá\\cesta.pdf", "b.pdf"};
  try {
    ResolveAttachmentPaths(unresolved, found,
                           [&](const std::string& n) { return n[0] == 'd' ? std::string() : full(n); });
    ADD_FAILURE() << "no error";
  } catch (const EMclMapiError& e) {
    EXPECT_EQ(e.ErrorCode(), 11);
  }
  EXPECT_EQ(unresolved, (std::vector<std::string>{"C:\\Práce\\a.pdf", "dlouhá\\cesta.pdf", "b.pdf"}));

  // A wildcard name is no file, whatever it matches.
  for (const char* pattern : {"*.pdf", "faktura?.pdf", "C:\\Práce\\*", "?"}) {
    std::vector<std::string> wild = {"a.pdf", pattern};
    try {
      ResolveAttachmentPaths(wild, found, full);
      ADD_FAILURE() << "no error for " << pattern;
    } catch (const EMclMapiError& e) {
      EXPECT_EQ(e.ErrorCode(), 11) << pattern;
    }
    // The rejected pattern stays in place, unreplaced.
    EXPECT_EQ(wild[1], pattern);
  }
}

TEST(CheckClientIndex, AcceptsOnlyIndexesOfTheList) {
  EXPECT_NO_THROW(CheckClientIndex(0, 1));
  EXPECT_NO_THROW(CheckClientIndex(2, 3));
  // The cases are -1 (below the list), 3 of 3 (one past the end) and 0 of 0 (an empty list admits
  // no index).
  for (auto [index, count] : {std::pair{-1, 3}, {3, 3}, {0, 0}}) {
    try {
      CheckClientIndex(index, count);
      ADD_FAILURE() << index << "/" << count;
    } catch (const EMclMapiError& e) {
      EXPECT_EQ(e.Message(), "Index is out ot range");
      EXPECT_EQ(e.ErrorCode(), 0);
    }
  }
}

}  // namespace
}  // namespace mailbridge
