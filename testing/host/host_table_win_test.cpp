// TBFTable against the host double mon2kdbe.dll under Wine: the double is
// registered through its own DllRegisterServer, created by class identifier,
// and every operation Ostrel uses is called; the double's call log shows
// what reached it.
#include <windows.h>
#include <objbase.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <string>

#include "setup/host/tbf_table.h"
#include "testing/host/host_call_log.h"
#include "testing/host/host_table_file.h"
#include "testing/host/ibf_table.h"

namespace {

using setup::EOleSysError;
using setup::OleVariant;
using setup::SafeArray;
using setup::TBFTable;
using testing::HostCallLogEntry;
namespace fs = std::filesystem;

// Returns the folder of the running test executable with its trailing backslash, which is where
// the double's DLL is expected. If GetModuleFileNameA fails, n is 0, find_last_of gives npos, npos
// + 1 wraps to 0, and the result is empty.
std::string ExeDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\') + 1);
}

struct ModuleFree {
  void operator()(HMODULE m) const { FreeLibrary(m); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFree>;

// StringFromGUID2 returns a count that includes the terminating null, so n - 1 drops it; a 0
// return for a buffer that is too small gives an empty string. Each wide character is narrowed,
// which keeps the hex digits and braces intact.
std::string GuidText(const GUID& g) {
  wchar_t w[64];
  int n = StringFromGUID2(g, w, 64);
  return std::string(w, w + (n > 0 ? n - 1 : 0));
}

class HostTableWinTest : public ::testing::Test {
 protected:
  // The folder name joins the process id and the tick count. The log variable is set before the
  // DLL loads, and the fault and control variables are cleared so that switches left by an earlier
  // test cannot affect this one.
  void SetUp() override {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    dir_ = std::string(tmp) + "h1host_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(GetTickCount()) + "\\";
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
    log_ = dir_ + "calls.log";
    SetEnvironmentVariableA("MON2KDBE_LOG", log_.c_str());
    SetEnvironmentVariableA("MON2KDBE_FAULTS", nullptr);
    SetEnvironmentVariableA("MON2KDBE_CONTROL", nullptr);

    dll_ = ExeDir() + "mon2kdbe.dll";
    module_.reset(LoadLibraryA(dll_.c_str()));
    ASSERT_TRUE(module_) << dll_;
    // Registration lets CoCreateInstance and TBFTable find the DLL by class id. All three tables
    // then start as 0-byte files.
    ASSERT_EQ(Export("DllRegisterServer")(), S_OK);
    for (const char* t : {"PrnExpList", "PrnExpIt", "PRISTUP"}) WriteEmptyTable(t);
  }

  void TearDown() override {
    // Every test releases all it took from the double before COM ends.
    if (module_) {
      // S_OK here means no object of the double is still alive. The check must run while com_
      // still exists, and com_ is destroyed last.
      EXPECT_EQ(Export("DllCanUnloadNow")(), S_OK);
      Export("DllUnregisterServer")();  // leave the prefix as it was
    }
    SetEnvironmentVariableA("MON2KDBE_FAULTS", nullptr);
    SetEnvironmentVariableA("MON2KDBE_LOG", nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  using Entry = HRESULT(STDAPICALLTYPE*)();
  // Every export used here is called without arguments and returns an HRESULT. A missing export
  // gives null, and calling it would crash.
  Entry Export(const char* name) {
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module_.get(), name)));
  }
  void WriteEmptyTable(const std::string& table) {
    HANDLE f = CreateFileA(testing::HostTablePath(dir_, table).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
  }
  // Keeps only the log entries of one route letter; the tests read 'I', 'N', 'V' and 'R'.
  std::vector<HostCallLogEntry> Log(char route) const {
    std::vector<HostCallLogEntry> out;
    for (auto& e : testing::ReadHostCallLog(log_))
      if (e.route == route) out.push_back(e);
    return out;
  }
  std::string TypesOf(const HostCallLogEntry& e) const {
    std::string s;
    for (const auto& t : e.types) s += (s.empty() ? "" : " ") + t;
    return s;
  }

  // Members are destroyed in reverse order, so the strings go first, then module_ frees the DLL,
  // and com_ ends last.
  setup::ComApartment com_;  // first in, last out: outlives every interface below
  Module module_;
  std::string dir_, log_, dll_;
};

TEST_F(HostTableWinTest, ClassAndInterfaceAreTheHosts) {
  // The ids are compared as text so that a mismatch prints both readable ids.
  EXPECT_EQ(GuidText(setup::CLASS_BFTable), "{86BCE057-6381-4224-A0BD-25E115FBAD94}");
  EXPECT_EQ(GuidText(setup::IID_IBFTable), "{7E84DC18-FC16-4C15-A0B0-E5A1B4DC4BA4}");
  EXPECT_EQ(GuidText(testing::kHostTableClassId), GuidText(setup::CLASS_BFTable));
  EXPECT_EQ(GuidText(testing::kHostTableInterfaceId), GuidText(setup::IID_IBFTable));

  // Registration put this module's path under the class.
  char value[MAX_PATH * 2] = {};
  LONG size = sizeof value;
  // RegQueryValueA reads the key's default value; size passes the buffer size in bytes.
  ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT,
                           "CLSID\\{86BCE057-6381-4224-A0BD-25E115FBAD94}\\InprocServer32", value,
                           &size),
            ERROR_SUCCESS);
  // Letter case is ignored because the registered path may differ from dll_ only in case.
  EXPECT_EQ(lstrcmpiA(value, dll_.c_str()), 0);
}

TEST_F(HostTableWinTest, EveryOperationReachesTheHostWithOstrelsArgumentTypes) {
  {
    // The inner scope releases both TBFTable objects before the log is read and before TearDown's
    // unload check.
    TBFTable list, items;
    EXPECT_FALSE(list.Connected());
    ASSERT_EQ(list.Open(OleVariant(dir_ + "PrnExpList")), 0);
    EXPECT_TRUE(list.Connected());
    EXPECT_EQ(list.RecordCount(), 0);
    ASSERT_EQ(list.SetIndex("ID"), 0);
    list.Append();
    list.SetValue("ID", 1);
    list.SetValue("IDPrint", 12);
    list.SetValue("Title", "Faktura – příjemce");
    ASSERT_EQ(list.Post(), 0);
    list.Last();
    EXPECT_EQ(list.Value("ID").AsInteger(), 1);
    ASSERT_EQ(list.SetIndex("IDPrint+ID"), 0);
    ASSERT_EQ(list.Seek(12), setup::kHostSeekFound);
    OleVariant title = list.Value("Title");
    EXPECT_EQ(title.Type(), VT_BSTR);
    EXPECT_EQ(title.AsString(), "Faktura – příjemce");
    EXPECT_EQ(list.Next(), setup::kHostNoNext);

    ASSERT_EQ(items.Open(OleVariant(dir_ + "PrnExpIt")), 0);
    ASSERT_EQ(items.SetIndex("Section1+Variable"), 0);
    items.Append();
    // The integer variant read from list goes into the integer field unchanged, unlike the text
    // keys used for the seek below.
    items.SetValue("Section1", list.Value("ID"));
    items.SetValue("Variable", "SendToMail");
    ASSERT_EQ(items.Post(), 0);
    // Both keys are texts: the engine converts "1" for the integer segment and ignores letter case
    // in "sendtomail".
    SafeArray keys = SafeArray::OfVariants({OleVariant("1"), OleVariant("sendtomail")});
    EXPECT_EQ(items.SeekKeys(keys), setup::kHostSeekFound);
    items.Close();
    list.Close();
  }

  // What the double received, by operation (the first call of each kind).
  std::map<std::string, std::string> types;
  std::vector<std::string> putTypes;
  for (const auto& e : Log('I')) {
    // A result that starts with "E:" marks a call the double failed. emplace keeps only the first
    // entry of each operation, so types shows the first call of each kind.
    EXPECT_EQ(e.result.rfind("E:", 0), std::string::npos) << e.operation;
    types.emplace(e.operation, TypesOf(e));
    if (e.operation == "Value.put") putTypes.push_back(TypesOf(e));
  }
  const std::map<std::string, std::string> expected = {
      {"Open", "0008"},     {"Close", ""},         {"RecordCount", ""},
      {"Last", ""},         {"Next", ""},          {"Post", ""},
      {"Value.get", "0008"}, {"Value.put", "0008 0003"}, {"Seek", "0003"},
      {"SeekKeys", "600C[0:2:0008/0008]"}, {"Append", ""}, {"SetIndex", "0008"},
  };
  EXPECT_EQ(types, expected);
  // The Value.put calls in order are ID 1, IDPrint 12, Title text, Section1 from list's ID, and
  // Variable text. Their second type shows whether an integer or a text arrived.
  EXPECT_EQ(putTypes, (std::vector<std::string>{"0008 0003", "0008 0003", "0008 0008",
                                                "0008 0003", "0008 0008"}));

  // Each object looked every name up once.
  std::map<std::string, int> lookups;
  // Names used by both objects are looked up twice and all others once, so each object looks up a
  // name only once however often it calls it.
  for (const auto& e : Log('N')) ++lookups[e.operation];
  for (const auto& [name, count] : lookups) {
    bool usedByBoth = name == "Open" || name == "SetIndex" || name == "Append" ||
                      name == "Value" || name == "Post" || name == "Close";
    EXPECT_EQ(count, usedByBoth ? 2 : 1) << name;
  }

  std::optional<testing::HostTableData> it =
      testing::ReadHostTable(testing::HostTablePath(dir_, "PrnExpIt"), "PrnExpIt");
  ASSERT_TRUE(it);
  ASSERT_EQ(it->rows.size(), 1u);
  EXPECT_EQ(it->rows[0][it->FieldIndex("Section1")], "1");
  EXPECT_EQ(it->rows[0][it->FieldIndex("Variable")], "SendToMail");
}

TEST_F(HostTableWinTest, VtableSlotsAreInTheHostsOrder) {
  IUnknown* raw = nullptr;
  ASSERT_EQ(CoCreateInstance(testing::kHostTableClassId, nullptr, CLSCTX_INPROC_SERVER,
                             testing::kHostTableInterfaceId, reinterpret_cast<void**>(&raw)),
            S_OK);
  setup::ComPtr<IUnknown> object = setup::ComPtr<IUnknown>::Attach(raw);
  // The slots are read straight from the object's vtable and each is called with the signature it
  // is expected to have. The V log at the end shows which operation each slot reached.
  void** vtbl = *reinterpret_cast<void***>(raw);
  using NoArg = HRESULT(STDMETHODCALLTYPE*)(IUnknown*);
  using OutInt = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, LONG*);
  using VarOut = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, VARIANT, LONG*);
  using StrOut = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR, LONG*);
  using GetValue = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR, VARIANT*);
  using PutValue = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR, VARIANT);
  using SeekKeys = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, SAFEARRAY**, LONG*);

  LONG r = -1;
  OleVariant path(dir_ + "PrnExpList");
  // The path is passed by value as a VARIANT, and 0 means the table opened.
  ASSERT_EQ(reinterpret_cast<VarOut>(vtbl[9])(raw, *path.Get(), &r), S_OK);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(reinterpret_cast<OutInt>(vtbl[11])(raw, &r), S_OK);
  EXPECT_EQ(r, 0);
  setup::BStr id("ID"), index("ID");
  ASSERT_EQ(reinterpret_cast<StrOut>(vtbl[40])(raw, index.Get(), &r), S_OK);
  ASSERT_EQ(reinterpret_cast<NoArg>(vtbl[31])(raw), S_OK);
  OleVariant five(5);
  ASSERT_EQ(reinterpret_cast<PutValue>(vtbl[25])(raw, id.Get(), *five.Get()), S_OK);
  ASSERT_EQ(reinterpret_cast<OutInt>(vtbl[22])(raw, &r), S_OK);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(reinterpret_cast<OutInt>(vtbl[15])(raw, &r), S_OK);
  OleVariant got;
  ASSERT_EQ(reinterpret_cast<GetValue>(vtbl[24])(raw, id.Get(), got.Address()), S_OK);
  EXPECT_EQ(got.AsInteger(), 5);
  ASSERT_EQ(reinterpret_cast<VarOut>(vtbl[27])(raw, *five.Get(), &r), S_OK);
  // 7 is kSeekFound; the SeekKeys call below with the same single key gives the same result.
  EXPECT_EQ(r, 7);
  SafeArray keys = SafeArray::OfVariants({OleVariant(5)});
  ASSERT_EQ(reinterpret_cast<SeekKeys>(vtbl[28])(raw, keys.Address(), &r), S_OK);
  EXPECT_EQ(r, 7);
  ASSERT_EQ(reinterpret_cast<OutInt>(vtbl[18])(raw, &r), S_OK);
  // 1 is kNoNext, because the table holds a single record.
  EXPECT_EQ(r, 1);
  ASSERT_EQ(reinterpret_cast<NoArg>(vtbl[10])(raw), S_OK);
  // Slot 7 answers E_NOTIMPL, and it does not appear in the expected log.
  EXPECT_EQ(reinterpret_cast<NoArg>(vtbl[7])(raw), E_NOTIMPL);

  std::vector<std::string> ops;
  for (const auto& e : Log('V')) ops.push_back(e.operation);
  EXPECT_EQ(ops, (std::vector<std::string>{"Open", "RecordCount", "SetIndex", "Append",
                                           "Value.put", "Post", "Last", "Value.get", "Seek",
                                           "SeekKeys", "Next", "Close"}));
}

TEST_F(HostTableWinTest, FailuresBecomeExceptionsWithTheSystemsText) {
  GUID unknown;
  // A freshly created GUID is not registered, which gives the class-not-registered case.
  ASSERT_EQ(CoCreateGuid(&unknown), S_OK);
  struct Case {
    const char* name;
    const char* faults;
    std::function<void()> run;
    HRESULT code;
    std::string text;  // empty: the system's text for code
  };
  const std::string list = dir_ + "PrnExpList";
  // Each case sets its own fault text before it runs. An empty expected text means the message
  // must equal the system's text for the code.
  const Case cases[] = {
      {"unregistered class", "", [&] { TBFTable(unknown).Open(OleVariant(list)); },
       REGDB_E_CLASSNOTREG, ""},
      {"nothing running",
       "",
       [&] {
         TBFTable t;
         t.SetConnectKind(setup::ckRunningInstance);
         t.Connect();
       },
       MK_E_UNAVAILABLE, ""},
      {"object not created", "create", [&] { TBFTable().RecordCount(); }, E_FAIL, ""},
      {"table not open", "", [&] { TBFTable().RecordCount(); }, E_FAIL, "Table is not open"},
      {"failing call", "fail:Post",
       [&] {
         TBFTable t;
         t.Open(OleVariant(list));
         t.Post();
       },
       E_FAIL, "Injected failure"},
      {"unknown field", "",
       [&] {
         TBFTable t;
         t.Open(OleVariant(list));
         t.Append();
         t.SetValue("NoSuchField", 1);
       },
       E_FAIL, "Field 'NoSuchField' not found in PrnExpList"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEnvironmentVariableA("MON2KDBE_FAULTS", c.faults);
    try {
      c.run();
      ADD_FAILURE() << "no exception";
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_EQ(e.Message(), c.text.empty() ? setup::OleErrorText(c.code) : c.text);
      EXPECT_FALSE(e.Message().empty());
    }
  }
  // Clears the faults before the class is unregistered; TearDown then unregisters again and
  // ignores the result.
  SetEnvironmentVariableA("MON2KDBE_FAULTS", nullptr);
  // An unregistered class under the host's own identifier.
  ASSERT_EQ(Export("DllUnregisterServer")(), S_OK);
  try {
    TBFTable().Open(OleVariant(list));
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Code(), REGDB_E_CLASSNOTREG);
  }
}

TEST_F(HostTableWinTest, FaultSwitchesGiveTheHostsFailureCodes) {
  const std::string control = dir_ + "faults.txt";
  SetEnvironmentVariableA("MON2KDBE_CONTROL", control.c_str());
  // The control file is rewritten between phases, and the same object follows each new content.
  auto setFaults = [&](const char* text) {
    HANDLE f = CreateFileA(control.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, text, lstrlenA(text), &n, nullptr);
    CloseHandle(f);
  };
  TBFTable t;
  setFaults("open:PrnExpList missing:PRISTUP");
  // The open fault gives 1 and the missing switch gives 2 even though PRISTUP's file exists.
  // NoSuchTable has no file, so it also gives 2.
  EXPECT_EQ(t.Open(OleVariant(dir_ + "PrnExpList")), 1);
  EXPECT_EQ(t.Open(OleVariant(dir_ + "PRISTUP")), 2);
  EXPECT_EQ(t.Open(OleVariant(dir_ + "PrnExpIt")), 0);
  EXPECT_EQ(t.Open(OleVariant(dir_ + "NoSuchTable")), 2);

  setFaults("post:PrnExpIt setindex:PrnExpIt seekmiss");
  ASSERT_EQ(t.Open(OleVariant(dir_ + "PrnExpIt")), 0);
  // The setindex fault gives 1 and the post fault gives 1; nothing is stored, so the count stays
  // 0.
  EXPECT_EQ(t.SetIndex("Section1+Variable"), 1);
  t.Append();
  t.SetValue("Section1", 1);
  EXPECT_EQ(t.Post(), 1);
  EXPECT_EQ(t.RecordCount(), 0);

  setFaults("seekmiss");  // the post goes through now, in the same object
  EXPECT_EQ(t.SetIndex("Section1+Variable"), 0);
  t.Append();
  t.SetValue("Section1", 1);
  t.SetValue("Variable", "ExecProc");
  EXPECT_EQ(t.Post(), 0);
  SafeArray keys = SafeArray::OfVariants({OleVariant("1"), OleVariant("ExecProc")});
  // 4 is kSeekNotFound from the seekmiss fault, and the cursor still lands on the first record of
  // section 1.
  EXPECT_EQ(t.SeekKeys(keys), 4);
  EXPECT_EQ(t.Value("Variable").AsString(), "ExecProc");  // where Ostrel's own scan starts
  t.Close();

  setFaults("register");
  // The register fault makes DllRegisterServer fail. The R log then holds the SetUp registration
  // and this failure, and the failure's result records the HRESULT after "E:".
  EXPECT_EQ(Export("DllRegisterServer")(), SELFREG_E_CLASS);
  setFaults("");
  SetEnvironmentVariableA("MON2KDBE_CONTROL", nullptr);
  std::vector<HostCallLogEntry> reg = Log('R');
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_EQ(reg[1].result, "E:80040201");
}

TEST_F(HostTableWinTest, ARunningObjectIsUsedAndReleased) {
  IUnknown* raw = nullptr;
  ASSERT_EQ(CoCreateInstance(testing::kHostTableClassId, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IUnknown, reinterpret_cast<void**>(&raw)),
            S_OK);
  setup::ComPtr<IUnknown> running = setup::ComPtr<IUnknown>::Attach(raw);
  DWORD cookie = 0;
  // The strong registration in the running object table keeps a reference on the object until it
  // is revoked.
  ASSERT_EQ(RegisterActiveObject(raw, testing::kHostTableClassId, ACTIVEOBJECT_STRONG, &cookie),
            S_OK);
  {
    TBFTable a, b;
    b.SetConnectKind(setup::ckRunningInstance);
    ASSERT_EQ(a.Open(OleVariant(dir_ + "PRISTUP")), 0);
    // b connects to the registered running object, so it sees the table that a opened.
    EXPECT_EQ(b.RecordCount(), 0);  // b reaches the table a opened: one shared object
    TBFTable fresh;
    fresh.SetConnectKind(setup::ckNewInstance);
    EXPECT_THROW(fresh.RecordCount(), EOleSysError);  // its own object has no table open
    // S_FALSE because objects of the double are still alive inside this scope.
    EXPECT_EQ(Export("DllCanUnloadNow")(), S_FALSE);
  }
  // Revoking and then resetting drop the last references, so TearDown's unload check can get S_OK.
  ASSERT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
  running.Reset();
}

TEST_F(HostTableWinTest, AutoConnectConnectsWhenLoaded) {
  TBFTable t;
  t.SetTag(1);
  // Without AutoConnect, Loaded does not connect. With it, Loaded creates an object, so
  // DllCanUnloadNow gives S_FALSE until Disconnect releases it. Tag is unaffected throughout.
  t.Loaded();
  EXPECT_FALSE(t.Connected());
  t.SetAutoConnect(true);
  t.Loaded();
  EXPECT_TRUE(t.Connected());
  EXPECT_EQ(Export("DllCanUnloadNow")(), S_FALSE);
  t.Disconnect();
  EXPECT_FALSE(t.Connected());
  EXPECT_EQ(t.Tag(), 1);
}

}  // namespace
