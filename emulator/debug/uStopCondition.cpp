/*
 * Compiles the text of a breakpoint condition to postfix code once, so that the check at a
 * breakpoint is a short loop over numbers. The parser has one method per operator rank; each calls
 * the next tighter one for its operands and then emits its operator. Labels are turned into
 * addresses while parsing, so the code has to be parsed again when they move. The evaluator runs
 * the code on a small stack, reading registers and memory as they are at that moment.
 */
#include "uStopCondition.h"

#include <cctype>

#include "core/uI8080.h"
#include "uDebugSymbols.h"

namespace {
// Postfix code: a non-negative entry below 0x10000 is a number; the rest are
// operators and register reads, as negative values.
enum Op : int32_t {
  OpOr = -1, OpAnd = -2, OpEq = -3, OpNe = -4, OpLt = -5, OpLe = -6, OpGt = -7, OpGe = -8,
  OpBitOr = -9, OpXor = -10, OpBitAnd = -11, OpAdd = -12, OpSub = -13, OpNot = -14,
  OpCompl = -15, OpNeg = -16, OpMem = -17,
  // BC has index 8 and becomes -108, so a value of -100 or less is a register read.
  OpRegBase = -100,  // OpRegBase - index into RegisterNames
};
// The order is shared with the cases of RegisterValue and with the width test in Primary, where
// indexes 0 to 7 are the 8-bit registers. Change the three together.
const char* const RegisterNames[] = {"A", "B", "C", "D", "E", "H", "L", "F", "BC", "DE", "HL", "SP", "PC"};
constexpr int RegisterNameCount = sizeof RegisterNames / sizeof RegisterNames[0];
// Also the size of the evaluator's stack. An entry pushes one value at most, so code of this
// length cannot overrun it.
constexpr size_t MaxCode = 256;

int32_t RegisterValue(int index) {
  auto pair = [](int32_t h, int32_t l) { return ((h & 0xFF) << 8) | (l & 0xFF); };
  switch (index) {
    case 0: return RgA & 0xFF;
    case 1: return RgB & 0xFF;
    case 2: return RgC & 0xFF;
    case 3: return RgD & 0xFF;
    case 4: return RgE & 0xFF;
    case 5: return RgH & 0xFF;
    case 6: return RgL & 0xFF;
    case 7: return RgF & 0xFF;
    case 8: return pair(RgB, RgC);
    case 9: return pair(RgD, RgE);
    case 10: return pair(RgH, RgL);
    case 11: return RgSP & 0xFFFF;
    default: return RgPC;
  }
}

class Parser {
 public:
  Parser(const std::string& text, std::vector<int32_t>& code) : s_(text), code_(code) {}

  bool Run(std::string& error) {
    Skip();
    if (pos_ >= s_.size()) return true;  // blank: always holds
    Or();
    Skip();
    // Text left after a complete expression is an error: in "A==3 5" the parser stops before the
    // 5.
    if (error_.empty() && pos_ < s_.size()) Unexpected();
    error = error_;
    return error_.empty();
  }

 private:
  void Skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  // Moves past the token only when it matches; leading blanks are skipped either way.
  bool Eat(const char* token) {
    Skip();
    const std::string t(token);
    if (s_.compare(pos_, t.size(), t) != 0) return false;
    // "<" is not the start of "<=", "&" not of "&&", "|" not of "||".
    const char next = pos_ + t.size() < s_.size() ? s_[pos_ + t.size()] : '\0';
    if (t.size() == 1 && ((t == "<" || t == ">" || t == "!") && next == '=')) return false;
    if (t == "&" && next == '&') return false;
    if (t == "|" && next == '|') return false;
    pos_ += t.size();
    return true;
  }
  void Unexpected() {
    std::string what = "unexpected \"";
    what.append(s_, pos_, 8);
    what += '"';
    Fail(what);
  }
  void Fail(const std::string& what) {
    // The first error is kept, because the calls still unwinding after it may report others that
    // merely follow from it.
    if (error_.empty()) error_ = what;
  }
  void Emit(int32_t v) {
    // Failing here also ends the parse, as the operator loops stop once error_ is set.
    if (code_.size() >= MaxCode) Fail("condition too long");
    else code_.push_back(v);
  }

  void Or() {
    And();
    // The operator is emitted after both operands, so "A||B" becomes A, B, OpOr. There are no
    // jumps in the code: both sides are evaluated even when the left one already decides.
    while (error_.empty() && Eat("||")) { And(); Emit(OpOr); }
  }
  // The ranks of C, loosest first: || && | ^ & (== !=) (< <= > >=) (+ -) unary.
  void And() {
    BitOr();
    while (error_.empty() && Eat("&&")) { BitOr(); Emit(OpAnd); }
  }
  void BitOr() {
    BitXor();
    while (error_.empty() && Eat("|")) { BitXor(); Emit(OpBitOr); }
  }
  void BitXor() {
    BitAnd();
    while (error_.empty() && Eat("^")) { BitAnd(); Emit(OpXor); }
  }
  void BitAnd() {
    Equality();
    while (error_.empty() && Eat("&")) { Equality(); Emit(OpBitAnd); }
  }
  void Equality() {
    Relation();
    for (;;) {
      if (!error_.empty()) return;
      if (Eat("==")) { Relation(); Emit(OpEq); }
      else if (Eat("!=")) { Relation(); Emit(OpNe); }
      else return;
    }
  }
  void Relation() {
    Sum();
    static const struct { const char* token; Op op; } ops[] = {
        {"<=", OpLe}, {">=", OpGe}, {"<", OpLt}, {">", OpGt}};
    // The loop makes comparisons chain from the left as in C. With A=9, "1<A<5" first gives 1 for
    // 1<9, then compares 1<5, and so holds.
    for (;;) {
      bool any = false;
      for (const auto& o : ops) {
        if (error_.empty() && Eat(o.token)) {
          Sum();
          Emit(o.op);
          any = true;
          break;
        }
      }
      if (!any) return;
    }
  }
  void Sum() {
    Unary();
    for (;;) {
      if (!error_.empty()) return;
      if (Eat("+")) { Unary(); Emit(OpAdd); }
      else if (Eat("-")) { Unary(); Emit(OpSub); }
      else return;
    }
  }
  // Returns the operand's width in bits: 8 for A..L, F and a byte [x], so that
  // ~ complements within it (~A==AA holds for A=55).
  int Unary() {
    // Each parenthesis, bracket and unary sign passes through here, so this bounds the recursion
    // on input such as a long run of "(". The early return leaves depth_ raised, which no longer
    // matters because the error ends the parse.
    if (++depth_ > 64) {
      Fail("condition nested too deeply");
      return 16;
    }
    int width = 16;
    if (Eat("!")) { Unary(); Emit(OpNot); }
    else if (Eat("~")) {
      width = Unary();
      Emit(OpCompl);
      // The evaluator complements in 16 bits, so an 8-bit operand needs a mask: A=55 gives FFAA,
      // and & FF makes it AA.
      if (width == 8) {
        Emit(0xFF);
        Emit(OpBitAnd);
      }
    }
    else if (Eat("-")) { Unary(); Emit(OpNeg); }
    else width = Primary();
    --depth_;
    return width;
  }
  int Primary() {
    Skip();
    if (Eat("(")) {
      Or();
      if (!Eat(")")) Fail("missing \")\"");
      return 16;
    }
    if (Eat("[")) {
      // The brackets hold a full expression, so "[HL+1]" computes the address first and OpMem then
      // replaces it with the byte there.
      Or();
      if (!Eat("]")) Fail("missing \"]\"");
      Emit(OpMem);
      return 8;
    }
    if (Eat("#")) {
      Number(10);
      return 16;
    }
    size_t end = pos_;
    while (end < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[end])) || s_[end] == '_' || s_[end] == '.'))
      ++end;
    // The spelling is kept beside the upper-case copy: registers match in either case, while label
    // names are case-sensitive.
    const std::string written = s_.substr(pos_, end - pos_);
    std::string word = written;
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word.empty()) {
      if (pos_ < s_.size()) Unexpected();
      else Fail("a value is missing");
      return 16;
    }
    // Registers are tried first, then labels, then numbers. So "B" is the register, and a label
    // named FACE hides the number FACE.
    for (int i = 0; i < RegisterNameCount; ++i) {
      if (word == RegisterNames[i]) {
        pos_ = end;
        Emit(OpRegBase - i);
        return i <= 7 ? 8 : 16;
      }
    }
    // A label of the program stands for its address ([Score]==3).
    if (const DebugSymbol* label = FindDebugSymbol(written)) {
      pos_ = end;
      Emit(label->Address);
      return 16;
    }
    // pos_ has not moved yet, so Number reads the same word from its start.
    Number(16);
    return 16;
  }
  void Number(int base) {
    Skip();
    size_t end = pos_;
    while (end < s_.size() && std::isalnum(static_cast<unsigned char>(s_[end]))) ++end;
    size_t first = pos_, last = end;  // the digits, without "0x" or "h"
    // A prefix or suffix is taken off only when something remains: "9000h" becomes 9000, while a
    // bare "0x" stays whole and fails on the x.
    if (base == 16 && last - first > 2 && s_[first] == '0' && (s_[first + 1] == 'x' || s_[first + 1] == 'X')) {
      first += 2;
    } else if (base == 16 && last - first > 1 && (s_[last - 1] == 'h' || s_[last - 1] == 'H')) {
      --last;
    }
    uint32_t value = 0;
    bool ok = last > first;
    for (size_t i = first; i < last; ++i) {
      const char c = s_[i];
      const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : std::isxdigit(static_cast<unsigned char>(c)) ? (std::toupper(c) - 'A' + 10)
                                                                        : 99;
      if (digit >= base) ok = false;
      value = value * base + static_cast<uint32_t>(digit < base ? digit : 0);
      // ok is not set back to true, so a long number stays refused even if value wraps later.
      // "12345" passes FFFF at its fifth digit.
      if (value > 0xFFFF) ok = false;
    }
    if (!ok) {
      std::string what = "\"";
      what.append(s_, pos_, end - pos_);
      what += "\" is neither a register, a label nor a number up to FFFF";
      Fail(what);
      return;
    }
    pos_ = end;
    Emit(static_cast<int32_t>(value));
  }

  // Both references belong to the caller and must outlive the parser.
  const std::string& s_;
  std::vector<int32_t>& code_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;
};
}  // namespace

bool ParseStopCondition(const std::string& text, StopCondition& out, std::string& error) {
  // Parsed aside, so a faulty text leaves the caller's condition unchanged.
  StopCondition parsed;
  parsed.text = text;
  Parser parser(text, parsed.code);
  error.clear();
  if (!parser.Run(error)) return false;
  out = std::move(parsed);
  return true;
}

int32_t EvaluateStopCondition(const StopCondition& condition) {
  if (condition.code.empty()) return 1;
  int32_t stack[MaxCode];
  size_t top = 0;
  for (const int32_t c : condition.code) {
    if (c >= 0) {
      stack[top++] = c;
      continue;
    }
    if (c <= OpRegBase) {
      stack[top++] = RegisterValue(OpRegBase - c);
      continue;
    }
    // Unary operators take one value, the others two; the parser made the code
    // well formed, so the stack holds them.
    if (c == OpNot || c == OpCompl || c == OpNeg || c == OpMem) {
      // A unary operator rewrites the top of the stack in place, so the depth stays the same.
      int32_t& v = stack[top - 1];
      switch (c) {
        case OpNot: v = v == 0; break;
        case OpCompl: v = ~v & 0xFFFF; break;
        // Results are kept in 32 bits and not cut to 16: -1 is not equal to FFFF, and with HL=FFFF
        // the sum HL+1 is 10000. Only a memory read cuts its address, so [HL+1] then reads address
        // 0.
        case OpNeg: v = -v; break;
        default: v = ReadMemory(static_cast<uint16_t>(v)); break;
      }
      continue;
    }
    // The right operand was pushed last and comes off first; the result replaces the left one. For
    // "A-3" b is 3 and a is the register's value.
    const int32_t b = stack[--top];
    int32_t& a = stack[top - 1];
    switch (c) {
      case OpOr: a = (a != 0) || (b != 0); break;
      case OpAnd: a = (a != 0) && (b != 0); break;
      case OpEq: a = a == b; break;
      case OpNe: a = a != b; break;
      case OpLt: a = a < b; break;
      case OpLe: a = a <= b; break;
      case OpGt: a = a > b; break;
      case OpGe: a = a >= b; break;
      case OpBitOr: a = a | b; break;
      case OpXor: a = a ^ b; break;
      case OpBitAnd: a = a & b; break;
      case OpAdd: a = a + b; break;
      default: a = a - b; break;
    }
  }
  return top > 0 ? stack[top - 1] : 1;
}
