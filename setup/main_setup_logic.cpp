/*
 * Drives the setup dialog. InitSetup reads the local setup.ini and prefills the host folder edit.
 * btnOKClick runs RunIntegration with running_ set, which blocks cancel and close. The run checks
 * the host folder and data directory, registers the host library and copies missing seed files. It
 * then opens the PrnExpList and PrnExpIt host tables, marking each one open through its Tag, and
 * loads the numbered definitions from setup.ini into mtSetup. Once the new IDs are checked against
 * the 32-bit range, it writes each definition's list records and their variable items.
 */
#include "setup/main_setup_logic.h"

#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"
#include "framework/core/number_text.h"
#include "framework/data/blob_field.h"
#include "framework/data/numeric_fields.h"
#include "framework/data/string_field.h"
#include "mailbridge/mcl_file_utils.h"
#include "setup/setup_rules.h"
#include "setup/setup_texts.h"
#include "setupkit/file_util.h"

namespace setup {
namespace {

// The highest ID a PrnExpList record can hold: the field is a 32-bit integer.
constexpr std::int64_t kMaxRecordID = std::numeric_limits<std::int32_t>::max();

using mailbridge::EnsureTrailingBackslash;

// Clears a flag when the run leaves, by whatever path.
class TRunningFlag {
 public:
  explicit TRunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~TRunningFlag() { flag_ = false; }
  TRunningFlag(const TRunningFlag&) = delete;
  TRunningFlag& operator=(const TRunningFlag&) = delete;

 private:
  bool& flag_;
};

// Empties an in-memory table the way the programs do: close and reopen.
void Reopen(fw::TDataSet& table) {
  table.Close();
  table.Open();
}

}  // namespace

// These names must match those used through FieldByName in LoadDefinitions, WriteDefinition and
// the Field entries of kPrnExpVariables.
void DeclareSetupFields(fw::TDataSet& mtSetup) {
  mtSetup.AddField<fw::TStringField>("Title", 255);
  mtSetup.AddField<fw::TMemoField>("Remark");
  mtSetup.AddField<fw::TStringField>("IDExport", 10);
  mtSetup.AddField<fw::TMemoField>("IDPrint");
  mtSetup.AddField<fw::TIntegerField>("IDPrnTempl");
  mtSetup.AddField<fw::TIntegerField>("SendToMail");
  mtSetup.AddField<fw::TStringField>("ExecProc", 255);
  mtSetup.AddField<fw::TIntegerField>("TMailExpF");
  mtSetup.AddField<fw::TStringField>("ExpFName", 255);
  mtSetup.AddField<fw::TStringField>("OutlookTF", 255);
  mtSetup.AddField<fw::TIntegerField>("MailShowF");
  mtSetup.AddField<fw::TIntegerField>("CSVVAsNum");
}

void DeclareIDPrintTempFields(fw::TDataSet& mtIDPrintTemp) {
  mtIDPrintTemp.AddField<fw::TIntegerField>("IDPrint");
}

TMainSetupLogic::TMainSetupLogic(const TMainSetupParts& parts) : p_(parts) {}

int TMainSetupLogic::InitSetup(const std::string& programFileName) {
  FAppPath = EnsureTrailingBackslash(setupkit::ExtractFilePath(programFileName));
  bool run = true;
  {
    // The local ini is released at the end of this block, before the host's shared setup.ini is
    // opened.
    const std::unique_ptr<fw::TIniFile> ini = p_.Env->OpenIni(FAppPath + "setup.ini");
    run = ReadRunDecision(*ini);
  }
  // The remaining steps still fill the edit; the event loop ends as soon as
  // it starts.
  if (!run) p_.Env->Terminate();
  const std::string path = GetCommonSetupIniPath();
  std::string localPath;
  // Without the host's shared setup.ini, the edit is left empty for the user to fill.
  if (!path.empty()) localPath = p_.Env->OpenIni(path)->ReadString("InstParams", "LocalPath", "");
  p_.edtSlozkaMoney->SetText(localPath);
  return 0;
}

std::string TMainSetupLogic::GetCommonSetupIniPath() {
  const std::string full = HostCommonFilePath(p_.Env->ProgramFilesDir(), "setup.ini");
  return !full.empty() && p_.Env->FileExists(full) ? full : std::string();
}

std::string TMainSetupLogic::GetHostLibraryPath() {
  const std::string full = HostCommonFilePath(p_.Env->ProgramFilesDir(), "mon2kdbe.dll");
  return !full.empty() && p_.Env->FileExists(full) ? full : std::string();
}

bool TMainSetupLogic::ConfirmCancel() { return p_.Env->Confirm(kCancelQuestion); }

void TMainSetupLogic::btnStornoClick() {
  // A click during the run does nothing, so the run is never terminated halfway.
  if (running_) return;
  if (ConfirmCancel()) p_.Env->Terminate();
}

void TMainSetupLogic::FormCloseQuery(bool& canClose) {
  // A cancel confirmed now could not stop what the run is writing.
  if (running_) {
    canClose = false;
    return;
  }
  canClose = ConfirmCancel();
}

void TMainSetupLogic::btnOKClick() {
  if (running_) return;
  // The guard is destroyed only after the rethrow leaves this function, so running_ stays true
  // while CleanUpAfterError runs.
  TRunningFlag flag(running_);
  try {
    RunIntegration();
  } catch (...) {
    CleanUpAfterError();
    throw;
  }
}

// Each step swallows its own errors, so cleanup goes on and the exception rethrown by btnOKClick
// is the original one.
void TMainSetupLogic::CleanUpAfterError() noexcept {
  try {
    p_.Env->ShowWorking(false, std::string());
  } catch (...) {
  }
  for (THostTableAccess* table : {p_.bfPrnExpList, p_.bfPrnExpIt}) {
    // Tag 0 means the run did not open this table, so Close is not sent to it. The tag is reset
    // even when Close raises.
    if (table->Tag() == 0) continue;
    try {
      table->Close();
    } catch (...) {
    }
    table->SetTag(0);
  }
}

bool TMainSetupLogic::TestHostAccess(const std::string& dataDir) {
  // Probes access by opening the host's PRISTUP table. An exception or a non-ok result counts as
  // no access, and the table is closed again only when Open succeeded.
  THostTableAccess& t = *p_.bfTable1;
  if (t.Tag() != 0) {
    t.Close();
    t.SetTag(0);
  }
  bool answer = false;
  try {
    if (t.Open(dataDir + "PRISTUP") == kBfOk) {
      answer = true;
      t.SetTag(1);
    }
  } catch (...) {
    answer = false;
  }
  if (t.Tag() != 0) {
    t.Close();
    t.SetTag(0);
  }
  return answer;
}

void TMainSetupLogic::CloseTables() {
  // Unlike CleanUpAfterError, a failing Close raises here and leaves that table's tag set.
  for (THostTableAccess* table : {p_.bfPrnExpList, p_.bfPrnExpIt}) {
    if (table->Tag() != 0) {
      table->Close();
      table->SetTag(0);
    }
  }
}

// Rebuilds mtIDPrintTemp with one record per ID from the current definition's IDPrint text. An
// EConvertError from SplitIDPrintText propagates; otherwise the result is always true.
bool TMainSetupLogic::SplitIDPrintList() {
  const std::string s = p_.mtSetup->FieldByName("IDPrint").AsString();
  fw::TDataSet& temp = *p_.mtIDPrintTemp;
  Reopen(temp);
  for (std::int32_t id : SplitIDPrintText(s)) {
    temp.Append();
    temp.FieldByName("IDPrint").SetAsInteger(id);
    temp.Post();
  }
  return true;
}

bool TMainSetupLogic::FindPrnExpRecord(std::int32_t idPrint, const std::string& title) {
  THostTableAccess& list = *p_.bfPrnExpList;
  // Relies on the IDPrint+ID index set by RunIntegration. Seek lands on the first record with this
  // IDPrint, and the loop walks forward until IDPrint changes or the table ends.
  if (list.Seek(fw::Variant(idPrint)) != kBfSeekFound) return false;
  const std::string upperTitle = fw::AnsiUpperCase(title);
  for (;;) {
    if (list.Value("IDPrint") != fw::Variant(idPrint)) return false;
    // Records with ID 0 or below are skipped. Titles match regardless of letter case, so "Invoice"
    // finds "INVOICE".
    if (list.Value("ID") > fw::Variant(0) && fw::AnsiUpperCase(list.Value("Title").AsString()) == upperTitle) {
      return true;
    }
    if (list.Next() == kBfNoNext) return false;
  }
}

void TMainSetupLogic::LoadDefinitions() {
  fw::TDataSet& mt = *p_.mtSetup;
  Reopen(mt);
  const std::unique_ptr<fw::TIniFile> ini = p_.Env->OpenIni(FAppPath + "setup.ini");
  const std::string exePath = ini->ReadString("PRNEXP", "QX_EXEFILEPATH", "");
  for (std::int32_t n = 1;; ++n) {
    const std::string num = fw::IntToStr(n);
    const std::string title = ini->ReadString("PRNEXP", "Title" + num, "");
    // Definitions are numbered from 1, and the first missing or empty Title ends the list: with
    // only Title1 and Title3 present, only the first definition is loaded.
    if (title.empty()) break;
    auto text = [&](const char* key) { return ini->ReadString("PRNEXP", key + num, ""); };
    auto integer = [&](const char* key) { return ini->ReadInteger("PRNEXP", key + num, 0); };
    mt.Append();
    mt.FieldByName("Title").SetAsString(title);
    mt.FieldByName("Remark").SetAsString(text("Remark"));
    mt.FieldByName("IDExport").SetAsString(text("IDExport"));
    mt.FieldByName("IDPrint").SetAsString(text("IDPrint"));
    mt.FieldByName("IDPrnTempl").SetAsInteger(integer("IDPrnTempl"));
    mt.FieldByName("SendToMail").SetAsInteger(integer("SendToMail"));
    mt.FieldByName("ExecProc").SetAsString(ReplaceExePathPlaceholder(text("ExecProc"), exePath));
    // Several ini keys differ from the fields they fill, e.g. TEMPMailExportFile fills TMailExpF.
    mt.FieldByName("TMailExpF").SetAsInteger(integer("TEMPMailExportFile"));
    mt.FieldByName("ExpFName").SetAsString(text("ExportFileName"));
    mt.FieldByName("OutlookTF").SetAsString(text("OutlookTemplateFile"));
    mt.FieldByName("MailShowF").SetAsInteger(integer("MailShowForm"));
    mt.FieldByName("CSVVAsNum").SetAsInteger(integer("CSVVarAsNum"));
    mt.Post();
  }
}

void TMainSetupLogic::RunIntegration() {
  TSetupEnvironment& env = *p_.Env;
  THostTableAccess& list = *p_.bfPrnExpList;
  THostTableAccess& items = *p_.bfPrnExpIt;
  auto fail = [&](TSetupMessageKind kind, const std::string& text) {
    env.ShowWorking(false, std::string());
    env.ShowMessage(kind, text);
  };

  const std::string exeDir = FAppPath;
  // The normalised path is written back, so the user sees the folder actually used.
  const std::string moneyDir = EnsureTrailingBackslash(p_.edtSlozkaMoney->Text());
  p_.edtSlozkaMoney->SetText(moneyDir);
  if (!env.DirectoryExists(moneyDir)) {
    env.ShowMessage(TSetupMessageKind::Warning, kMsgFolderMissing);
    // This returns without terminating, so the user can correct the folder and press OK again.
    return;
  }
  const std::string monS3Ini = moneyDir + "MonS3.ini";
  if (!env.FileExists(monS3Ini)) {
    env.ShowMessage(TSetupMessageKind::Warning, kMsgNoMonS3Ini);
    return;
  }
  std::string dataDir = env.OpenIni(monS3Ini)->ReadString("Directory", "DataRoot", "");
  // The host ini's DataRoot takes precedence; without it, the data directory is DATA under the
  // host folder.
  if (dataDir.empty()) dataDir = moneyDir + "DATA\\";
  dataDir = EnsureTrailingBackslash(dataDir);
  if (!env.DirectoryExists(dataDir)) {
    env.ShowMessage(TSetupMessageKind::Warning, MsgDataDirMissing(dataDir));
    env.Terminate();
    return;
  }

  env.ShowWorking(true, kWorkingText);
  const std::string lib = GetHostLibraryPath();
  if (lib.empty()) {
    fail(TSetupMessageKind::Warning, kMsgNoHostLibrary);
    env.Terminate();
    return;
  }
  // A failed registration is tolerated when the host's tables can already be opened.
  bool registered = true;
  try {
    env.RegisterServer(lib);
  } catch (...) {
    registered = false;
  }
  if (!registered && !TestHostAccess(dataDir)) {
    fail(TSetupMessageKind::Error, MsgRegisterFailed(lib));
    env.Terminate();
    return;
  }

  for (const char* seed : kSeedFiles) {
    const std::string source = exeDir + seed;
    const std::string dest = dataDir + seed;
    // Seed files that already exist in the data directory are kept, so their contents are never
    // overwritten.
    if (env.FileExists(dest)) continue;
    bool copied = true;
    try {
      env.CopyFileKeepingDate(source, dest);
    } catch (...) {
      copied = false;
    }
    if (!copied) {
      fail(TSetupMessageKind::Error, MsgCopyFailed(source, dest));
      return;
    }
  }

  // Tables left open from an earlier attempt are closed. Each tag is set only after a successful
  // Open, so cleanup closes only tables that are open.
  CloseTables();
  const std::string listPath = dataDir + "PrnExpList";
  if (list.Open(listPath) != kBfOk) {
    fail(TSetupMessageKind::Error, MsgOpenFailed(listPath));
    return;
  }
  list.SetTag(1);
  auto indexFailed = [&](const std::string& tablePath) {
    env.ShowWorking(false, std::string());
    env.ShowMessage(TSetupMessageKind::Error, MsgIndexFailed(tablePath));
    CloseTables();
  };
  // Wide enough to step past the highest ID a record can hold without
  // overflowing; NewIDsFitTheRange keeps every ID written within the range.
  std::int64_t nextID = 1;
  // An empty table keeps nextID at 1; otherwise the last record by ID holds the highest ID, e.g. a
  // top of 41 gives 42.
  if (list.RecordCount() >= 1) {
    if (list.SetIndex("ID") != kBfOk) {
      indexFailed(listPath);
      return;
    }
    list.Last();
    // Compared before it is converted: a host may give the ID as a real or a
    // text, and one past every whole number leaves no room either.
    const fw::Variant top = list.Value("ID");
    // At or above the 32-bit maximum, nextID goes one past it, so NewIDsFitTheRange refuses any
    // record that needs a new ID.
    if (top >= fw::Variant(static_cast<std::int32_t>(kMaxRecordID))) {
      nextID = kMaxRecordID + 1;
    } else if (top < fw::Variant(1)) {
      nextID = 1;
    } else {
      nextID = top.AsInt64() + 1;
    }
  }
  if (list.SetIndex("IDPrint+ID") != kBfOk) {
    indexFailed(listPath);
    return;
  }
  const std::string itemsPath = dataDir + "PrnExpIt";
  if (items.Open(itemsPath) != kBfOk) {
    fail(TSetupMessageKind::Error, MsgOpenFailed(itemsPath));
    return;
  }
  items.SetTag(1);
  // WriteVariable's SeekKeys passes the ID text and the variable name as the two segments of this
  // index.
  if (items.SetIndex("Section1+Variable") != kBfOk) {
    indexFailed(itemsPath);
    return;
  }

  LoadDefinitions();
  fw::TDataSet& mt = *p_.mtSetup;
  // The range check runs before anything is written, so a refusal leaves both host tables
  // unchanged.
  if (!NewIDsFitTheRange(nextID)) {
    CloseTables();
    env.ShowWorking(false, std::string());
    env.ShowMessage(TSetupMessageKind::Error, MsgPostFailed(dataDir, "PRNEXPLIST.DAT"));
    return;
  }
  if (mt.RecordCount() > 0) {
    for (mt.First(); !mt.Eof(); mt.Next()) {
      // When WriteDefinition returns false, it has already closed the tables and shown the error.
      if (!WriteDefinition(nextID, dataDir)) return;
    }
  }
  CloseTables();
  env.ShowWorking(false, std::string());
  env.Terminate();
}

bool TMainSetupLogic::NewIDsFitTheRange(std::int64_t nextID) {
  fw::TDataSet& mt = *p_.mtSetup;
  // Records met earlier in this walk: the run writes such a record before it
  // meets the same one again, and then finds it.
  std::set<std::pair<std::int32_t, std::string>> earlier;
  // Mirrors WriteDefinition's walk: nextID advances once per ID of every definition, found or not,
  // so the check sees the same IDs the run will assign.
  for (mt.First(); !mt.Eof(); mt.Next()) {
    const std::string title = mt.FieldByName("Title").AsString();
    std::vector<std::int32_t> idPrints;
    try {
      idPrints = SplitIDPrintText(mt.FieldByName("IDPrint").AsString());
    } catch (const fw::EConvertError&) {
      return true;  // the run itself stops at this definition with the error
    }
    for (std::int32_t idPrint : idPrints) {
      const bool repeated = !earlier.emplace(idPrint, fw::AnsiUpperCase(title)).second;
      // Only a record that is neither repeated nor already in PrnExpList takes nextID. Example:
      // with nextID equal to the maximum, one new record passes; the next new record sees the
      // maximum plus one and fails.
      if (nextID > kMaxRecordID && !repeated && !FindPrnExpRecord(idPrint, title)) return false;
      ++nextID;
    }
  }
  return true;
}

bool TMainSetupLogic::WriteDefinition(std::int64_t& nextID, const std::string& dataDir) {
  THostTableAccess& list = *p_.bfPrnExpList;
  fw::TDataSet& mt = *p_.mtSetup;
  fw::TDataSet& ids = *p_.mtIDPrintTemp;
  SplitIDPrintList();
  // The definition's own title: each record belongs to the row being written.
  const std::string title = mt.FieldByName("Title").AsString();
  for (ids.First(); !ids.Eof(); ids.Next()) {
    const std::int32_t idPrint = ids.FieldByName("IDPrint").AsInteger();
    // When FindPrnExpRecord finds a match, the cursor stays on it and the fields below update that
    // record. Otherwise Append starts a new record, whose ID NewIDsFitTheRange has kept within 32
    // bits.
    if (!FindPrnExpRecord(idPrint, title)) {
      list.Append();
      list.SetValue("ID", fw::Variant(static_cast<std::int32_t>(nextID)));
      list.SetValue("IDPrint", fw::Variant(idPrint));
      list.SetValue("Title", fw::Variant(title));
    }
    list.SetValue("Remark", fw::Variant(mt.FieldByName("Remark").AsString()));
    list.SetValue("IDExport", fw::Variant(mt.FieldByName("IDExport").AsString()));
    list.SetValue("IDPrnTempl", fw::Variant(mt.FieldByName("IDPrnTempl").AsString()));
    if (list.Post() != kBfOk) {
      CloseTables();
      p_.Env->ShowWorking(false, std::string());
      p_.Env->ShowMessage(TSetupMessageKind::Error, MsgPostFailed(dataDir, "PRNEXPLIST.DAT"));
      return false;
    }
    // After Post the cursor stays on the saved record, so this is that record's own ID, existing
    // or new; its items are tied to it through Section1.
    const std::string idText = fw::IntToStr(list.Value("ID").AsInteger());
    for (const TPrnExpVariable& v : kPrnExpVariables) {
      if (!WriteVariable(idText, v.Variable, v.TypeVar, mt.FieldByName(v.Field).AsString(), dataDir)) return false;
    }
    ++nextID;
  }
  return true;
}

bool TMainSetupLogic::WriteVariable(const std::string& idText, const char* name, const char* typeVar,
                                    const std::string& value, const std::string& dataDir) {
  THostTableAccess& list = *p_.bfPrnExpList;
  THostTableAccess& items = *p_.bfPrnExpIt;
  // The keys follow the index order: the section (the ID as text), then the variable name.
  bool found = items.SeekKeys({fw::Variant(idText), fw::Variant(name)}) == kBfSeekFound;
  if (!found) {
    // The host's seek may miss a name stored in another letter case: scan on
    // through the records of this section.
    const std::string upperName = fw::AnsiUpperCase(name);
    for (;;) {
      // The scan starts where the failed seek left the cursor and stops when the section changes
      // or the table ends.
      if (items.Value("Section1") != fw::Variant(idText)) break;
      if (fw::AnsiUpperCase(items.Value("Variable").AsString()) == upperName) {
        found = true;
        break;
      }
      if (items.Next() == kBfNoNext) break;
    }
  }
  if (!found) {
    items.Append();
    // Section1 takes the list record's ID as the host returns it, not the text idText.
    items.SetValue("Section1", list.Value("ID"));
    items.SetValue("Variable", fw::Variant(name));
  }
  // Type and value are written for found and new items alike, so running again updates the
  // existing items.
  items.SetValue("TypeVar", fw::Variant(typeVar));
  items.SetValue("Value", fw::Variant(value));
  if (items.Post() != kBfOk) {
    CloseTables();
    p_.Env->ShowWorking(false, std::string());
    p_.Env->ShowMessage(TSetupMessageKind::Error, MsgPostFailed(dataDir, "PRNEXPIT.DAT"));
    return false;
  }
  return true;
}

}  // namespace setup
