/*
 * Exposes one table object through COM, both to late-bound callers via IDispatch (route 'I') and
 * through the typed IBFTable methods (route 'V'). Both routes end in Call, which converts the
 * VARIANT arguments, applies any faults named in the environment, dispatches the operation to
 * table_, and appends one log line per call. Fault settings come from MON2KDBE_FAULTS and the file
 * named by MON2KDBE_CONTROL and are read again on every call. Name lookups are logged as route
 * 'N'. The object lives by reference count, and g_hostObjectCount tracks how many exist.
 */
#include "testing/host/bf_table_object.h"

#include <cstdio>

#include "framework/core/win_handle.h"
#include "testing/host/host_call_log.h"
#include "testing/host/host_faults.h"
#include "testing/host/host_text.h"

namespace testing {

// Raised in the constructor and lowered in the destructor with interlocked operations, so it
// counts live objects across threads.
LONG g_hostObjectCount = 0;

namespace {

// When 1024 bytes are too few, the first call returns the size needed including the terminator;
// the second call returns the length without it, hence the resize. An unset or empty variable
// gives an empty string.
std::string EnvText(const char* name) {
  char buf[1024];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  if (n == 0) return std::string();
  if (n < sizeof buf) return std::string(buf, n);
  std::string big(n, '\0');
  n = GetEnvironmentVariableA(name, big.data(), n);
  big.resize(n);
  return big;
}

// Two passes: measure, then convert. Exactly len units are converted, so embedded nulls are kept
// and no terminator is added.
std::string Ansi(const wchar_t* s, UINT len) {
  if (s == nullptr || len == 0) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, s, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, s, static_cast<int>(len), out.data(), n, nullptr, nullptr);
  return out;
}

// SysAllocStringLen with a null source allocates n characters; empty input gives a zero-length
// BSTR. A failed allocation returns null.
BSTR NewBstr(const std::string& ansi) {
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (s && n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), s, n);
  return s;
}

// A rejected argument: the code Invoke returns.
struct ArgError {
  HRESULT code;
};

// A VARIANT that clears itself.
struct Var {
  VARIANT v;
  Var() { VariantInit(&v); }
  ~Var() { VariantClear(&v); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// The SAFEARRAY an argument holds (by value or by reference, directly or
// inside a VARIANT by reference), or null.
SAFEARRAY* ArrayOf(const VARIANT* v) {
  // A VARIANT held by reference is followed to what it refers to; a null reference falls through,
  // and since it lacks the array bit, gives null.
  if (V_VT(v) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(v)) return ArrayOf(V_VARIANTREF(v));
  if (!(V_VT(v) & VT_ARRAY)) return nullptr;
  if (V_VT(v) & VT_BYREF) return V_ARRAYREF(v) ? *V_ARRAYREF(v) : nullptr;
  return V_ARRAY(v);
}

// The element VARIANTs of a one-dimensional array of VARIANTs.
std::vector<HostValue> ArrayValues(SAFEARRAY* a);

// References are removed first. Empty or null becomes monostate and a BSTR becomes text. Anything
// else is tried as a 32-bit integer first, then as text, so a double too large for I4 arrives as
// its text.
HostValue ValueOf(const VARIANT* arg) {
  Var plain;
  if (FAILED(VariantCopyInd(&plain.v, const_cast<VARIANT*>(arg)))) throw ArgError{DISP_E_TYPEMISMATCH};
  switch (V_VT(&plain.v)) {
    case VT_EMPTY:
    case VT_NULL:
      return std::monostate();
    case VT_BSTR:
      return Ansi(V_BSTR(&plain.v), SysStringLen(V_BSTR(&plain.v)));
    default:
      break;
  }
  Var number;
  if (SUCCEEDED(VariantChangeType(&number.v, &plain.v, 0, VT_I4))) return static_cast<std::int32_t>(V_I4(&number.v));
  Var text;
  if (SUCCEEDED(VariantChangeType(&text.v, &plain.v, 0, VT_BSTR)))
    return Ansi(V_BSTR(&text.v), SysStringLen(V_BSTR(&text.v)));
  throw ArgError{DISP_E_TYPEMISMATCH};
}

// Any type that converts to BSTR is accepted; anything else is a type mismatch.
std::string TextOf(const VARIANT* arg) {
  Var plain, text;
  if (FAILED(VariantCopyInd(&plain.v, const_cast<VARIANT*>(arg))) ||
      FAILED(VariantChangeType(&text.v, &plain.v, 0, VT_BSTR)))
    throw ArgError{DISP_E_TYPEMISMATCH};
  return Ansi(V_BSTR(&text.v), SysStringLen(V_BSTR(&text.v)));
}

// Only one-dimensional arrays of VARIANTs are accepted. When ub is below lb, the loop does not run
// and the result is empty. Each element is copied out, converted, and freed when e goes.
std::vector<HostValue> ArrayValues(SAFEARRAY* a) {
  VARTYPE vt = VT_EMPTY;
  if (a == nullptr || SafeArrayGetDim(a) != 1 || FAILED(SafeArrayGetVartype(a, &vt)) || vt != VT_VARIANT)
    throw ArgError{DISP_E_TYPEMISMATCH};
  LONG lb = 0, ub = -1;
  SafeArrayGetLBound(a, 1, &lb);
  SafeArrayGetUBound(a, 1, &ub);
  std::vector<HostValue> values;
  for (LONG i = lb; i <= ub; ++i) {
    Var e;
    if (FAILED(SafeArrayGetElement(a, &i, &e.v))) throw ArgError{DISP_E_TYPEMISMATCH};
    values.push_back(ValueOf(&e.v));
  }
  return values;
}

// For example, a by-value VARIANT array with lower bound 0 holding an I4 and a BSTR gives
// "200C[0:2:0003/0008]": the type, then the lower bound, the count and each element's type.
std::string TypeText(const VARIANT* v) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(V_VT(v)));
  std::string text = hex;
  SAFEARRAY* a = (V_VT(v) & VT_ARRAY) ? ArrayOf(v) : nullptr;
  if (a && SafeArrayGetDim(a) == 1) {
    LONG lb = 0, ub = -1;
    SafeArrayGetLBound(a, 1, &lb);
    SafeArrayGetUBound(a, 1, &ub);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(a, &vt);
    text += "[" + std::to_string(lb) + ":" + std::to_string(ub - lb + 1) + ":";
    for (LONG i = lb; i <= ub; ++i) {
      VARTYPE et = vt;
      if (vt == VT_VARIANT) {
        Var e;
        if (SUCCEEDED(SafeArrayGetElement(a, &i, &e.v))) et = V_VT(&e.v);
      }
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(et));
      text += (i > lb ? "/" : "") + std::string(hex);
    }
    text += "]";
  }
  return text;
}

// Arrays print as {a|b}, and null values print as empty. Any conversion error prints "?", so
// logging an argument never throws.
std::string ValueText(const VARIANT* v) {
  try {
    if (SAFEARRAY* a = ArrayOf(v)) {
      std::string text = "{";
      bool first = true;
      for (const HostValue& e : ArrayValues(a)) {
        if (!first) text += "|";
        first = false;
        if (const auto* i = std::get_if<std::int32_t>(&e)) text += std::to_string(*i);
        else if (const auto* s = std::get_if<std::string>(&e)) text += *s;
      }
      return text + "}";
    }
    HostValue value = ValueOf(v);
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return std::string();
  } catch (const ArgError&) {
    return "?";
  }
}

const char* OpName(BFTableObject::Op op) {
  switch (op) {
    case BFTableObject::kOpen: return "Open";
    case BFTableObject::kClose: return "Close";
    case BFTableObject::kRecordCount: return "RecordCount";
    case BFTableObject::kLast: return "Last";
    case BFTableObject::kNext: return "Next";
    case BFTableObject::kPost: return "Post";
    case BFTableObject::kValueGet: return "Value.get";
    case BFTableObject::kValuePut: return "Value.put";
    case BFTableObject::kSeek: return "Seek";
    case BFTableObject::kSeekKeys: return "SeekKeys";
    case BFTableObject::kAppend: return "Append";
    case BFTableObject::kSetIndex: return "SetIndex";
  }
  return "?";
}

// Invoke compares this count with cArgs. Value.put takes the field name and the value.
size_t ArgCount(BFTableObject::Op op) {
  switch (op) {
    case BFTableObject::kOpen:
    case BFTableObject::kValueGet:
    case BFTableObject::kSeek:
    case BFTableObject::kSeekKeys:
    case BFTableObject::kSetIndex:
      return 1;
    case BFTableObject::kValuePut:
      return 2;
    default:
      return 0;
  }
}

struct Name {
  const wchar_t* text;
  DISPID id;
};
// "Value" maps to the get id only; Invoke chooses put from the call flags. Lookups ignore case.
constexpr Name kNames[] = {
    {L"Open", BFTableObject::kOpen},     {L"Close", BFTableObject::kClose},
    {L"RecordCount", BFTableObject::kRecordCount}, {L"Last", BFTableObject::kLast},
    {L"Next", BFTableObject::kNext},     {L"Post", BFTableObject::kPost},
    {L"Value", BFTableObject::kValueGet}, {L"Seek", BFTableObject::kSeek},
    {L"SeekKeys", BFTableObject::kSeekKeys}, {L"Append", BFTableObject::kAppend},
    {L"SetIndex", BFTableObject::kSetIndex},
};

}  // namespace

void AppendHostCallLog(const std::string& line) {
  std::string path = EnvText("MON2KDBE_LOG");
  if (path.empty()) return;
  // The file is opened for each line: OPEN_ALWAYS creates it when missing, and FILE_APPEND_DATA
  // writes at its end. The sharing flags let other handles keep it open meanwhile. Failures drop
  // the line silently.
  const fw::TWinHandle f(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(f.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

HostFaults CurrentHostFaults() {
  std::string text = EnvText("MON2KDBE_FAULTS");
  std::string control = EnvText("MON2KDBE_CONTROL");
  // The control file's contents follow the environment's, so a test can change faults between
  // calls by rewriting that file.
  if (!control.empty()) text += "\n" + ReadHostFile(control).value_or(std::string());
  return HostFaults(text);
}

BFTableObject::BFTableObject() { InterlockedIncrement(&g_hostObjectCount); }
BFTableObject::~BFTableObject() { InterlockedDecrement(&g_hostObjectCount); }

HRESULT BFTableObject::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
      IsEqualIID(riid, kHostTableInterfaceId)) {
    *ppv = static_cast<IBFTable*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG BFTableObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG BFTableObject::Release() {
  LONG n = InterlockedDecrement(&refs_);
  // Only the local n is used after the delete.
  if (n == 0) delete this;  // the object owns itself, as every COM object does
  return static_cast<ULONG>(n);
}

HRESULT BFTableObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT BFTableObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT BFTableObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  // Only names[0] is resolved. Any further names are named arguments, which make the call fail
  // with DISP_E_UNKNOWNNAME, though the id found is still returned and logged.
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  for (const Name& n : kNames) {
    if (lstrcmpiW(names[0], n.text) == 0) ids[0] = n.id;
  }
  if (ids[0] == DISPID_UNKNOWN || count > 1) hr = DISP_E_UNKNOWNNAME;  // no named arguments
  HostCallLogEntry e;
  e.route = 'N';
  e.operation = Ansi(names[0], static_cast<UINT>(lstrlenW(names[0])));
  char code[16];
  std::snprintf(code, sizeof code, "E:%08lX", static_cast<unsigned long>(hr));
  e.result = ids[0] == DISPID_UNKNOWN ? std::string(code) : std::to_string(ids[0]);
  AppendHostCallLog(FormatHostCallLogLine(e));
  return hr;
}

HRESULT BFTableObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  if (params == nullptr) return E_INVALIDARG;
  bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  Op op;
  // The Value id serves both get and put. Every other id from kOpen to kSetIndex, except
  // kValuePut, must be called as a method or a property get.
  if (id == kValueGet) {
    op = put ? kValuePut : kValueGet;
    if (!put && !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  } else if (id >= kOpen && id <= kSetIndex && id != kValuePut) {
    if (put || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    op = static_cast<Op>(id);
  } else {
    return DISP_E_MEMBERNOTFOUND;
  }
  if (put) {
    // A put must carry exactly one named argument, DISPID_PROPERTYPUT.
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_PARAMNOTOPTIONAL;
  } else if (params->cNamedArgs != 0) {
    return DISP_E_NONAMEDARGS;
  }
  if (params->cArgs != ArgCount(op)) return DISP_E_BADPARAMCOUNT;
  // rgvarg holds the arguments last to first; for a put the value is the
  // named argument at index 0, which is also the last in call order.
  std::vector<const VARIANT*> args;
  // For Value.put, rgvarg[1] is the field name and rgvarg[0] is the value, so args becomes {name,
  // value}, the order Call expects.
  for (UINT i = params->cArgs; i > 0; --i) args.push_back(&params->rgvarg[i - 1]);

  Var value;
  std::string error;
  HRESULT hr = Call(op, 'I', args, &value.v, &error);
  if (FAILED(hr)) {
    if (hr == DISP_E_TYPEMISMATCH) {
      // A type mismatch is reported at argument position 0, whichever argument it was.
      if (argErr) *argErr = 0;
      return hr;
    }
    // Any other failure is returned as an exception, with the HRESULT and Call's error text in
    // newly allocated BSTRs.
    if (excep) {
      *excep = EXCEPINFO();
      excep->scode = hr;
      excep->bstrSource = NewBstr("mon2kdbe");
      excep->bstrDescription = NewBstr(error);
    }
    return DISP_E_EXCEPTION;
  }
  if (result) {
    VariantInit(result);
    *result = value.v;
    VariantInit(&value.v);
  }
  return S_OK;
}

HRESULT BFTableObject::Call(Op op, char route, const std::vector<const VARIANT*>& args,
                            VARIANT* result, std::string* error) {
  // The entry records the arguments before the table is called, so a failed call is logged with
  // them.
  HostCallLogEntry entry;
  entry.route = route;
  entry.operation = OpName(op);
  for (const VARIANT* a : args) {
    entry.types.push_back(TypeText(a));
    entry.values.push_back(ValueText(a));
  }
  HRESULT hr = S_OK;
  bool hasResult = true;
  std::int32_t code = 0;
  VariantInit(result);
  HostFaults faults = CurrentHostFaults();
  try {
    // The "fail" fault is keyed by operation name and refuses the call before the table sees it.
    if (faults.Has("fail", entry.operation)) {
      hr = E_FAIL;
      *error = "Injected failure";
    } else {
      const std::string& table = table_.TableName();
      switch (op) {
        case kOpen: {
          std::string path = TextOf(args[0]);
          // The fault entries are matched against the part after the last \, / or :. For example,
          // "C:\data\KLIENT.DB" gives "KLIENT.DB".
          size_t slash = path.find_last_of("\\/:");
          std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
          if (faults.Has("open", name)) {
            table_.Close();
            code = kOpenRefused;
          } else if (faults.Has("missing", name)) {
            table_.Close();
            code = kOpenMissing;
          } else {
            code = table_.Open(path);
          }
          break;
        }
        case kClose:
          table_.Close();
          hasResult = false;
          break;
        case kRecordCount:
          code = table_.RecordCount();
          break;
        case kLast:
          code = table_.Last();
          break;
        case kNext:
          code = table_.Next();
          break;
        case kPost:
          // The post fault applies only while the table is open; a closed table goes to Post as
          // usual.
          code = faults.Has("post", table) && table_.IsOpen() ? kPostRefused : table_.Post();
          break;
        case kValueGet: {
          HostValue v = table_.Value(TextOf(args[0]));
          // The result VARIANT is filled here, so no integer code is stored afterwards.
          hasResult = false;
          if (const auto* i = std::get_if<std::int32_t>(&v)) {
            V_VT(result) = VT_I4;
            V_I4(result) = *i;
          } else if (const auto* s = std::get_if<std::string>(&v)) {
            V_VT(result) = VT_BSTR;
            V_BSTR(result) = NewBstr(*s);
          } else {
            V_VT(result) = VT_NULL;
          }
          break;
        }
        case kValuePut:
          table_.SetValue(TextOf(args[0]), ValueOf(args[1]));
          hasResult = false;
          break;
        case kSeek:
          code = table_.Seek({ValueOf(args[0])});
          break;
        case kSeekKeys: {
          SAFEARRAY* a = ArrayOf(args[0]);
          // The seekmiss fault is passed to the table's Seek as its flag.
          code = table_.Seek(ArrayValues(a), faults.Has("seekmiss", table));
          break;
        }
        case kAppend:
          table_.Append();
          hasResult = false;
          break;
        case kSetIndex: {
          std::string name = TextOf(args[0]);
          code = faults.Has("setindex", table) && table_.IsOpen() ? kIndexUnknown : table_.SetIndex(name);
          break;
        }
      }
    }
  } catch (const ArgError& e) {
    // Argument errors keep their own code, table errors become E_FAIL, and any other
    // std::exception becomes E_OUTOFMEMORY.
    hr = e.code;
    *error = "Argument of the wrong type";
  } catch (const HostTableError& e) {
    hr = E_FAIL;
    *error = e.what();
  } catch (const std::exception& e) {
    hr = E_OUTOFMEMORY;
    *error = e.what();
  }
  if (FAILED(hr)) {
    // Clearing frees anything the operation had already put into result, such as a Value.get BSTR.
    VariantClear(result);
    char text[16];
    std::snprintf(text, sizeof text, "E:%08lX", static_cast<unsigned long>(hr));
    entry.result = text;
  } else if (hasResult) {
    V_VT(result) = VT_I4;
    V_I4(result) = code;
    entry.result = std::to_string(code);
  } else {
    // Operations that return nothing, or that set result themselves, log "-".
    entry.result = "-";
  }
  AppendHostCallLog(FormatHostCallLogLine(entry));
  return hr;
}

HRESULT BFTableObject::CallInt(Op op, const std::vector<const VARIANT*>& args, LONG* result) {
  Var value;
  std::string error;
  HRESULT hr = Call(op, 'V', args, &value.v, &error);
  // A result that is not I4 reads as 0; value's destructor frees whatever Call stored.
  if (SUCCEEDED(hr) && result) *result = V_VT(&value.v) == VT_I4 ? V_I4(&value.v) : 0;
  return hr;
}

namespace {
// A VARIANT that only points at a BSTR it does not own.
VARIANT BorrowBstr(BSTR s) {
  // The BSTR stays the caller's: neither Call nor these wrappers clear the borrowed VARIANT.
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = s;
  return v;
}
}  // namespace

HRESULT BFTableObject::Open(VARIANT path, LONG* result) { return CallInt(kOpen, {&path}, result); }
HRESULT BFTableObject::Close() { return CallInt(kClose, {}, nullptr); }
HRESULT BFTableObject::RecordCount(LONG* result) { return CallInt(kRecordCount, {}, result); }
HRESULT BFTableObject::Last(LONG* result) { return CallInt(kLast, {}, result); }
HRESULT BFTableObject::Next(LONG* result) { return CallInt(kNext, {}, result); }
HRESULT BFTableObject::Post(LONG* result) { return CallInt(kPost, {}, result); }

HRESULT BFTableObject::get_Value(BSTR field, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VARIANT name = BorrowBstr(field);
  std::string error;
  // Call writes straight into the caller's value, and clears it on failure.
  return Call(kValueGet, 'V', {&name}, value, &error);
}

HRESULT BFTableObject::put_Value(BSTR field, VARIANT value) {
  VARIANT name = BorrowBstr(field);
  return CallInt(kValuePut, {&name, &value}, nullptr);
}

HRESULT BFTableObject::Seek(VARIANT key, LONG* result) { return CallInt(kSeek, {&key}, result); }

HRESULT BFTableObject::SeekKeys(SAFEARRAY** keys, LONG* result) {
  VARIANT byRef;
  VariantInit(&byRef);
  // The array is wrapped by reference, so ArrayOf dereferences keys; a null keys or a null array
  // ends in a type mismatch.
  V_VT(&byRef) = VT_ARRAY | VT_VARIANT | VT_BYREF;
  V_ARRAYREF(&byRef) = keys;
  return CallInt(kSeekKeys, {&byRef}, result);
}

HRESULT BFTableObject::Append() { return CallInt(kAppend, {}, nullptr); }

HRESULT BFTableObject::SetIndex(BSTR name, LONG* result) {
  VARIANT v = BorrowBstr(name);
  return CallInt(kSetIndex, {&v}, result);
}

}  // namespace testing
