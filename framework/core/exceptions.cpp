/*
 * Builds printf-style messages into std::string, and raises EOSError for a system error code. On
 * Windows the system's own text is added to the message; elsewhere nothing is added.
 */
#include "framework/core/exceptions.h"

#include <cstdio>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fw {

std::string FormatV(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures, and it works on a copy because vsnprintf uses up the va_list it
  // reads. A negative or zero length gives an empty string.
  int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (needed <= 0) return std::string();
  // One byte more for the terminator that vsnprintf writes; the returned string leaves it out.
  std::vector<char> buf(static_cast<size_t>(needed) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  return std::string(buf.data(), static_cast<size_t>(needed));
}

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = FormatV(fmt, args);
  va_end(args);
  return s;
}

namespace {
std::string SystemErrorText(unsigned long code) {
#if defined(_WIN32)
  char* buffer = nullptr;
  DWORD len = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (buffer != nullptr) {
    text.assign(buffer, len);
    LocalFree(buffer);
  }
  // The system ends its texts with a line break and often a period.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '.'))
    text.pop_back();
  return text;
#else
  (void)code;
  return std::string();
#endif
}
}  // namespace

void RaiseLastOSError(unsigned long code) {
  // Code 0 stands for no recorded error, so a fixed text is raised without a system lookup.
  if (code == 0) throw EOSError("A call to an OS function failed", 0);
  std::string message = Format("System Error.  Code: %lu.", code) + "\r\n" + SystemErrorText(code);
  throw EOSError(message, code);
}

}  // namespace fw
