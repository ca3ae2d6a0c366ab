/*
 * Maps the library's text identifiers and Simple MAPI result codes to fixed English texts.
 * CheckMapiResult joins the two: a failing code becomes an EMclMapiError whose message fills the
 * MapiError text with the code and its MapiErrorText.
 */
#include "mailbridge/mcl_errors.h"

#include <array>

namespace mailbridge {

const char* MclResourceText(MclTextId id) {
  switch (id) {
    case MclTextId::MapiError:
      return "MAPI Error: (%d) \"%s\"";
    case MclTextId::FunctionNotExported:
      return "Function \"%s\" is not exported by client";
    case MclTextId::IndexOutOfRange:
      return "Index is out ot range";
    case MclTextId::NoClientInstalled:
      return "No Simple MAPI client installed, cannot send the message";
    case MclTextId::UnableToOpenKey:
      return "Unable to open key \"%s\" for read";
  }
  // Reached only for a value outside the enumerators, which gets the empty text.
  return "";
}

const char* MapiErrorText(int code) {
  // Index = result code; 0 is success and 7 has no text of its own.
  static constexpr std::array<const char*, 27> kTexts = {
      "",
      "User abort",
      "General MAPI failure",
      "MAPI login failure",
      "Disk full",
      "Insufficient memory",
      "Access denied",
      "",
      "Too many sessions",
      "Too many files were specified",
      "Too many recipients were specified",
      "A specified attachment was not found",
      "Attachment open failure",
      "Attachment write failure",
      "Unknown recipient",
      "Bad recipient type",
      "No messages",
      "Invalid message",
      "Text too large",
      "Invalid session",
      "Type not supported",
      "A recipient was specified ambiguously",
      "Message in use",
      "Network failure",
      "Invalid edit fields",
      "Invalid recipients",
      "Not supported",
  };
  // Codes below 0 or above 26 would index outside the table, so they get the empty text, just as
  // success and 7 do.
  if (code < 0 || code >= static_cast<int>(kTexts.size())) return "";
  return kTexts[static_cast<size_t>(code)];
}

int CheckMapiResult(int code, bool acceptUserAbort) {
  if (code == 0) return 0;
  if (code == 1 && acceptUserAbort) return 1;
  // The code is passed twice, once as ErrorCode and once for %d. For example, 11 gives MAPI Error:
  // (11) "A specified attachment was not found".
  throw EMclMapiError::CreateFromResourceFmt(MclTextId::MapiError, code, code, MapiErrorText(code));
}

}  // namespace mailbridge
