/*
 * Converts between the native buffers of date, time and date-time fields and TDateTime values,
 * text and display text. Reads go GetData, then a TTimeStamp, then TimeStampToDateTime. Writes go
 * DateTimeToTimeStamp, then a buffer, then SetData. In both directions DataType decides which part
 * of the time stamp is stored. Text is formatted and parsed with DateToStr, TimeToStr or
 * DateTimeToStr (or their parsers), chosen by the same type and using the dataset's Settings.
 */
#include "framework/data/date_time_fields.h"

#include <cmath>
#include <cstring>

#include "framework/core/exceptions.h"
#include "framework/core/number_text.h"

namespace fw {

TDateTimeField::TDateTimeField() : TDateTimeField(ftDateTime) {}
TDateTimeField::TDateTimeField(TFieldType type) : TField(type) {}
TDateField::TDateField() : TDateTimeField(ftDate) {}
TTimeField::TTimeField() : TDateTimeField(ftTime) {}

TDateTime TDateTimeField::GetAsDateTime() const {
  unsigned char buf[8] = {};
  // GetData returns false for a null value, and also when no open dataset is attached; either way
  // the result is 0.
  if (!GetData(buf)) return 0;
  switch (DataType()) {
    case ftDate: {
      TTimeStamp ts;
      // Only the first 4 bytes hold the day number; the zeroed buffer keeps the rest at zero.
      std::memcpy(&ts.Date, buf, 4);
      ts.Time = 0;
      return TimeStampToDateTime(ts);
    }
    case ftTime: {
      TTimeStamp ts;
      std::memcpy(&ts.Time, buf, 4);
      // The day is fixed at kDateDelta, so the result depends only on the stored milliseconds.
      ts.Date = kDateDelta;
      return TimeStampToDateTime(ts);
    }
    default: {
      double msecs;
      std::memcpy(&msecs, buf, 8);
      // The double holds the whole time stamp in milliseconds; MSecsToTimeStamp splits it back
      // into day and time.
      return TimeStampToDateTime(MSecsToTimeStamp(msecs));
    }
  }
}

void TDateTimeField::SetAsDateTimeValue(TDateTime v) {
  TTimeStamp ts;
  try {
    // An out-of-range value or NaN makes this throw EConvertError. RangeError never returns, so ts
    // is never used unset, and SetData is not reached, so the field keeps its value.
    ts = DateTimeToTimeStamp(v);
  } catch (const EConvertError&) {
    // Outside the calendar no field, text or file could give the value back.
    RangeError(FloatToStr(v, Settings()), DateTimeToStr(kMinDateTime, Settings()),
               DateTimeToStr(kMaxDateTime, Settings()));
  }
  // Zero-filled, so the unused upper 4 bytes of a date or time slot stay zero as the native format
  // requires.
  unsigned char buf[8] = {};
  switch (DataType()) {
    case ftDate:
      // Only the day is kept, so any time of day in v is dropped.
      std::memcpy(buf, &ts.Date, 4);
      break;
    case ftTime:
      std::memcpy(buf, &ts.Time, 4);
      break;
    default: {
      double msecs = TimeStampToMSecs(ts);
      std::memcpy(buf, &msecs, 8);
    }
  }
  SetData(buf);
}

std::string TDateTimeField::GetAsString() const {
  if (IsNull()) return std::string();
  TDateTime v = GetAsDateTime();
  switch (DataType()) {
    case ftDate: return DateToStr(v, Settings());
    case ftTime: return TimeToStr(v, Settings());
    default: return DateTimeToStr(v, Settings());
  }
}

std::string TDateTimeField::DisplayText() const {
  // A null value also falls back to GetAsString, so it shows as "".
  if (displayFormat_.empty() || IsNull()) return GetAsString();
  return FormatDateTime(displayFormat_, GetAsDateTime(), Settings());
}

void TDateTimeField::SetAsStringValue(const std::string& v) {
  // Empty text clears the value instead of going to the parser.
  if (v.empty()) {
    Clear();
    return;
  }
  switch (DataType()) {
    case ftDate: SetAsDateTimeValue(StrToDate(v, Settings())); break;
    case ftTime: SetAsDateTimeValue(StrToTime(v, Settings())); break;
    default: SetAsDateTimeValue(StrToDateTime(v, Settings()));
  }
}

}  // namespace fw
