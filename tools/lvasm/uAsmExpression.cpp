/*
 * Evaluates assembler expressions by recursive descent straight from the text, without building a
 * tree. EvaluateExpression runs a Parser whose methods share one cursor: the binary levels ask
 * Unary for operands, Unary asks Primary, and Primary goes back to the top for parentheses. A name
 * without a value makes the result unknown and is passed up with it, while malformed text throws
 * AsmFault. TakeQuotedCharacter also stands on its own and turns one source character into the
 * computer's code.
 */
#include "uAsmExpression.h"

#include <cctype>

#include "input/uCharSet.h"
#include "input/uCodePage1251.h"
#include "texts/uTextCatalogue.h"

namespace {

// Values are kept within 32 bits so that no operator overflows 64.
constexpr int64_t ValueLimit = int64_t{1} << 32;

// Gives -1 for anything that is no hex digit. DigitsValue uses it for every base and so checks the
// digit against the base separately.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The digits come without prefix or suffix; whole is the number as written and serves only the
// messages.
int64_t DigitsValue(std::string_view digits, int base, std::string_view whole) {
  if (digits.empty()) throw AsmFault{::Text(TextId::AsmBadNumber, {whole})};
  int64_t v = 0;
  for (char d : digits) {
    const int digit = HexDigit(d);
    if (digit < 0 || digit >= base) throw AsmFault{::Text(TextId::AsmBadNumber, {whole})};
    v = v * base + digit;
    // Testing after every digit keeps v below the limit before the next multiplication, so a long
    // row of digits cannot overflow. FFFFFFFFh passes and 100000000h is refused.
    if (v >= ValueLimit) throw AsmFault{::Text(TextId::AsmNumberTooLarge, {whole})};
  }
  return v;
}

// 12, 12d, 0FFh, 0xFF, 1010b, 0b1010, 17o, 17q.
int64_t NumberValue(std::string_view t) {
  // The order of the tests decides ambiguous spellings. The 0x prefix comes first, or 0x1B would
  // be taken for binary by its last letter. The caller has already seen a digit, so t is not
  // empty.
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return DigitsValue(t.substr(2), 16, t);
  // This precedes the 0b prefix, so 0B1h is hexadecimal 177 and not a binary number.
  if (last == 'H') return DigitsValue(t.substr(0, t.size() - 1), 16, t);
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B') &&
      t.substr(2).find_first_not_of("01") == std::string_view::npos)
    return DigitsValue(t.substr(2), 2, t);
  if (last == 'B') return DigitsValue(t.substr(0, t.size() - 1), 2, t);
  if (last == 'O' || last == 'Q') return DigitsValue(t.substr(0, t.size() - 1), 8, t);
  if (last == 'D') return DigitsValue(t.substr(0, t.size() - 1), 10, t);
  return DigitsValue(t, 10, t);
}

// Decodes one UTF-8 character; nothing when the bytes are not one.
std::optional<char32_t> TakeUtf8(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // ASCII and continuation bytes give 0 and are refused as a first byte.
  int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // The mask drops the length bits, leaving 5, 4 or 3 bits for two, three or four bytes. D0 90
  // gives 10h, then 10h << 6 | 10h = 410h.
  char32_t cp = lead & (0x3F >> (length - 1));
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (byte(at + i) & 0x3F);
  }
  // The cursor moves only after the whole sequence has been accepted.
  at += length;
  return cp;
}

// Holds the cursor and nesting depth of one evaluation. It keeps a view of the text and a
// reference to the context, so both must outlive it.
class Parser {
 public:
  Parser(std::string_view text, const AsmExpressionContext& context) : t_(text), c_(context) {}

  AsmValue Run() {
    AsmValue v = c_.TasmPrecedence ? LeftToRight() : Binary(0);
    Blanks();
    // Anything left over is an error, so "1 2" does not quietly evaluate to 1.
    if (at_ != t_.size()) throw AsmFault{::Text(TextId::AsmBadExpression, {t_})};
    return v;
  }

 private:
  enum class Op { None, Mul, Div, Mod, Add, Sub, Shl, Shr, Lt, Le, Gt, Ge, Eq, Ne, And, Xor, Or };

  // Ranks from loosest (0) to tightest.
  static int Rank(Op op) {
    switch (op) {
      case Op::Or: return 0;
      case Op::Xor: return 1;
      case Op::And: return 2;
      case Op::Eq: case Op::Ne: return 3;
      case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: return 4;
      case Op::Shl: case Op::Shr: return 5;
      case Op::Add: case Op::Sub: return 6;
      case Op::Mul: case Op::Div: case Op::Mod: return 7;
      case Op::None: break;
    }
    return -1;
  }
  // Must equal the highest value Rank returns, or Binary would never consume the operators above
  // it.
  static constexpr int TightestRank = 7;

  void Blanks() {
    while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t')) ++at_;
  }

  // The operator at the cursor, and its length.
  Op PeekOperator(size_t& length) {
    Blanks();
    length = 0;
    if (at_ >= t_.size()) return Op::None;
    const std::string_view rest = t_.substr(at_);
    // The first match wins, so two-character operators must stand before their own first
    // characters; otherwise "1<<2" would be read as "<" followed by a stray "<".
    static const struct {
      std::string_view text;
      Op op;
    } Operators[] = {{"<<", Op::Shl}, {">>", Op::Shr}, {"<=", Op::Le}, {">=", Op::Ge}, {"==", Op::Eq},
                     {"!=", Op::Ne},  {"<>", Op::Ne},  {"<", Op::Lt},  {">", Op::Gt},  {"=", Op::Eq},
                     {"*", Op::Mul},  {"/", Op::Div},  {"%", Op::Mod}, {"+", Op::Add}, {"-", Op::Sub},
                     {"&", Op::And},  {"^", Op::Xor},  {"|", Op::Or}};
    for (const auto& o : Operators) {
      if (rest.substr(0, o.text.size()) == o.text) {
        // "&&" and "||" are not operators here; leave them to fail.
        if ((o.op == Op::And || o.op == Op::Or) && rest.size() > 1 && rest[1] == rest[0]) return Op::None;
        length = o.text.size();
        return o.op;
      }
    }
    return Op::None;
  }

  // An unknown operand makes the result unknown, and the leftmost unknown name is the one kept.
  // Returning before the switch also means that dividing by a name not yet defined is no division
  // by zero.
  static AsmValue Combine(Op op, AsmValue a, const AsmValue& b) {
    if (!b.Known && a.Known) a.FirstUnknown = b.FirstUnknown;
    a.Known = a.Known && b.Known;
    if (!a.Known) {
      a.Value = 0;
      return a;
    }
    const int64_t x = a.Value, y = b.Value;
    // Wrapping arithmetic: the result is cut to 32 bits below anyway.
    const uint64_t ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    int64_t r = 0;
    switch (op) {
      case Op::Mul: r = static_cast<int64_t>(ux * uy); break;
      case Op::Div:
      case Op::Mod:
        if (y == 0) throw AsmFault{::Text(TextId::AsmDivisionByZero)};
        // C++ division cuts towards zero: -7 / 2 is -3 and -7 % 2 is -1.
        r = op == Op::Div ? x / y : x % y;
        break;
      case Op::Add: r = static_cast<int64_t>(ux + uy); break;
      case Op::Sub: r = static_cast<int64_t>(ux - uy); break;
      // Counts outside 0 to 31 are answered separately, because C++ leaves negative or too large
      // shifts undefined.
      case Op::Shl: r = y < 0 || y >= 32 ? 0 : static_cast<int64_t>(ux << y); break;
      // The right shift keeps the sign, so -8 >> 1 is -4; a count out of range gives what remains
      // once all value bits are gone, -1 or 0.
      case Op::Shr: r = y < 0 || y >= 32 ? (x < 0 ? -1 : 0) : x >> y; break;
      case Op::Lt: r = x < y; break;
      case Op::Le: r = x <= y; break;
      case Op::Gt: r = x > y; break;
      case Op::Ge: r = x >= y; break;
      case Op::Eq: r = x == y; break;
      case Op::Ne: r = x != y; break;
      case Op::And: r = x & y; break;
      case Op::Xor: r = x ^ y; break;
      case Op::Or: r = x | y; break;
      case Op::None: break;
    }
    // Wrapped into 32 bits, as a 32-bit assembler would hold it.
    a.Value = static_cast<int32_t>(static_cast<uint32_t>(r & 0xFFFFFFFF));
    return a;
  }

  // Parses operands one rank tighter, then loops over operators of its own rank, which groups them
  // from the left: 10 - 4 - 3 is 3. In 2 + 3 * 4 the right operand of the plus already takes in 3
  // * 4, giving 14.
  AsmValue Binary(int rank) {
    if (rank > TightestRank) return Unary();
    AsmValue left = Binary(rank + 1);
    for (;;) {
      size_t length = 0;
      const Op op = PeekOperator(length);
      // The operator is only peeked at, so a looser one stays at the cursor for a caller further
      // up.
      if (op == Op::None || Rank(op) != rank) return left;
      at_ += length;
      left = Combine(op, left, Binary(rank + 1));
    }
  }

  // Without ranks each operator applies to everything before it: 2 + 3 * 4 is 20.
  AsmValue LeftToRight() {
    AsmValue left = Unary();
    for (;;) {
      size_t length = 0;
      const Op op = PeekOperator(length);
      if (op == Op::None) return left;
      at_ += length;
      left = Combine(op, left, Unary());
    }
  }

  AsmValue Unary() {
    // Every parenthesis and every sign passes through here, so this bounds the recursion before
    // deeply nested input can exhaust the stack.
    if (++depth_ > 200) throw AsmFault{::Text(TextId::AsmExpressionTooDeep)};
    Blanks();
    AsmValue v;
    if (at_ < t_.size() && (t_[at_] == '-' || t_[at_] == '+' || t_[at_] == '~' || t_[at_] == '!')) {
      const char op = t_[at_++];
      // Signs stack and bind tighter than any binary operator: -~1 is 2, and -2 + 3 is 1.
      v = Unary();
      if (v.Known) {
        if (op == '-') v.Value = -v.Value;
        if (op == '~') v.Value = ~v.Value;
        if (op == '!') v.Value = v.Value == 0;
      }
    } else {
      v = Primary();
    }
    --depth_;
    return v;
  }

  // Parentheses follow the same precedence rule as the expression around them.
  AsmValue Inner() { return c_.TasmPrecedence ? LeftToRight() : Binary(0); }

  void Expect(char c) {
    Blanks();
    if (at_ >= t_.size() || t_[at_] != c) throw AsmFault{::Text(TextId::AsmMissingChar, {std::string(1, c), t_})};
    ++at_;
  }

  AsmValue Primary() {
    Blanks();
    if (at_ >= t_.size()) throw AsmFault{::Text(TextId::AsmMissingValue, {t_})};
    const char c = t_[at_];
    if (c == '(') {
      ++at_;
      AsmValue v = Inner();
      Expect(')');
      return v;
    }
    // Primary runs only where a value is expected, so a star here is the location counter and not
    // a multiplication: "* * 2" is twice the counter.
    if (c == '$' || c == '*') {
      ++at_;
      // A hex digit directly after the dollar makes it a number, so $FF is 255 while $+3 counts
      // from the current location.
      if (c == '$' && at_ < t_.size() && HexDigit(t_[at_]) >= 0) {
        const size_t from = at_;
        while (at_ < t_.size() && std::isalnum(static_cast<unsigned char>(t_[at_]))) ++at_;
        return {DigitsValue(t_.substr(from, at_ - from), 16, t_.substr(from - 1, at_ - from + 1)), true, {}};
      }
      return {c_.LocationCounter, true, {}};
    }
    // As with the star, the position decides: %101 as a value is 5, between two values the sign is
    // the remainder.
    if (c == '%') {
      ++at_;
      const size_t from = at_;
      while (at_ < t_.size() && std::isalnum(static_cast<unsigned char>(t_[at_]))) ++at_;
      return {DigitsValue(t_.substr(from, at_ - from), 2, t_.substr(from - 1, at_ - from + 1)), true, {}};
    }
    if (c == '\'') {
      ++at_;
      // Besides refusing '', this guarantees TakeQuotedCharacter a character to read.
      if (at_ >= t_.size() || t_[at_] == '\'') throw AsmFault{::Text(TextId::AsmEmptyChar)};
      const int64_t v = TakeQuotedCharacter(t_, at_, c_.Utf8);
      if (at_ >= t_.size() || t_[at_] != '\'') throw AsmFault{::Text(TextId::AsmCharOne)};
      ++at_;
      return {v, true, {}};
    }
    // The whole run is taken, so 12_3 fails as one bad number. Hex numbers with a suffix need a
    // leading digit: 0FFh is 255, but FFh is a symbol.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      const size_t from = at_;
      while (at_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[at_])) || t_[at_] == '_')) ++at_;
      return {NumberValue(t_.substr(from, at_ - from)), true, {}};
    }
    if (IsSymbolStart(c)) {
      const size_t from = at_;
      while (at_ < t_.size() && IsSymbolChar(t_[at_])) ++at_;
      const std::string name(t_.substr(from, at_ - from));
      size_t look = at_;
      while (look < t_.size() && (t_[look] == ' ' || t_[look] == '\t')) ++look;
      const std::string upper = Upper(name);
      // LOW and HIGH are functions only before a parenthesis, so symbols may carry these names.
      // LOW(1234h) is 34h and HIGH(1234h) is 12h.
      if ((upper == "LOW" || upper == "HIGH") && look < t_.size() && t_[look] == '(') {
        at_ = look + 1;
        AsmValue v = Inner();
        Expect(')');
        if (v.Known) v.Value = upper == "LOW" ? (v.Value & 0xFF) : ((v.Value >> 8) & 0xFF);
        return v;
      }
      if (const std::optional<int64_t> value = c_.Lookup ? c_.Lookup(name) : std::nullopt) return {*value, true, {}};
      // An undefined name is no fault here; the caller sees Known as false and decides.
      return {0, false, name};
    }
    throw AsmFault{::Text(TextId::AsmBadExpression, {t_})};
  }

  std::string_view t_;
  const AsmExpressionContext& c_;
  size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

bool IsSymbolStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsSymbolChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

AsmValue EvaluateExpression(std::string_view text, const AsmExpressionContext& context) {
  return Parser(text, context).Run();
}

// Needs at to lie inside the text. The cursor moves past the character even when this throws, so a
// caller that catches the fault can go on from there.
uint8_t TakeQuotedCharacter(std::string_view text, size_t& at, bool utf8) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  // A backslash that ends the text has nothing to escape and is returned as itself.
  if (c == '\\' && at + 1 < text.size()) {
    const char e = text[at + 1];
    at += 2;
    switch (e) {
      case 'n': return 10;
      case 'r': return 13;
      case 't': return 9;
      case 'b': return 8;
      case 'f': return 12;
      case '0': return 0;
      case '\\': case '\'': case '"': return static_cast<uint8_t>(e);
      default: throw AsmFault{::Text(TextId::AsmUnknownEscape, {std::string(1, e)})};
    }
  }
  if (c < 0x80) {
    ++at;
    return c;
  }
  uint8_t ansi = c;
  if (utf8) {
    const size_t from = at;
    const std::optional<char32_t> cp = TakeUtf8(text, at);
    if (!cp) {
      at = from + 1;
      throw AsmFault{::Text(TextId::AsmNotUtf8)};
    }
    const int mapped = Cp1251FromUnicode(*cp);
    if (mapped < 0) throw AsmFault{::Text(TextId::AsmNoSuchChar)};
    ansi = static_cast<uint8_t>(mapped);
  } else {
    ++at;
  }
  if (ansi == 0xA8 || ansi == 0xB8) ansi = 0xC5;  // KOI-7 has no Ё: Е, as the computer writes it
  // In code page 1251 the letters from А to я fill C0h to FFh, and anything below is refused. The
  // replacement above must therefore come first, since both its codes lie below C0h.
  const uint8_t koi = ansi >= 0xC0 ? AnsiToKoi(ansi) : 0;
  if (koi == 0) throw AsmFault{::Text(TextId::AsmNoSuchChar)};
  return koi;
}
