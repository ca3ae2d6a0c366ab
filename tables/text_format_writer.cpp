// The text writer.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/date_time.h"
#include "framework/core/exceptions.h"
#include "framework/core/number_text.h"
#include "framework/core/streams.h"
#include "tables/csv_codec.h"
#include "tables/format_common.h"
#include "tables/text_format.h"

namespace tables {

namespace {

// Written as the value paired with the "@@FILE VERSION@@" marker at the start of the definitions
// block.
constexpr const char* kFileVersion = "251";

// Restores the table's number and date settings however the write ends.
class TorvSettingsScope {
 public:
  // The settings are copied before any change, so the destructor puts back the caller's own
  // settings even when fixed swapped in fw::FixedFormatSettings and the write then throws.
  TorvSettingsScope(TorvCustomMemTable& table, bool fixed) : table_(table), saved_(table.FormatSettings()) {
    if (fixed) table.SetFormatSettings(fw::FixedFormatSettings());
  }
  ~TorvSettingsScope() { table_.SetFormatSettings(saved_); }
  TorvSettingsScope(const TorvSettingsScope&) = delete;
  TorvSettingsScope& operator=(const TorvSettingsScope&) = delete;

 private:
  TorvCustomMemTable& table_;
  fw::TFormatSettings saved_;
};

// Gathers output lines in buf_ and hands them to the stream in chunks; the quote, field delimiter
// and record delimiter are read from the table once, at construction.
class TextWriter {
 public:
  TextWriter(TorvCustomMemTable& table, fw::TStream& out, TorvMemTableSaveFlags flags)
      : t_(table), out_(out), flags_(flags), q_(table.CSVQuote()), d_(table.CSVFieldDelimiter()),
        r_(table.CSVRecordDelimiter()) {}

  void Run() {
    // written_ must be filled first, because Listed and WriteRecord index it for every field.
    written_ = SelectWrittenFields(t_, flags_, false);
    if (Has(mtfSaveDef)) WriteDefinitions();
    if (!Has(mtfSaveNoHeader)) WriteHeader();
    // The callback ignores the record pointer; WriteRecord reads every value through t_.Fields.
    ForEachSavedRecord(t_, false, [this](TorvRecord*) { WriteRecord(); });
    // Without this last flush, anything still under the 16384-byte threshold would never reach the
    // stream.
    Flush();
  }

 private:
  bool Has(TorvMemTableSaveFlag f) const { return (flags_ & SaveFlag(f)) != 0; }
  // With mtfSkipRest off, an unwritten field still takes a column that stays empty; with it on,
  // the column is dropped entirely.
  bool Listed(int i) const { return written_[static_cast<std::size_t>(i)] || !Has(mtfSkipRest); }

  void Line(const std::string& text) {
    buf_ += text;
    // Every line ends with CR LF whatever the record delimiter is; r_, when set, goes before it.
    buf_ += "\r\n";
    // The check comes after appending, so a single line longer than 16384 bytes is still written
    // whole.
    if (buf_.size() >= 16384) Flush();
  }
  void Flush() {
    if (!buf_.empty()) out_.WriteBuffer(buf_.data(), static_cast<std::int32_t>(buf_.size()));
    buf_.clear();
  }
  std::string Q(const std::string& s) const { return QuoteCsvValue(s, q_); }

  void WriteDefinitions() {
    Line(Q("@@FILE VERSION@@") + d_ + Q(kFileVersion));
    Line(Q("@@TABLEDEF START@@"));
    for (int i = 0; i < t_.FieldCount(); ++i) {
      if (!Listed(i)) continue;
      const fw::TField& f = t_.Fields(i);
      // Parts inside a field line are always quoted with '"', whatever q_ is, and the finished
      // line is then quoted again with q_.
      std::string s = f.FieldName() + "=" + TorvFieldTypeName(f.DataType()) + "," + std::to_string(f.Size()) + "," +
                      QuoteCsvValue(f.DisplayName(), '"') + "," + QuoteCsvValue(f.EditMask(), '"') + "," +
                      std::to_string(f.DisplayWidth());
      if (f.Required()) s += ",REQ";
      if (f.ReadOnly()) s += ",RO";
      s += ",";
      // Without mtfSaveFieldKind, every field is labelled Data.
      s += Has(mtfSaveFieldKind) ? TorvFieldKindName(f.FieldKind()) : "Data";
      s += "," + QuoteCsvValue(f.DefaultExpression(), '"');
      Line(Q(s));
    }
    if (Has(mtfSaveIndexDef)) {
      Line(Q("@@INDEXDEF START@@"));
      fw::TIndexDefs& defs = t_.IndexDefs();
      // Index definitions are filtered on the same listed columns as the field lines above them.
      std::vector<bool> listed(written_.size());
      for (std::size_t i = 0; i < listed.size(); ++i) listed[i] = Listed(static_cast<int>(i));
      for (int i = 0; i < defs.Count(); ++i) {
        const fw::TIndexDef& d = defs[i];
        if (!IndexFieldsDefined(t_, d, listed)) continue;
        std::string s = d.Name() + "=" + Q(d.Fields()) + "," + Q(d.Name());
        if (d.Options() & fw::ixDescending) s += ",DESC";
        if (d.Options() & fw::ixCaseInsensitive) s += ",CASE";
        if (d.Options() & fw::ixNonMaintained) s += ",NONMT";
        if (d.Options() & fw::ixUnique) s += ",UNIQ";
        Line(Q(s));
      }
      Line(Q("@@INDEXDEF END@@"));
    }
    Line(Q("@@TABLEDEF END@@"));
  }

  void WriteHeader() {
    std::string s;
    const int last = t_.FieldCount() - 1;
    for (int i = 0; i <= last; ++i) {
      if (!Listed(i)) continue;
      s += Unquotable(Q(t_.Fields(i).DisplayName()), t_.Fields(i));
      if (i != last) s += d_;
    }
    // '\0' in r_ means no record delimiter.
    if (r_ != '\0') s += r_;
    Line(s);
  }

  // Without a quote character a delimiter inside a value would split it
  // into two columns; such a value cannot be written faithfully.
  std::string Unquotable(std::string value, const fw::TField& field) const {
    // The message names the field by its display name.
    if (q_ == '\0' && (value.find(d_) != std::string::npos || (r_ != '\0' && value.find(r_) != std::string::npos)))
      throw EMemTableError(fw::Format("Value of field %s contains a delimiter and cannot be written without quotes.",
                                      field.DisplayName().c_str()));
    return value;
  }

  // The field's text, and its milliseconds after the seconds when it has
  // any, which the time text leaves out and the reader takes back. A long
  // time format that does not end with the seconds keeps the text as it is.
  std::string WithMilliseconds(const fw::TField& f) const {
    std::string text = f.AsString();
    int hour, minute, second, msec;
    fw::DecodeTime(f.AsDateTime(), hour, minute, second, msec);
    const std::string& picture = t_.FormatSettings().LongTimeFormat;
    // Example: LongTimeFormat "hh:nn:ss", msec 7 and separator "." turn "10:20:30" into
    // "10:20:30.007"; with msec 0 or a picture ending in "nn" the text stays as it is.
    if (msec == 0 || picture.size() < 2 || picture.compare(picture.size() - 2, 2, "ss") != 0) return text;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", msec);
    text += t_.FormatSettings().DecimalSeparator;
    text += digits;
    return text;
  }

  void WriteRecord() {
    std::string s;
    bool first = true;
    for (int i = 0; i < t_.FieldCount(); ++i) {
      if (!Listed(i)) continue;
      // A delimiter goes before every listed column except the first, so empty and null columns
      // keep their position.
      if (!first) s += d_;
      first = false;
      if (!written_[static_cast<std::size_t>(i)]) continue;
      fw::TField& f = t_.Fields(i);
      // The handler runs before the null test, so whatever it leaves in the field is what gets
      // written.
      if (t_.OnSaveField) t_.OnSaveField(t_, i, f);
      if (f.IsNull()) continue;
      std::string value;
      if (IsCsvTextType(f.DataType()))
        value = EscapeCsvText(f.AsString());
      else if (IsCsvBinaryType(f.DataType()))
        value = EncodeCsvBinary(f.AsString());
      else if (f.DataType() == fw::ftBoolean)
        value = f.AsBoolean() ? t_.CSVTrueString() : t_.CSVFalseString();
      else if (f.DataType() == fw::ftFloat || f.DataType() == fw::ftCurrency)
        // Every digit the value needs to read back as itself; the field's
        // own text keeps 15 for the screen.
        value = fw::FloatToStrExact(f.AsFloat(), t_.FormatSettings());
      else if (f.DataType() == fw::ftTime || f.DataType() == fw::ftDateTime)
        value = WithMilliseconds(f);
      else
        value = f.AsString();
      s += Unquotable(Q(value), f);
    }
    if (r_ != '\0') s += r_;
    // Only a single null column leaves the line empty, and the reader skips
    // empty lines: a lone delimiter reads back as that null.
    if (s.empty()) s += d_;
    Line(s);
  }

  TorvCustomMemTable& t_;
  fw::TStream& out_;
  TorvMemTableSaveFlags flags_;
  char q_, d_, r_;
  std::vector<bool> written_;
  std::string buf_;
};

}  // namespace

void WriteTextFormat(TorvCustomMemTable& table, fw::TStream& stream, TorvMemTableSaveFlags flags) {
  table.CheckBrowseMode();
  if ((flags & SaveFlag(mtfSaveDeltas)) != 0)
    throw EMemTableError("Saving deltas is supported only in binary format.");
  // Declared before the save scope, so the settings are restored only after that scope ends.
  TorvSettingsScope settings(table, (flags & SaveFlag(mtfSaveInLocalFormat)) == 0);
  TorvSaveScope scope(table, flags);
  if (table.OnCompressSave) {
    fw::TMemoryStream plain;
    TextWriter(table, plain, flags).Run();
    // The memory stream is rewound, so the handler reads the text from its beginning.
    plain.SetPosition(0);
    table.OnCompressSave(plain, stream);
  } else {
    TextWriter(table, stream, flags).Run();
  }
}

}  // namespace tables
