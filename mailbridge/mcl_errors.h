// The mail bridge's failure reports: one small exception family with fixed
// English texts, and the check that turns a Simple MAPI result code into
// success, a user abort or an error.
#pragma once

#include <string>
#include <utility>

#include "framework/core/exceptions.h"

namespace mailbridge {

// The library's fixed texts, addressed by identifier the way string
// resources are. The texts carry %d and %s placeholders where noted.
enum class MclTextId {
  MapiError,            // "MAPI Error: (%d) \"%s\"": result code, its text
  FunctionNotExported,  // "Function \"%s\" is not exported by client": entry-point name
  IndexOutOfRange,      // "Index is out ot range" (sic, the texts are kept as they are)
  NoClientInstalled,    // "No Simple MAPI client installed, cannot send the message"
  UnableToOpenKey,      // "Unable to open key \"%s\" for read": key path
};

// The text of an identifier, placeholders unformatted.
const char* MclResourceText(MclTextId id);

// Base of the family; adds nothing to the run-time layer's exception.
class EMclError : public fw::Exception {
 public:
  // CreateFromResource: the message is the identifier's text.
  explicit EMclError(MclTextId id) : fw::Exception(MclResourceText(id)) {}

  // CreateFromResourceFmt: the message is the identifier's text formatted
  // with args. REQUIRES: args match the text's placeholders in number and
  // kind (int for %d, const char* for %s).
  template <typename... Args>
  static EMclError CreateFromResourceFmt(MclTextId id, Args... args) {
    return EMclError(FormattedTag{}, FormatText(id, args...));
  }

 protected:
  struct FormattedTag {};
  EMclError(FormattedTag, std::string message) : fw::Exception(std::move(message)) {}

  template <typename... Args>
  static std::string FormatText(MclTextId id, Args... args) {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif
    return fw::Format(MclResourceText(id), args...);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  }
};

// A registry key that a listing needs cannot be opened.
class EMclRegistryError : public EMclError {
 public:
  explicit EMclRegistryError(MclTextId id) : EMclError(id) {}
  template <typename... Args>
  static EMclRegistryError CreateFromResourceFmt(MclTextId id, Args... args) {
    return EMclRegistryError(FormattedTag{}, FormatText(id, args...));
  }

 private:
  EMclRegistryError(FormattedTag tag, std::string message) : EMclError(tag, std::move(message)) {}
};

// A Simple MAPI failure. ErrorCode is the result code that caused it, 0 when
// the error did not come from a Simple MAPI call (index error, missing entry
// point, no client).
class EMclMapiError : public EMclError {
 public:
  explicit EMclMapiError(MclTextId id, int errorCode = 0) : EMclError(id), error_code_(errorCode) {}
  template <typename... Args>
  static EMclMapiError CreateFromResourceFmt(MclTextId id, int errorCode, Args... args) {
    return EMclMapiError(FormattedTag{}, FormatText(id, args...), errorCode);
  }

  int ErrorCode() const noexcept { return error_code_; }

 private:
  EMclMapiError(FormattedTag tag, std::string message, int errorCode)
      : EMclError(tag, std::move(message)), error_code_(errorCode) {}

  int error_code_;  // Simple MAPI result code, 0 when not from a MAPI call
};

// MAPI_E_ATTACHMENT_NOT_FOUND: an attachment that names no file.
inline constexpr int kMapiAttachmentNotFound = 11;

// The English text of a Simple MAPI result code; empty for success, for 7
// and for every code outside 1..26.
const char* MapiErrorText(int code);

// Returns 0 for success, and 1 for a user abort when acceptUserAbort is set.
// Any other code raises EMclMapiError "MAPI Error: (<code>) "<text>"" with
// ErrorCode = code.
int CheckMapiResult(int code, bool acceptUserAbort);

}  // namespace mailbridge
