// The host's table interface as the double mon2kdbe.dll implements it, for
// tests that call it through the vtable. The slot numbers count the seven
// IDispatch slots; the slots the host has but Ostrel never calls are
// placeholders that return E_NOTIMPL. Results come back through an out
// parameter; texts are BSTR, other values VARIANT.
//
// The double also answers every operation by name through IDispatch (the
// way Ostrel calls it): Open, Close, RecordCount, Last, Next, Post, Value
// (property get and put, with the field name as argument), Seek, SeekKeys,
// Append, SetIndex; names are matched without regard to letter case.
// Errors through IDispatch come as DISP_E_EXCEPTION with the real code in
// EXCEPINFO.scode and a description; through the vtable as the code itself.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace testing {

// {86BCE057-6381-4224-A0BD-25E115FBAD94}
constexpr CLSID kHostTableClassId = {0x86BCE057, 0x6381, 0x4224,
                                     {0xA0, 0xBD, 0x25, 0xE1, 0x15, 0xFB, 0xAD, 0x94}};
// {7E84DC18-FC16-4C15-A0B0-E5A1B4DC4BA4}
constexpr IID kHostTableInterfaceId = {0x7E84DC18, 0xFC16, 0x4C15,
                                       {0xA0, 0xB0, 0xE5, 0xA1, 0xB4, 0xDC, 0x4B, 0xA4}};

struct IBFTable : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Slot7() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot8() = 0;
  virtual HRESULT STDMETHODCALLTYPE Open(VARIANT path, LONG* result) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                           // 10
  virtual HRESULT STDMETHODCALLTYPE RecordCount(LONG* result) = 0;         // 11
  virtual HRESULT STDMETHODCALLTYPE Slot12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Last(LONG* result) = 0;                // 15
  virtual HRESULT STDMETHODCALLTYPE Slot16() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot17() = 0;
  virtual HRESULT STDMETHODCALLTYPE Next(LONG* result) = 0;                // 18
  virtual HRESULT STDMETHODCALLTYPE Slot19() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot20() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot21() = 0;
  virtual HRESULT STDMETHODCALLTYPE Post(LONG* result) = 0;                // 22
  virtual HRESULT STDMETHODCALLTYPE Slot23() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR field, VARIANT* value) = 0;  // 24
  virtual HRESULT STDMETHODCALLTYPE put_Value(BSTR field, VARIANT value) = 0;   // 25
  virtual HRESULT STDMETHODCALLTYPE Slot26() = 0;
  virtual HRESULT STDMETHODCALLTYPE Seek(VARIANT key, LONG* result) = 0;        // 27
  virtual HRESULT STDMETHODCALLTYPE SeekKeys(SAFEARRAY** keys, LONG* result) = 0;  // 28
  virtual HRESULT STDMETHODCALLTYPE Slot29() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot30() = 0;
  virtual HRESULT STDMETHODCALLTYPE Append() = 0;                          // 31
  virtual HRESULT STDMETHODCALLTYPE Slot32() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot33() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot34() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot35() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot36() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot37() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot38() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot39() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetIndex(BSTR name, LONG* result) = 0;  // 40
};

}  // namespace testing
