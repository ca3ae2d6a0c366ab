/*
 * Tests TMainSetupLogic against a scratch installation on disk, with a fake environment, folder
 * field and host tables standing in for the dialog and the host. The SetupWorld fixture builds the
 * folder tree, declares the memory-table fields, constructs the logic and runs InitSetup, so each
 * test starts with the folder field already proposed. Tests then press OK, sometimes more than
 * once, and check the environment's recorded messages, questions, progress box and termination
 * flag. They also read the host tables straight from their files on disk rather than through the
 * fake cursor.
 */
#include "setup/main_setup_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/core/exceptions.h"
#include "setup/fake_setup_world.h"
#include "setup/setup_rules.h"
#include "setup/setup_texts.h"
#include "tables/mem_table.h"
#include "testing/host/host_table_file.h"
#include "testing/temp_path.h"

namespace setup {
namespace {

namespace fs = std::filesystem;
using test::NativePath;
using test::WinPath;

// Definition 1 lists two print identifiers, so it yields two PrnExpList records sharing its Title.
// Definition 2 yields one record and carries SendToMail2=0x10 and MailShowForm2=abc to test number
// parsing. Title4 follows a gap at 3 and is never read, so a run writes 3 records and 3 × 7 = 21
// PrnExpIt rows. ExecProc1 checks that %qx_exefilepath% is replaced by the QX_EXEFILEPATH value.
const char kTwoDefinitions[] =
    "[MAIN]\n"
    "LASTSELECT=1\n"
    "[PRNEXP]\n"
    "QX_EXEFILEPATH=C:\\Vamblo\n"
    "Title1=Faktura e-mailem\n"
    "Remark1=Poznámka k faktuře\n"
    "IDExport1=EXP1\n"
    "IDPrint1=12;34;\n"
    "IDPrnTempl1=5\n"
    "SendToMail1=1\n"
    "ExecProc1=%qx_exefilepath%\\vamblo.exe ?BODY=x?BODY\n"
    "TEMPMailExportFile1=1\n"
    "ExportFileName1=faktura.pdf\n"
    "OutlookTemplateFile1=sablona.oft\n"
    "MailShowForm1=1\n"
    "CSVVarAsNum1=0\n"
    "Title2=Objednávka\n"
    "IDPrint2=56\n"
    "SendToMail2=0x10\n"
    "MailShowForm2=abc\n"
    "Title4=Never read after the gap\n"
    "IDPrint4=78\n";

// Reads the whole file in binary mode, so seed bytes are compared exactly, with no line-end
// translation.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first, so a test can write into a data folder it has just removed;
// binary mode writes the text unchanged.
void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A scratch installation: Ostrel's folder with its setup.ini and seed files,
// a Program Files folder with the host's common folder, and a host folder
// with MonS3.ini and its data folder.
class SetupWorld : public ::testing::Test {
 protected:
  // Order matters: fields must be declared on the closed, empty tables before the logic is built,
  // and InitSetup runs last so that it finds Ostrel's setup.ini and the host's common setup.ini.
  SetupWorld() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One root per test, named after suite and test, is removed first so that files left by an
    // earlier run cannot leak into this one.
    root_ = ::testing::ProcessTempPath("o1_" + std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(root_);
    WriteAll(root_ / "exe" / "setup.ini", kTwoDefinitions);
    for (const char* seed : kSeedFiles) {
      // The two tables start empty; the rest only need to arrive byte for byte.
      const std::string name = seed;
      // The size check keeps substr from throwing on a name shorter than four characters.
      const bool table = name.size() > 4 && name.substr(name.size() - 4) == ".DAT";
      WriteAll(root_ / "exe" / seed, table ? std::string() : "seed " + name + "\r\n\x01\xff");
    }
    // The library file only has to exist; registration is recorded by the fake environment.
    WriteAll(Common() / "mon2kdbe.dll", "MZ");
    // LocalPath points at the money folder without a trailing backslash; the first test expects it
    // shown exactly so.
    WriteAll(Common() / "setup.ini", "[InstParams]\nLocalPath=" + WinPath((root_ / "money").string()) + "\n");
    // An empty [Directory] section has no DataRoot, so the data folder is money\DATA, which is
    // what Data() returns.
    WriteAll(root_ / "money" / "MonS3.ini", "[Directory]\n");
    // An empty PRISTUP.DAT lets TestHostAccess succeed when a test makes registration fail.
    WriteAll(Data() / "PRISTUP.DAT", "");
    // Program Files points at the pf folder, under which Common() holds the host's common folder.
    env.programFilesDir = WinPath((root_ / "pf").string());
    DeclareSetupFields(mtSetup);
    DeclareIDPrintTempFields(mtIDPrintTemp);
    logic = std::make_unique<TMainSetupLogic>(
        TMainSetupParts{&env, &edit, &bfPrnExpList, &bfPrnExpIt, &bfTable1, &mtSetup, &mtIDPrintTemp});
    // The program file sits in exe, so AppPath becomes that folder plus a backslash.
    logic->InitSetup(WinPath((root_ / "exe" / "ostrel.exe").string()));
  }
  ~SetupWorld() override { fs::remove_all(root_); }

  fs::path Common() const { return root_ / "pf" / "CIGLER SOFTWARE" / "Common Files"; }
  fs::path Data() const { return root_ / "money" / "DATA"; }
  // Ends in a backslash, the form in which the messages name the data folder.
  std::string DataDir() const { return WinPath(Data().string()) + "\\"; }

  testing::HostTableData Table(const char* name) const {
    // Reads the table file itself, so it checks what reached disk, independent of the fake table
    // objects.
    auto data = testing::ReadHostTable((Data() / (std::string(name) + ".DAT")).string(), name);
    EXPECT_TRUE(data.has_value()) << name;
    // A missing table has already failed the test via EXPECT_TRUE; an empty table is returned so
    // the caller can go on.
    return data.value_or(testing::HostTableData{});
  }
  // The value of field in row r of data.
  static std::string At(const testing::HostTableData& data, size_t r, const char* field) {
    // at() throws on a row index past the end instead of reading outside the vector.
    return data.rows.at(r).at(static_cast<size_t>(data.FieldIndex(field)));
  }
  // The Value of variable of the PrnExpIt section id, or "(none)"; fails on duplicates.
  std::string Variable(const std::string& id, const std::string& variable) const {
    // Rereads PrnExpIt on every call, so each check sees the file as the last run left it.
    const testing::HostTableData items = Table("PrnExpIt");
    std::string value = "(none)";
    int found = 0;
    for (size_t r = 0; r < items.rows.size(); ++r) {
      if (At(items, r, "Section1") == id && At(items, r, "Variable") == variable) {
        // The result reads TypeVar, a colon and Value, for example "B:1" or "S:faktura.pdf".
        value = At(items, r, "TypeVar") + ":" + At(items, r, "Value");
        ++found;
      }
    }
    // Counting matches rather than stopping at the first one lets a second run that inserted
    // instead of updating show up as a failure.
    EXPECT_LE(found, 1) << id << " " << variable;
    return value;
  }
  // A fresh run as a user's second press of OK would make it.
  void PressOK() {
    // The fake environment accumulates messages and keeps the terminated flag, so both are reset
    // to judge only this run.
    env.messages.clear();
    env.terminated = false;
    logic->btnOKClick();
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : env.messages) texts.push_back(m.text);
    return texts;
  }

  fs::path root_;
  // Records messages, questions, registrations, the progress box and termination, and supplies
  // answers and faults.
  test::TFakeEnvironment env;
  test::TFakeFolderField edit;
  test::TFakeHostTable bfPrnExpList, bfPrnExpIt, bfTable1;
  tables::TorvMemTable mtSetup, mtIDPrintTemp;
  // A pointer, because the logic may only be built after the fields are declared in the
  // constructor body.
  std::unique_ptr<TMainSetupLogic> logic;
};

TEST_F(SetupWorld, StartProposesTheLastInstallationsFolder) {
  EXPECT_EQ(edit.text, WinPath((root_ / "money").string()));  // shown without a trailing backslash
  EXPECT_FALSE(env.terminated);
  EXPECT_EQ(logic->AppPath(), WinPath((root_ / "exe").string()) + "\\");
}

TEST_F(SetupWorld, StartWithoutCommonSetupIniLeavesTheFolderEmpty) {
  for (const std::string& programFiles : {std::string(), WinPath((root_ / "nowhere").string())}) {
    env.programFilesDir = programFiles;
    // Set to "x" first, so that clearing the field is visible.
    edit.text = "x";
    logic->InitSetup(WinPath((root_ / "exe" / "ostrel.exe").string()));
    EXPECT_EQ(edit.text, "") << programFiles;
  }
}

TEST_F(SetupWorld, StartEndsAtOnceWhenTheSelectionIsOff) {
  // LASTSELECT picks selection 3, and RUNPRNEXP3=0 turns its run off.
  WriteAll(root_ / "exe" / "setup.ini", "[MAIN]\nLASTSELECT=3\nRUNPRNEXP3=0\n");
  logic->InitSetup(WinPath((root_ / "exe" / "ostrel.exe").string()));
  EXPECT_TRUE(env.terminated);
  EXPECT_EQ(edit.text, WinPath((root_ / "money").string()));  // still filled
  // Ends without a message, and the folder field is filled all the same.
  EXPECT_TRUE(env.messages.empty());
}

TEST_F(SetupWorld, CancelAsksAndEndsOnlyOnYes) {
  for (bool yes : {false, true}) {
    env.answer = yes;
    env.terminated = false;
    env.questions.clear();
    // Storno and FormCloseQuery each ask once, so every pass records two questions.
    logic->btnStornoClick();
    EXPECT_EQ(env.terminated, yes);
    // Starts canClose at the opposite of the expected value, so that the call visibly sets it.
    bool canClose = !yes;
    logic->FormCloseQuery(canClose);
    EXPECT_EQ(canClose, yes);
    EXPECT_EQ(env.questions, std::vector<std::string>(2, kCancelQuestion));
  }
}

TEST_F(SetupWorld, FirstRunCopiesSeedsRegistersAndWritesEveryDefinition) {
  logic->btnOKClick();
  EXPECT_TRUE(env.messages.empty()) << (env.messages.empty() ? "" : env.messages[0].text);
  // A successful run ends the application.
  EXPECT_TRUE(env.terminated);
  EXPECT_EQ(env.workingShown, 1);
  EXPECT_EQ(env.workingText, kWorkingText);
  EXPECT_FALSE(env.workingVisible);
  // The run stores the folder with a trailing backslash added.
  EXPECT_EQ(edit.text, WinPath((root_ / "money").string()) + "\\");
  EXPECT_EQ(env.registered, std::vector<std::string>{WinPath((Common() / "mon2kdbe.dll").string())});
  for (const char* seed : kSeedFiles) {
    const std::string name = seed;
    // Table seeds are left out of the byte comparison because the run has written records into
    // them.
    if (name.substr(name.size() - 4) == ".DAT") continue;  // written since
    EXPECT_EQ(ReadAll(Data() / seed), ReadAll(root_ / "exe" / seed)) << seed;
  }
  EXPECT_FALSE(bfPrnExpList.IsOpen());
  EXPECT_FALSE(bfPrnExpIt.IsOpen());
  // A zero Tag on both means the run marked them closed.
  EXPECT_EQ(bfPrnExpList.Tag() + bfPrnExpIt.Tag(), 0);

  const testing::HostTableData list = Table("PrnExpList");
  ASSERT_EQ(list.rows.size(), 3u);
  const char* expected[3][6] = {
      {"1", "12", "Faktura e-mailem", "Poznámka k faktuře", "EXP1", "5"},
      {"2", "34", "Faktura e-mailem", "Poznámka k faktuře", "EXP1", "5"},
      {"3", "56", "Objednávka", "", "", "0"},
  };
  const char* fields[6] = {"ID", "IDPrint", "Title", "Remark", "IDExport", "IDPrnTempl"};
  for (size_t r = 0; r < 3; ++r) {
    for (size_t f = 0; f < 6; ++f) EXPECT_EQ(At(list, r, fields[f]), expected[r][f]) << r << " " << fields[f];
  }
  EXPECT_EQ(Table("PrnExpIt").rows.size(), 21u);
  for (const char* id : {"1", "2"}) {
    EXPECT_EQ(Variable(id, "SendToMail"), "B:1");
    EXPECT_EQ(Variable(id, "ExportFileName"), "S:faktura.pdf");
    EXPECT_EQ(Variable(id, "ExecProc"), "S:C:\\Vamblo\\vamblo.exe ?BODY=x?BODY");
    EXPECT_EQ(Variable(id, "OutlookTemplateFile"), "S:sablona.oft");
    EXPECT_EQ(Variable(id, "TEMPMailExportFile"), "S:1");
    EXPECT_EQ(Variable(id, "MailShowForm"), "B:1");
    EXPECT_EQ(Variable(id, "CSVVarAsNum"), "B:0");
  }
  // Hexadecimal is read the way the INI class reads it.
  EXPECT_EQ(Variable("3", "SendToMail"), "B:16");   // hexadecimal read as the INI class reads it
  // Definition 2 gives no Remark, IDExport or ExecProc, so the written values are empty strings
  // and IDPrnTempl is 0.
  EXPECT_EQ(Variable("3", "MailShowForm"), "B:0");  // no integer: the default
  EXPECT_EQ(Variable("3", "ExecProc"), "S:");
}

TEST_F(SetupWorld, SecondRunUpdatesAndAddsNothing) {
  logic->btnOKClick();
  // The second run changes a remark, the case of a title and a file name; matching by IDPrint and
  // title must still find all three records.
  std::string ini = kTwoDefinitions;
  ini.replace(ini.find("Poznámka k faktuře"), 18, "Nová poznámka");
  ini.replace(ini.find("Title2=Objednávka"), 17, "Title2=OBJEDNÁVKA");  // letter case ignored, Czech too
  ini.replace(ini.find("faktura.pdf"), 11, "fa.pdf");
  WriteAll(root_ / "exe" / "setup.ini", ini);
  const std::string seedBefore = ReadAll(Data() / "PrnExpList.DIA");
  // The shipped seed now differs from the copy in the data folder, so a copy step that overwrote
  // would be seen.
  WriteAll(root_ / "exe" / "PrnExpList.DIA", "a shipped file that differs");
  bfPrnExpIt.seekMisses = true;  // variables found by the scan that follows a missed seek

  PressOK();
  EXPECT_TRUE(env.messages.empty());
  EXPECT_TRUE(env.terminated);
  EXPECT_EQ(ReadAll(Data() / "PrnExpList.DIA"), seedBefore);  // an existing file is never overwritten
  const testing::HostTableData list = Table("PrnExpList");
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(At(list, 0, "Remark"), "Nová poznámka");
  EXPECT_EQ(At(list, 2, "Title"), "Objednávka");  // found records keep their title
  // Still 21 rows: each variable is found and updated, not inserted again.
  EXPECT_EQ(Table("PrnExpIt").rows.size(), 21u);
  EXPECT_EQ(Variable("2", "ExportFileName"), "S:fa.pdf");
}

TEST_F(SetupWorld, NextIDFollowsTheHighestStoredIDAndAdvancesForUpdatedRecords) {
  // Worked numbers: the second run starts with NextID at 4, highest stored 3 plus 1. Each of the
  // three updated records advances it, to 5, 6 and then 7. The new fourth definition therefore
  // gets ID 7.
  logic->btnOKClick();  // IDs 1, 2, 3
  std::string ini = kTwoDefinitions;
  // Renaming 4 to 3 closes the gap, so the fourth definition is now read.
  ini.replace(ini.find("Title4"), 6, "Title3");
  ini.replace(ini.find("IDPrint4"), 8, "IDPrint3");
  WriteAll(root_ / "exe" / "setup.ini", ini);
  PressOK();  // NextID 4, advanced past the three updated records
  const testing::HostTableData list = Table("PrnExpList");
  ASSERT_EQ(list.rows.size(), 4u);
  EXPECT_EQ(At(list, 3, "ID"), "7");
  EXPECT_EQ(At(list, 3, "IDPrint"), "78");
  EXPECT_EQ(At(list, 3, "Title"), "Never read after the gap");
}

// New records take IDs above the highest stored one; when the run would
// need an ID past the top of the integer range it writes nothing and says so,
// and a run that only updates stored records still goes through.
TEST_F(SetupWorld, NewIDsNeverPassTheTopOfTheRange) {
  const std::string oneDefinition = "[PRNEXP]\nTitle1=Jediná\nIDPrint1=90\n";
  struct Case {
    const char* name;
    std::vector<int> storedIDs;  // records with other print identifiers
    bool threeNew;               // kTwoDefinitions (3 records) or oneDefinition
    std::vector<std::string> newIDs;  // empty: the run must refuse
  };
  // Worked numbers: with 2147483645 stored, one new record takes 2147483646. Three new records
  // would need up to 2147483648, past the 32-bit top, so that run is refused. Negative or zero IDs
  // never lower the start below 1.
  const Case cases[] = {
      {"top 2147483645, one new", {7, 2147483645}, false, {"2147483646"}},
      {"top 2147483645, three new", {7, 2147483645}, true, {}},
      {"top 2147483644, three new", {2147483644}, true, {"2147483645", "2147483646", "2147483647"}},
      {"top 2147483646, one new", {2147483646}, false, {"2147483647"}},
      {"top 2147483646, three new", {2147483646}, true, {}},
      {"top 2147483647, one new", {2147483647}, false, {}},
      {"top 2147483647, three new", {2147483647}, true, {}},
      {"ID 1 and the top held", {1, 2147483647}, false, {}},
      {"wrapped IDs below 1 stored", {2147483647, -2147483647 - 1, -2147483647}, false, {}},
      {"only IDs below 1 stored", {-5, 0}, true, {"1", "2", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a data folder holding only PRISTUP.DAT and the prepared list.
    fs::remove_all(Data());
    WriteAll(Data() / "PRISTUP.DAT", "");
    testing::HostTableData list{testing::DefaultHostFields("PrnExpList"), {}};
    // Stored rows use IDPrint 1 and a title no definition has, so none of them is found and
    // updated.
    for (int id : c.storedIDs) list.rows.push_back({std::to_string(id), "1", "Jiná", "", "", "0"});
    ASSERT_TRUE(testing::WriteHostTable((Data() / "PrnExpList.DAT").string(), list));
    WriteAll(root_ / "exe" / "setup.ini", c.threeNew ? std::string(kTwoDefinitions) : oneDefinition);
    PressOK();
    const testing::HostTableData after = Table("PrnExpList");
    if (c.newIDs.empty()) {
      // A refusal is reported as a failed post of PRNEXPLIST.DAT; the dialog stays open, the
      // progress box is hidden and both tables are closed.
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{MsgPostFailed(DataDir(), "PRNEXPLIST.DAT")});
      EXPECT_FALSE(env.terminated);
      EXPECT_FALSE(env.workingVisible);
      EXPECT_FALSE(bfPrnExpList.IsOpen());
      EXPECT_FALSE(bfPrnExpIt.IsOpen());
      EXPECT_EQ(after.rows, list.rows);  // nothing written
      EXPECT_TRUE(Table("PrnExpIt").rows.empty());
      continue;
    }
    EXPECT_TRUE(env.messages.empty()) << (env.messages.empty() ? "" : env.messages[0].text);
    EXPECT_TRUE(env.terminated);
    ASSERT_EQ(after.rows.size(), list.rows.size() + c.newIDs.size());
    for (size_t i = 0; i < c.newIDs.size(); ++i) EXPECT_EQ(At(after, list.rows.size() + i, "ID"), c.newIDs[i]);
    // Seven variables are written for each new record.
    EXPECT_EQ(Table("PrnExpIt").rows.size(), 7 * c.newIDs.size());
  }
}

// A record that the run itself adds and then meets again (the same print
// identifier twice, or a later definition whose title differs only in case)
// is updated, not added: it needs no second ID, also at the top of the range.
TEST_F(SetupWorld, ARecordMetAgainInTheSameRunNeedsNoSecondID) {
  const struct {
    const char* name;
    const char* ini;
    std::vector<std::string> newIDs;  // empty: the run must refuse
  } cases[] = {
      {"one list naming 90 twice", "[PRNEXP]\nTitle1=Jediná\nIDPrint1=90;90;\n", {"2147483647"}},
      {"titles differing in case", "[PRNEXP]\nTitle1=Jediná\nIDPrint1=90\nTitle2=JEDINÁ\nIDPrint2=90;\n",
       {"2147483647"}},
      {"a second record needs a second ID", "[PRNEXP]\nTitle1=Jediná\nIDPrint1=90;91;\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Data());
    WriteAll(Data() / "PRISTUP.DAT", "");
    testing::HostTableData list{testing::DefaultHostFields("PrnExpList"), {}};
    // With 2147483646 the highest stored ID, exactly one new ID, 2147483647, fits.
    list.rows.push_back({"2147483646", "1", "Jiná", "", "", "0"});
    ASSERT_TRUE(testing::WriteHostTable((Data() / "PrnExpList.DAT").string(), list));
    WriteAll(root_ / "exe" / "setup.ini", c.ini);
    PressOK();
    const testing::HostTableData after = Table("PrnExpList");
    if (c.newIDs.empty()) {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{MsgPostFailed(DataDir(), "PRNEXPLIST.DAT")});
      EXPECT_EQ(after.rows, list.rows);
      continue;
    }
    EXPECT_TRUE(env.messages.empty()) << (env.messages.empty() ? "" : env.messages[0].text);
    ASSERT_EQ(after.rows.size(), list.rows.size() + c.newIDs.size());
    for (size_t i = 0; i < c.newIDs.size(); ++i) EXPECT_EQ(At(after, list.rows.size() + i, "ID"), c.newIDs[i]);
    EXPECT_EQ(Table("PrnExpIt").rows.size(), 7 * c.newIDs.size());
  }
}

// A host that gives the highest ID as a value past every whole number (a
// text or a real, not an integer): no new record fits, and the run says so
// as for a list at the top of the range, writing nothing.
TEST_F(SetupWorld, AHighestIDPastEveryWholeNumberLeavesNoRoomForANewRecord) {
  // Each value lies beyond the signed 64-bit range; 9223372036854775808 is one past its top.
  for (const char* top : {"1e19", "9223372036854775808", "1e300"}) {
    SCOPED_TRACE(top);
    fs::remove_all(Data());
    WriteAll(Data() / "PRISTUP.DAT", "");
    testing::HostTableData list{testing::DefaultHostFields("PrnExpList"), {}};
    // The ID field is turned into text so that a value past every integer can be stored.
    list.fields[static_cast<size_t>(list.FieldIndex("ID"))].type = testing::HostFieldType::Text;
    list.rows.push_back({top, "1", "Jiná", "", "", "0"});
    ASSERT_TRUE(testing::WriteHostTable((Data() / "PrnExpList.DAT").string(), list));
    // Runs with the fixture's kTwoDefinitions, which needs three new records.
    PressOK();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{MsgPostFailed(DataDir(), "PRNEXPLIST.DAT")});
    EXPECT_FALSE(bfPrnExpList.IsOpen());
    EXPECT_EQ(Table("PrnExpList").rows, list.rows);
    EXPECT_TRUE(Table("PrnExpIt").rows.empty());
  }
}

// Stored definitions at the top of the range are found and updated; only a
// record that would be new needs a free ID.
TEST_F(SetupWorld, ARunThatOnlyUpdatesRecordsAtTheTopOfTheRangeGoesThrough) {
  fs::remove_all(Data());
  WriteAll(Data() / "PRISTUP.DAT", "");
  testing::HostTableData list{testing::DefaultHostFields("PrnExpList"), {}};
  // All three records match the definitions by IDPrint and by title in any case, so the run only
  // updates them and needs no free ID.
  list.rows.push_back({"2147483645", "12", "FAKTURA E-MAILEM", "", "", "0"});
  list.rows.push_back({"2147483646", "34", "Faktura e-mailem", "", "", "0"});
  list.rows.push_back({"2147483647", "56", "Objednávka", "", "", "0"});
  ASSERT_TRUE(testing::WriteHostTable((Data() / "PrnExpList.DAT").string(), list));
  PressOK();
  EXPECT_TRUE(env.messages.empty()) << (env.messages.empty() ? "" : env.messages[0].text);
  EXPECT_TRUE(env.terminated);
  const testing::HostTableData after = Table("PrnExpList");
  ASSERT_EQ(after.rows.size(), 3u);
  EXPECT_EQ(At(after, 0, "Remark"), "Poznámka k faktuře");
  // The 21 variables are written for the three found records.
  EXPECT_EQ(Table("PrnExpIt").rows.size(), 21u);

  // The same tables with a fourth, new definition: refused, nothing written.
  std::string ini = kTwoDefinitions;
  ini.replace(ini.find("Title4"), 6, "Title3");
  ini.replace(ini.find("IDPrint4"), 8, "IDPrint3");
  WriteAll(root_ / "exe" / "setup.ini", ini);
  // Both files are compared byte for byte afterwards, which proves the refused run wrote nothing
  // to either table.
  const std::string listBefore = ReadAll(Data() / "PrnExpList.DAT");
  const std::string itemsBefore = ReadAll(Data() / "PrnExpIt.DAT");
  PressOK();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{MsgPostFailed(DataDir(), "PRNEXPLIST.DAT")});
  EXPECT_EQ(ReadAll(Data() / "PrnExpList.DAT"), listBefore);
  EXPECT_EQ(ReadAll(Data() / "PrnExpIt.DAT"), itemsBefore);
}

TEST_F(SetupWorld, FolderChecksShowTheirMessage) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string message;
    bool ends;
  };
  const std::string money = WinPath((root_ / "money").string());
  const std::string lib = WinPath((Common() / "mon2kdbe.dll").string());
  // "ends" marks the failures that terminate the application; a wrong folder or a missing
  // MonS3.ini leaves the dialog for another attempt.
  const Case cases[] = {
      {"missing folder", [&] { edit.text = money + "\\nowhere"; }, kMsgFolderMissing, false},
      {"no MonS3.ini", [&] { fs::remove(root_ / "money" / "MonS3.ini"); }, kMsgNoMonS3Ini, false},
      {"data folder missing",
       [&] { WriteAll(root_ / "money" / "MonS3.ini", "[Directory]\nDataRoot=" + money + "\\DATA2\n"); },
       MsgDataDirMissing(money + "\\DATA2\\"), true},
      {"no Program Files folder", [&] { env.programFilesDir.clear(); }, kMsgNoHostLibrary, true},
      {"no library", [&] { fs::remove(Common() / "mon2kdbe.dll"); }, kMsgNoHostLibrary, true},
      {"registration fails, host unusable",
       [&] {
         env.registerFails = true;
         // Without PRISTUP.DAT the host access test fails, so the failed registration is no longer
         // accepted.
         fs::remove(Data() / "PRISTUP.DAT");
       },
       MsgRegisterFailed(lib), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    PressOK();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(env.terminated, c.ends);
    EXPECT_FALSE(env.workingVisible);
    // Every check fails before any seed is copied.
    EXPECT_FALSE(fs::exists(Data() / "PrnExpList.DAT"));  // nothing copied
    // Neither host table is opened before a folder check passes.
    EXPECT_EQ(bfPrnExpList.opens + bfPrnExpIt.opens, 0);
    // Put the world back for the next case.
    edit.text = money;
    env.registerFails = false;
    env.programFilesDir = WinPath((root_ / "pf").string());
    WriteAll(root_ / "money" / "MonS3.ini", "[Directory]\n");
    WriteAll(Common() / "mon2kdbe.dll", "MZ");
    WriteAll(Data() / "PRISTUP.DAT", "");
  }
  EXPECT_EQ(env.messages[0].kind, TSetupMessageKind::Error);  // M5 is an error box
}

TEST_F(SetupWorld, DataRootAndAFailedRegistrationWithAWorkingHostAreAccepted) {
  fs::create_directories(root_ / "elsewhere");
  // With DataRoot pointing here, this folder becomes the data folder; its PRISTUP.DAT lets the
  // host table open.
  WriteAll(root_ / "elsewhere" / "PRISTUP.DAT", "");
  WriteAll(root_ / "money" / "MonS3.ini", "[Directory]\nDataRoot=" + WinPath((root_ / "elsewhere").string()) + "\n");
  env.registerFails = true;
  logic->btnOKClick();
  EXPECT_TRUE(env.messages.empty());
  EXPECT_TRUE(env.terminated);
  EXPECT_TRUE(fs::exists(root_ / "elsewhere" / "PrnExpIt.DIX"));
  // bfTable1 was opened once to test host access after the failed registration, then closed and
  // its Tag reset.
  EXPECT_EQ(bfTable1.opens, 1);
  EXPECT_FALSE(bfTable1.IsOpen());
  EXPECT_EQ(bfTable1.Tag(), 0);
}

TEST_F(SetupWorld, AFailedSeedCopyLeavesNoPartFileAndKeepsEarlierCopies) {
  // A folder in place of a seed file opens but cannot be read: the copy
  // fails after its target was created.
  fs::remove(root_ / "exe" / "PrnExpList.MDI");
  // A folder in place of a seed file opens but cannot be read, so the copy fails after its target
  // was created.
  fs::create_directories(root_ / "exe" / "PrnExpList.MDI");
  logic->btnOKClick();
  const std::string exeDir = logic->AppPath();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{MsgCopyFailed(exeDir + "PrnExpList.MDI",
                                                                   DataDir() + "PrnExpList.MDI")});
  EXPECT_EQ(env.messages[0].kind, TSetupMessageKind::Error);
  EXPECT_FALSE(env.terminated);
  EXPECT_FALSE(env.workingVisible);
  EXPECT_TRUE(fs::exists(Data() / "PrnExpList.DIX"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Data())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // The exact listing shows that no part file of PrnExpList.MDI remains, that the copies made
  // before it stay, and that nothing else was copied.
  EXPECT_EQ(names, (std::vector<std::string>{"PRISTUP.DAT", "PrnExpList.DAT", "PrnExpList.DIA",
                                             "PrnExpList.DIX"}));
}

TEST_F(SetupWorld, HostRefusalsShowTheirMessageAndARetryWritesNoDuplicates) {
  struct Case {
    const char* name;
    // A pointer to member selects which fault flag of the chosen fake table each case turns on.
    bool test::TFakeHostTable::*fault;
    bool onList;
    std::string message;
    bool listStaysOpen;
  };
  const std::string data = DataDir();
  const Case cases[] = {
      {"list open", &test::TFakeHostTable::openRefused, true, MsgOpenFailed(data + "PrnExpList"), false},
      {"items open", &test::TFakeHostTable::openRefused, false, MsgOpenFailed(data + "PrnExpIt"), true},
      {"list index", &test::TFakeHostTable::setIndexRefused, true, MsgIndexFailed(data + "PrnExpList"), false},
      {"items index", &test::TFakeHostTable::setIndexRefused, false, MsgIndexFailed(data + "PrnExpIt"), false},
      {"list post", &test::TFakeHostTable::postRefused, true, MsgPostFailed(data, "PRNEXPLIST.DAT"), false},
      {"items post", &test::TFakeHostTable::postRefused, false, MsgPostFailed(data, "PRNEXPIT.DAT"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TFakeHostTable& table = c.onList ? bfPrnExpList : bfPrnExpIt;
    table.*c.fault = true;
    PressOK();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_FALSE(env.terminated);
    EXPECT_FALSE(env.workingVisible);
    EXPECT_EQ(bfPrnExpList.IsOpen(), c.listStaysOpen);
    EXPECT_EQ(bfPrnExpList.Tag(), c.listStaysOpen ? 1 : 0);
    EXPECT_FALSE(bfPrnExpIt.IsOpen());
    table.*c.fault = false;
    // After the fault is cleared, a retry must still end with 3 list rows and 21 items, proving
    // the failed attempt left nothing to duplicate.
    PressOK();
    EXPECT_TRUE(env.messages.empty());
    EXPECT_TRUE(env.terminated);
    EXPECT_EQ(Table("PrnExpList").rows.size(), 3u);
    EXPECT_EQ(Table("PrnExpIt").rows.size(), 21u);
  }
}

TEST_F(SetupWorld, AnUncheckedErrorHidesTheProgressBoxAndClosesTheTables) {
  std::string ini = kTwoDefinitions;
  // The empty piece between the two semicolons is no integer, so splitting the IDPrint list raises
  // EConvertError mid-run.
  ini.replace(ini.find("IDPrint2=56"), 11, "IDPrint2=56;;");
  WriteAll(root_ / "exe" / "setup.ini", ini);
  EXPECT_THROW(logic->btnOKClick(), fw::EConvertError);
  EXPECT_FALSE(env.workingVisible);
  EXPECT_FALSE(bfPrnExpList.IsOpen());
  EXPECT_FALSE(bfPrnExpIt.IsOpen());
  EXPECT_EQ(bfPrnExpList.Tag() + bfPrnExpIt.Tag(), 0);
  EXPECT_FALSE(env.terminated);
  // Running() is false again, so a later OK starts a new run.
  EXPECT_FALSE(logic->Running());

  // A failing host call, then a failing close: still cleaned up.
  bfPrnExpIt.failing = true;
  // The failing fake table makes a host call raise EOSError, and its close fails as well; clean-up
  // swallows that error and the host call's error travels on.
  EXPECT_THROW(PressOK(), fw::EOSError);
  EXPECT_FALSE(env.workingVisible);
  EXPECT_FALSE(bfPrnExpList.IsOpen());
  EXPECT_EQ(bfPrnExpList.Tag() + bfPrnExpIt.Tag(), 0);

  bfPrnExpIt.failing = false;
  WriteAll(root_ / "exe" / "setup.ini", kTwoDefinitions);
  PressOK();
  EXPECT_TRUE(env.terminated);
  // A clean run afterwards still gives 3 list rows, so the interrupted runs left no duplicates.
  EXPECT_EQ(Table("PrnExpList").rows.size(), 3u);
}

TEST_F(SetupWorld, NothingStartsOrCancelsWhileARunGoes) {
  env.answer = true;
  int nested = 0;
  // The fake environment calls this while the run processes messages; each nested OK, Storno and
  // close must be ignored or refused.
  env.onProcessMessages = [&] {
    if (!logic->Running()) return;
    ++nested;
    logic->btnOKClick();
    logic->btnStornoClick();
    bool canClose = true;
    logic->FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
  };
  logic->btnOKClick();
  EXPECT_GT(nested, 0);
  // No question was asked even though the answer is Yes, because Storno and closing are ignored
  // while the run goes.
  EXPECT_TRUE(env.questions.empty());
  // The nested OK started no second run; the progress box was shown once.
  EXPECT_EQ(env.workingShown, 1);
  EXPECT_EQ(Table("PrnExpList").rows.size(), 3u);
  EXPECT_FALSE(logic->Running());
  bool canClose = false;
  // Once the run is over, closing asks again and the Yes allows it.
  logic->FormCloseQuery(canClose);  // asks again once the run is over
  EXPECT_TRUE(canClose);
}

}  // namespace
}  // namespace setup
