/*
 * Checks the conversions between TDateTime, a count of days from 1899-12-30 whose fraction is the
 * time of day, and TTimeStamp, which holds a day number and a millisecond count. It also checks
 * the calendar encoders and decoders, and the text forms under given format settings. The stamp
 * tests use known days, the millisecond rounding at both ends of the calendar, and a seeded random
 * sweep checked against a day-plus-time model. Each stamp found is also taken through
 * TimeStampToMSecs and MSecsToTimeStamp and must come back equal. Out-of-range values and
 * unreadable text must raise EConvertError.
 */
#include "framework/core/date_time.h"

#include <gtest/gtest.h>

#include <random>

#include "framework/core/exceptions.h"
#include "framework/core/number_text.h"

namespace fw {
namespace {

TEST(DateTime, TimeStampsOfKnownDays) {
  struct Case {
    TDateTime value;
    std::int32_t date, time;
  } cases[] = {
      {0.0, 693594, 0},                                 // 1899-12-30
      {1.5, 693595, 43200000},                          // 1899-12-31 12:00
      {-1.25, 693593, 21600000},                        // 1899-12-29 06:00: time counts forward
      {36585.0 + 86399999.0 / 86400000, 730179, 86399999},  // 2000-02-29 23:59:59.999
      {-693593.0, 1, 0},                                // 0001-01-01
      {2958465.0, 3652059, 0},                          // 9999-12-31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TTimeStamp stamp = DateTimeToTimeStamp(c.value);
    EXPECT_EQ(stamp.Date, c.date);
    EXPECT_EQ(stamp.Time, c.time);
    // A tolerance of 1e-9 day is under a tenth of a millisecond (0.0864 ms), so the stamp must
    // give back the same millisecond.
    EXPECT_NEAR(TimeStampToDateTime(stamp), c.value, 1e-9);
    // Going through the millisecond count and back must give the very same stamp.
    EXPECT_EQ(MSecsToTimeStamp(TimeStampToMSecs(stamp)), stamp);
  }
  // A value far past 9999-12-31 has no day number, and neither has NaN.
  EXPECT_THROW(DateTimeToTimeStamp(1e12), EConvertError);
  EXPECT_THROW(DateTimeToTimeStamp(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  // Brace order is Time then Date. A Time of 86400000 is one past the last millisecond of a day,
  // and Date 0 lies before 0001-01-01, which is day 1.
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{86400000, 1}), EConvertError);
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{0, 0}), EConvertError);
  // A negative millisecond count is refused rather than read as a time before the first day.
  EXPECT_THROW(MSecsToTimeStamp(-1), EConvertError);
}

// The calendar runs from 0001-01-01 00:00:00.000 to 9999-12-31
// 23:59:59.999; a value is taken to the nearest millisecond, and when that
// is the next midnight the date moves a day later, also for days before
// 1899-12-30, whose fraction counts forward from midnight too.
TEST(DateTime, StampsAtTheEdgesRoundToTheNearestMillisecond) {
  constexpr double kLastDay = 2958465.0;    // 9999-12-31
  constexpr double kFirstDay = -693593.0;   // 0001-01-01
  // One millisecond as a fraction of a day; the cases add or take off parts of it to land on
  // either side of a half.
  constexpr double kMs = 1.0 / 86400000;
  // Worked examples: 0.99999999 day is 86399999.136 ms and rounds down to the last millisecond.
  // 0.999999999 day is 86399999.9136 ms, which rounds to 86400000 and carries past 9999-12-31, so
  // it is refused. Before 1899 the same carry turns 0001-01-01 less 0.999999999 into 0001-01-02.
  // -1.5 less 0.4 or 0.6 ms rounds to 43200000 or 43200001.
  struct Case {
    TDateTime value;
    bool valid;
    std::int32_t date, time;
  } cases[] = {
      {kLastDay + 86399999 * kMs, true, 3652059, 86399999},  // 9999-12-31 23:59:59.999
      {kLastDay + 0.99999999, true, 3652059, 86399999},
      {kLastDay + 0.999999999, false, 0, 0},  // rounds to 10000-01-01
      {kLastDay + 1, false, 0, 0},
      {kLastDay + 1.5, false, 0, 0},
      {kFirstDay, true, 1, 0},
      {kFirstDay - 0.5, true, 1, 43200000},     // 0001-01-01 12:00
      {kFirstDay - 0.99999, true, 1, 86399136},
      {kFirstDay - 0.999999999, true, 2, 0},  // carried forward to 0001-01-02
      {kFirstDay - 1, false, 0, 0},             // 0000-12-31
      {kFirstDay - 1.5, false, 0, 0},
      {-1.99999999999, true, 693594, 0},        // 1899-12-29 23:59:59.99999: 1899-12-30
      {-0.99999999999, true, 693595, 0},        // 1899-12-30 23:59:59.99999: 1899-12-31
      {-1.0000000001, true, 693593, 0},
      {-2.0, true, 693592, 0},
      {-0.5, true, 693594, 43200000},
      {1.99999999999, true, 693596, 0},
      {-1.5 - 0.4 * kMs, true, 693593, 43200000},
      {-1.5 - 0.6 * kMs, true, 693593, 43200001},
  };
  for (const Case& c : cases) {
    // FloatToStrExact prints the double's full digits, so a failing case names the exact value it
    // started from.
    SCOPED_TRACE(FloatToStrExact(c.value, FixedFormatSettings()));
    if (!c.valid) {
      EXPECT_THROW(DateTimeToTimeStamp(c.value), EConvertError);
      continue;
    }
    const TTimeStamp stamp = DateTimeToTimeStamp(c.value);
    EXPECT_EQ(stamp.Date, c.date);
    EXPECT_EQ(stamp.Time, c.time);
  }
  // Stamps and millisecond counts past the calendar are refused as well.
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{0, 3652060}), EConvertError);
  EXPECT_THROW(TimeStampToMSecs(TTimeStamp{0, 3652060}), EConvertError);
  EXPECT_THROW(MSecsToTimeStamp(3652060.0 * kMSecsPerDay), EConvertError);
  // The millisecond just before day 3652060 is still the last one of 9999-12-31.
  EXPECT_EQ(MSecsToTimeStamp(3652060.0 * kMSecsPerDay - 1), (TTimeStamp{86399999, 3652059}));
}

// Values built from a day, a time of day and a fraction of a millisecond
// against the stamp they must give: the fraction never moves the time, and
// a value a fraction short of the next midnight lands on the next day.
TEST(DateTime, StampsAgreeWithTheirDayAndTimeModel) {
  // A fixed seed keeps the 20000 draws the same on every run.
  std::mt19937_64 random(1213);
  for (int i = 0; i < 20000; ++i) {
    // random() % 3652059 gives 0..3652058, so days span -693593 (0001-01-01) to 2958465
    // (9999-12-31).
    const std::int64_t day = static_cast<std::int64_t>(random() % 3652059) - 693593;
    // One draw in eight builds a value just short of the next midnight.
    const bool carry = random() % 8 == 0;
    const std::int64_t time = carry ? kMSecsPerDay : static_cast<std::int64_t>(random() % kMSecsPerDay);
    // Carry offsets lie between -0.1 and about -0.45 ms from midnight, so rounding reaches
    // midnight. Other offsets stay within ±0.45 ms of time, so rounding lands on it.
    const double offset = carry ? -0.1 - 0.35 * static_cast<double>(random() % 1000) / 1000
                                : -0.45 + 0.9 * static_cast<double>(random() % 1000) / 1000;
    const double fraction = (static_cast<double>(time) + offset) / kMSecsPerDay;
    // Day 0 also stands for the day after 1899-12-29 when the fraction is
    // taken off.
    const bool backward = day < 0 || (day == 0 && random() % 2 == 0);
    // Negative days subtract the fraction, because their fraction counts forward in magnitude: day
    // -3 with fraction 0.25 gives -3.25.
    const TDateTime value = static_cast<double>(day) + (backward ? -fraction : fraction);
    SCOPED_TRACE(FloatToStrExact(value, FixedFormatSettings()));
    // kDateDelta turns a day offset into a stamp date, and a carry adds one day.
    const std::int64_t date = kDateDelta + day + (carry ? 1 : 0);
    // A carry from 9999-12-31 leaves the calendar and must be refused.
    if (date > 3652059) {
      EXPECT_THROW(DateTimeToTimeStamp(value), EConvertError);
      continue;
    }
    const TTimeStamp stamp = DateTimeToTimeStamp(value);
    EXPECT_EQ(stamp.Date, date);
    EXPECT_EQ(stamp.Time, carry ? 0 : time);
    EXPECT_EQ(MSecsToTimeStamp(TimeStampToMSecs(stamp)), stamp);
  }
}

// 1900 is not a leap year, and year 10000 and hour 24 lie outside the ranges. 0.75 day decodes to
// 18:00:00.000.
TEST(DateTime, EncodesAndDecodes) {
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  int y, m, d, h, n, s, z;
  DecodeDate(EncodeDate(2026, 12, 12) + 0.75, y, m, d);
  DecodeTime(EncodeDate(2026, 12, 12) + 0.75, h, n, s, z);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2026, 12, 12, 18, 0, 0, 0}));
  DecodeDate(-1.25, y, m, d);
  EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{1899, 12, 29}));
  // DayOfWeek counts so that a Saturday is 7.
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);  // a Saturday
}

// The fixed settings give day/month/year with slashes and a 24-hour clock, as the expected strings
// show.
TEST(DateTime, TextUnderExplicitSettings) {
  const TFormatSettings& fixed = FixedFormatSettings();
  const TFormatSettings czech = UserFormatSettings();
  const TDateTime v = EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 45);
  EXPECT_EQ(DateTimeToStr(v, fixed), "05/03/2026 14:07:09");
  EXPECT_EQ(DateToStr(v, fixed), "05/03/2026");
  // A value with no time part prints as the date alone.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5), fixed), "05/03/2026");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v, fixed), "2026-03-05 14:07:09.045");
  // m after h reads as minutes and elsewhere as the month. The quoted 'ok' is copied as it stands,
  // and am/pm makes hour 14 print as 2.
  EXPECT_EQ(FormatDateTime("d.m.yy h:mm 'ok' am/pm", v, fixed), "5.3.26 2:07 ok pm");
  EXPECT_EQ(FormatDateTime("dddd mmmm", v, fixed), "Thursday March");
  // The user's settings read back what they write, whatever the locale's picture.
  EXPECT_EQ(StrToDate(DateToStr(v, czech), czech), EncodeDate(2026, 3, 5));
  // The user settings must parse their own output. The comparison is made after parsing because
  // the printed form drops the 45 ms.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(v, czech), czech), StrToDateTime("05/03/2026 14:07:09", fixed));
#if !defined(_WIN32)
  // The exact text of the user settings is checked only outside Windows.
  EXPECT_EQ(DateToStr(v, czech), "5.3.2026");
#endif

  EXPECT_EQ(StrToDate("05/03/2026", fixed), EncodeDate(2026, 3, 5));
  // Padding spaces and a one-digit day and month still parse.
  EXPECT_EQ(StrToDate(" 5/3/2026 ", fixed), EncodeDate(2026, 3, 5));
  EXPECT_EQ(StrToDateTime("29/02/2000 23:59:59", fixed), EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 59, 0));
  EXPECT_EQ(StrToTime("2:30 PM", fixed), EncodeTime(14, 30, 0, 0));
  // The digits after the point are taken as a millisecond count: .5 gives 5 ms, not 500.
  EXPECT_EQ(StrToTime("14:30:15.5", fixed), EncodeTime(14, 30, 15, 5));
  TFormatSettings iso = fixed;
  iso.ShortDateFormat = "yyyy/mm/dd";
  // Changing ShortDateFormat changes the order and separator StrToDate expects.
  EXPECT_EQ(StrToDate("2026/03/05", iso), EncodeDate(2026, 3, 5));
  // Refused: empty text, 31 February, too many parts, letters, hour 25, and a separator other than
  // the one in the settings.
  for (const char* bad : {"", "31/02/2026", "1/2/3/4", "aa/bb/cccc", "05/03/2026 25:00", "05-03-2026"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(StrToDateTime(bad, fixed), EConvertError);
  }
  // FAIL() is reached only if nothing was raised; the message quotes the text it was given.
  try {
    StrToDate("x", fixed);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x' is not a valid date");
  }
}

}  // namespace
}  // namespace fw
