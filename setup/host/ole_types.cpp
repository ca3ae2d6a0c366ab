/*
 * Implements the COM value wrappers. OleCheck and RaiseOleError turn a failing HRESULT into
 * EOleSysError, with the message from OleErrorText unless one is given. BStr converts between ANSI
 * text and UTF-16 BSTRs, and OleVariant uses it for its text values. SafeArray builds
 * one-dimensional arrays and copies OleVariant values into them. Each owner frees its resource
 * once, and a move leaves the source owning nothing.
 */
#include "setup/host/ole_types.h"

#include <vector>

namespace setup {

// FormatMessage allocates the buffer itself, to be freed with LocalFree, and returns its length in
// characters. For a code the system does not know, buffer stays null and the text stays empty.
std::string OleErrorText(HRESULT code) {
  char* buffer = nullptr;
  DWORD len = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(code), 0,
                             reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (buffer != nullptr) {
    text.assign(buffer, len);
    LocalFree(buffer);
  }
  // Drops the line break, spaces and final period the system appends, so "Access is denied.\r\n"
  // becomes "Access is denied".
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
    text.pop_back();
  // The fallback shows the code as eight hex digits, e.g. "OLE error 80004005".
  if (text.empty()) text = fw::Format("OLE error %.8lX", static_cast<unsigned long>(code));
  return text;
}

void RaiseOleError(HRESULT code, const std::string& description) {
  throw EOleSysError(description.empty() ? OleErrorText(code) : description, code);
}

HRESULT OleCheck(HRESULT code) {
  if (FAILED(code)) RaiseOleError(code, std::string());
  return code;
}

// CoInitialize returns S_FALSE when the thread already has an apartment; that is not a failure,
// and the destructor's CoUninitialize balances it. A failure throws out of the constructor, so the
// destructor never runs and nothing is uninitialised.
ComApartment::ComApartment() { OleCheck(CoInitialize(nullptr)); }
ComApartment::~ComApartment() { CoUninitialize(); }

// --- BStr -------------------------------------------------------------------

BStr::BStr(const std::string& ansi) {
  // The first call only measures the UTF-16 length n. SysAllocStringLen with a null source
  // reserves n characters plus a terminator, and the second call fills them. An empty text gives
  // an empty, non-null BSTR.
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  s_ = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (s_ == nullptr) OleCheck(E_OUTOFMEMORY);
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), s_, n);
}

BStr& BStr::operator=(BStr&& o) noexcept {
  if (this != &o) {
    Reset();
    s_ = std::exchange(o.s_, nullptr);
  }
  return *this;
}

void BStr::Reset() noexcept {
  if (s_) SysFreeString(std::exchange(s_, nullptr));
}

std::string BStr::ToAnsi(BSTR s) {
  if (s == nullptr) return std::string();
  int wlen = static_cast<int>(SysStringLen(s));
  if (wlen == 0) return std::string();
  // This uses the same two passes in the other direction. wlen excludes the terminator, so out
  // holds exactly n bytes with no trailing zero.
  int n = WideCharToMultiByte(CP_ACP, 0, s, wlen, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, s, wlen, out.data(), n, nullptr, nullptr);
  return out;
}

// --- OleVariant ---------------------------------------------------------------

OleVariant::OleVariant(std::int32_t value) noexcept {
  VariantInit(&v_);
  V_VT(&v_) = VT_I4;
  V_I4(&v_) = value;
}

OleVariant::OleVariant(const std::string& ansi) {
  VariantInit(&v_);
  BStr s(ansi);
  V_VT(&v_) = VT_BSTR;
  // Detach hands the BSTR to the VARIANT, which frees it on VariantClear; s is left owning
  // nothing.
  V_BSTR(&v_) = s.Detach();
}

OleVariant::OleVariant(const OleVariant& o) {
  VariantInit(&v_);
  OleCheck(VariantCopy(&v_, const_cast<VARIANT*>(&o.v_)));
}

OleVariant::OleVariant(OleVariant&& o) noexcept {
  v_ = o.v_;
  VariantInit(&o.v_);
}

OleVariant& OleVariant::operator=(OleVariant o) noexcept {
  std::swap(v_, o.v_);
  return *this;
}

OleVariant OleVariant::Take(VARIANT& v) noexcept {
  OleVariant r;
  r.v_ = v;
  VariantInit(&v);
  return r;
}

OleVariant OleVariant::Null() noexcept {
  OleVariant r;
  V_VT(&r.v_) = VT_NULL;
  return r;
}

std::int32_t OleVariant::AsInteger() const {
  VARIANT tmp;
  VariantInit(&tmp);
  // VariantChangeType converts by the system's rules, e.g. the text "42" becomes 42. A VT_I4
  // result holds no resource, so tmp needs no clearing.
  OleCheck(VariantChangeType(&tmp, const_cast<VARIANT*>(&v_), 0, VT_I4));
  return V_I4(&tmp);
}

std::string OleVariant::AsString() const {
  if (Type() == VT_NULL) return std::string();
  VARIANT tmp;
  VariantInit(&tmp);
  OleCheck(VariantChangeType(&tmp, const_cast<VARIANT*>(&v_), 0, VT_BSTR));
  // Take gives the converted BSTR an owner, so it is freed once the ANSI copy has been made.
  OleVariant owner = Take(tmp);
  return BStr::ToAnsi(V_BSTR(owner.Get()));
}

// --- SafeArray ----------------------------------------------------------------

SafeArray::SafeArray(VARTYPE vt, LONG lowerBound, ULONG count) {
  SAFEARRAYBOUND bound;
  bound.lLbound = lowerBound;
  bound.cElements = count;
  a_ = SafeArrayCreate(vt, 1, &bound);
  if (a_ == nullptr) OleCheck(E_OUTOFMEMORY);
}

SafeArray SafeArray::OfVariants(std::initializer_list<OleVariant> values) {
  SafeArray a(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
  LONG i = 0;
  for (const OleVariant& v : values) a.PutVariant(i++, v);
  return a;
}

SafeArray& SafeArray::operator=(SafeArray&& o) noexcept {
  if (this != &o) {
    Reset();
    a_ = std::exchange(o.a_, nullptr);
  }
  return *this;
}

void SafeArray::PutVariant(LONG index, const OleVariant& value) {
  // SafeArrayPutElement copies a VARIANT element itself.
  OleCheck(SafeArrayPutElement(a_, &index, const_cast<VARIANT*>(value.Get())));
}

void SafeArray::Reset() noexcept {
  if (a_) SafeArrayDestroy(std::exchange(a_, nullptr));
}

}  // namespace setup
