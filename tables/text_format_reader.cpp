// The text reader.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <map>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "framework/core/streams.h"
#include "tables/csv_codec.h"
#include "tables/format_common.h"
#include "tables/shared_storage.h"
#include "tables/text_format.h"

namespace tables {

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

int ParseInteger(const std::string& text) {
  // The platform's integer conversion: optional sign, decimal digits.
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  if (i >= text.size()) throw fw::EConvertError(fw::Format("'%s' is not a valid integer value", text.c_str()));
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9' || v > 2147483648LL)
      throw fw::EConvertError(fw::Format("'%s' is not a valid integer value", text.c_str()));
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX)
    throw fw::EConvertError(fw::Format("'%s' is not a valid integer value", text.c_str()));
  return static_cast<int>(v);
}

// Files written with 15 significant digits hold the largest doubles rounded
// up beyond the range; they meant the largest double.
bool IsRoundedLargestDouble(const std::string& text) {
  return text == "1.79769313486232E308" || text == "-1.79769313486232E308";
}

class TextReader {
 public:
  TextReader(TorvCustomMemTable& table, fw::TStream& in)
      : t_(table), lines_(in, [&table](int p) { table.ReportProgress(p, mtpcLoad); }), q_(table.CSVQuote()),
        d_(table.CSVFieldDelimiter()), r_(table.CSVRecordDelimiter()) {}

  // True when the table's definitions were replaced (its bookmark is gone).
  bool DefinitionsRead() const { return definitionsRead_; }

  void Run() {
    std::string line;
    bool haveLine = false;
    bool inTable = false, inIndexes = false, indexesRead = false;
    while ((haveLine = lines_.ReadLine(line))) {
      std::size_t pos = 0;
      const TorvCsvToken first = Token(line, pos);
      if (first.Text == "@@FILE VERSION@@") {
        Token(line, pos);
      } else if (first.Text == "@@TABLEDEF START@@") {
        TorvFormatAccess::ResetFields(t_);
        t_.FieldDefs().Clear();
        definitionsRead_ = true;
        inTable = true;
      } else if (first.Text == "@@TABLEDEF END@@") {
        inTable = false;
        // Without definitions of its own in the file, the table's index
        // definitions that name a field the file dropped (an invisible one
        // saved without mtfSaveNonVisible) go, or the open would refuse
        // them and the file's records with them.
        if (!indexesRead) DropUnbuildableIndexDefinitions(t_);
        t_.Open();
      } else if (first.Text == "@@INDEXDEF START@@") {
        indexesRead = true;
        t_.IndexDefs().Clear();
        if (t_.Active()) t_.UpdateIndexes();
        inIndexes = true;
      } else if (first.Text == "@@INDEXDEF END@@") {
        inIndexes = false;
        if (t_.Active()) t_.UpdateIndexes();
      } else if (inIndexes) {
        ReadIndexDefinition(line);
      } else if (inTable) {
        ReadFieldDefinition(line, first.Text);
      } else {
        break;  // the header line
      }
    }
    if (!t_.Active()) t_.Open();
    // The reader takes no flags, so the first line left is the header
    // whatever it holds; a column it names no field of is ignored.
    std::vector<int> map;  // column -> field position, -1 ignored
    if (haveLine) {
      std::vector<TorvCsvToken> titles;
      for (std::size_t pos = 0; pos < line.size();) titles.push_back(Token(line, pos));
      // Fields may share a title, and the writer lists them in field order:
      // counted from the end, the n-th column of a title goes to the n-th
      // field carrying it (the first one when the title comes more often).
      std::map<std::string, int> later;
      for (const TorvCsvToken& tok : titles)
        if (!tok.IsNull) ++later[UpperAscii(tok.Text)];
      for (const TorvCsvToken& tok : titles) {
        int field = -1;
        const int column = static_cast<int>(map.size());
        if (tok.IsNull) {
          field = column < t_.FieldCount() ? column : -1;
        } else {
          const std::string name = UpperAscii(tok.Text);
          int skip = --later[name];
          for (int i = t_.FieldCount() - 1; i >= 0; --i) {
            if (UpperAscii(t_.Fields(i).DisplayName()) != name) continue;
            field = i;
            if (skip-- == 0) break;
          }
        }
        map.push_back(field);
      }
    } else {
      for (int i = 0; i < t_.FieldCount(); ++i) map.push_back(i);
    }
    TorvFormatAccess::LoadedCount(t_) = 0;
    TorvFormatAccess::LoadedCompletely(t_) = true;
    for (;;) {
      if (!lines_.ReadLine(line)) break;
      const int limit = t_.LoadLimit();
      if (limit > 0 && TorvFormatAccess::LoadedCount(t_) >= limit) {
        TorvFormatAccess::LoadedCompletely(t_) = false;
        break;
      }
      ReadRecord(line, map);
    }
  }

 private:
  void ReadFieldDefinition(const std::string& line, const std::string& firstToken) {
    const std::string text = UnquoteCsvValue(line, q_);
    const std::size_t eq = text.find('=');
    const std::string name = text.substr(0, eq == std::string::npos ? text.size() : eq);
    const std::vector<std::string> items =
        eq == std::string::npos ? std::vector<std::string>() : SplitCommaText(std::string_view(text).substr(eq + 1));
    auto item = [&items](std::size_t i) { return i < items.size() ? items[i] : std::string(); };
    fw::TFieldType type = fw::ftUnknown;
    if (!TorvStoredFieldType(item(0), type))
      throw EMemTableError(fw::Format("Unknown field type (%s) in CSV file. (%s)", item(0).c_str(), firstToken.c_str()));
    const int size = ParseInteger(item(1));
    const int width = ParseInteger(item(4));
    // Flags are the words right after the display width, so a label, mask
    // or default that merely contains ",RO" sets nothing.
    bool required = false, readOnly = false, invisible = false;
    std::size_t i = 5;
    for (; i < items.size(); ++i) {
      if (items[i] == "REQ") required = true;
      else if (items[i] == "RO") readOnly = true;
      else if (items[i] == "INV") invisible = true;
      else break;
    }
    const fw::TFieldKind kind = TorvFieldKindOf(item(i));
    const std::string defaultExpression = item(i + 1);
    ++fieldCount_;
    CheckFieldDefinition(name, type, size, fieldCount_);
    std::unique_ptr<fw::TField> f = CreateLoadedField(type, size);
    if (!f) throw EMemTableError(fw::Format("Unknown field type (%s) in CSV file. (%s)", item(0).c_str(), firstToken.c_str()));
    f->SetFieldName(name);
    f->SetFieldKind(kind);
    f->SetRequired(required);
    f->SetDisplayLabel(item(2));
    f->SetEditMask(item(3));
    f->SetReadOnly(readOnly);
    f->SetDisplayWidth(width);
    f->SetDefaultExpression(defaultExpression);
    f->SetVisible(!invisible);
    t_.AddField(std::move(f));
    // The file's own values stand: new records of this load get none.
    if (type == fw::ftAutoInc) t_.SetAutoIncFromData(true);
  }

  void ReadIndexDefinition(const std::string& line) {
    const std::string text = UnquoteCsvValue(line, q_);
    const std::size_t eq = text.find('=');
    const std::string name = text.substr(0, eq == std::string::npos ? text.size() : eq);
    // The writer quotes the inner values with CSVQuote, so they may stand
    // in that quote as well as in double quotes.
    const std::vector<std::string> items =
        eq == std::string::npos ? std::vector<std::string>()
                                : SplitCommaText(std::string_view(text).substr(eq + 1), q_);
    fw::TIndexOptions options = 0;
    for (std::size_t i = 2; i < items.size(); ++i) {
      if (items[i] == "CASE") options |= fw::ixCaseInsensitive;
      else if (items[i] == "DESC") options |= fw::ixDescending;
      else if (items[i] == "UNIQ") options |= fw::ixUnique;
      else if (items[i] == "NONMT") options |= fw::ixNonMaintained;
    }
    fw::TIndexDef& def = t_.IndexDefs().Add(name, items.empty() ? std::string() : items[0], options);
    if (items.size() > 1) def.SetName(items[1]);
  }

  void ReadRecord(const std::string& line, const std::vector<int>& map) {
    t_.Append();
    try {
      std::size_t pos = 0;
      std::size_t column = 0;
      while (pos < line.size() && column < map.size()) {
        SetColumn(Token(line, pos), map[column]);
        ++column;
      }
      // A line that ends right after a field delimiter still has one more
      // (null) value: without a record delimiter nothing else shows it.
      if (column < map.size() && !line.empty() && line.back() == d_ && d_ != '\0' && r_ != d_)
        SetColumn(TorvCsvToken{}, map[column]);
      bool accept = true;
      if (t_.OnLoadRecord) t_.OnLoadRecord(t_, accept);
      if (accept) {
        t_.Post();
        ++TorvFormatAccess::LoadedCount(t_);
      } else {
        t_.Cancel();
      }
    } catch (...) {
      t_.Cancel();
      throw;
    }
  }

  // The writer closes every quote it opens: a value whose line ends inside
  // its quotes comes from a cut or damaged file, and taking what is there
  // would pass a cut value for a whole one.
  TorvCsvToken Token(const std::string& line, std::size_t& pos) {
    TorvCsvToken tok = ReadCsvToken(line, pos, q_, d_, r_);
    if (tok.Unclosed) throw EMemTableError("Unterminated quoted value in CSV file.");
    return tok;
  }

  void SetColumn(const TorvCsvToken& tok, int fieldNo) {
    if (fieldNo < 0 || fieldNo >= t_.FieldCount()) return;
    fw::TField& f = t_.Fields(fieldNo);
    if (tok.IsNull) {
      f.Clear();
    } else if (IsCsvTextType(f.DataType())) {
      f.SetAsString(UnescapeCsvText(tok.Text));
    } else if (IsCsvBinaryType(f.DataType())) {
      f.SetAsString(DecodeCsvBinary(tok.Text));
    } else if (f.DataType() == fw::ftBoolean) {
      f.SetAsBoolean(tok.Text == t_.CSVTrueString());
    } else if ((f.DataType() == fw::ftFloat || f.DataType() == fw::ftCurrency) && IsRoundedLargestDouble(tok.Text)) {
      f.SetAsFloat(tok.Text[0] == '-' ? -DBL_MAX : DBL_MAX);
    } else {
      f.SetAsString(tok.Text);
    }
    if (t_.OnLoadField) t_.OnLoadField(t_, fieldNo, f);
  }

  TorvCustomMemTable& t_;
  TorvCsvLineReader lines_;
  char q_, d_, r_;
  bool definitionsRead_ = false;
  int fieldCount_ = 0;
};

}  // namespace

void ReadTextFormat(TorvCustomMemTable& table, fw::TStream& stream) {
  // The first record read would post a change begun before the table became
  // read-only, past the refusal of its own Post: refused as that Post is,
  // before anything changes, the change left pending.
  if ((table.State() == fw::dsEdit || table.State() == fw::dsInsert) && !table.CanModify())
    fw::DatabaseError("Cannot modify a read-only dataset", &table);
  const bool persistent = table.Persistent();
  const bool enableIndexes = table.EnableIndexes();
  const fw::TFormatSettings settings = table.FormatSettings();
  table.SetPersistent(false);
  table.SetEnableIndexes(false);
  table.SetFormatSettings(fw::FixedFormatSettings());
  std::string bookmark;
  if (table.Active() && !table.IsEmpty()) bookmark = table.GetBookmark();
  std::exception_ptr failure;
  ReportLoadStart(table, failure);
  table.SetLoadingRecords(true);
  table.DisableControls();
  // Set only for this load by a definition with an auto-increment field.
  const bool autoIncFromData = table.AutoIncFromData();
  bool definitions = false;
  bool empty = false;
  if (!failure) {
    try {
      std::unique_ptr<fw::TMemoryStream> plain;
      fw::TStream* in = &DecompressedLoadStream(table, stream, plain);
      empty = in->Size() - in->Position() <= 0;
      if (!empty) {
        TextReader reader(table, *in);
        try {
          reader.Run();
        } catch (...) {
          definitions = reader.DefinitionsRead();
          throw;
        }
        definitions = reader.DefinitionsRead();
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (table.State() == fw::dsInsert || table.State() == fw::dsEdit) {
    try {
      table.Cancel();
    } catch (...) {
    }
  }
  table.SetLoadingRecords(false);
  table.SetAutoIncFromData(autoIncFromData);
  try {
    if (!definitions && !bookmark.empty() && table.Active() && table.BookmarkValid(bookmark))
      table.GotoBookmark(bookmark);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  table.SetFormatSettings(settings);
  table.SetPersistent(persistent);
  RestoreIndexesAfterLoad(table, enableIndexes, failure);
  table.EnableControls();
  table.ReportProgress(100, mtpcLoad);
  if (!failure && !empty && table.Active()) table.Refresh();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tables
