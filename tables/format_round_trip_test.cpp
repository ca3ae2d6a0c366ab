// Random tables through both file formats: whatever field set and values a
// table holds, what a save writes (and what a second save appends) loads
// into a fresh table value for value (floats by their bits) and in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/core/date_time.h"
#include "framework/data/field_factory.h"
#include "framework/data/numeric_fields.h"
#include "tables/format_test_support.h"
#include "tables/persistence.h"

namespace tables {
namespace {

using testing::ExactValue;

// Every type the engine stores that has a field class (ADT and Array have
// none), with the size a field of it may get.
struct TypeSpec {
  fw::TFieldType type;
  int minSize, maxSize;  // 0, 0: unsized
};

const std::vector<TypeSpec>& StoredTypes() {
  static const std::vector<TypeSpec> types = {
      {fw::ftString, 1, 40},   {fw::ftFixedChar, 1, 20}, {fw::ftSmallint, 0, 0},  {fw::ftInteger, 0, 0},
      {fw::ftWord, 0, 0},      {fw::ftAutoInc, 0, 0},    {fw::ftLargeint, 0, 0},  {fw::ftBoolean, 0, 0},
      {fw::ftFloat, 0, 0},     {fw::ftCurrency, 0, 0},   {fw::ftBCD, 0, 4},       {fw::ftDate, 0, 0},
      {fw::ftTime, 0, 0},      {fw::ftDateTime, 0, 0},   {fw::ftBytes, 1, 20},    {fw::ftVarBytes, 1, 40},
      {fw::ftBlob, 0, 0},      {fw::ftMemo, 0, 0},       {fw::ftGraphic, 0, 0},   {fw::ftFmtMemo, 0, 0},
      {fw::ftParadoxOle, 0, 0}, {fw::ftDBaseOle, 0, 0},  {fw::ftTypedBinary, 0, 0},
  };
  return types;
}

struct FieldSpec {
  std::string name;
  fw::TFieldType type;
  int size;
  std::string label;  // the column title of text files; "" for the name
};

class Random {
 public:
  explicit Random(std::uint64_t seed) : gen_(seed) {}
  // Uniform in [lo, hi].
  std::int64_t Between(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(gen_);
  }
  bool OneIn(int n) { return Between(1, n) == 1; }
  std::uint64_t Bits() { return gen_(); }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Between(0, static_cast<std::int64_t>(from.size()) - 1))];
  }

 private:
  std::mt19937_64 gen_;
};

// Bytes in [lowest, 255], the characters the formats treat specially often.
std::string RandomBytes(Random& rnd, std::size_t length, int lowest) {
  static const std::vector<int> special = {'"', '\'', ',', ';', '|', '\t', '%', '\r', '\n', ' ', 0, 0x81, 0x98};
  std::string s;
  for (std::size_t i = 0; i < length; ++i) {
    int c = rnd.OneIn(3) ? rnd.Pick(special) : static_cast<int>(rnd.Between(lowest, 255));
    if (c < lowest) c = lowest;
    s += static_cast<char>(c);
  }
  return s;
}

std::int64_t RandomInteger(Random& rnd, std::int64_t lo, std::int64_t hi) {
  switch (rnd.Between(0, 3)) {
    case 0: return rnd.OneIn(2) ? lo : hi;
    case 1: return std::clamp<std::int64_t>(rnd.Between(-100, 100), lo, hi);
    default: return rnd.Between(lo, hi);
  }
}

// Any finite double: random bit patterns (denormals among them) and the
// values whose text is hardest to get back.
double RandomFloat(Random& rnd) {
  static const std::vector<double> edges = {
      DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(), 0.1 + 0.2, 1.0 / 3.0, -0.0, 0.0, 1e15, 123456789012345678.0};
  double v;
  do {
    std::uint64_t bits = rnd.Bits();
    if (rnd.OneIn(4)) bits &= 0x800FFFFFFFFFFFFFull;  // a denormal
    std::memcpy(&v, &bits, sizeof v);
  } while (!std::isfinite(v));  // the field refuses NaN and infinities
  return rnd.OneIn(3) ? rnd.Pick(edges) : v;
}

// An amount in ten-thousandths with at most `decimals` places.
std::int64_t RandomAmount(Random& rnd, int decimals) {
  std::int64_t unit = 1;
  for (int i = decimals; i < 4; ++i) unit *= 10;
  const std::int64_t maxUnits = std::numeric_limits<std::int64_t>::max() / unit;
  switch (rnd.Between(0, 3)) {
    case 0: return (rnd.OneIn(2) ? maxUnits : -maxUnits - (unit == 1 ? 1 : 0)) * unit;
    case 1: return rnd.Between(-100000, 100000) * unit;
    case 2: {
      // An amount of 15 to 19 digits, the ones a double cannot hold.
      std::int64_t lowest = 1;  // the smallest amount of that many digits
      for (std::int64_t digits = rnd.Between(15, 19); digits > 1; --digits) lowest *= 10;
      const std::int64_t bound = std::min(maxUnits, lowest * 9);
      return rnd.Between(-bound, bound) * unit;
    }
    default: return rnd.Between(-maxUnits, maxUnits) * unit;
  }
}

fw::TDateTime RandomDate(Random& rnd) {
  const int year = static_cast<int>(rnd.OneIn(5) ? rnd.Pick(std::vector<std::int64_t>{1, 9999, 1899, 1900})
                                                  : rnd.Between(1, 9999));
  const int month = static_cast<int>(rnd.Between(1, 12));
  const int day = static_cast<int>(rnd.Between(1, 28));
  return fw::EncodeDate(year, month, rnd.OneIn(4) ? (month == 2 ? 28 : 30) : day);
}

fw::TDateTime RandomTime(Random& rnd) {
  if (rnd.OneIn(5)) return rnd.OneIn(2) ? 0 : fw::EncodeTime(23, 59, 59, 999);
  return fw::EncodeTime(static_cast<int>(rnd.Between(0, 23)), static_cast<int>(rnd.Between(0, 59)),
                        static_cast<int>(rnd.Between(0, 59)),
                        rnd.OneIn(3) ? 0 : static_cast<int>(rnd.Between(0, 999)));
}

void SetRandomValue(Random& rnd, fw::TField& f, const FieldSpec& spec) {
  if (rnd.OneIn(6)) {
    f.Clear();
    return;
  }
  switch (spec.type) {
    case fw::ftString: case fw::ftFixedChar:
      // A text field ends at a zero byte, so it holds the others only.
      f.SetAsString(RandomBytes(rnd, static_cast<std::size_t>(rnd.Between(0, spec.size)), 1));
      break;
    case fw::ftBytes:
      f.SetAsString(RandomBytes(rnd, static_cast<std::size_t>(spec.size), 0));
      break;
    case fw::ftVarBytes:
      f.SetAsString(RandomBytes(rnd, static_cast<std::size_t>(rnd.Between(0, spec.size)), 0));
      break;
    case fw::ftSmallint: f.SetAsInteger(static_cast<std::int32_t>(RandomInteger(rnd, -32768, 32767))); break;
    case fw::ftWord: f.SetAsInteger(static_cast<std::int32_t>(RandomInteger(rnd, 0, 65535))); break;
    // The table numbers new records on from the highest automatic value,
    // so one at the top of the range would refuse every later record.
    case fw::ftAutoInc: f.SetAsInteger(static_cast<std::int32_t>(RandomInteger(rnd, INT32_MIN, 1000000))); break;
    case fw::ftInteger:
      f.SetAsInteger(static_cast<std::int32_t>(RandomInteger(rnd, INT32_MIN, INT32_MAX)));
      break;
    case fw::ftLargeint: f.SetAsLargeInt(RandomInteger(rnd, INT64_MIN, INT64_MAX)); break;
    case fw::ftBoolean: f.SetAsBoolean(rnd.OneIn(2)); break;
    case fw::ftFloat: f.SetAsFloat(RandomFloat(rnd)); break;
    // A currency field holds a double the formats carry as an amount of
    // four decimals: a double with more is rounded by design. The doubles
    // nearest the ends of the range lie beyond it; the field takes the
    // largest ones inside instead.
    case fw::ftCurrency: {
      const double amount = fw::CurrToDouble(fw::TCurrency{RandomAmount(rnd, 4)});
      f.SetAsFloat(std::fabs(amount) > 922337203685477.5 ? std::copysign(922337203685477.5, amount) : amount);
      break;
    }
    case fw::ftBCD:
      dynamic_cast<fw::TBCDField&>(f).SetAsBcdCurrency(fw::TCurrency{RandomAmount(rnd, spec.size)});
      break;
    case fw::ftDate: f.SetAsDateTime(RandomDate(rnd)); break;
    case fw::ftTime: f.SetAsDateTime(RandomTime(rnd)); break;
    case fw::ftDateTime: f.SetAsDateTime(RandomDate(rnd) + RandomTime(rnd)); break;
    default:  // the blob types
      f.SetAsString(RandomBytes(rnd, static_cast<std::size_t>(rnd.OneIn(4) ? rnd.Between(0, 600) : rnd.Between(0, 20)),
                                0));
  }
}

std::vector<FieldSpec> RandomFields(Random& rnd) {
  std::vector<FieldSpec> fields;
  const int count = static_cast<int>(rnd.Between(1, 8));
  for (int i = 0; i < count; ++i) {
    const TypeSpec& t = rnd.Pick(StoredTypes());
    // Fields may share a title, in the same or in other letter case.
    static const std::vector<std::string> titles = {"Title", "TITLE", "t"};
    fields.push_back({"F" + std::to_string(i) + fw::FieldTypeName(t.type), t.type,
                      static_cast<int>(rnd.Between(t.minSize, t.maxSize)), rnd.OneIn(3) ? rnd.Pick(titles) : ""});
  }
  return fields;
}

void Declare(TorvMemTable& t, const std::vector<FieldSpec>& fields) {
  for (const FieldSpec& spec : fields) {
    std::unique_ptr<fw::TField> f = fw::CreateFieldForType(spec.type);
    ASSERT_TRUE(f) << spec.name;
    f->SetFieldName(spec.name);
    if (spec.size > 0 || spec.type == fw::ftBCD) f->SetSize(spec.size);
    f->SetDisplayLabel(spec.label);
    t.AddField(std::move(f));
  }
}

// Every record in row order, each value as exactly what the field stores.
std::vector<std::string> Rows(TorvMemTable& t) {
  std::vector<std::string> rows;
  for (t.First(); !t.Eof(); t.Next()) {
    std::string row;
    for (int i = 0; i < t.FieldCount(); ++i) row += t.Fields(i).FieldName() + "=" + ExactValue(t.Fields(i)) + " ";
    rows.push_back(row);
  }
  return rows;
}

struct TextSettings {
  char quote, fieldDelimiter, recordDelimiter;
};

void Apply(TorvMemTable& t, const TextSettings& s) {
  t.SetCSVQuote(s.quote);
  t.SetCSVFieldDelimiter(s.fieldDelimiter);
  t.SetCSVRecordDelimiter(s.recordDelimiter);
}

// Any quote and delimiters that differ from each other. Without a quote
// character (0) a value holding a delimiter cannot be written and an empty
// text reads back as null, both by design, so every round has one.
TextSettings RandomTextSettings(Random& rnd) {
  static const std::vector<char> quotes = {'"', '\'', '%', '|', 'x'};
  static const std::vector<char> delimiters = {',', ';', '\t', '|', ' '};
  TextSettings s{};
  s.quote = rnd.Pick(quotes);
  do s.fieldDelimiter = rnd.Pick(delimiters);
  while (s.fieldDelimiter == s.quote);
  do s.recordDelimiter = rnd.OneIn(3) ? s.fieldDelimiter : rnd.OneIn(2) ? '\0' : rnd.Pick(delimiters);
  while (s.recordDelimiter == s.quote);
  return s;
}

std::string Printable(char c) {
  if (c == '\0') return "#0";
  if (c == '\t') return "#9";
  return std::string(1, c);
}

// A table's records and their rows as saved.
struct Batch {
  TorvMemTable table;
  std::vector<std::string> rows;
};

struct SaveCase {
  bool binary, definitions, append;
};

std::string Describe(std::uint64_t seed, const SaveCase& c, const TextSettings& text) {
  std::string what = "seed " + std::to_string(seed) + (c.binary ? ", binary" : ", text") +
                     (c.definitions ? ", with definitions" : ", without definitions") +
                     (c.append ? ", second batch appended" : "");
  if (!c.binary)
    what += ", quote " + Printable(text.quote) + " delimiters " + Printable(text.fieldDelimiter) + " " +
            Printable(text.recordDelimiter);
  return what;
}

std::string FirstDifference(const std::vector<std::string>& saved, const std::vector<std::string>& loaded) {
  for (std::size_t r = 0; r < std::max(saved.size(), loaded.size()); ++r) {
    const std::string s = r < saved.size() ? saved[r] : "<none>";
    const std::string l = r < loaded.size() ? loaded[r] : "<none>";
    if (s != l) return "record " + std::to_string(r + 1) + "\n  saved:  " + s + "\n  loaded: " + l;
  }
  return std::string();
}

// Saves the first batch into `file`, appends the second when the case says
// so, and loads the file into a fresh table: "" when that holds exactly the
// saved records in their order, else what differs.
std::string SaveAndLoad(const std::string& file, Batch (&batches)[2], const std::vector<FieldSpec>& fields,
                        const TextSettings& text, const SaveCase& c) {
  // mtfSaveNoHeader and mtfSaveInLocalFormat are left out by design: the
  // reader takes the first line for the header, and reads the fixed number
  // and date settings whatever the writer used.
  TorvMemTableSaveFlags flags = SaveFlag(mtfSaveData) | SaveFlag(mtfSaveBlobs);
  if (c.definitions) flags |= SaveFlag(mtfSaveDef);
  std::filesystem::remove(file);
  std::vector<std::string> saved;
  TorvMemTable target;
  Apply(target, text);
  try {
    if (!c.definitions) {
      Declare(target, fields);
      target.Open();
    }
    for (int b = 0; b <= (c.append ? 1 : 0); ++b) {
      const TorvMemTableSaveFlags batchFlags = b == 0 ? flags : flags | SaveFlag(mtfSaveAppend);
      if (c.binary)
        WriteBinaryFile(batches[b].table, file, batchFlags);
      else
        WriteTextFile(batches[b].table, file, batchFlags);
      saved.insert(saved.end(), batches[b].rows.begin(), batches[b].rows.end());
    }
    if (c.binary)
      ReadBinaryFile(target, file);
    else
      ReadTextFile(target, file);
  } catch (const std::exception& e) {
    return e.what();
  }
  const std::vector<std::string> loaded = Rows(target);
  if (loaded == saved) return std::string();
  return std::to_string(saved.size()) + " records saved, " + std::to_string(loaded.size()) +
         " loaded; first difference at " + FirstDifference(saved, loaded);
}

using FormatRoundTrip = testing::TestFolder;

TEST_F(FormatRoundTrip, RandomTablesReadBackWholeThroughEveryFormat) {
  int failures = 0;
  for (std::uint64_t seed = 1; seed <= 150 && failures < 3; ++seed) {
    Random rnd(seed);
    const std::vector<FieldSpec> fields = RandomFields(rnd);
    const TextSettings text = RandomTextSettings(rnd);
    // Two batches of the same fields: the first saved, the second appended.
    Batch batches[2];
    for (Batch& batch : batches) {
      Declare(batch.table, fields);
      Apply(batch.table, text);
      batch.table.Open();
      for (int r = static_cast<int>(rnd.Between(0, 5)); r > 0; --r) {
        batch.table.Append();
        for (std::size_t i = 0; i < fields.size(); ++i)
          SetRandomValue(rnd, batch.table.Fields(static_cast<int>(i)), fields[i]);
        batch.table.Post();
      }
      batch.rows = Rows(batch.table);
    }
    for (bool binary : {false, true}) {
      for (bool definitions : {false, true}) {
        for (bool append : {false, true}) {
          const SaveCase c{binary, definitions, append};
          const std::string failure =
              SaveAndLoad(Path(binary ? "t.dat" : "t.csv"), batches, fields, text, c);
          if (failure.empty()) continue;
          ADD_FAILURE() << Describe(seed, c, text) << ": " << failure;
          ++failures;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tables
