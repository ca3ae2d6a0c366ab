// Date and time: the day-count TDateTime, time stamps, and their text under
// explicit format settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/format_settings.h"

namespace fw {

// Days since 1899-12-30 in the whole part, the time of day as the fraction
// (for days before that date the fraction still counts forward from midnight:
// -1.25 is 1899-12-29 06:00).
using TDateTime = double;

// A time stamp: milliseconds since midnight and days since 0001-01-01 plus
// one (1899-12-30 is day 693594).
struct TTimeStamp {
  std::int32_t Time = 0;
  std::int32_t Date = 0;
  friend bool operator==(TTimeStamp a, TTimeStamp b) { return a.Time == b.Time && a.Date == b.Date; }
};

inline constexpr std::int32_t kDateDelta = 693594;  // days from 0001-01-01 to 1899-12-30, plus one
inline constexpr std::int32_t kMSecsPerDay = 86400000;
// The first and the last moment of the calendar: 0001-01-01 00:00:00.000
// and 9999-12-31 23:59:59.999.
inline constexpr TDateTime kMinDateTime = -693593.0;
inline constexpr TDateTime kMaxDateTime = 2958465.0 + 86399999.0 / kMSecsPerDay;

// The time stamp of a date-time, to the nearest millisecond (half to even);
// a time that rounds to the next midnight is that midnight, a day later.
// Raises EConvertError for NaN, infinities and values outside 0001-01-01
// 00:00:00.000 to 9999-12-31 23:59:59.999 after that rounding.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
// REQUIRES nothing; a stamp with Time outside 0..86399999 or Date outside
// 1..3652059 (past 9999-12-31) raises EConvertError "'%d.%d' is not a valid
// timestamp".
TDateTime TimeStampToDateTime(TTimeStamp stamp);
// Milliseconds since 0001-01-01 minus one day, and back; the same validity
// rules (a negative or non-finite count raises EConvertError).
double TimeStampToMSecs(TTimeStamp stamp);
TTimeStamp MSecsToTimeStamp(double msecs);

// Year 1-9999, month 1-12, day within the month; else EConvertError
// "Invalid argument to date encode". Hour 0-23, minute and second 0-59,
// milliseconds 0-999; else "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value);
// The parts of a date-time; raises EConvertError as DateTimeToTimeStamp.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);
bool IsLeapYear(int year);

// The current local date and time; the date alone; the time alone.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Text of a date-time by a picture: d dd ddd dddd ddddd (short date) dddddd
// (long date), m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh,
// n nn, s ss, z zzz, t (short time), tt (long time), c (short date, then the
// long time unless it is midnight), am/pm a/p ampm, '/' and ':' (the
// settings' separators), and "..." or '...' copied as they stand.
std::string FormatDateTime(std::string_view picture, TDateTime value, const TFormatSettings& fs);
std::string DateToStr(TDateTime value, const TFormatSettings& fs);
std::string TimeToStr(TDateTime value, const TFormatSettings& fs);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs);

// Reads a date in the order of the short date format's first d, m and y,
// numbers split by the date separator; a missing year is the current one and
// a two-digit year falls in the current century. Raises EConvertError
// "'%s' is not a valid date".
TDateTime StrToDate(std::string_view text, const TFormatSettings& fs);
// Reads h:n[:s[.z]] with an optional AM/PM marker; EConvertError
// "'%s' is not a valid time".
TDateTime StrToTime(std::string_view text, const TFormatSettings& fs);
// A date, then optionally a time; EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs);
bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& fs);

}  // namespace fw
