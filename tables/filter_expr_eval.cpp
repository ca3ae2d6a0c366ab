#include "tables/filter_expr_eval.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "framework/core/char_tables.h"
#include "framework/core/text_trim.h"
#include "framework/data/bcd.h"
#include "framework/data/dataset.h"
#include "tables/filter_expr_parser.h"
#include "tables/filter_mask.h"
#include "tables/mem_table_error.h"

namespace tables {

namespace {

// A list holds at most this many values.
constexpr int kListSlots = 51;
// A parsed buffer nests no deeper than the parser allows; a buffer built
// otherwise may point back at itself.
constexpr int kMaxDepth = 300;

[[noreturn]] void Broken() { throw EMemTableError("Invalid filter expression."); }
[[noreturn]] void NotSupported(int op) { throw EMemTableError(fw::Format("Operator not supported (%d).", op)); }
[[noreturn]] void BadParameter(const std::string& name) {
  throw EMemTableError(fw::Format("Invalid or missing parameter for function %s", name.c_str()));
}

std::string AsciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The verdict of a value: null and empty count as false.
bool Truth(const fw::Variant& v) { return !v.IsNull() && !v.IsEmpty() && v.AsBoolean(); }

// Whether comparison op (3 to 8) holds for relationship r.
bool Holds(int op, fw::TVariantRelationship r) {
  switch (op) {
    case eoEQ: return r == fw::TVariantRelationship::vrEqual;
    case eoNE: return r != fw::TVariantRelationship::vrEqual;
    case eoGT: return r == fw::TVariantRelationship::vrGreaterThan;
    case eoLT: return r == fw::TVariantRelationship::vrLessThan;
    case eoGE: return r == fw::TVariantRelationship::vrGreaterThan || r == fw::TVariantRelationship::vrEqual;
    default: return r == fw::TVariantRelationship::vrLessThan || r == fw::TVariantRelationship::vrEqual;
  }
}

// A text met with a date or time: the date-time it reads as under the
// table's format settings, as the parser reads a text compared with a date
// field. Any other value, and a text that does not read so, stays for the
// variant rules.
fw::Variant DateOfText(const fw::Variant& v, const fw::Variant& other, const fw::TFormatSettings& fs) {
  fw::TDateTime value;
  if (v.IsString() && other.VarType() == fw::varDate && fw::TryStrToDateTime(v.AsString(), value, fs))
    return fw::Variant::FromDate(value);
  return v;
}

// The variant comparison decides, null included (null equals null and has
// no order against a value, so only "<>" holds there): a filter never
// disagrees with the same comparison made on the values, and not of a
// comparison is its negation.
bool CompareBy(int op, const fw::Variant& a, const fw::Variant& b, const fw::TFormatSettings& fs) {
  return Holds(op, fw::VarCompareValue(DateOfText(a, b, fs), DateOfText(b, a, fs)));
}

// Equality with the last value of an in-list, which stands for its text. A
// date there stays itself so that a date, or a text that reads as one,
// meets it exactly; any other text meets its text, as it always did.
bool EqualsLastOfList(const fw::Variant& a, const fw::Variant& last, const fw::TFormatSettings& fs) {
  fw::TDateTime unused;
  if (last.VarType() == fw::varDate && a.IsString() && !fw::TryStrToDateTime(a.AsString(), unused, fs))
    return CompareBy(eoEQ, a, fw::Variant(fw::VarToStr(last)), fs);
  return CompareBy(eoEQ, a, last, fs);
}

// Argument i of a function: the list's slot, or the single value for i 0.
fw::Variant Arg(const fw::Variant& args, int i) {
  if (args.IsArray()) return i <= args.HighBound() ? args[i] : fw::Variant();
  return i == 0 ? args : fw::Variant();
}

fw::TDateTime ArgDateTime(const fw::Variant& args, const fw::TFormatSettings& fs) {
  return Arg(args, 0).AsDateTime(fs);
}

// Whether any argument of a function is null: the function then gives null.
bool AnyNull(const fw::Variant& args) {
  if (!args.IsArray()) return args.IsNull();
  for (int i = args.LowBound(); i <= args.HighBound() && !args[i].IsEmpty(); ++i)
    if (args[i].IsNull()) return true;
  return false;
}

bool IsFunctionName(const std::string& name) {
  static const char* const kNames[] = {"UPPER", "LOWER",  "TRIM", "TRIMLEFT", "TRIMRIGHT", "SUBSTRING", "GETDATE",
                                       "YEAR",  "MONTH",  "DAY",  "HOUR",     "MINUTE",    "SECOND",    "DATE",
                                       "TIME"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

}  // namespace

TorvFilterEvaluator::TorvFilterEvaluator(fw::TDataSet& dataSet, const std::vector<std::uint8_t>& data)
    : dataSet_(dataSet), data_(data) {
  poolStart_ = Word(8);
}

std::uint8_t TorvFilterEvaluator::Byte(std::size_t at) const {
  if (at >= data_.size()) Broken();
  return data_[at];
}

std::uint16_t TorvFilterEvaluator::Word(std::size_t at) const {
  return static_cast<std::uint16_t>(Byte(at) | (Byte(at + 1) << 8));
}

std::size_t TorvFilterEvaluator::NodeAt(int node) const {
  const std::size_t at = kExprHeaderSize + static_cast<std::size_t>(node);
  if (node < 0 || at + 8 > data_.size()) Broken();
  return at;
}

std::size_t TorvFilterEvaluator::LiteralAt(std::uint16_t offset, std::size_t size) const {
  const std::size_t at = poolStart_ + offset;
  if (at + size > data_.size()) Broken();
  return at;
}

std::string TorvFilterEvaluator::LiteralText(std::uint16_t offset) const {
  const std::size_t at = LiteralAt(offset, 0);
  const void* end = std::memchr(data_.data() + at, 0, data_.size() - at);
  if (end == nullptr) Broken();
  return std::string(reinterpret_cast<const char*>(data_.data() + at), static_cast<const char*>(end));
}

fw::Variant TorvFilterEvaluator::Evaluate() {
  fw::Variant v;
  EvaluateFilterNode(0, v);
  return v;
}

bool TorvFilterEvaluator::Accepts() { return Truth(Evaluate()); }

void TorvFilterEvaluator::EvaluateFilterNode(int node, fw::Variant& out) { Eval(node, out, 0); }

void TorvFilterEvaluator::Eval(int node, fw::Variant& out, int depth) {
  if (depth > kMaxDepth) Broken();
  const std::size_t at = NodeAt(node);
  const int cls = data_[at] & 0x7F;
  const int op = data_[at + 4];
  const std::size_t ops = at + 8;
  switch (cls) {
    case enField: {
      if (op != eoField) throw EMemTableError(fw::Format("Unknown operator (%d)", op));
      fw::TField& field = dataSet_.FieldByName(LiteralText(Word(ops + 2)));
      out = field.IsNull() ? fw::Variant::Null() : field.Value();
      return;
    }
    case enConst: {
      if (op != eoConst) return;
      const int type = Word(ops);
      const std::uint16_t offset = Word(ops + 4);
      auto fixed = [&](std::size_t size) { return data_.data() + LiteralAt(offset, size); };
      switch (type) {
        case 1: case 23: out = fw::Variant(LiteralText(offset)); return;
        case 2: { std::int16_t v; std::memcpy(&v, fixed(2), 2); out = fw::Variant(static_cast<int>(v)); return; }
        case 4: { std::uint16_t v; std::memcpy(&v, fixed(2), 2); out = fw::Variant(static_cast<int>(v)); return; }
        case 3: case 14: { std::int32_t v; std::memcpy(&v, fixed(4), 4); out = fw::Variant(v); return; }
        case kWholeNumberCode: { std::int64_t v; std::memcpy(&v, fixed(8), 8); out = fw::Variant(v); return; }
        case 5: { std::int16_t v; std::memcpy(&v, fixed(2), 2); out = fw::Variant(v != 0); return; }
        case 6: case 7: { double v; std::memcpy(&v, fixed(8), 8); out = fw::Variant(v); return; }
        case 8: {
          fw::TBcd bcd;
          std::memcpy(&bcd, fixed(sizeof bcd), sizeof bcd);
          fw::TCurrency c;
          if (!fw::TryBcdToCurr(bcd, c)) throw fw::EConvertError("Invalid BCD value");
          out = fw::Variant(c);
          return;
        }
        case 9: {
          std::int32_t days;
          std::memcpy(&days, fixed(4), 4);
          out = fw::Variant::FromDate(static_cast<fw::TDateTime>(static_cast<std::int64_t>(days) - fw::kDateDelta));
          return;
        }
        case 10: {
          std::int32_t ms;
          std::memcpy(&ms, fixed(4), 4);
          out = fw::Variant::FromDate(static_cast<fw::TDateTime>(ms) / fw::kMSecsPerDay);
          return;
        }
        case 11: {
          double ms;
          std::memcpy(&ms, fixed(8), 8);
          if (!std::isfinite(ms)) throw fw::EConvertError("Invalid date-time value");
          out = fw::Variant::FromDate(fw::TimeStampToDateTime(fw::MSecsToTimeStamp(std::nearbyint(ms))));
          return;
        }
        default: throw EMemTableError(fw::Format("Unknown fieldtype (%d)", type));
      }
    }
    case enUnary: {
      if (op != eoIsBlank && op != eoNotBlank && op != eoNot && op != eoMinus && op != eoUpper && op != eoLower)
        return;
      fw::Variant v;
      Eval(Word(ops), v, depth + 1);
      switch (op) {
        case eoIsBlank: out = fw::Variant(v.IsNull() || v.IsEmpty()); return;
        case eoNotBlank: out = fw::Variant(!(v.IsNull() || v.IsEmpty())); return;
        case eoNot: out = v.IsNull() ? fw::Variant::Null() : fw::Variant(!Truth(v)); return;
        case eoMinus: out = -v; return;
        case eoUpper: out = v.IsNull() ? fw::Variant::Null() : fw::Variant(AsciiUpper(fw::VarToStr(v))); return;
        default: out = v.IsNull() ? fw::Variant::Null() : fw::Variant(AsciiLower(fw::VarToStr(v))); return;
      }
    }
    case enBinary:
      EvalBinary(node, out, depth);
      return;
    case enCompare: {
      if (op != eoEQ && op != eoNE && op != eoLike) NotSupported(op);
      const int caseFlag = Word(ops);
      const int partial = Word(ops + 2);
      fw::Variant a, b;
      Eval(Word(ops + 4), a, depth + 1);
      Eval(Word(ops + 6), b, depth + 1);
      if (op == eoLike) {
        // The mask match does its own case folding, on the whole texts.
        Eval(Word(ops + 4), a, depth + 1);
        Eval(Word(ops + 6), b, depth + 1);
        out = fw::Variant(MatchesMask(fw::VarToStr(a), fw::VarToStr(b)));
        return;
      }
      // Null takes no part in the text comparison: it equals only null.
      if (a.IsNull() || b.IsNull()) {
        out = fw::Variant(Holds(op, fw::VarCompareValue(a, b)));
        return;
      }
      std::string x = fw::VarToStr(a), y = fw::VarToStr(b);
      if (caseFlag == 1) {
        x = fw::AnsiUpperCase(x);
        y = fw::AnsiUpperCase(y);
      }
      if (partial > 0) {
        x = x.substr(0, static_cast<std::size_t>(partial));
        y = y.substr(0, static_cast<std::size_t>(partial));
      }
      out = fw::Variant(op == eoEQ ? x == y : x != y);
      return;
    }
    case enFunc:
      if (op != eoFunc) NotSupported(op);
      EvalFunction(node, out, depth);
      return;
    case enListElem:
      if (op != eoListElem) NotSupported(op);
      EvalList(node, out, depth);
      return;
    default:
      return;  // empty and the classes that give nothing
  }
}

// A chain of binary nodes down their left operands (a OR b OR c ..., as the
// parser writes a run of one operator) is walked in a loop: the leftmost
// operand first, then each node's right operand on the way up, as the
// recursion would, but one level deep whatever the chain's length.
void TorvFilterEvaluator::EvalBinary(int node, fw::Variant& out, int depth) {
  std::vector<int> spine;
  for (int n = node;;) {
    const std::size_t at = NodeAt(n);
    const int op = data_[at + 4];
    const bool known = op == eoAnd || op == eoOr || (op >= eoEQ && op <= eoLE) || (op >= eoAdd && op <= eoRem) ||
                       op == eoLike || op == eoIn;
    if (!known) NotSupported(op);
    // More links than bytes: the chain loops back on itself.
    if (spine.size() >= data_.size()) Broken();
    spine.push_back(n);
    n = Word(at + 8);
    if ((data_[NodeAt(n)] & 0x7F) != enBinary) break;
  }
  fw::Variant value;
  Eval(Word(NodeAt(spine.back()) + 8), value, depth + 1);
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    const std::size_t at = NodeAt(*it);
    const int op = data_[at + 4];
    fw::Variant right;
    if (op == eoAnd || op == eoOr) {
      const bool left = Truth(value);
      if (op == eoAnd ? !left : left) {
        value = fw::Variant(left);
        continue;
      }
      Eval(Word(at + 10), right, depth + 1);
      value = fw::Variant(Truth(right));
      continue;
    }
    Eval(Word(at + 10), right, depth + 1);
    value = Combine(op, value, right);
  }
  out = std::move(value);
}

fw::Variant TorvFilterEvaluator::Combine(int op, const fw::Variant& a, const fw::Variant& b) const {
  const fw::TFormatSettings& fs = dataSet_.FormatSettings();
  switch (op) {
    case eoAdd: return a + b;
    case eoSub: return a - b;
    case eoMul: return a * b;
    case eoDiv: return a / b;
    case eoMod: case eoRem: return fw::Mod(a, b);
    case eoLike: return fw::Variant(MatchesMask(fw::VarToStr(a), fw::VarToStr(b)));
    case eoIn: {
      if (!b.IsArray()) return fw::Variant(EqualsLastOfList(a, b, fs));
      for (int i = b.LowBound(); i <= b.HighBound() && !b[i].IsEmpty(); ++i) {
        const bool last = i == b.HighBound() || b[i + 1].IsEmpty();
        if (last ? EqualsLastOfList(a, b[i], fs) : CompareBy(eoEQ, a, b[i], fs)) return fw::Variant(true);
      }
      return fw::Variant(false);
    }
    default: return fw::Variant(CompareBy(op, a, b, fs));
  }
}

// The values of a chain of list elements, walked in a loop. Each element
// of a longer chain stands for the array of its own value followed by the
// next element's values up to the first empty one; the last element stands
// for its value as text (null stays null, and a date or time stays itself:
// as text it would lose its milliseconds, or read back as another day
// under a date format other than the one it was written in). An array
// beyond its 51 slots is the array-bounds error wherever in the chain it
// arises.
void TorvFilterEvaluator::EvalList(int node, fw::Variant& out, int depth) {
  std::vector<fw::Variant> values;
  for (int n = node;;) {
    if (values.size() >= data_.size()) Broken();
    const std::size_t ops = NodeAt(n) + 8;
    values.emplace_back();
    Eval(Word(ops), values.back(), depth + 1);
    n = Word(ops + 2);
    const std::size_t nextAt = NodeAt(n);
    if ((data_[nextAt] & 0x7F) != enListElem) break;
    if (data_[nextAt + 4] != eoListElem) NotSupported(data_[nextAt + 4]);
  }
  fw::Variant& last = values.back();
  if (!last.IsNull() && last.VarType() != fw::varDate) last = fw::Variant(fw::VarToStr(last));
  if (values.size() == 1) {
    out = std::move(last);
    return;
  }
  // Slots each element's array fills, from the last element back.
  std::size_t filled = 1;
  for (std::size_t i = values.size() - 1; i-- > 0;) {
    const std::size_t taken = values[i + 1].IsEmpty() && i + 2 < values.size() ? 0 : filled;
    filled = 1 + taken;
    if (filled > static_cast<std::size_t>(kListSlots)) {
      fw::Variant overflow = fw::Variant::Array(0, kListSlots - 1);
      overflow[kListSlots] = fw::Variant();  // the array's own bounds error
    }
  }
  fw::Variant list = fw::Variant::Array(0, kListSlots - 1);
  list[0] = values[0];
  for (std::size_t i = 1; i < filled; ++i) list[static_cast<int>(i)] = values[i];
  out = std::move(list);
}

void TorvFilterEvaluator::EvalFunction(int node, fw::Variant& out, int depth) {
  const std::size_t ops = NodeAt(node) + 8;
  const std::string name = AsciiUpper(LiteralText(Word(ops)));
  fw::Variant args;
  Eval(Word(ops + 2), args, depth + 1);
  if (!IsFunctionName(name)) throw EMemTableError(fw::Format("Invalid function name %s", name.c_str()));
  if (name == "SUBSTRING" && !args.IsArray()) BadParameter(name);
  if (AnyNull(args)) {
    out = fw::Variant::Null();
    return;
  }
  auto text0 = [&]() { return fw::VarToStr(Arg(args, 0)); };
  if (name == "UPPER") { out = fw::Variant(AsciiUpper(text0())); return; }
  if (name == "LOWER") { out = fw::Variant(AsciiLower(text0())); return; }
  if (name == "TRIM") { out = fw::Variant(fw::Trim(text0())); return; }
  if (name == "TRIMLEFT") { out = fw::Variant(fw::TrimLeft(text0())); return; }
  if (name == "TRIMRIGHT") { out = fw::Variant(fw::TrimRight(text0())); return; }
  if (name == "SUBSTRING") {
    std::string text;
    try {
      text = fw::VarToStr(args[0]);
    } catch (const fw::Exception&) {
      BadParameter(name);
    }
    const int start = args[1].AsInteger();
    int length = args[2].IsEmpty() ? 0 : args[2].AsInteger();
    if (length == 0) {
      const std::string second = fw::VarToStr(args[1]);
      const std::size_t comma = second.find(',');
      length = comma != std::string::npos ? fw::Variant(second.substr(comma + 1)).AsInteger()
                                          : static_cast<int>(text.size());
    }
    const long long from = start < 1 ? 0 : static_cast<long long>(start) - 1;
    if (length <= 0 || from >= static_cast<long long>(text.size())) {
      out = fw::Variant(std::string());
    } else {
      out = fw::Variant(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length)));
    }
    return;
  }
  if (name == "GETDATE") {
    out = fw::Variant::FromDate(Clock ? Clock() : fw::Now());
    return;
  }
  if (name == "YEAR" || name == "MONTH" || name == "DAY") {
    int y, m, d;
    fw::DecodeDate(ArgDateTime(args, dataSet_.FormatSettings()), y, m, d);
    out = fw::Variant(name == "YEAR" ? y : (name == "MONTH" ? m : d));
    return;
  }
  if (name == "HOUR" || name == "MINUTE" || name == "SECOND") {
    int h, n, s, ms;
    fw::DecodeTime(ArgDateTime(args, dataSet_.FormatSettings()), h, n, s, ms);
    out = fw::Variant(name == "HOUR" ? h : (name == "MINUTE" ? n : s));
    return;
  }
  if (name == "DATE" || name == "TIME") {
    if (args.IsArray()) {
      std::string text, format;
      try {
        text = fw::VarToStr(args[0]);
        format = fw::VarToStr(args[1]);
      } catch (const fw::Exception&) {
        BadParameter(name);
      }
      // The format applies to this reading only.
      fw::TFormatSettings fs = dataSet_.FormatSettings();
      for (char c : format) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
          (name == "DATE" ? fs.DateSeparator : fs.TimeSeparator) = c;
          break;
        }
      }
      if (name == "DATE") {
        fs.ShortDateFormat = format;
        out = fw::Variant::FromDate(fw::StrToDate(text, fs));
      } else {
        fs.ShortTimeFormat = format;
        out = fw::Variant::FromDate(fw::StrToTime(text, fs));
      }
      return;
    }
    const fw::TDateTime value = ArgDateTime(args, dataSet_.FormatSettings());
    if (name == "DATE") {
      out = fw::Variant(static_cast<int>(std::trunc(value)));
    } else {
      out = fw::Variant(std::fabs(value - std::trunc(value)));
    }
  }
}

}  // namespace tables
