// Owning types for the values that cross a COM boundary (interface pointers,
// BSTR, VARIANT, SAFEARRAY), the COM apartment of a thread, and the error that
// a failing HRESULT becomes. Texts on our side are 8-bit in the ANSI code page;
// they become UTF-16 only inside these types.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "framework/core/exceptions.h"

namespace setup {

// A COM call failed. Message() is the system's text for the code (or the
// description the called object supplied); ErrorCode() is the HRESULT.
class EOleSysError : public fw::EOSError {
 public:
  EOleSysError(std::string message, HRESULT code)
      : fw::EOSError(std::move(message), static_cast<unsigned long>(code)) {}
  HRESULT Code() const noexcept { return static_cast<HRESULT>(ErrorCode()); }
};

// The system's text for an HRESULT, without the trailing line break and
// period; "OLE error XXXXXXXX" when the system has none.
std::string OleErrorText(HRESULT code);

// Raises EOleSysError when code is a failure; returns code otherwise.
HRESULT OleCheck(HRESULT code);

// Raises EOleSysError with a given text (the system's text when it is empty).
[[noreturn]] void RaiseOleError(HRESULT code, const std::string& description);

// Initialises COM (single-threaded apartment) for the calling thread for the
// life of the object. REQUIRES: every interface the thread holds is released
// before this object is destroyed.
class ComApartment {
 public:
  ComApartment();  // raises EOleSysError when COM cannot be initialised
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

// Owns one reference to an interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  static ComPtr Attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Releases what is held and gives the address for an out parameter.
  T** Address() noexcept {
    Reset();
    return &p_;
  }
  void** VoidAddress() noexcept { return reinterpret_cast<void**>(Address()); }
  void Reset() noexcept {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

// Owns one BSTR.
class BStr {
 public:
  BStr() = default;
  // ANSI text to a new BSTR; raises EOleSysError when out of memory.
  explicit BStr(const std::string& ansi);
  BStr(const BStr&) = delete;
  BStr& operator=(const BStr&) = delete;
  BStr(BStr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  BStr& operator=(BStr&& o) noexcept;
  ~BStr() { Reset(); }

  BSTR Get() const noexcept { return s_; }
  BSTR* Address() noexcept {
    Reset();
    return &s_;
  }
  BSTR Detach() noexcept { return std::exchange(s_, nullptr); }
  void Reset() noexcept;
  std::string ToAnsi() const { return ToAnsi(s_); }

  // A BSTR's text in the ANSI code page (a null BSTR is the empty text).
  static std::string ToAnsi(BSTR s);

 private:
  BSTR s_ = nullptr;
};

// Owns one VARIANT (cleared on destruction). Texts are held as BSTR and
// integers as 4-byte signed integers, as the host expects them.
class OleVariant {
 public:
  OleVariant() noexcept { VariantInit(&v_); }  // VT_EMPTY
  OleVariant(std::int32_t value) noexcept;     // VT_I4
  OleVariant(const std::string& ansi);         // VT_BSTR
  OleVariant(const char* ansi) : OleVariant(std::string(ansi)) {}
  OleVariant(const OleVariant& o);             // deep copy
  OleVariant(OleVariant&& o) noexcept;
  OleVariant& operator=(OleVariant o) noexcept;
  ~OleVariant() { VariantClear(&v_); }

  // A variant whose contents are taken over from v (v is left VT_EMPTY).
  static OleVariant Take(VARIANT& v) noexcept;
  static OleVariant Null() noexcept;

  VARTYPE Type() const noexcept { return V_VT(&v_); }
  bool IsNull() const noexcept { return Type() == VT_NULL; }
  bool IsEmpty() const noexcept { return Type() == VT_EMPTY; }
  // The value as a 4-byte integer, converted by the system's variant rules;
  // raises EOleSysError when it does not convert.
  std::int32_t AsInteger() const;
  // The value as ANSI text, converted by the system's variant rules (null
  // gives the empty text); raises EOleSysError when it does not convert.
  std::string AsString() const;

  const VARIANT* Get() const noexcept { return &v_; }
  VARIANT* Get() noexcept { return &v_; }
  // Clears what is held and gives the address for an out parameter.
  VARIANT* Address() noexcept {
    VariantClear(&v_);
    return &v_;
  }

 private:
  VARIANT v_;
};

// Owns one SAFEARRAY.
class SafeArray {
 public:
  SafeArray() = default;
  // A one-dimensional array of count elements of type vt from lowerBound;
  // raises EOleSysError when it cannot be made.
  SafeArray(VARTYPE vt, LONG lowerBound, ULONG count);
  // A VT_VARIANT array from lower bound 0 holding copies of the given values.
  static SafeArray OfVariants(std::initializer_list<OleVariant> values);
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;
  SafeArray(SafeArray&& o) noexcept : a_(std::exchange(o.a_, nullptr)) {}
  SafeArray& operator=(SafeArray&& o) noexcept;
  ~SafeArray() { Reset(); }

  // Stores a copy of value at index. REQUIRES: a VT_VARIANT array.
  void PutVariant(LONG index, const OleVariant& value);
  SAFEARRAY* Get() const noexcept { return a_; }
  // The address of the held pointer, for passing the array by reference.
  SAFEARRAY** Address() noexcept { return &a_; }
  void Reset() noexcept;

 private:
  SAFEARRAY* a_ = nullptr;
};

}  // namespace setup
