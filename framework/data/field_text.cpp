/*
 * Converts between text and numbers for the field classes. TryTextToInt64 and TryTextToFloat
 * return false instead of throwing, and FloatToText formats a double. TextToInt64OrRaise and
 * TextToFloatOrRaise wrap the two parsers and turn a failed parse into an EConvertError whose
 * message names the text but no field.
 */
#include "framework/data/field_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/core/exceptions.h"

namespace fw {

bool TryTextToInt64(const std::string& text, int64_t& value) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before any hexadecimal prefix, so "-$1F" gives -31, while "$-1F" fails because
  // '-' is not a digit.
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint64_t magnitude = 0;
  size_t digits = 0;
  for (; i < n; ++i, ++digits) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // The check runs before the multiply so uint64_t never wraps. Example in base 10: with
    // magnitude 1844674407370955161 and d = 6, (UINT64_MAX - 6) / 10 is 1844674407370955160, which
    // is smaller, so the text is refused.
    if (magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  while (i < n && text[i] == ' ') ++i;
  // The loop's break skips ++digits, so digits counts only accepted characters. "12x" stops at 'x'
  // with i != n and fails, and "-" or "$" alone has no digits and fails.
  if (digits == 0 || i != n) return false;
  if (negative) {
    // A negative value may reach INT64_MAX + 1. That one magnitude is mapped straight to
    // INT64_MIN, because negating it as an int64_t would overflow.
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    value = magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                              : -static_cast<int64_t>(magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    value = static_cast<int64_t>(magnitude);
  }
  return true;
}

bool TryTextToFloat(const std::string& text, double& value) {
  // Blanks are trimmed from both ends on a copy. An empty or all-blank text has no start and is
  // refused.
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  size_t start = t.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  t = t.substr(start);
  // Every comma becomes a dot, whatever the caller's separator. "1,2,3" turns into "1.2.3", and
  // strtod stops after "1.2", so *end is not '\0' and the parse fails.
  for (char& c : t)
    if (c == ',') c = '.';
  // Only plain decimal notation: no hexadecimal floats, infinities or NaN.
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      return false;
  // errno is cleared so that only this strtod call can leave ERANGE. An out-of-range text such as
  // "1e400" is refused, and so is any non-finite result.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string FloatToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // %.15G keeps at most 15 significant digits and drops trailing zeros. 0.1 prints as "0.1", 225.0
  // as "225" and 1e20 as "1E+20", which the lines below turn into "1E20".
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s = buf;
  // "%G" writes "1E+20" and "1E-05"; the platform's form is "1E20", "1E-5".
  size_t e = s.find('E');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    s = mant + "E" + (neg ? "-" : "") + exp;
  }
  return s;
}

int64_t TextToInt64OrRaise(const std::string& text) {
  int64_t v;
  if (!TryTextToInt64(text, v))
    throw EConvertError(Format("'%s' is not a valid integer value", text.c_str()));
  return v;
}

double TextToFloatOrRaise(const std::string& text) {
  double v;
  if (!TryTextToFloat(text, v))
    throw EConvertError(Format("'%s' is not a valid floating point value", text.c_str()));
  return v;
}

}  // namespace fw
