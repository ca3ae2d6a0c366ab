/*
 * Converts between TDateTime day counts, time stamps, millisecond counts, calendar parts and text.
 * DateTimeToTimeStamp is the checked entry that DecodeDate, DecodeTime and DayOfWeek all go
 * through, so an out-of-range value raises EConvertError there. FormatDateTime hands its picture
 * to AppendFormatted, which walks it in runs of one letter and calls itself for the named
 * sub-pictures. The Try parsers move one shared position through ScanDate and ScanTime and accept
 * the text only when AtEnd finds nothing but blanks left. Date parsing reads Now() for a missing
 * or short year, so its result depends on the clock.
 */
#include "framework/core/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "framework/core/char_tables.h"
#include "framework/core/exceptions.h"
#include "framework/core/number_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fw {
namespace {

// Days per month, row 1 for leap years, picked by IsLeapYear.
const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Day 1 is 0001-01-01, as in time stamps; years 1-9999 only.
constexpr std::int64_t kMaxStampDate = 3652059;  // 9999-12-31

[[noreturn]] void InvalidDateTime(double value) {
  throw EConvertError(Format("'%s' is not a valid date and time", FloatToStr(value, FixedFormatSettings()).c_str()));
}

// Accepts Time 0..86399999 and Date 1..3652059; every stamp conversion back to a date-time or
// millisecond count passes here first.
void CheckTimeStamp(TTimeStamp stamp) {
  if (stamp.Time < 0 || stamp.Time >= kMSecsPerDay || stamp.Date <= 0 || stamp.Date > kMaxStampDate)
    throw EConvertError(Format("'%d.%d' is not a valid timestamp", stamp.Date, stamp.Time));
}

// Year, month and day of a day number counted from 1970-01-01.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  // Moves the epoch to 0000-03-01 so the leap day falls at the end of a year; for 1970-01-01 (z =
  // 0) z becomes 719468 and era is 4.
  z += 719468;
  // Floor division into 400-year eras of 146097 days, so negative day numbers land in the era
  // before.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Year of era, 0..399, with the 4-, 100- and 400-year leap corrections; for doe 135080 this is
  // (135080 - 92 + 3 - 0) / 365 = 369.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  // Day of the year counted from March 1; 306 in the 1970-01-01 trace.
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month index with March as 0: (5 * 306 + 2) / 153 = 10, which is January.
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the next civil year: 1969 + 1 = 1970, giving 1970-01-01.
  year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // A coarse bound that keeps the cast to int64 below defined; the exact range check is the one on
  // the stamp date below.
  if (!std::isfinite(value) || std::fabs(value) > 2958466.0 + 1) InvalidDateTime(value);
  // Whole days count toward zero and the fraction forward from that day's
  // midnight, on both sides of 1899-12-30; a fraction that rounds to a whole
  // day is the next midnight, one day later on either side.
  const double whole = std::trunc(value);
  const double fraction = std::fabs(value - whole);  // exact
  std::int64_t days = static_cast<std::int64_t>(whole);
  // Example: -1.25 gives whole -1 and fraction 0.25, so 21600000 ms on day 693593, which is
  // 1899-12-29 06:00.
  std::int64_t msecs = static_cast<std::int64_t>(std::nearbyint(fraction * kMSecsPerDay));
  if (msecs == kMSecsPerDay) {
    msecs = 0;
    ++days;
  }
  const std::int64_t date = kDateDelta + days;
  // Rejects dates before 0001-01-01 or after 9999-12-31, including one pushed past the end by
  // rounding up to midnight.
  if (date < 1 || date > kMaxStampDate) InvalidDateTime(value);
  TTimeStamp stamp;
  stamp.Date = static_cast<std::int32_t>(date);
  stamp.Time = static_cast<std::int32_t>(msecs);
  return stamp;
}

TDateTime TimeStampToDateTime(TTimeStamp stamp) {
  CheckTimeStamp(stamp);
  const double days = static_cast<double>(stamp.Date) - kDateDelta;
  const double fraction = static_cast<double>(stamp.Time) / kMSecsPerDay;
  // Before 1899-12-30 the fraction is subtracted, so Date 693593 with Time 21600000 gives -1.25
  // again.
  return days < 0 ? days - fraction : days + fraction;
}

double TimeStampToMSecs(TTimeStamp stamp) {
  CheckTimeStamp(stamp);
  // Day 1 starts at 86400000 ms, so 0001-01-01 midnight is 86400000, not 0.
  return static_cast<double>(stamp.Date) * kMSecsPerDay + stamp.Time;
}

TTimeStamp MSecsToTimeStamp(double msecs) {
  if (!std::isfinite(msecs) || msecs < 0 || msecs >= (kMaxStampDate + 1.0) * kMSecsPerDay)
    throw EConvertError(Format("'%s' is not a valid timestamp", FloatToStr(msecs, FixedFormatSettings()).c_str()));
  // Truncates any fraction of a millisecond; msecs is already known to be non-negative here.
  const std::int64_t whole = static_cast<std::int64_t>(msecs);
  TTimeStamp stamp;
  stamp.Date = static_cast<std::int32_t>(whole / kMSecsPerDay);
  stamp.Time = static_cast<std::int32_t>(whole % kMSecsPerDay);
  return stamp;
}

// Leaves value untouched on failure. Example: 1899-12-30 gives i = 1898, 692770 + 474 - 18 + 4 =
// 693230, plus day 364 after the month loop, minus 693594 = 0.
bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  const int* days = kMonthDays[IsLeapYear(year) ? 1 : 0];
  if (day < 1 || day > days[month - 1]) return false;
  // Turns day-of-month into day-of-year by adding the lengths of the earlier months.
  for (int m = 1; m < month; ++m) day += days[m - 1];
  const std::int64_t i = year - 1;
  value = static_cast<double>(i * 365 + i / 4 - i / 100 + i / 400 + day - kDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    return false;
  // The fraction of a day; 06:00:00.000 gives 21600000 / 86400000 = 0.25.
  value = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value;
  if (!TryEncodeDate(year, month, day, value)) throw EConvertError("Invalid argument to date encode");
  return value;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime value;
  if (!TryEncodeTime(hour, minute, second, msec, value)) throw EConvertError("Invalid argument to time encode");
  return value;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  // Day 719163 of the stamp count is 1970-01-01.
  CivilFromDays(static_cast<std::int64_t>(stamp.Date) - 719163, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  // Example: 45296789 ms splits into 12 h, 34 min, 56 s and 789 ms.
  std::int32_t t = DateTimeToTimeStamp(value).Time;
  hour = t / 3600000;
  minute = t / 60000 % 60;
  second = t / 1000 % 60;
  msec = t % 1000;
}

// Date 1 gives 1 % 7 + 1 = 2, Monday on the Sunday-first scale; Date 7 gives 1, Sunday.
int DayOfWeek(TDateTime value) {
  // Day 1 of the stamp count, 0001-01-01, was a Monday.
  return static_cast<int>(DateTimeToTimeStamp(value).Date % 7) + 1;
}

TDateTime Now() {
#if defined(_WIN32)
  SYSTEMTIME st;
  GetLocalTime(&st);
  return EncodeDate(st.wYear, st.wMonth, st.wDay) + EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
#else
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int msec = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // A leap second (tm_sec 60) is read as 59, and a negative millisecond remainder from a clock
  // before 1970 as 0, since TryEncodeTime rejects both.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59, msec < 0 ? 0 : msec);
#endif
}

TDateTime Date() { return std::floor(Now()); }

TDateTime Time() {
  const TDateTime now = Now();
  return now - std::floor(now);
}

namespace {

std::string Pad(int value, int width) {
  std::string s = std::to_string(value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

bool StartsWithText(std::string_view text, size_t at, std::string_view word) {
  // REQUIRES at <= text.size(); otherwise the unsigned subtraction wraps.
  return text.size() - at >= word.size() && SameText(text.substr(at, word.size()), word);
}

void AppendFormatted(std::string& out, std::string_view picture, TDateTime value,
                     const TFormatSettings& fs, int depth) {
  int year, month, day, hour, minute, second, msec;
  // Decoding runs before the depth check, so even a cut-off nested picture raises for a bad value.
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  // A nested picture (ddddd, t, c) that names itself would never end.
  if (depth > 2) return;
  bool lastWasHour = false;
  // Whether the picture shows a day-period marker, which turns hours to 1-12.
  const bool twelveHour = [&] {
    for (size_t i = 0; i < picture.size(); ++i)
      if (StartsWithText(picture, i, "am/pm") || StartsWithText(picture, i, "a/p") ||
          StartsWithText(picture, i, "ampm"))
        return true;
    return false;
  }();
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    // Counts the run of the same letter regardless of case: "dD" is one run of 2.
    size_t run = 1;
    while (i + run < picture.size() &&
           ((picture[i + run] >= 'A' && picture[i + run] <= 'Z') ? picture[i + run] + 32 : picture[i + run]) == lower)
      ++run;
    bool hourToken = false;
    if (c == '"' || c == '\'') {
      // A quote with no closing partner copies everything to the end of the picture.
      size_t end = picture.find(c, i + 1);
      if (end == std::string_view::npos) end = picture.size();
      out.append(picture.substr(i + 1, end - i - 1));
      i = end < picture.size() ? end + 1 : end;
      continue;
    }
    if (lower == 'a') {
      const bool pm = hour >= 12;
      if (StartsWithText(picture, i, "am/pm")) {
        // The case of the first letter decides the output: "AM/pm" writes "AM" or "PM", and
        // "am/pm" writes "am" or "pm".
        out += pm ? (picture[i] == 'A' ? "PM" : "pm") : (picture[i] == 'A' ? "AM" : "am");
        i += 5;
      } else if (StartsWithText(picture, i, "a/p")) {
        out += pm ? (picture[i] == 'A' ? 'P' : 'p') : (picture[i] == 'A' ? 'A' : 'a');
        i += 3;
      } else if (StartsWithText(picture, i, "ampm")) {
        out += pm ? fs.TimePMString : fs.TimeAMString;
        i += 4;
      } else {
        out += c;
        ++i;
      }
      continue;
    }
    switch (lower) {
      case 'y':
        // "y", "yy" give two digits (2024 gives "24"); three or more give four, with zeros in
        // front (year 5 gives "0005").
        out += run <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
        break;
      case 'm':
        // "h:mm" shows minutes because the ':' does not clear lastWasHour; "hh mmm" still shows
        // the short month name, since runs over 2 always mean the month.
        if (lastWasHour && run <= 2) {
          out += run == 1 ? std::to_string(minute) : Pad(minute, 2);
        } else if (run == 1) {
          out += std::to_string(month);
        } else if (run == 2) {
          out += Pad(month, 2);
        } else if (run == 3) {
          out += fs.ShortMonthNames[static_cast<size_t>(month - 1)];
        } else {
          out += fs.LongMonthNames[static_cast<size_t>(month - 1)];
        }
        break;
      case 'd':
        if (run == 1)
          out += std::to_string(day);
        else if (run == 2)
          out += Pad(day, 2);
        else if (run == 3)
          out += fs.ShortDayNames[static_cast<size_t>(DayOfWeek(value) - 1)];
        else if (run == 4)
          out += fs.LongDayNames[static_cast<size_t>(DayOfWeek(value) - 1)];
        else if (run == 5)
          AppendFormatted(out, fs.ShortDateFormat, value, fs, depth + 1);
        else
          AppendFormatted(out, fs.LongDateFormat, value, fs, depth + 1);
        break;
      case 'h': {
        int h = hour;
        if (twelveHour) {
          h = hour % 12;
          // On the 12-hour clock hour 0 shows as 12 and hour 13 as 1.
          if (h == 0) h = 12;
        }
        out += run == 1 ? std::to_string(h) : Pad(h, 2);
        hourToken = true;
        break;
      }
      case 'n':
        out += run == 1 ? std::to_string(minute) : Pad(minute, 2);
        break;
      case 's':
        out += run == 1 ? std::to_string(second) : Pad(second, 2);
        break;
      case 'z':
        // "z" and "zz" print the milliseconds bare (7 gives "7"); "zzz" pads them to "007".
        out += run < 3 ? std::to_string(msec) : Pad(msec, 3);
        break;
      case 't':
        AppendFormatted(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
        break;
      case 'c':
        AppendFormatted(out, fs.ShortDateFormat, value, fs, depth + 1);
        // The time part is left out only at exactly midnight, down to the millisecond.
        if (hour != 0 || minute != 0 || second != 0 || msec != 0) {
          out += ' ';
          AppendFormatted(out, fs.LongTimeFormat, value, fs, depth + 1);
        }
        break;
      case '/':
        out.append(run, fs.DateSeparator);
        break;
      case ':':
        out.append(run, fs.TimeSeparator);
        break;
      default:
        // Any other character is copied with its whole run.
        out.append(picture.substr(i, run));
        break;
    }
    // Minutes follow an hour even across separators and blanks.
    if (hourToken)
      lastWasHour = true;
    else if (lower != ':' && lower != ' ' && lower != '/')
      lastWasHour = false;
    i += run;
  }
}

// Reads an unsigned number of at most `maxDigits` digits at `pos`.
bool ScanNumber(std::string_view text, size_t& pos, int& value, int& digits, int maxDigits = 4) {
  digits = 0;
  value = 0;
  // Stops at maxDigits, leaving the rest for the next read: "12345" with 4 gives 1234 and leaves
  // pos on the '5'.
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0;
}

void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

bool ScanDate(std::string_view text, size_t& pos, TDateTime& value, const TFormatSettings& fs) {
  // The order of day, month and year is that of their first letters in the
  // short date format; day, month, year when it names fewer than three.
  char order[3] = {'d', 'm', 'y'};
  std::string seen;
  for (char c : fs.ShortDateFormat) {
    const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if ((l == 'd' || l == 'm' || l == 'y') && seen.find(l) == std::string::npos) seen += l;
  }
  // The order is copied only when the format names all three parts; "M/d/yy" gives m, d, y.
  if (seen.size() == 3) seen.copy(order, 3);
  SkipBlanks(text, pos);
  int numbers[3], digits[3];
  int count = 0;
  for (; count < 3; ++count) {
    if (count > 0) {
      SkipBlanks(text, pos);
      // Blanks may surround the separator; a missing separator ends the list, so "1.2" reads two
      // numbers.
      if (pos >= text.size() || text[pos] != fs.DateSeparator) break;
      ++pos;
      SkipBlanks(text, pos);
    }
    if (!ScanNumber(text, pos, numbers[count], digits[count])) return false;
  }
  // A single number is not a date.
  if (count < 2) return false;
  int year = 0, month = 0, day = 0, yearDigits = 0;
  int currentYear, m0, d0;
  DecodeDate(Now(), currentYear, m0, d0);
  if (count == 2) {
    // Without a year: the two numbers stand in the order of day and month.
    const bool monthFirst = [&] {
      for (char o : order) {
        if (o == 'm') return true;
        if (o == 'd') return false;
      }
      return false;
    }();
    month = monthFirst ? numbers[0] : numbers[1];
    day = monthFirst ? numbers[1] : numbers[0];
    year = currentYear;
    yearDigits = 4;
  } else {
    for (int k = 0; k < 3; ++k) {
      if (order[k] == 'y') {
        year = numbers[k];
        yearDigits = digits[k];
      } else if (order[k] == 'm') {
        month = numbers[k];
      } else {
        day = numbers[k];
      }
    }
  }
  // A year of one or two digits falls in the current century with no window: "99" in 2024 is 2099;
  // three digits ("123") stand as given.
  if (yearDigits <= 2) year += currentYear / 100 * 100;
  return TryEncodeDate(year, month, day, value);
}

bool ScanTime(std::string_view text, size_t& pos, TDateTime& value, const TFormatSettings& fs) {
  SkipBlanks(text, pos);
  int hour, minute = 0, second = 0, msec = 0, digits;
  if (!ScanNumber(text, pos, hour, digits, 2)) return false;
  if (pos < text.size() && text[pos] == fs.TimeSeparator) {
    ++pos;
    if (!ScanNumber(text, pos, minute, digits, 2)) return false;
    if (pos < text.size() && text[pos] == fs.TimeSeparator) {
      ++pos;
      if (!ScanNumber(text, pos, second, digits, 2)) return false;
      if (pos < text.size() && text[pos] == fs.DecimalSeparator) {
        ++pos;
        if (!ScanNumber(text, pos, msec, digits, 3)) return false;
      }
    }
  } else {
    // A lone hour is a time only with a day-period marker after it.
    size_t probe = pos;
    SkipBlanks(text, probe);
    // An hour alone at the end of the text is rejected; anything after it must still be consumed,
    // by a marker or by the caller's AtEnd check.
    if (probe >= text.size()) return false;
  }
  SkipBlanks(text, pos);
  int period = -1;  // 0 before noon, 1 after
  auto marker = [&](std::string_view word, int which) {
    if (!word.empty() && StartsWithText(text, pos, word)) {
      period = which;
      pos += word.size();
      return true;
    }
    return false;
  };
  // Tried in this order and without regard to ASCII case; empty settings strings are skipped, and
  // the first match ends the chain.
  marker("AM", 0) || marker("PM", 1) || marker(fs.TimeAMString, 0) || marker(fs.TimePMString, 1);
  if (period >= 0) {
    if (hour < 1 || hour > 12) return false;
    // 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
    hour = hour % 12 + (period == 1 ? 12 : 0);
  }
  return TryEncodeTime(hour, minute, second, msec, value);
}

bool AtEnd(std::string_view text, size_t pos) {
  // pos is a copy, so the caller's position does not move.
  SkipBlanks(text, pos);
  return pos == text.size();
}

}  // namespace

std::string FormatDateTime(std::string_view picture, TDateTime value, const TFormatSettings& fs) {
  std::string out;
  // An empty picture formats as "c".
  AppendFormatted(out, picture.empty() ? std::string_view("c") : picture, value, fs, 0);
  return out;
}

std::string DateToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("ddddd", value, fs); }
std::string TimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("tt", value, fs); }
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("c", value, fs); }

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime v;
  // The result goes through v, so value keeps its old contents when parsing fails.
  if (!ScanDate(text, pos, v, fs) || !AtEnd(text, pos)) return false;
  value = v;
  return true;
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime v;
  if (!ScanTime(text, pos, v, fs) || !AtEnd(text, pos)) return false;
  value = v;
  return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
  size_t pos = 0;
  TDateTime date;
  if (!ScanDate(text, pos, date, fs)) {
    // A time alone is a date-time on day 0.
    return TryStrToTime(text, value, fs);
  }
  TDateTime time = 0;
  // A date followed only by blanks is midnight of that day.
  if (!AtEnd(text, pos) && (!ScanTime(text, pos, time, fs) || !AtEnd(text, pos))) return false;
  // For days before 1899-12-30 the time is subtracted so that it counts forward from midnight:
  // date -1 and time 0.25 give -1.25, 06:00.
  value = date < 0 ? date - time : date + time;
  return true;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs) {
  TDateTime value;
  if (!TryStrToDate(text, value, fs))
    throw EConvertError(Format("'%s' is not a valid date", std::string(text).c_str()));
  return value;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& fs) {
  TDateTime value;
  if (!TryStrToTime(text, value, fs))
    throw EConvertError(Format("'%s' is not a valid time", std::string(text).c_str()));
  return value;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs) {
  TDateTime value;
  if (!TryStrToDateTime(text, value, fs))
    throw EConvertError(Format("'%s' is not a valid date and time", std::string(text).c_str()));
  return value;
}

}  // namespace fw
