// Number, date and time text settings, always passed as a value: nothing in
// this layer reads hidden process-wide settings.
#pragma once

#include <array>
#include <string>

namespace fw {

struct TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongDateFormat = "dd mmmm yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string CurrencyString;   // empty: amounts carry no currency sign
  int CurrencyFormat = 0;       // placement of the sign, the platform's codes 0-3
  int NegCurrFormat = 1;        // the platform's codes 0-15
  int CurrencyDecimals = 2;
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January", "February", "March",     "April",
                                                "May",     "June",     "July",      "August",
                                                "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
};

// The fixed settings that stored texts are written and read with: '/' and
// ':' separators, '.' decimal, ',' thousands, "dd/mm/yyyy", no currency sign.
const TFormatSettings& FixedFormatSettings();

// The user's own settings: from the user's locale in the Windows build; the
// Czech defaults natively, where there is no locale to ask.
TFormatSettings UserFormatSettings();

}  // namespace fw
