// Ostrel end to end under Wine: the real program in a folder of its own with
// its setup.ini and seed files, the host double registered by the program as
// the host's library in the prefix's Program Files folder, a host folder
// with MonS3.ini and its data folder, and the UI driver answering the
// windows from outside.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "setupkit/mcl_registry_win.h"
#include "testing/host/host_table_file.h"
#include "testing/uidriver/driver_client.h"

namespace {

// Milliseconds WaitExit gives ostrel.exe to end before the test fails.
constexpr DWORD kExitTimeoutMs = 30000;
// Registry key under HKEY_CLASSES_ROOT that the program's registration of the host library writes.
// SetUp and TearDown delete it, and RegisteredServer reads its InprocServer32 default value.
const char kClassKey[] = "CLSID\\{86BCE057-6381-4224-A0BD-25E115FBAD94}";
// Window title shared by the main dialog and the application, which every UI driver call uses to
// find the dialog.
const std::string kDialog = "Instalace";

// The program's definitions. Title1's IDPrint1 lists 12 and 34, so it yields list records 1 and 2;
// the trailing semicolon adds none. Title2 yields record 3. ExecProc1 expands %QX_EXEFILEPATH% to
// C:\Vamblo\vamblo.exe, as the first test expects.
const char kDefinitions[] =
    "[MAIN]\r\n"
    "LASTSELECT=1\r\n"
    "[PRNEXP]\r\n"
    "QX_EXEFILEPATH=C:\\Vamblo\r\n"
    "Title1=Faktura e-mailem\r\n"
    "Remark1=Poznámka k faktuře\r\n"
    "IDExport1=EXP1\r\n"
    "IDPrint1=12;34;\r\n"
    "IDPrnTempl1=5\r\n"
    "SendToMail1=1\r\n"
    "ExecProc1=%QX_EXEFILEPATH%\\vamblo.exe\r\n"
    "TEMPMailExportFile1=1\r\n"
    "ExportFileName1=faktura.pdf\r\n"
    "OutlookTemplateFile1=šablona.oft\r\n"
    "MailShowForm1=1\r\n"
    "CSVVarAsNum1=0\r\n"
    "Title2=Objednávka\r\n"
    "IDPrint2=56\r\n";

// Seed files shipped beside the program. The .DAT ones are the tables the run fills; the others
// must reach the data folder unchanged.
const char* const kSeeds[] = {"PrnExpList.DAT", "PrnExpList.DIA", "PrnExpList.DIX", "PrnExpList.MDI", "PrnExpList.MDT",
                              "PrnExpList.MIX", "PrnExpIt.DAT",   "PrnExpIt.DIA",   "PrnExpIt.DIX"};

// Returns the whole file as raw bytes, or an empty string when it cannot be opened, so a missing
// file compares equal to an empty one.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is flushed and closed before the call returns, so the file is complete
  // for the next step.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns a zeroed FILETIME when the file cannot be opened, so a missing file reads as tick 0.
FILETIME LastWrite(const std::string& path) {
  FILETIME t{};
  const HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    GetFileTime(f, nullptr, nullptr, &t);
    CloseHandle(f);
  }
  return t;
}

// Joins the two halves into one count of 100-nanosecond ticks, so dates can be compared by
// subtraction.
long long Ticks(const FILETIME& t) { return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// dir must end with a backslash, because entries are found as dir + "*" and joined as dir + name.
// Read-only files are made normal first so DeleteFileA can remove them. Failures are ignored, so a
// missing folder is a no-op.
void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA d;
  const HANDLE h = FindFirstFileA((dir + "*").c_str(), &d);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = d.cFileName;
      if (name == "." || name == "..") continue;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(dir + name + "\\");
      } else {
        SetFileAttributesA((dir + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA((dir + name).c_str());
      }
    } while (FindNextFileA(h, &d));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

// Empty when the class key or its InprocServer32 value is absent, which the tests read as "nothing
// registered".
std::string RegisteredServer() {
  char value[MAX_PATH] = {};
  LONG size = sizeof value;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, (std::string(kClassKey) + "\\InprocServer32").c_str(), value, &size) !=
      ERROR_SUCCESS) {
    return std::string();
  }
  return value;
}

class OstrelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string top = testing::WinePath(OSTREL_E2E_DIR) + "\\";
    CreateDirectoryA(top.c_str(), nullptr);
    base_ = top + info->name() + "\\";
    // Clears anything left by an earlier run of the same test before the folders are recreated.
    RemoveTree(base_);
    exeDir_ = base_ + "exe\\";
    money_ = base_ + "money";
    data_ = money_ + "\\DATA\\";
    for (const std::string& d : {base_, exeDir_, money_ + "\\", data_}) CreateDirectoryA(d.c_str(), nullptr);
    // FALSE lets the copy overwrite an existing file.
    ASSERT_TRUE(CopyFileA(testing::WinePath(OSTREL_EXE).c_str(), (exeDir_ + "ostrel.exe").c_str(), FALSE));
    WriteFileBytes(exeDir_ + "setup.ini", kDefinitions);
    for (const char* seed : kSeeds) WriteSeed(seed);
    WriteFileBytes(money_ + "\\MonS3.ini", "[Directory]\r\n");
    WriteFileBytes(data_ + "PRISTUP.DAT", "");

    // The host library goes into the prefix's real Program Files folder, because the program looks
    // for it there. LocalPath in the Common Files setup.ini is what the dialog proposes as the
    // Money folder.
    const std::string programFiles = setupkit::ReadProgramFilesDir();
    ASSERT_FALSE(programFiles.empty());
    common_ = programFiles + "\\CIGLER SOFTWARE\\Common Files\\";
    CreateDirectoryA((programFiles + "\\CIGLER SOFTWARE").c_str(), nullptr);
    CreateDirectoryA(common_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(testing::WinePath(MON2KDBE_DLL).c_str(), (common_ + "mon2kdbe.dll").c_str(), FALSE));
    WriteFileBytes(common_ + "setup.ini", "[InstParams]\r\nLocalPath=" + money_ + "\r\n");

    SHDeleteKeyA(HKEY_CLASSES_ROOT, kClassKey);  // the program must register the library itself
    control_ = base_ + "faults.txt";
    WriteFileBytes(control_, "");
    // The host double reads its control file, whose content the tests change to make chosen calls
    // fail. The other two variables are cleared so outside settings cannot leak into a run.
    SetEnvironmentVariableA("MON2KDBE_CONTROL", control_.c_str());
    SetEnvironmentVariableA("MON2KDBE_FAULTS", nullptr);
    SetEnvironmentVariableA("MON2KDBE_LOG", nullptr);
  }

  void TearDown() override {
    // The process and its driver are released first, before their folder and the registration are
    // removed.
    app_.reset();
    SetEnvironmentVariableA("MON2KDBE_CONTROL", nullptr);
    SHDeleteKeyA(HKEY_CLASSES_ROOT, kClassKey);  // leave the prefix as it was
    DeleteFileA((common_ + "mon2kdbe.dll").c_str());
    DeleteFileA((common_ + "setup.ini").c_str());
    RemoveTree(base_);
  }

  // A seed file with a date of its own: the tables empty, the rest bytes of
  // every kind.
  void WriteSeed(const std::string& name) {
    // A name counts as a table only when it ends in ".DAT". Tables are written empty; other seeds
    // get text plus a NUL, CR, LF and two high bytes. The explicit length of 5 keeps the NUL in
    // the string.
    const bool table = name.size() > 4 && name.substr(name.size() - 4) == ".DAT";
    const std::string path = exeDir_ + name;
    WriteFileBytes(path, table ? std::string() : "seed " + name + std::string("\0\r\n\x80\xff", 5));
    // The seconds field is odd, so a copy that keeps only even seconds lands one second earlier,
    // which ExpectSeedsCopied tolerates.
    SYSTEMTIME st{2020, 5, 0, 6, 10, 20, 31, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    const HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(f, nullptr, nullptr, &ft);
    CloseHandle(f);
  }

  testing::TUiDriver& Start() {
    // Assigning app_ releases any earlier process, so a reference returned by an earlier Start
    // must not be used afterwards.
    app_ = std::make_unique<testing::TTestProcess>(testing::QuoteArgument(exeDir_ + "ostrel.exe"), exeDir_);
    ui_ = std::make_unique<testing::TUiDriver>(app_->Pid(), 15000);
    return *ui_;
  }

  DWORD WaitExit() {
    // 99 stays as the result when the wait fails to report a code, so a timeout also fails the
    // exit-code checks.
    DWORD code = 99;
    EXPECT_TRUE(app_->WaitExit(kExitTimeoutMs, &code)) << "ostrel.exe did not end";
    return code;
  }

  // Starts the program and presses OK on its dialog.
  testing::TUiDriver& StartAndPressOK() {
    testing::TUiDriver& ui = Start();
    EXPECT_TRUE(ui.Wait(kDialog));
    EXPECT_TRUE(ui.Click(kDialog, "name:btnOK"));
    return ui;
  }

  // Each seed file is in the data folder byte for byte with its date (the
  // packed file date keeps even seconds: up to two seconds earlier); the
  // tables only when withTables.
  void ExpectSeedsCopied(bool withTables) const {
    // The date difference is source minus copy in 100-nanosecond ticks. 20000000 ticks is two
    // seconds, so a copy up to two seconds older passes, but a newer one fails.
    for (const char* seed : kSeeds) {
      const std::string name = seed;
      // The tables are skipped when the run has written them since the copy.
      if (!withTables && name.substr(name.size() - 4) == ".DAT") continue;
      EXPECT_EQ(ReadFileBytes(data_ + seed), ReadFileBytes(exeDir_ + seed)) << seed;
      const long long diff = Ticks(LastWrite(exeDir_ + seed)) - Ticks(LastWrite(data_ + seed));
      EXPECT_TRUE(diff >= 0 && diff <= 20000000) << seed << " " << diff;
    }
  }

  testing::HostTableData Table(const char* name) const {
    // On a missing or unreadable table the expectation fails, and an empty table is returned so
    // later size checks fail instead of crashing.
    auto data = testing::ReadHostTable(data_ + name + ".DAT", name);
    EXPECT_TRUE(data.has_value()) << name;
    return data.value_or(testing::HostTableData{});
  }
  // Looks up a cell by row and field name. The index is converted to size_t, and at() throws when
  // the row or field is out of range.
  static std::string At(const testing::HostTableData& t, size_t row, const char* field) {
    return t.rows.at(row).at(static_cast<size_t>(t.FieldIndex(field)));
  }

  std::string base_, exeDir_, money_, data_, common_, control_;
  std::unique_ptr<testing::TTestProcess> app_;
  std::unique_ptr<testing::TUiDriver> ui_;
};

TEST_F(OstrelRun, FirstRunIntegratesAndASecondRunAddsNothing) {
  testing::TUiDriver& ui = Start();
  ASSERT_TRUE(ui.Wait(kDialog));
  // The folder edit opens with money_, taken from LocalPath in the Common Files setup.ini.
  EXPECT_EQ(ui.Text(kDialog, "name:edtSlozkaMoney"), money_);
  ASSERT_TRUE(ui.Click(kDialog, "name:btnOK"));
  EXPECT_EQ(WaitExit(), 0u);

  // The program registered the library copied into Common Files itself, since SetUp deleted the
  // key beforehand.
  EXPECT_EQ(RegisteredServer(), common_ + "mon2kdbe.dll");
  // The tables have been written since; the other seeds arrived as shipped.
  ExpectSeedsCopied(false);
  const testing::HostTableData list = Table("PrnExpList");
  ASSERT_EQ(list.rows.size(), 3u);
  const char* expected[3][3] = {{"1", "12", "Faktura e-mailem"}, {"2", "34", "Faktura e-mailem"}, {"3", "56", "Objednávka"}};
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(At(list, r, "ID"), expected[r][0]);
    EXPECT_EQ(At(list, r, "IDPrint"), expected[r][1]);
    EXPECT_EQ(At(list, r, "Title"), expected[r][2]);
  }
  EXPECT_EQ(At(list, 0, "Remark"), "Poznámka k faktuře");
  EXPECT_EQ(At(list, 1, "IDPrnTempl"), "5");
  const testing::HostTableData items = Table("PrnExpIt");
  // 21 rows make seven variables for each of the three list records. Rows 0 to 13 belong to
  // records 1 and 2 and carry definition 1's values, and row 14 starts record 3.
  ASSERT_EQ(items.rows.size(), 21u);
  const char* variables[7][3] = {{"SendToMail", "B", "1"},
                                 {"ExportFileName", "S", "faktura.pdf"},
                                 {"ExecProc", "S", "C:\\Vamblo\\vamblo.exe"},
                                 {"OutlookTemplateFile", "S", "šablona.oft"},
                                 {"TEMPMailExportFile", "S", "1"},
                                 {"MailShowForm", "B", "1"},
                                 {"CSVVarAsNum", "B", "0"}};
  for (size_t r = 0; r < 14; ++r) {
    // r % 7 picks the variable. For example, row 9 is the third variable of record 2: ExecProc,
    // type S, value C:\Vamblo\vamblo.exe.
    EXPECT_EQ(At(items, r, "Section1"), r < 7 ? "1" : "2");
    EXPECT_EQ(At(items, r, "Variable"), variables[r % 7][0]);
    EXPECT_EQ(At(items, r, "TypeVar"), variables[r % 7][1]);
    EXPECT_EQ(At(items, r, "Value"), variables[r % 7][2]);
  }
  EXPECT_EQ(At(items, 14, "Section1"), "3");

  // Byte images after the first run. The second run must leave both tables identical, so no record
  // is added twice.
  const std::string listBytes = ReadFileBytes(data_ + "PrnExpList.DAT");
  const std::string itemBytes = ReadFileBytes(data_ + "PrnExpIt.DAT");
  StartAndPressOK();
  EXPECT_EQ(WaitExit(), 0u);
  EXPECT_EQ(ReadFileBytes(data_ + "PrnExpList.DAT"), listBytes);
  EXPECT_EQ(ReadFileBytes(data_ + "PrnExpIt.DAT"), itemBytes);
}

// The dialog opens with OK focused, so Enter confirms the proposed folder as
// the label asks; Tab goes on to Storno and the folder edit, which stands on
// the form over the group box.
TEST_F(OstrelRun, KeyboardStartsOnOKAndTabsToStornoAndTheFolder) {
  testing::TUiDriver& ui = Start();
  ASSERT_TRUE(ui.Wait(kDialog));
  // The focus check runs before any key is sent, so Enter alone would confirm the proposed folder.
  EXPECT_TRUE(ui.WaitState(kDialog, "name:btnOK", "focused")) << ui.List(kDialog);
  const std::string list = ui.List(kDialog);
  const std::size_t edit = list.find("\tedtSlozkaMoney\t");
  ASSERT_NE(edit, std::string::npos) << list;
  const std::string line = list.substr(edit, list.find('\n', edit) - edit);
  // The edit's listed bounds must include these coordinates.
  EXPECT_NE(line.find("\t16,96,385,21"), std::string::npos) << line;
  // Three Tabs cycle through Storno, the folder edit and back to OK, so the final Enter presses
  // OK.
  for (const char* next : {"name:btnStorno", "name:edtSlozkaMoney", "name:btnOK"}) {
    ASSERT_TRUE(ui.Key(kDialog, "tab"));
    EXPECT_TRUE(ui.WaitState(kDialog, next, "focused")) << next << "\n" << ui.List(kDialog);
  }
  ASSERT_TRUE(ui.Key(kDialog, "enter"));
  EXPECT_EQ(WaitExit(), 0u);
  EXPECT_EQ(Table("PrnExpList").rows.size(), 3u);
}

TEST_F(OstrelRun, EachCheckedFailureShowsItsMessage) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    // The typed folder replaces the proposed one. After the error box, the case types money_ back
    // before the next OK.
    std::string typed;  // typed into the folder edit first, unless empty
    std::string box;
    std::string message;
    bool ends;
    std::function<void()> mend;  // for the cases that stay: what makes the next OK succeed
  };
  const std::string lib = common_ + "mon2kdbe.dll";
  // M1 and M2 give a folder that is missing or lacks MonS3.ini. M3 points DataRoot at a missing
  // folder. M4 removes the library. M5 to M9 write a word into the control file or remove a seed,
  // making one step fail. Cases with ends true quit after their box; the others keep the dialog
  // open.
  const Case cases[] = {
      {"M1", nullptr, money_ + "\\chybí", "Varování",
       "Chyba: zadaný adresář neexistuje. Zadejte platné umístění programu Money S3.", false, nullptr},
      {"M2", nullptr, base_ + "exe", "Varování",
       "Chyba: v zadaném adresáři neexistuje soubor MonS3.ini - zadejte platné umístění programu Money S3.", false,
       nullptr},
      {"M3", [&] { WriteFileBytes(money_ + "\\MonS3.ini", "[Directory]\r\nDataRoot=" + base_ + "nic\r\n"); }, "",
       "Varování",
       "Chyba: adresář " + base_ +
           "nic\\ nastavený v INI souboru neexistuje nebo v současnosti není přístupný. Pokud se jedná o síťovou "
           "složku, zkontrolujte její dostupnost.\r\rUpozornění: program bude i přes tuto chybu nainstalován, nebude "
           "však provedena automatická integrace do ekonomického systému - některá nastavení v Money proto bude "
           "nutné provést manuálně.\r\rDoporučení: pokud je to možné, vyřešte problém s přístupem na zmíněnou "
           "složku a potom znovu spusťte instalaci tohoto programu.",
       true, nullptr},
      {"M4", [&] { DeleteFileA(lib.c_str()); }, "", "Varování",
       "Upozornění: nebyla nalezena knihovna Mon2kdbe.dll pro přístup k Money - pravděpodobně na tomto počítači "
       "není tento ekonomický systém nainstalován. Instalace programu bude pokračovat, nebude však provedena "
       "integrace do Money.",
       true, nullptr},
      {"M5",
       [&] {
         // PRISTUP.DAT is removed as well, so this case runs without it.
         WriteFileBytes(control_, "register");
         DeleteFileA((data_ + "PRISTUP.DAT").c_str());
       },
       "", "Chyba",
       "Nepodařilo se zaregistrovat knihovnu \"" + lib +
           "\". Možná příčina: nedostatečná práva ve Windows. Instalace programu bude pokračovat, nebude však "
           "provedena integrace do Money. Doporučení: přihlaste se do Windows jako administrátor a spusťte znovu "
           "instalaci tohoto programu.",
       true, nullptr},
      {"M6", [&] { DeleteFileA((exeDir_ + "PrnExpList.MDI").c_str()); }, "", "Chyba",
       "Při kopírování z " + exeDir_ + "PrnExpList.MDI na " + data_ + "PrnExpList.MDI došlo k chybě.", false,
       [&] { WriteSeed("PrnExpList.MDI"); }},
      {"M7", [&] { WriteFileBytes(control_, "open:PrnExpList"); }, "", "Chyba",
       "Nastala chyba při otevírání databáze " + data_ + "PrnExpList.DAT", false,
       [&] { WriteFileBytes(control_, ""); }},
      {"M8", [&] { WriteFileBytes(control_, "setindex:PrnExpIt"); }, "", "Chyba",
       "Nastala chyba při nastavení indexu v " + data_ + "PrnExpIt.DAT", false,
       [&] { WriteFileBytes(control_, ""); }},
      {"M9", [&] { WriteFileBytes(control_, "post:PrnExpIt"); }, "", "Chyba",
       "Nastala chyba při ukládání záznamu v databázi " + data_ + "PRNEXPIT.DAT", false,
       [&] { WriteFileBytes(control_, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh tree and registry. The lambdas capture the fixture's strings
    // by reference, and SetUp rebuilds them with the same values, so captured paths stay valid.
    TearDown();
    SetUp();
    if (c.prepare) c.prepare();
    testing::TUiDriver& ui = Start();
    ASSERT_TRUE(ui.Wait(kDialog));
    if (!c.typed.empty()) {
      ASSERT_TRUE(ui.Type(kDialog, "name:edtSlozkaMoney", c.typed));
    }
    ASSERT_TRUE(ui.Click(kDialog, "name:btnOK"));
    ASSERT_TRUE(ui.Wait(c.box));
    // The dialog shows each CR as a line break of its label.
    std::string shown = c.message;
    // For example, M3's "\r\r" is compared as two line breaks.
    std::replace(shown.begin(), shown.end(), '\r', '\n');
    EXPECT_EQ(ui.Text(c.box, "name:Message"), shown);
    ASSERT_TRUE(ui.Click(c.box, "OK"));
    if (c.ends) {
      EXPECT_EQ(WaitExit(), 0u);
      // Cases that end must not have written a readable list table.
      EXPECT_FALSE(testing::ReadHostTable(data_ + "PrnExpList.DAT", "PrnExpList").has_value());
      continue;
    }
    // The dialog is still usable: corrected, the next OK integrates.
    ASSERT_TRUE(ui.WaitGone(c.box));
    // M7 fails when PrnExpList is opened, after the seed copy, so every seed, tables included, is
    // still as shipped.
    if (std::string(c.name) == "M7") ExpectSeedsCopied(true);  // no table opened yet
    EXPECT_TRUE(app_->Running());
    EXPECT_TRUE(ui.WaitGone("Pracuji..."));  // the progress box is hidden
    // mend runs before the retry, so the same dialog integrates fully on its next OK.
    if (c.mend) c.mend();
    if (!c.typed.empty()) {
      ASSERT_TRUE(ui.Type(kDialog, "name:edtSlozkaMoney", money_));
    }
    ASSERT_TRUE(ui.Click(kDialog, "name:btnOK"));
    EXPECT_EQ(WaitExit(), 0u);
    EXPECT_EQ(Table("PrnExpList").rows.size(), 3u);
    EXPECT_EQ(Table("PrnExpIt").rows.size(), 21u);
  }
}

// A list whose highest ID leaves room for one record only: the run writes
// nothing and says so, and the dialog stays for another attempt.
TEST_F(OstrelRun, NoRecordGetsAnIDPastTheTopOfTheRange) {
  // 2147483646 is one below the largest 32-bit signed integer, so only one new ID, 2147483647,
  // fits. The run needs three and must write none of them.
  testing::HostTableData list{testing::DefaultHostFields("PrnExpList"), {}};
  list.rows.push_back({"2147483646", "1", "Jiná", "", "", "0"});
  ASSERT_TRUE(testing::WriteHostTable(data_ + "PrnExpList.DAT", list));
  const std::string listBytes = ReadFileBytes(data_ + "PrnExpList.DAT");
  testing::TUiDriver& ui = StartAndPressOK();
  ASSERT_TRUE(ui.Wait("Chyba"));
  EXPECT_EQ(ui.Text("Chyba", "name:Message"), "Nastala chyba při ukládání záznamu v databázi " + data_ + "PRNEXPLIST.DAT");
  ASSERT_TRUE(ui.Click("Chyba", "OK"));
  ASSERT_TRUE(ui.WaitGone("Chyba"));
  EXPECT_TRUE(app_->Running());
  // The list is byte for byte unchanged and the items table stays empty, so no partial result
  // remains.
  EXPECT_EQ(ReadFileBytes(data_ + "PrnExpList.DAT"), listBytes);
  EXPECT_TRUE(Table("PrnExpIt").rows.empty());
}

TEST_F(OstrelRun, SelectionOffEndsAtOnce) {
  // With the selected item's RUNPRNEXP flag at 0, the program exits without showing the dialog,
  // registering or creating a table.
  WriteFileBytes(exeDir_ + "setup.ini", "[MAIN]\r\nLASTSELECT=2\r\nRUNPRNEXP2=0\r\n");
  Start();
  EXPECT_EQ(WaitExit(), 0u);
  EXPECT_EQ(RegisteredServer(), "");
  EXPECT_EQ(GetFileAttributesA((data_ + "PrnExpList.DAT").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OstrelRun, StornoAndClosingAskBeforeEnding) {
  const std::string question =
      "Pokud stornujete tento bod instalace, nebude provedena automatická integrace programu do Money! Opravdu "
      "chcete stornovat tuto operaci?";
  testing::TUiDriver& ui = Start();
  ASSERT_TRUE(ui.Wait(kDialog));
  ASSERT_TRUE(ui.Type(kDialog, "name:edtSlozkaMoney", "C:\\jinde"));
  ASSERT_TRUE(ui.Click(kDialog, "name:btnStorno"));
  ASSERT_TRUE(ui.Wait("Dotaz"));
  EXPECT_EQ(ui.Text("Dotaz", "name:Message"), question);
  ASSERT_TRUE(ui.Click("Dotaz", "Ne"));
  ASSERT_TRUE(ui.WaitGone("Dotaz"));
  EXPECT_TRUE(app_->Running());
  EXPECT_EQ(ui.Text(kDialog, "name:edtSlozkaMoney"), "C:\\jinde");

  // Closing the window asks the same question as Storno.
  ASSERT_TRUE(ui.Close(kDialog));
  ASSERT_TRUE(ui.Wait("Dotaz"));
  ASSERT_TRUE(ui.Key("Dotaz", "escape"));  // Escape is No
  ASSERT_TRUE(ui.WaitGone("Dotaz"));
  EXPECT_TRUE(app_->Running());

  ASSERT_TRUE(ui.Close(kDialog));
  ASSERT_TRUE(ui.Wait("Dotaz"));
  ASSERT_TRUE(ui.Click("Dotaz", "Ano"));
  EXPECT_EQ(WaitExit(), 0u);

  // The earlier ui reference belongs to the released driver, so this second run uses ui_.
  Start();
  ASSERT_TRUE(ui_->Wait(kDialog));
  ASSERT_TRUE(ui_->Click(kDialog, "name:btnStorno"));
  ASSERT_TRUE(ui_->Wait("Dotaz"));
  ASSERT_TRUE(ui_->Click("Dotaz", "Ano"));
  EXPECT_EQ(WaitExit(), 0u);
  // Cancelling before any OK leaves neither a registration nor a table.
  EXPECT_EQ(RegisteredServer(), "");  // nothing done to the host
  EXPECT_EQ(GetFileAttributesA((data_ + "PrnExpList.DAT").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OstrelRun, AnUncheckedErrorLeavesAUsableDialog) {
  std::string ini = kDefinitions;
  // The replacement length 11 is exactly "IDPrint2=56". The extra ";;" produces an empty entry,
  // which fails integer conversion, unlike the single trailing semicolon in IDPrint1.
  ini.replace(ini.find("IDPrint2=56"), 11, "IDPrint2=56;;");
  WriteFileBytes(exeDir_ + "setup.ini", ini);
  testing::TUiDriver& ui = StartAndPressOK();
  // The framework's error box carries the application's title, as the dialog does.
  // The system's message box: its text is the static control 0xFFFF, its
  // button IDOK.
  const testing::TDriverResult shown = ui.Run({"wait-text", kDialog, "id:65535", "'' is not a valid integer value."});
  // "wait-text" waits for the control in the window with the dialog's title to show this text.
  EXPECT_TRUE(shown.Ok()) << ui.List(kDialog);
  EXPECT_TRUE(ui.Run({"answer", kDialog, "id:1"}).Ok());
  ASSERT_TRUE(ui.WaitGone("Pracuji..."));  // progress box hidden
  EXPECT_TRUE(app_->Running());
  // The definitions are restored before the second OK, which then produces the full tables, so
  // setup.ini is read anew on each OK.
  WriteFileBytes(exeDir_ + "setup.ini", kDefinitions);
  ASSERT_TRUE(ui.Click(kDialog, "name:btnOK"));
  EXPECT_EQ(WaitExit(), 0u);
  EXPECT_EQ(Table("PrnExpList").rows.size(), 3u);
  EXPECT_EQ(Table("PrnExpIt").rows.size(), 21u);
}

}  // namespace
