// The exports of the host double mon2kdbe.dll: an in-process COM server of
// the host's table class. Registration writes the class's InprocServer32 key
// under HKCR\CLSID (this module's path, ThreadingModel Apartment).
#include <windows.h>
#include <olectl.h>

#include <cstdio>
#include <string>

#include "testing/host/bf_table_object.h"
#include "testing/host/host_call_log.h"
#include "testing/host/host_faults.h"

namespace {

// Set by DllMain and read by ModulePath, so registration writes this DLL's own path.
HMODULE g_module = nullptr;
// Factory references and LockServer locks share this counter; DllCanUnloadNow keeps the module
// while it is nonzero.
LONG g_locks = 0;

// The same GUID as kHostTableClassId, in text form; DllGetClassObject checks the binary one, so
// the two must stay equal.
constexpr const char* kClassKey = "CLSID\\{86BCE057-6381-4224-A0BD-25E115FBAD94}";

std::string ModulePath() {
  char path[MAX_PATH * 2];
  // The returned count excludes the terminating null; on failure it is 0, giving an empty path.
  DWORD n = GetModuleFileNameA(g_module, path, sizeof path);
  return std::string(path, n);
}

void LogRegistration(char route, HRESULT hr) {
  testing::HostCallLogEntry e;
  e.route = route;
  e.operation = ModulePath();
  char code[16];
  std::snprintf(code, sizeof code, "E:%08lX", static_cast<unsigned long>(hr));
  // Any success code, S_FALSE included, is logged as "0".
  e.result = FAILED(hr) ? std::string(code) : "0";
  testing::AppendHostCallLog(testing::FormatHostCallLogLine(e));
}

bool SetKey(const std::string& key, const char* valueName, const std::string& value) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(h, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static; its references only keep the module loaded.
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&g_locks)); }
  // The value returned is the module-wide count, not a count for this factory.
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&g_locks)); }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // When CurrentHostFaults reports "create", every creation fails with E_FAIL before anything is
    // allocated.
    if (testing::CurrentHostFaults().Has("create")) return E_FAIL;
    // COM objects own themselves: the reference taken here is dropped below,
    // leaving the one QueryInterface gave the caller.
    auto* object = new (std::nothrow) testing::BFTableObject();
    if (object == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&g_locks);
    else
      InterlockedDecrement(&g_locks);
    return S_OK;
  }
};

ClassFactory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    // No per-thread state exists here, so thread attach and detach notifications are turned off.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(clsid, testing::kHostTableClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  // The one static factory is returned; the AddRef in its QueryInterface raises g_locks.
  return g_factory.QueryInterface(riid, ppv);
}

STDAPI DllCanUnloadNow() {
  // A live table object, a factory reference or a server lock each keep the module loaded.
  return (testing::g_hostObjectCount == 0 && g_locks == 0) ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  HRESULT hr = S_OK;
  if (testing::CurrentHostFaults().Has("register")) {
    // The fault gives a registration failure without touching the registry, and it is still
    // logged.
    hr = SELFREG_E_CLASS;
  } else {
    std::string key = kClassKey;
    // The writes stop at the first that fails, leaving the keys already written in place.
    if (!SetKey(key, nullptr, "BFTable") || !SetKey(key + "\\InprocServer32", nullptr, ModulePath()) ||
        !SetKey(key + "\\InprocServer32", "ThreadingModel", "Apartment"))
      hr = SELFREG_E_CLASS;
  }
  LogRegistration('R', hr);
  return hr;
}

STDAPI DllUnregisterServer() {
  HRESULT hr = S_OK;
  if (testing::CurrentHostFaults().Has("unregister")) {
    hr = SELFREG_E_CLASS;
  } else {
    std::string key = kClassKey;
    // RegDeleteKeyA does not delete a key that has subkeys, so InprocServer32 goes first; its own
    // result is ignored.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str());
    LONG rc = RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
    // A key already missing counts as success, so unregistering twice succeeds.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) hr = SELFREG_E_CLASS;
  }
  LogRegistration('U', hr);
  return hr;
}
