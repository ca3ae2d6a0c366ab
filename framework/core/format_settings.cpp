/*
 * Supplies two settings sets: one static default-constructed set, and the user's set.
 * UserFormatSettings starts from the Czech values. In the Windows build it overwrites each field
 * with what the user's locale reports, turning the platform's picture letters into ours. Each
 * field falls back to its Czech value when its query fails. The native build returns the Czech
 * values unchanged.
 */
#include "framework/core/format_settings.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fw {

// The function-local static is built on the first call, and the reference stays valid for the rest
// of the program.
const TFormatSettings& FixedFormatSettings() {
  static const TFormatSettings fixed;
  return fixed;
}

namespace {

// Czech settings of the user locale, for the native build.
TFormatSettings CzechFormatSettings() {
  TFormatSettings fs;
  fs.DateSeparator = '.';
  fs.TimeSeparator = ':';
  fs.ThousandSeparator = '\xA0';
  fs.DecimalSeparator = ',';
  fs.ShortDateFormat = "d.m.yyyy";
  fs.LongDateFormat = "d. mmmm yyyy";
  fs.ShortTimeFormat = "h:nn";
  fs.LongTimeFormat = "h:nn:ss";
  fs.TimeAMString = "dop.";
  fs.TimePMString = "odp.";
  fs.CurrencyString = "Kč";
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  fs.CurrencyDecimals = 2;
  fs.ShortMonthNames = {"led", "úno", "bře", "dub", "kvě", "čvn", "čvc", "srp", "zář", "říj", "lis", "pro"};
  fs.LongMonthNames = {"leden", "únor", "březen", "duben", "květen", "červen",
                       "červenec", "srpen", "září", "říjen", "listopad", "prosinec"};
  fs.ShortDayNames = {"ne", "po", "út", "st", "čt", "pá", "so"};
  fs.LongDayNames = {"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"};
  return fs;
}

#if defined(_WIN32)
std::string LocaleText(LCTYPE type, const std::string& fallback) {
  char buffer[256] = {};
  // GetLocaleInfoA counts the terminating NUL in n, so 1 means an empty value and 0 a failure;
  // both give the fallback.
  int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
  if (n <= 1) return fallback;
  return std::string(buffer, static_cast<size_t>(n - 1));
}

char LocaleChar(LCTYPE type, char fallback) {
  // Only the first character is kept, so a separator of several characters is cut to one.
  std::string text = LocaleText(type, std::string(1, fallback));
  return text.empty() ? fallback : text[0];
}

int LocaleInt(LCTYPE type, int fallback) {
  std::string text = LocaleText(type, "");
  if (text.empty()) return fallback;
  int value = 0;
  for (char c : text) {
    // Only plain digits are taken. A sign, a blank or a value past 1000 yields the fallback, and
    // that bound also keeps value far from overflow.
    if (c < '0' || c > '9') return fallback;
    value = value * 10 + (c - '0');
    if (value > 1000) return fallback;
  }
  return value;
}

// The platform's locale date and time pictures use their own letters; turn
// them into ours: minutes "m" become "n", the day-period marker "tt" "ampm".
std::string TimePicture(const std::string& picture) {
  std::string out;
  for (size_t i = 0; i < picture.size(); ++i) {
    char c = picture[i];
    // Example: "H:mm:ss tt" becomes "h:nn:ss ampm", with any run of 't' collapsed into one "ampm".
    if (c == 'm') {
      out += 'n';
    } else if (c == 't') {
      while (i + 1 < picture.size() && picture[i + 1] == 't') ++i;
      out += "ampm";
    } else if (c == 'H') {
      out += 'h';
    } else {
      out += c;
    }
  }
  return out;
}

std::string DatePicture(const std::string& picture) {
  std::string out;
  // Only upper-case M, D and Y change, so "dd.MM.yyyy" becomes "dd.mm.yyyy". Here 'm' stays
  // months, unlike in TimePicture.
  for (char c : picture) out += (c == 'M') ? 'm' : (c == 'D' ? 'd' : (c == 'Y' ? 'y' : c));
  return out;
}
#endif

}  // namespace

TFormatSettings UserFormatSettings() {
#if defined(_WIN32)
  TFormatSettings fs = CzechFormatSettings();
  fs.DateSeparator = LocaleChar(LOCALE_SDATE, fs.DateSeparator);
  fs.TimeSeparator = LocaleChar(LOCALE_STIME, fs.TimeSeparator);
  fs.ThousandSeparator = LocaleChar(LOCALE_STHOUSAND, fs.ThousandSeparator);
  fs.DecimalSeparator = LocaleChar(LOCALE_SDECIMAL, fs.DecimalSeparator);
  fs.ShortDateFormat = DatePicture(LocaleText(LOCALE_SSHORTDATE, fs.ShortDateFormat));
  fs.LongDateFormat = DatePicture(LocaleText(LOCALE_SLONGDATE, fs.LongDateFormat));
  // ShortTimeFormat is never asked of the locale and keeps the Czech "h:nn".
  fs.LongTimeFormat = TimePicture(LocaleText(LOCALE_STIMEFORMAT, fs.LongTimeFormat));
  fs.TimeAMString = LocaleText(LOCALE_S1159, fs.TimeAMString);
  fs.TimePMString = LocaleText(LOCALE_S2359, fs.TimePMString);
  fs.CurrencyString = LocaleText(LOCALE_SCURRENCY, fs.CurrencyString);
  fs.CurrencyFormat = LocaleInt(LOCALE_ICURRENCY, fs.CurrencyFormat);
  fs.NegCurrFormat = LocaleInt(LOCALE_INEGCURR, fs.NegCurrFormat);
  fs.CurrencyDecimals = LocaleInt(LOCALE_ICURRDIGITS, fs.CurrencyDecimals);
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = LocaleText(LOCALE_SABBREVMONTHNAME1 + i, fs.ShortMonthNames[i]);
    fs.LongMonthNames[i] = LocaleText(LOCALE_SMONTHNAME1 + i, fs.LongMonthNames[i]);
  }
  for (int i = 0; i < 7; ++i) {
    // The platform counts its day names from Monday; ours start on Sunday.
    int platform = (i + 6) % 7;
    fs.ShortDayNames[i] = LocaleText(LOCALE_SABBREVDAYNAME1 + platform, fs.ShortDayNames[i]);
    fs.LongDayNames[i] = LocaleText(LOCALE_SDAYNAME1 + platform, fs.LongDayNames[i]);
  }
  return fs;
#else
  return CzechFormatSettings();
#endif
}

}  // namespace fw
