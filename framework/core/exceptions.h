// The exception classes of the run-time layer. Every library failure is one
// of these, carrying a fixed message text; the application's error box shows
// Message() (see framework/ui).
#pragma once

#include <cstdarg>
#include <exception>
#include <stdexcept>
#include <string>

namespace fw {

// Formats like printf; the messages use %d and %s only. Never truncates.
std::string Format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string FormatV(const char* fmt, va_list args);

// Base of every exception the system raises or catches by kind.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The silent abort: the error box shows nothing for it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(std::string message) : Exception(std::move(message)) {}
};

// Text that does not convert to the asked type.
class EConvertError : public Exception {
  using Exception::Exception;
};

// Errors of the dataset framework and of the table engine's basic checks.
class EDatabaseError : public Exception {
  using Exception::Exception;
};

// Stream and file errors.
class EStreamError : public Exception {
  using Exception::Exception;
};
class EFileStreamError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFOpenError : public EFileStreamError {
  using EFileStreamError::EFileStreamError;
};
class EFCreateError : public EFileStreamError {
  using EFileStreamError::EFileStreamError;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};

// An object of the wrong class where a cast asked for another:
// "Invalid class typecast".
class EInvalidCast : public Exception {
 public:
  EInvalidCast() : Exception("Invalid class typecast") {}
};

// A profile (INI) file that cannot be written: "Unable to write to %s".
class EIniFileException : public Exception {
  using Exception::Exception;
};

// A list index outside the list.
class EStringListError : public Exception {
  using Exception::Exception;
};

// Variant values that do not convert, arrays used out of bounds, operations
// a variant's type does not allow.
class EVariantError : public Exception {
  using Exception::Exception;
};
class EVariantTypeCastError : public EVariantError {
  using EVariantError::EVariantError;
};
class EVariantOverflowError : public EVariantError {
  using EVariantError::EVariantError;
};
class EVariantBadIndexError : public EVariantError {
  using EVariantError::EVariantError;
};
class EVariantInvalidOpError : public EVariantError {
  using EVariantError::EVariantError;
};

// Arithmetic faults, raised instead of letting the machine trap or wrap.
class EIntError : public Exception {
  using Exception::Exception;
};
class EDivByZero : public EIntError {
 public:
  EDivByZero() : EIntError("Division by zero") {}
};
class EIntOverflow : public EIntError {
 public:
  EIntOverflow() : EIntError("Integer overflow") {}
};
class EMathError : public Exception {
  using Exception::Exception;
};
class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};
class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError("Floating point overflow") {}
};
class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

// An operating-system call failed: "System Error.  Code: %d." CR LF and the
// system's text.
class EOSError : public Exception {
 public:
  EOSError(std::string message, unsigned long code)
      : Exception(std::move(message)), error_code_(code) {}
  unsigned long ErrorCode() const noexcept { return error_code_; }

 private:
  unsigned long error_code_;
};

// Raises EOSError for the given system error code, with the system's own text
// where the platform has one.
[[noreturn]] void RaiseLastOSError(unsigned long code);

// Calls step for every item in turn, also for those after one whose step
// raised; then the first error passes on. For news every receiver must
// get, whatever another one does with it.
template <class Items, class Step>
void ForEachToTheEnd(const Items& items, Step&& step) {
  std::exception_ptr failure;
  for (const auto& item : items) {
    try {
      step(item);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace fw
