/*
 * Compiles a filter expression text into the byte buffer the filter evaluator reads. A
 * recursive-descent Parser reads the text one token ahead and builds a tree of Node objects. Along
 * the way it resolves field names against the dataset when one is given, and it turns date texts
 * and trailing-star patterns into typed constants and compare nodes. Writer then lays the tree out
 * depth first as fixed-size node records followed by a pool of literals, behind a header of five
 * little-endian 16-bit words. Both stages bound nesting depth, and the whole buffer must fit
 * 16-bit offsets, so oversized input raises EDatabaseError.
 */
#include "tables/filter_expr_parser.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "framework/core/char_tables.h"
#include "framework/core/date_time.h"
#include "framework/core/exceptions.h"
#include "framework/data/dataset.h"

namespace tables {

// Maps a field type to the code stored for fields. The parser itself relies on 1 (the string
// kinds) to build compare nodes, and on 9, 10 and 11 (date, time, date-time) to read texts as
// dates. Any type not listed gives 0, which matches neither rule.
int FilterTypeCode(fw::TFieldType type) {
  switch (type) {
    case fw::ftString: case fw::ftFixedChar: case fw::ftWideString: return 1;
    case fw::ftSmallint: return 2;
    case fw::ftInteger: case fw::ftAutoInc: return 3;
    case fw::ftWord: return 4;
    case fw::ftBoolean: return 5;
    case fw::ftFloat: case fw::ftCurrency: return 6;
    case fw::ftBCD: return 8;
    case fw::ftDate: return 9;
    case fw::ftTime: return 10;
    case fw::ftDateTime: return 11;
    case fw::ftBytes: return 12;
    case fw::ftVarBytes: return 13;
    case fw::ftBlob: case fw::ftMemo: case fw::ftGraphic: case fw::ftFmtMemo: case fw::ftParadoxOle:
    case fw::ftDBaseOle: case fw::ftTypedBinary: return 15;
    case fw::ftLargeint: return 25;
    case fw::ftADT: return 26;
    case fw::ftArray: return 27;
    default: return 0;
  }
}

namespace {

// Deep enough for any hand-written filter, shallow enough for the stack.
constexpr int kMaxDepth = 200;
// Nodes nested deeper than this would take the evaluator too deep. A chain
// of binary operators down the left operands (a OR b OR c ...), and a chain
// of list elements, is walked in a loop and counts as one level.
constexpr int kMaxTreeDepth = 250;

// QuotedName is a name written in double quotes or brackets; Primary always treats it as a field,
// even when it spells a keyword.
enum class Tok { End, Number, Text, Name, QuotedName, Op, LParen, RParen, Comma };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // name, text, operator, or the number as written
  int pos = 0;       // 1-based
};

// Which members matter depends on cls. kids holds the operands in layout order; a list element
// keeps its value first and the next element second, and the chain ends in an enEmpty node.
struct Node {
  TorvExprNodeClass cls = enEmpty;
  TorvExprOperator op = eoConst;
  std::vector<std::unique_ptr<Node>> kids;
  std::string name;              // field or function name
  int fieldNo = 0;
  int typeCode = 0;              // constants
  std::vector<std::uint8_t> value;
  int caseFlag = 0, partial = 0; // compare nodes
  int fieldTypeCode = 0;         // fields: their type's code
  int depth = 1;                 // levels of nesting down to the deepest leaf

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Without recursion: a chain of thousands of terms is one long branch.
  ~Node() {
    // Children are moved into a work list, so every node destroyed here already has no kids, and
    // unwinding stays one level deep whatever the tree's shape.
    std::vector<std::unique_ptr<Node>> pending = std::move(kids);
    while (!pending.empty()) {
      std::unique_ptr<Node> n = std::move(pending.back());
      pending.pop_back();
      for (std::unique_ptr<Node>& k : n->kids) pending.push_back(std::move(k));
      n->kids.clear();
    }
  }
};
using NodePtr = std::unique_ptr<Node>;

// The operand that continues a chain the evaluator walks in a loop: the left
// operand of a binary node that is itself binary, the next element of a
// list element. Null when the node ends its chain.
const Node* ChainNext(const Node& n) {
  // Only these two shapes are flattened. A binary node with a unary or compare node on its left
  // ends the chain, so that left operand costs a level.
  if (n.cls == enBinary && n.kids[0]->cls == enBinary) return n.kids[0].get();
  if (n.cls == enListElem && n.kids[1]->cls == enListElem) return n.kids[1].get();
  return nullptr;
}

// Bytes from 0x80 up count as letters, so multibyte names lex as one name. Digits and '.' may
// follow the first character, so a.b is a single name.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c) || c == '.'; }

// Parses with one token of lookahead in tok_; a grammar level calls Next only once it has claimed
// the current token. Precedence from loosest: OR, AND, NOT, one comparison, + and -, then * / %
// MOD, then unary minus, then primary.
class Parser {
 public:
  Parser(fw::TDataSet* ds, std::string_view text, fw::TFilterOptions options,
         std::function<int(fw::TFieldType)> typeCode)
      : ds_(ds), text_(text), options_(options), typeCode_(std::move(typeCode)) {
    // An empty callback falls back to FilterTypeCode. A custom one changes which fields get date
    // reading and compare nodes, since those rules test the codes 1, 9, 10 and 11.
    if (!typeCode_) typeCode_ = FilterTypeCode;
    // Primes the lookahead so tok_ holds the first token before ParseAll runs.
    Next();
  }

  NodePtr ParseAll() {
    NodePtr root = Expr(0);
    // A complete expression followed by more tokens lands here. For example, the second = in a = b
    // = c does, because comparisons do not chain.
    if (tok_.kind != Tok::End) Fail("unexpected text");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    // The position is that of the current lookahead token, which is where parsing stopped.
    throw fw::EDatabaseError(fw::Format("Filter expression: %s at position %d", what.c_str(), tok_.pos));
  }

  // Keywords match case-insensitively through SameText, while IsOp matches operator text exactly.
  static bool Upper(const std::string& s, const char* word) { return fw::SameText(s, word); }
  bool IsWord(const char* word) const { return tok_.kind == Tok::Name && Upper(tok_.text, word); }
  bool IsOp(const char* op) const { return tok_.kind == Tok::Op && tok_.text == op; }

  // Reads one token from at_ into tok_, treating every byte at or below the space character as
  // white space. At the end of text, tok_ stays kind End with pos one past the last character.
  void Next() {
    std::size_t& i = at_;
    while (i < text_.size() && static_cast<unsigned char>(text_[i]) <= ' ') ++i;
    tok_ = Token{};
    tok_.pos = static_cast<int>(i) + 1;
    if (i >= text_.size()) return;
    const char c = text_[i];
    const auto uc = static_cast<unsigned char>(c);
    // A leading '.' starts a number only when a digit follows. So .5 is a number, while a lone '.'
    // falls through to the unexpected-character error.
    if (std::isdigit(uc) || (c == '.' && i + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i + 1])))) {
      std::size_t j = i;
      while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) ++j;
      if (j < text_.size() && text_[j] == '.') {
        ++j;
        while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j]))) ++j;
      }
      // The exponent is taken only when digits follow the e and its optional sign. In 2e, the e is
      // left behind and lexes as a name.
      if (j < text_.size() && (text_[j] == 'e' || text_[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
        if (k < text_.size() && std::isdigit(static_cast<unsigned char>(text_[k]))) {
          while (k < text_.size() && std::isdigit(static_cast<unsigned char>(text_[k]))) ++k;
          j = k;
        }
      }
      tok_.kind = Tok::Number;
      tok_.text = std::string(text_.substr(i, j - i));
      i = j;
      return;
    }
    // Single quotes delimit text and double quotes a field name. Inside either, a doubled
    // delimiter stands for one, so 'it''s' gives it's.
    if (c == '\'' || c == '"') {
      std::string s;
      std::size_t j = i + 1;
      for (;;) {
        if (j >= text_.size()) Fail(c == '\'' ? "unterminated text" : "unterminated name");
        if (text_[j] == c) {
          if (j + 1 < text_.size() && text_[j + 1] == c) {
            s += c;
            j += 2;
            continue;
          }
          break;
        }
        s += text_[j++];
      }
      tok_.kind = c == '\'' ? Tok::Text : Tok::QuotedName;
      tok_.text = std::move(s);
      i = j + 1;
      return;
    }
    // Bracketed names have no escape: the first ] closes them, so such a name cannot contain ].
    if (c == '[') {
      const std::size_t close = text_.find(']', i + 1);
      if (close == std::string_view::npos) Fail("unterminated name");
      tok_.kind = Tok::QuotedName;
      tok_.text = std::string(text_.substr(i + 1, close - i - 1));
      i = close + 1;
      return;
    }
    if (IsNameStart(uc)) {
      std::size_t j = i;
      while (j < text_.size() && IsNameChar(static_cast<unsigned char>(text_[j]))) ++j;
      tok_.kind = Tok::Name;
      tok_.text = std::string(text_.substr(i, j - i));
      i = j;
      return;
    }
    switch (c) {
      case '(': tok_.kind = Tok::LParen; ++i; return;
      case ')': tok_.kind = Tok::RParen; ++i; return;
      case ',': tok_.kind = Tok::Comma; ++i; return;
      default: break;
    }
    // Two-character operators are tried first, so <= is not read as < followed by =.
    static const char* const two[] = {"<>", "!=", "<=", ">="};
    for (const char* op : two) {
      if (text_.substr(i, 2) == op) {
        tok_.kind = Tok::Op;
        tok_.text = op;
        i += 2;
        return;
      }
    }
    if (std::strchr("=<>+-*/%", c) != nullptr) {
      tok_.kind = Tok::Op;
      tok_.text = std::string(1, c);
      ++i;
      return;
    }
    Fail(fw::Format("unexpected character '%s'", std::string(1, c).c_str()));
  }

  void Enter(int depth) const {
    // Counts grammar levels, not tree levels. Each parenthesised subexpression passes Expr, And,
    // Not, Compare, Sum, Product, UnaryExpr and Primary, costing eight. Around a plain value, 24
    // nested pairs fit (the innermost Primary at 199); with a 25th, Expr(200) passes but Not(202)
    // raises.
    if (depth > kMaxDepth) throw fw::EDatabaseError("Filter expression: nested too deeply");
  }

  static NodePtr Make(TorvExprNodeClass cls, TorvExprOperator op) {
    auto n = std::make_unique<Node>();
    n->cls = cls;
    n->op = op;
    return n;
  }
  // Checks the depth of a node whose operands are in place.
  NodePtr Grown(NodePtr n) const {
    const Node* next = ChainNext(*n);
    for (const NodePtr& k : n->kids) n->depth = std::max(n->depth, k.get() == next ? k->depth : k->depth + 1);
    if (n->depth > kMaxTreeDepth) throw fw::EDatabaseError("Filter expression: nested too deeply");
    return n;
  }
  NodePtr Unary(TorvExprOperator op, NodePtr a) const {
    NodePtr n = Make(enUnary, op);
    n->kids.push_back(std::move(a));
    return Grown(std::move(n));
  }
  NodePtr Binary(TorvExprOperator op, NodePtr a, NodePtr b) const {
    NodePtr n = Make(enBinary, op);
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return Grown(std::move(n));
  }

  // The loops build left-leaning chains, so a OR b OR c is (a OR b) OR c. Adding terms does not
  // raise the parser depth.
  NodePtr Expr(int depth) {
    Enter(depth);
    NodePtr left = And(depth + 1);
    while (IsWord("OR")) {
      Next();
      left = Binary(eoOr, std::move(left), And(depth + 1));
    }
    return left;
  }

  NodePtr And(int depth) {
    NodePtr left = Not(depth + 1);
    while (IsWord("AND")) {
      Next();
      left = Binary(eoAnd, std::move(left), Not(depth + 1));
    }
    return left;
  }

  // NOT binds looser than comparisons, so NOT a = 1 negates the whole comparison. Repeated NOTs
  // recurse one level each.
  NodePtr Not(int depth) {
    Enter(depth);
    if (IsWord("NOT")) {
      Next();
      return Unary(eoNot, Not(depth + 1));
    }
    return Compare(depth + 1);
  }

  static bool IsNullWord(const Token& t) { return t.kind == Tok::Name && Upper(t.text, "NULL"); }

  // Takes at most one comparison operator, LIKE, IN or IS after the operand. Any other token
  // returns the operand unchanged for the outer levels.
  NodePtr Compare(int depth) {
    NodePtr left = Sum(depth + 1);
    static const struct { const char* text; TorvExprOperator op; } ops[] = {
        {"=", eoEQ}, {"<>", eoNE}, {"!=", eoNE}, {"<", eoLT}, {">", eoGT}, {"<=", eoLE}, {">=", eoGE}};
    for (const auto& o : ops) {
      if (!IsOp(o.text)) continue;
      Next();
      // Only = NULL and <> or != NULL become blank tests. After any other operator, NULL reaches
      // Primary and raises as a reserved word.
      if (IsNullWord(tok_) && (o.op == eoEQ || o.op == eoNE)) {
        Next();
        return Unary(o.op == eoEQ ? eoIsBlank : eoNotBlank, std::move(left));
      }
      return Comparison(o.op, std::move(left), Sum(depth + 1));
    }
    bool negate = false;
    if (IsWord("NOT")) {
      Next();
      negate = true;
      // NOT after an operand is valid only as NOT LIKE or NOT IN, and those wrap their node in a
      // unary NOT.
      if (!IsWord("LIKE") && !IsWord("IN")) Fail("LIKE or IN expected");
    }
    if (IsWord("LIKE")) {
      Next();
      NodePtr n = Binary(eoLike, std::move(left), Sum(depth + 1));
      return negate ? Unary(eoNot, std::move(n)) : std::move(n);
    }
    if (IsWord("IN")) {
      Next();
      if (tok_.kind != Tok::LParen) Fail("( expected");
      Next();
      NodePtr list = List(depth + 1);
      if (tok_.kind != Tok::RParen) Fail(") expected");
      Next();
      // Texts in the list are read as dates when the left operand is a date, time or date-time
      // field, as for a single comparison.
      ConvertListTexts(*left, *list);
      NodePtr n = Binary(eoIn, std::move(left), std::move(list));
      return negate ? Unary(eoNot, std::move(n)) : std::move(n);
    }
    if (IsWord("IS")) {
      Next();
      bool isNot = false;
      if (IsWord("NOT")) {
        Next();
        isNot = true;
      }
      if (!IsNullWord(tok_)) Fail("NULL expected");
      Next();
      return Unary(isNot ? eoNotBlank : eoIsBlank, std::move(left));
    }
    return left;
  }

  // A list of at least one value as a chain of list elements.
  NodePtr List(int depth) {
    Enter(depth);
    std::vector<NodePtr> values;
    values.push_back(Sum(depth + 1));
    while (tok_.kind == Tok::Comma) {
      Next();
      values.push_back(Sum(depth + 1));
    }
    NodePtr chain;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
      NodePtr elem = Make(enListElem, eoListElem);
      elem->kids.push_back(std::move(*it));
      elem->kids.push_back(chain ? std::move(chain) : Make(enEmpty, eoConst));
      chain = Grown(std::move(elem));
    }
    return chain;
  }

  // Reads a text constant as the date, time or date-time a field of that
  // kind compares with; a text that does not read so stays text.
  void ConvertText(const Node& field, Node& constant) const {
    // Only a text constant set against a field coded 9, 10 or 11 qualifies. Everything else
    // returns at once, including a field left unresolved with code 0.
    if (field.cls != enField || constant.cls != enConst || constant.typeCode != 1) return;
    const int code = field.fieldTypeCode;
    if (code != 9 && code != 10 && code != 11) return;
    const fw::TFormatSettings fs = ds_ != nullptr ? ds_->FormatSettings() : fw::FixedFormatSettings();
    // Text constants end with a zero byte, so the value reads as a C string.
    const std::string text(reinterpret_cast<const char*>(constant.value.data()));
    fw::TDateTime value = 0;
    bool ok = code == 9 ? fw::TryStrToDate(text, value, fs)
                        : code == 10 ? fw::TryStrToTime(text, value, fs) : fw::TryStrToDateTime(text, value, fs);
    // A failed parse, or a value DateTimeToTimeStamp rejects, leaves the constant as text.
    if (!ok) return;
    fw::TTimeStamp stamp;
    try {
      stamp = fw::DateTimeToTimeStamp(value);
    } catch (const fw::Exception&) {
      return;
    }
    // Dates and times become the time stamp's Date or Time as 4 little-endian bytes; date-times
    // become the 8 bytes of a double of milliseconds.
    constant.typeCode = code;
    constant.value.clear();
    if (code == 9) {
      PutInt32(constant.value, stamp.Date);
    } else if (code == 10) {
      PutInt32(constant.value, stamp.Time);
    } else {
      const double ms = fw::TimeStampToMSecs(stamp);
      constant.value.resize(8);
      std::memcpy(constant.value.data(), &ms, 8);
    }
  }

  void ConvertListTexts(const Node& field, Node& list) const {
    // Walks the chain through each element's second operand and stops at the closing enEmpty node.
    for (Node* e = &list; e != nullptr && e->cls == enListElem; e = e->kids[1].get()) ConvertText(field, *e->kids[0]);
  }

  NodePtr Comparison(TorvExprOperator op, NodePtr a, NodePtr b) {
    // Tried in both directions, so the date text may stand on either side of the field.
    ConvertText(*a, *b);
    ConvertText(*b, *a);
    Node* field = a->cls == enField ? a.get() : (b->cls == enField ? b.get() : nullptr);
    Node* text = a->cls == enConst && a->typeCode == 1 ? a.get() : (b->cls == enConst && b->typeCode == 1 ? b.get() : nullptr);
    // Equality or inequality between a string-coded field and a text constant becomes a compare
    // node carrying the case flag and prefix length. Every other pairing is a plain binary node.
    if ((op == eoEQ || op == eoNE) && field != nullptr && text != nullptr && field->fieldTypeCode == 1) {
      NodePtr n = Make(enCompare, op);
      n->caseFlag = (options_ & fw::foCaseInsensitive) != 0 ? 1 : 0;
      std::string s(reinterpret_cast<const char*>(text->value.data()));
      // With partial compare allowed, a trailing * makes the text a prefix: 'Sm*' is stored as Sm
      // with partial 2. A text of just * keeps its star.
      if ((options_ & fw::foNoPartialCompare) == 0 && s.size() > 1 && s.back() == '*') {
        s.pop_back();
        n->partial = static_cast<int>(s.size());
        text->value.assign(s.begin(), s.end());
        text->value.push_back(0);
      }
      n->kids.push_back(std::move(a));
      n->kids.push_back(std::move(b));
      return Grown(std::move(n));
    }
    return Binary(op, std::move(a), std::move(b));
  }

  NodePtr Sum(int depth) {
    Enter(depth);
    NodePtr left = Product(depth + 1);
    while (IsOp("+") || IsOp("-")) {
      const TorvExprOperator op = IsOp("+") ? eoAdd : eoSub;
      Next();
      left = Binary(op, std::move(left), Product(depth + 1));
    }
    return left;
  }

  // % gives eoRem and the word MOD gives eoMod, two distinct operators.
  NodePtr Product(int depth) {
    NodePtr left = UnaryExpr(depth + 1);
    for (;;) {
      TorvExprOperator op;
      if (IsOp("*")) op = eoMul;
      else if (IsOp("/")) op = eoDiv;
      else if (IsOp("%")) op = eoRem;
      else if (IsWord("MOD")) op = eoMod;
      else return left;
      Next();
      left = Binary(op, std::move(left), UnaryExpr(depth + 1));
    }
  }

  // Only minus has a unary form; a leading + reaches Primary and raises.
  NodePtr UnaryExpr(int depth) {
    Enter(depth);
    if (IsOp("-")) {
      Next();
      return Unary(eoMinus, UnaryExpr(depth + 1));
    }
    return Primary(depth + 1);
  }

  // Bytes are written least significant first, whatever the host's byte order.
  static void PutInt32(std::vector<std::uint8_t>& v, std::int32_t x) {
    const auto u = static_cast<std::uint32_t>(x);
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  static void PutInt64(std::vector<std::uint8_t>& v, std::int64_t x) {
    const auto u = static_cast<std::uint64_t>(x);
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }

  static NodePtr TextConst(const std::string& s) {
    NodePtr n = Make(enConst, eoConst);
    n->typeCode = 1;
    n->value.assign(s.begin(), s.end());
    n->value.push_back(0);
    return n;
  }

  // With a dataset, the name is resolved now: the node takes the field's number, its type code and
  // the field's own spelling. Without one, both stay 0, so neither date reading nor a compare node
  // applies.
  NodePtr FieldNode(const std::string& name) {
    NodePtr n = Make(enField, eoField);
    n->name = name;
    if (ds_ != nullptr) {
      fw::TField& f = ds_->FieldByName(name);
      n->fieldNo = f.FieldNo();
      n->fieldTypeCode = typeCode_(f.DataType());
      n->name = f.FieldName();
    }
    return n;
  }

  NodePtr Primary(int depth) {
    Enter(depth);
    switch (tok_.kind) {
      // Number tokens never carry a sign, so whole is never negative here.
      case Tok::Number: {
        const std::string t = tok_.text;
        Next();
        NodePtr n = Make(enConst, eoConst);
        std::int64_t whole = 0;
        const char* const end = t.data() + t.size();
        const auto [stop, error] = std::from_chars(t.data(), end, whole);
        // Integers up to INT32_MAX are stored as code 3 in four bytes. 3000000000 takes the 8-byte
        // kWholeNumberCode instead.
        if (error == std::errc() && stop == end && whole <= INT32_MAX) {
          n->typeCode = 3;
          PutInt32(n->value, static_cast<std::int32_t>(whole));
        } else if (error == std::errc() && stop == end) {
          // A real would round it: beyond 2^53 two stored values would
          // equal the same literal.
          n->typeCode = kWholeNumberCode;
          PutInt64(n->value, whole);
        } else {
          const double d = std::strtod(t.c_str(), nullptr);
          if (!std::isfinite(d)) Fail("number out of range");
          n->typeCode = 6;
          n->value.resize(8);
          std::memcpy(n->value.data(), &d, 8);
        }
        return n;
      }
      case Tok::Text: {
        NodePtr n = TextConst(tok_.text);
        Next();
        return n;
      }
      case Tok::QuotedName: {
        const std::string name = tok_.text;
        Next();
        return FieldNode(name);
      }
      case Tok::Name: {
        const std::string name = tok_.text;
        // TRUE and FALSE become a two-byte Boolean constant of code 5, and only when unquoted.
        if (Upper(name, "TRUE") || Upper(name, "FALSE")) {
          Next();
          NodePtr n = Make(enConst, eoConst);
          n->typeCode = 5;
          n->value = {static_cast<std::uint8_t>(Upper(name, "TRUE") ? 1 : 0), 0};
          return n;
        }
        // Any other keyword where an operand is due raises. Writing it as a quoted name makes it a
        // field instead.
        static const char* const reserved[] = {"AND", "OR", "NOT", "LIKE", "IN", "IS", "NULL", "MOD"};
        for (const char* w : reserved)
          if (Upper(name, w)) Fail(fw::Format("unexpected %s", w));
        Next();
        // A name directly followed by ( is a function call, and its name is not checked here. An
        // empty argument list is stored as a single enEmpty operand.
        if (tok_.kind == Tok::LParen) {
          Next();
          NodePtr n = Make(enFunc, eoFunc);
          n->name = name;
          if (tok_.kind == Tok::RParen) {
            n->kids.push_back(Make(enEmpty, eoConst));
          } else {
            n->kids.push_back(List(depth + 1));
          }
          if (tok_.kind != Tok::RParen) Fail(") expected");
          Next();
          return Grown(std::move(n));
        }
        return FieldNode(name);
      }
      // Parentheses add no node; they only restart the grammar at Expr.
      case Tok::LParen: {
        Next();
        NodePtr n = Expr(depth + 1);
        if (tok_.kind != Tok::RParen) Fail(") expected");
        Next();
        return n;
      }
      case Tok::End:
        Fail("unexpected end");
      default:
        Fail(fw::Format("unexpected '%s'", tok_.text.c_str()));
    }
  }

  fw::TDataSet* ds_;
  std::string_view text_;
  fw::TFilterOptions options_;
  std::function<int(fw::TFieldType)> typeCode_;
  std::size_t at_ = 0;
  Token tok_;
};

// Lays the tree out as nodes (root first) and a literal pool.
class Writer {
 public:
  // Emits first so the section sizes are known, then prefixes five words: 1, the total length, the
  // node count, kExprHeaderSize and the pool's start. Node offsets inside records count from the
  // first node; literal offsets count from the pool's start.
  std::vector<std::uint8_t> Write(const Node& root) {
    Emit(root);
    const std::size_t poolStart = kExprHeaderSize + nodes_.size();
    const std::size_t total = poolStart + pool_.size();
    if (total > 0xFFFF) throw fw::EDatabaseError("Filter expression: too long");
    std::vector<std::uint8_t> out;
    out.reserve(total);
    for (unsigned w : {1u, static_cast<unsigned>(total), static_cast<unsigned>(count_), unsigned(kExprHeaderSize),
                       static_cast<unsigned>(poolStart)}) {
      out.push_back(static_cast<std::uint8_t>(w));
      out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    out.insert(out.end(), nodes_.begin(), nodes_.end());
    out.insert(out.end(), pool_.begin(), pool_.end());
    return out;
  }

 private:
  // The number of 16-bit operand slots after a node's 8-byte header. enEmpty has none, so it takes
  // just 8 bytes.
  static int OperandCount(const Node& n) {
    switch (n.cls) {
      case enUnary: return 1;
      case enBinary: case enField: case enFunc: case enListElem: return 2;
      case enCompare: return 4;
      case enConst: return 3;
      default: return 0;
    }
  }

  void Put16(std::size_t at, std::size_t v) {
    // Every stored offset and count passes this check, so a node section beyond 0xFFFF raises even
    // before Write's total check.
    if (v > 0xFFFF) throw fw::EDatabaseError("Filter expression: too long");
    nodes_[at] = static_cast<std::uint8_t>(v);
    nodes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }

  std::size_t Literal(const std::vector<std::uint8_t>& bytes) {
    const std::size_t at = pool_.size();
    pool_.insert(pool_.end(), bytes.begin(), bytes.end());
    return at;
  }
  std::size_t Literal(const std::string& s) {
    std::vector<std::uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return Literal(bytes);
  }

  // Each reservation counts one node. The class goes in byte 0 and the operator in byte 4, and the
  // other header bytes stay zero. Offsets are indexes, so later growth of nodes_ leaves them
  // valid.
  std::size_t Reserve(const Node& n) {
    const std::size_t at = nodes_.size();
    ++count_;
    nodes_.resize(at + 8 + 2 * static_cast<std::size_t>(OperandCount(n)), 0);
    nodes_[at] = n.cls;
    nodes_[at + 4] = n.op;
    return at;
  }

  // A chain of binary nodes down their left operands, in the same order as
  // the recursion would lay it out (each node, then its left operand, then
  // its right one), without a level of recursion per node.
  std::size_t EmitBinaryChain(const Node& top, int depth) {
    std::vector<std::pair<const Node*, std::size_t>> spine;
    // The whole spine is reserved first, so its nodes sit back to back and each one's left slot at
    // +8 points to the next.
    for (const Node* n = &top; n != nullptr; n = ChainNext(*n)) spine.emplace_back(n, Reserve(*n));
    for (std::size_t i = 0; i + 1 < spine.size(); ++i) Put16(spine[i].second + 8, spine[i + 1].second);
    Put16(spine.back().second + 8, Emit(*spine.back().first->kids[0], depth + 1));
    // The bottom's left operand, then the right operands from the bottom up, give plain
    // recursion's order. For a - b - c - d, the layout is top, middle, bottom, a, b, c, d.
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) Put16(it->second + 10, Emit(*it->first->kids[1], depth + 1));
    return spine.front().second;
  }

  // A chain of list elements: each element, then its value, then the next.
  std::size_t EmitList(const Node& first, int depth) {
    // previous is the element whose next slot at +10 still waits for the offset of the element
    // reserved now.
    std::size_t previous = 0;
    std::size_t head = 0;
    for (const Node* n = &first;;) {
      const std::size_t at = Reserve(*n);
      if (n == &first) head = at;
      else Put16(previous + 10, at);
      Put16(at + 8, Emit(*n->kids[0], depth + 1));
      previous = at;
      const Node* next = ChainNext(*n);
      if (next == nullptr) {
        // The last element's next operand is its enEmpty node, emitted like any other node.
        Put16(at + 10, Emit(*n->kids[1], depth + 1));
        return head;
      }
      n = next;
    }
  }

  std::size_t Emit(const Node& n, int depth = 0) {
    // Counts like Grown: every operand of a binary or list chain is emitted at the chain head's
    // level plus one.
    if (depth > kMaxTreeDepth) throw fw::EDatabaseError("Filter expression: nested too deeply");
    if (n.cls == enBinary) return EmitBinaryChain(n, depth);
    if (n.cls == enListElem) return EmitList(n, depth);
    const std::size_t at = Reserve(n);
    const std::size_t ops = at + 8;
    switch (n.cls) {
      case enUnary: Put16(ops, Emit(*n.kids[0], depth + 1)); break;
      case enCompare: {
        // The flags go in before the operands, and the first operand's subtree is laid out before
        // the second's.
        Put16(ops, static_cast<std::size_t>(n.caseFlag));
        Put16(ops + 2, static_cast<std::size_t>(n.partial));
        const std::size_t a = Emit(*n.kids[0], depth + 1);
        const std::size_t b = Emit(*n.kids[1], depth + 1);
        Put16(ops + 4, a);
        Put16(ops + 6, b);
        break;
      }
      case enField:
        // A negative field number is stored as 0.
        Put16(ops, static_cast<std::size_t>(n.fieldNo < 0 ? 0 : n.fieldNo));
        Put16(ops + 2, Literal(n.name));
        break;
      case enConst:
        // Stores type code, byte length and pool offset; a text constant's length includes its
        // closing zero byte.
        Put16(ops, static_cast<std::size_t>(n.typeCode));
        Put16(ops + 2, n.value.size());
        Put16(ops + 4, Literal(n.value));
        break;
      case enFunc: {
        Put16(ops, Literal(n.name));
        const std::size_t args = Emit(*n.kids[0], depth + 1);
        Put16(ops + 2, args);
        break;
      }
      default: break;
    }
    return at;
  }

  std::vector<std::uint8_t> nodes_, pool_;
  int count_ = 0;
};

}  // namespace

TorvFilterParser::TorvFilterParser(fw::TDataSet* dataSet, std::string_view text, fw::TFilterOptions options,
                                   std::function<int(fw::TFieldType)> typeCode) {
  // A null dataset parses names without resolving them. Any error from parsing or layout leaves
  // the constructor before data_ is assigned.
  Parser parser(dataSet, text, options, std::move(typeCode));
  NodePtr root = parser.ParseAll();
  data_ = Writer().Write(*root);
}

}  // namespace tables
