// The COM object of the host double: one host table (HostTable) behind the
// IBFTable vtable and behind IDispatch by name. Both routes share one
// implementation, log each call (host_call_log.h) and honour the fault
// switches (host_faults.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "testing/host/host_table.h"
#include "testing/host/ibf_table.h"

namespace testing {

// Objects alive in this module (for DllCanUnloadNow).
extern LONG g_hostObjectCount;

// Appends one line to the call log named by MON2KDBE_LOG, if any.
void AppendHostCallLog(const std::string& line);
// The fault switches in force now.
class HostFaults;
HostFaults CurrentHostFaults();

class BFTableObject final : public IBFTable {
 public:
  BFTableObject();
  BFTableObject(const BFTableObject&) = delete;
  BFTableObject& operator=(const BFTableObject&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;
  // IBFTable
  HRESULT STDMETHODCALLTYPE Slot7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot8() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Open(VARIANT path, LONG* result) override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE RecordCount(LONG* result) override;
  HRESULT STDMETHODCALLTYPE Slot12() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot14() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Last(LONG* result) override;
  HRESULT STDMETHODCALLTYPE Slot16() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot17() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Next(LONG* result) override;
  HRESULT STDMETHODCALLTYPE Slot19() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot20() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot21() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Post(LONG* result) override;
  HRESULT STDMETHODCALLTYPE Slot23() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Value(BSTR field, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE put_Value(BSTR field, VARIANT value) override;
  HRESULT STDMETHODCALLTYPE Slot26() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(VARIANT key, LONG* result) override;
  HRESULT STDMETHODCALLTYPE SeekKeys(SAFEARRAY** keys, LONG* result) override;
  HRESULT STDMETHODCALLTYPE Slot29() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot30() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Append() override;
  HRESULT STDMETHODCALLTYPE Slot32() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot33() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot34() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot35() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot36() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot37() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot38() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot39() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetIndex(BSTR name, LONG* result) override;

  // The operations, numbered as their DISPIDs.
  enum Op : DISPID {
    kOpen = 1, kClose, kRecordCount, kLast, kNext, kPost, kValueGet, kValuePut,
    kSeek, kSeekKeys, kAppend, kSetIndex,
  };

 private:
  ~BFTableObject();
  // Runs op with args in call order; result receives the operation's value
  // (VT_I4, or the field's value for kValueGet). On failure returns the
  // code and sets error to its description. Logs the call under route.
  HRESULT Call(Op op, char route, const std::vector<const VARIANT*>& args, VARIANT* result,
               std::string* error);
  HRESULT CallInt(Op op, const std::vector<const VARIANT*>& args, LONG* result);

  LONG refs_ = 1;
  HostTable table_;
};

}  // namespace testing
