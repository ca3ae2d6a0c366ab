/*
 * Implements the late-bound handle on the host's table class. Connect obtains the object's
 * IBFTable interface, and DispId resolves member names on it and caches them. Invoke packs the
 * arguments into DISPPARAMS, calls IDispatch::Invoke and turns failures into EOleSysError. Each
 * public operation is one Invoke under a fixed member name, so the first operation connects.
 * Disconnect drops the interface and the name cache together.
 */
#include "setup/host/tbf_table.h"

#include <vector>

namespace setup {

const CLSID CLASS_BFTable = {0x86BCE057, 0x6381, 0x4224,
                             {0xA0, 0xBD, 0x25, 0xE1, 0x15, 0xFB, 0xAD, 0x94}};
const IID IID_IBFTable = {0x7E84DC18, 0xFC16, 0x4C15,
                          {0xA0, 0xB0, 0xE5, 0xA1, 0xB4, 0xDC, 0x4B, 0xA4}};

namespace {

// Frees the strings an EXCEPINFO owns.
struct ExcepInfoHolder {
  // Zero-initialised, so the destructor frees only strings that Invoke filled in; SysFreeString
  // ignores null.
  EXCEPINFO info{};
  ~ExcepInfoHolder() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
};

}  // namespace

TBFTable::TBFTable(const CLSID& classId) : classId_(classId) {}

TBFTable::~TBFTable() { Disconnect(); }

void TBFTable::Loaded() {
  if (autoConnect_) Connect();
}

void TBFTable::Connect() {
  if (intf_) return;
  ComPtr<IDispatch> table;
  HRESULT hr = E_FAIL;
  // With ckRunningOrNew, a missing running object falls through to CoCreateInstance. With
  // ckRunningInstance, it raises with GetActiveObject's code. ckNewInstance skips the lookup
  // entirely.
  if (connectKind_ == ckRunningOrNew || connectKind_ == ckRunningInstance) {
    ComPtr<IUnknown> running;
    hr = GetActiveObject(classId_, nullptr, running.Address());
    if (SUCCEEDED(hr)) {
      OleCheck(running->QueryInterface(IID_IBFTable, table.VoidAddress()));
    } else if (connectKind_ == ckRunningInstance) {
      OleCheck(hr);
    }
  }
  if (!table) {
    OleCheck(CoCreateInstance(classId_, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IBFTable, table.VoidAddress()));
  }
  // intf_ is set only after full success, so a raised error leaves the component unconnected.
  intf_ = std::move(table);
}

void TBFTable::Disconnect() noexcept {
  // The cached DISPIDs belong to the released object, so they are dropped with it.
  ids_.clear();
  intf_.Reset();
}

DISPID TBFTable::DispId(const char* name) {
  Connect();
  auto it = ids_.find(name);
  if (it != ids_.end()) return it->second;
  BStr wide(name);
  LPOLESTR names[1] = {wide.Get()};
  DISPID id = DISPID_UNKNOWN;
  // A name the object does not know makes GetIDsOfNames fail, which raises, and nothing is cached
  // for it.
  OleCheck(intf_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  ids_.emplace(name, id);
  return id;
}

OleVariant TBFTable::Invoke(const char* name, WORD flags,
                            std::initializer_list<const VARIANT*> args) {
  DISPID id = DispId(name);
  // IDispatch wants the arguments last to first; the callee only reads them.
  std::vector<VARIANTARG> reversed(args.size());
  // Example: SetValue passes {field, value}, so reversed holds value at 0 and field at 1, because
  // IDispatch expects the put value first. The copies are bitwise and never cleared, so the
  // caller's variants keep ownership.
  size_t i = args.size();
  for (const VARIANT* a : args) reversed[--i] = *a;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  // A property put must name its value argument DISPID_PROPERTYPUT, and it receives no result
  // variant.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  OleVariant result;
  ExcepInfoHolder excep;
  UINT argErr = 0;
  HRESULT hr = intf_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                             (flags & DISPATCH_PROPERTYPUT) ? nullptr : result.Address(),
                             &excep.info, &argErr);
  if (hr == DISP_E_EXCEPTION) {
    // The host may defer filling in the exception. Its scode, or DISP_E_EXCEPTION when scode is
    // zero, becomes the error code, and the host's description becomes the message.
    if (excep.info.pfnDeferredFillIn) excep.info.pfnDeferredFillIn(&excep.info);
    HRESULT code = excep.info.scode != 0 ? excep.info.scode : hr;
    RaiseOleError(code, BStr::ToAnsi(excep.info.bstrDescription));
  }
  OleCheck(hr);
  return result;
}

std::int32_t TBFTable::InvokeInt(const char* name, std::initializer_list<const VARIANT*> args) {
  // Passing both flags lets the call resolve whether the host declares the name as a method or as
  // a property getter.
  return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args).AsInteger();
}

std::int32_t TBFTable::Open(const OleVariant& path) { return InvokeInt("Open", {path.Get()}); }

void TBFTable::Close() { Invoke("Close", DISPATCH_METHOD, {}); }

std::int32_t TBFTable::RecordCount() { return InvokeInt("RecordCount", {}); }

void TBFTable::Last() { Invoke("Last", DISPATCH_METHOD, {}); }

std::int32_t TBFTable::Next() { return InvokeInt("Next", {}); }

std::int32_t TBFTable::Post() { return InvokeInt("Post", {}); }

void TBFTable::SetValue(const std::string& name, const OleVariant& value) {
  OleVariant field(name);
  Invoke("Value", DISPATCH_PROPERTYPUT, {field.Get(), value.Get()});
}

OleVariant TBFTable::Value(const std::string& name) {
  OleVariant field(name);
  return Invoke("Value", DISPATCH_PROPERTYGET, {field.Get()});
}

std::int32_t TBFTable::Seek(const OleVariant& key) { return InvokeInt("Seek", {key.Get()}); }

std::int32_t TBFTable::SeekKeys(SafeArray& keys) {
  VARIANT byRef;
  VariantInit(&byRef);
  // byRef is never cleared: it only points into keys, which still owns and frees the array.
  V_VT(&byRef) = VT_ARRAY | VT_VARIANT | VT_BYREF;
  V_ARRAYREF(&byRef) = keys.Address();  // not owned: keys keeps the array
  return InvokeInt("SeekKeys", {&byRef});
}

void TBFTable::Append() { Invoke("Append", DISPATCH_METHOD, {}); }

std::int32_t TBFTable::SetIndex(const std::string& name) {
  OleVariant index(name);
  return InvokeInt("SetIndex", {index.Get()});
}

}  // namespace setup
