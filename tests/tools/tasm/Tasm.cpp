/*
 * Assembles 8080 source text into bytes in two passes. The constructor splits the text into
 * statements once, then Run walks them twice: the first pass gives each label its value, the
 * second evaluates operands again and stores the bytes. Both passes must advance the location
 * counter alike, or labels would move. A bad statement throws Failure, which Run records with the
 * line number before going on to the next one, and errors in the first pass keep the second from
 * starting. The result spans the lowest to the highest address written.
 */
#include "Tasm.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <unordered_map>

namespace {
// The location counter may pass 0xFFFF (a program that ends near the top of
// memory is followed by its header); the object space is kept linear to here.
constexpr uint32_t AddressSpace = 0x20000;

// The cast to unsigned char matters for bytes above 7Fh, since toupper is undefined for negative
// values.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// A dot may stand inside a name but not begin one, so a directive at the start of a line is
// rejected as a bad label.
bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Splits at commas outside double quotes.
std::vector<std::string_view> SplitOperands(std::string_view s) {
  std::vector<std::string_view> parts;
  // Blank operands give no parts, which is what instructions without operands expect. A trailing
  // comma does give an empty last part, which then fails as a missing value or a bad register.
  if (Trim(s).empty()) return parts;
  bool quoted = false;
  size_t from = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == ',' && !quoted) {
      parts.push_back(Trim(s.substr(from, i - from)));
      from = i + 1;
    }
  }
  parts.push_back(Trim(s.substr(from)));
  return parts;
}

// Holds copies of the text, so the source need not live past the constructor. Labels keep their
// case, so Start and START are different names, while instructions match in either case.
struct Statement {
  int Line;
  std::string Label;
  std::string Op;  // upper case
  std::string Operands;
};

struct Failure {
  std::string Message;
};

// Good for one Run only, because the result is moved out and the memory and labels are not reset.
class Assembler {
 public:
  explicit Assembler(std::string_view source) { Parse(source); }

  TasmResult Run() {
    for (pass_ = 1; pass_ <= 2; ++pass_) {
      pc_ = 0;
      for (const Statement& s : statements_) {
        line_ = s.Line;
        try {
          // Statements after .end are not processed in either pass.
          if (Process(s)) break;
        } catch (const Failure& f) {
          Error(f.Message);
        }
      }
      // Errors found while parsing also end the run here, after the first pass.
      if (!result_.Errors.empty()) return std::move(result_);
    }
    if (!sawEnd_) Error("no .end");
    // If nothing was written, lowest_ is still above highest_ and the result has no bytes.
    if (lowest_ <= highest_) {
      result_.Origin = lowest_;
      // Both ends are included, so 8000h to 8002h gives 3 bytes. Gaps left by .org read as FFh.
      result_.Bytes.assign(highest_ - lowest_ + 1, 0xFF);
      for (uint32_t a = lowest_; a <= highest_; ++a) {
        if (memory_[a] >= 0) result_.Bytes[a - lowest_] = static_cast<uint8_t>(memory_[a]);
      }
    }
    return std::move(result_);
  }

 private:
  void Error(const std::string& message) {
    result_.Errors.push_back("line " + std::to_string(line_) + ": " + message);
  }

  // Marked noreturn so that functions with a result may end in Fail without a return statement.
  [[noreturn]] static void Fail(std::string message) { throw Failure{std::move(message)}; }

  void Parse(std::string_view source) {
    int number = 0;
    while (!source.empty()) {
      const size_t eol = source.find('\n');
      std::string_view text = source.substr(0, eol);
      source = eol == std::string_view::npos ? std::string_view() : source.substr(eol + 1);
      ++number;
      // The listings end their lines with CR LF. A CR left in place would become part of the last
      // word on the line.
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      line_ = number;
      ParseLine(number, text);
    }
  }

  void ParseLine(int number, std::string_view text) {
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
      // A semicolon inside quotes is text and does not begin a comment.
      if (text[i] == '"') quoted = !quoted;
      if (text[i] == ';' && !quoted) {
        text = text.substr(0, i);
        break;
      }
    }
    Statement s{number, {}, {}, {}};
    size_t i = 0;
    // Column one decides: text there is a label, and an instruction must be indented or follow a
    // label. The colon is optional, but a blank must come next, so "Start:Nop" is an error.
    if (!text.empty() && text[0] != ' ' && text[0] != '\t') {
      if (!IsIdentifierStart(text[0])) {
        Error("bad label");
        return;
      }
      while (i < text.size() && IsIdentifierChar(text[i])) ++i;
      s.Label = std::string(text.substr(0, i));
      if (i < text.size() && text[i] == ':') ++i;
      if (i < text.size() && text[i] != ' ' && text[i] != '\t') {
        Error("bad label");
        return;
      }
    }
    std::string_view rest = Trim(text.substr(i));
    size_t opEnd = 0;
    while (opEnd < rest.size() && rest[opEnd] != ' ' && rest[opEnd] != '\t') ++opEnd;
    s.Op = Upper(rest.substr(0, opEnd));
    s.Operands = std::string(Trim(rest.substr(opEnd)));
    // A label alone on its line is kept, since it still marks an address. Blank and comment lines
    // are dropped.
    if (!s.Label.empty() || !s.Op.empty()) statements_.push_back(std::move(s));
  }

  // ---- expressions
  std::optional<int64_t> Evaluate(std::string_view text) {
    size_t at = 0;
    bool resolved = true;
    const int64_t value = Expression(text, at, resolved);
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    // The whole text must be used up, so "1 2" is an error and not the value 1.
    if (at != text.size()) Fail("bad expression '" + std::string(text) + "'");
    if (!resolved) return std::nullopt;
    return value;
  }

  // A value that must be known in both passes (.equ, .org).
  int64_t EvaluateNow(std::string_view text) {
    // Unknown names fail even in the first pass, because the value fixes addresses that follow.
    // Names used in .equ and .org must therefore be defined above them.
    const std::optional<int64_t> v = Evaluate(text);
    if (!v) Fail("value not known yet: '" + std::string(text) + "'");
    return *v;
  }

  // A value that may refer forward; in the first pass an unknown label counts 0.
  int64_t EvaluateLater(std::string_view text) {
    const std::optional<int64_t> v = Evaluate(text);
    if (!v) {
      // Counting 0 in the first pass does no harm, since the size of an item does not depend on
      // its value. By the second pass each label is known, so an unknown one is an error.
      if (pass_ == 2) Fail("undefined label in '" + std::string(text) + "'");
      return 0;
    }
    return *v;
  }

  static void SkipBlanks(std::string_view t, size_t& at) {
    while (at < t.size() && (t[at] == ' ' || t[at] == '\t')) ++at;
  }

  // Works from left to right with + and - only, so 10-3-2 is 5. A leading sign applies to the
  // first term alone: -1+3 is 2.
  int64_t Expression(std::string_view t, size_t& at, bool& resolved) {
    SkipBlanks(t, at);
    int64_t sign = 1;
    if (at < t.size() && (t[at] == '-' || t[at] == '+')) {
      sign = t[at] == '-' ? -1 : 1;
      ++at;
    }
    int64_t value = sign * Term(t, at, resolved);
    for (;;) {
      SkipBlanks(t, at);
      if (at >= t.size() || (t[at] != '+' && t[at] != '-')) return value;
      const char op = t[at++];
      const int64_t right = Term(t, at, resolved);
      value = op == '+' ? value + right : value - right;
    }
  }

  int64_t Term(std::string_view t, size_t& at, bool& resolved) {
    SkipBlanks(t, at);
    if (at >= t.size()) Fail("missing value in '" + std::string(t) + "'");
    const char c = t[at];
    if (c == '(') {
      ++at;
      const int64_t v = Expression(t, at, resolved);
      SkipBlanks(t, at);
      if (at >= t.size() || t[at] != ')') Fail("missing ')'");
      ++at;
      return v;
    }
    if (c == '$') {
      ++at;
      // A hex digit after $ makes it a number, so $8000 is 32768. Otherwise $ is the location
      // counter: "L8001 .equ $+1" ahead of an instruction at 8000h gives 8001h.
      if (at < t.size() && std::isxdigit(static_cast<unsigned char>(t[at]))) {
        int64_t v = 0;
        while (at < t.size() && std::isxdigit(static_cast<unsigned char>(t[at]))) {
          v = v * 16 + HexDigit(t[at++]);
        }
        return v;
      }
      return pc_;
    }
    // A number has to begin with a digit, so C000h must be written 0C000h or it is taken for a
    // label.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t end = at;
      while (end < t.size() && std::isalnum(static_cast<unsigned char>(t[end]))) ++end;
      std::string_view digits = t.substr(at, end - at);
      at = end;
      return Number(digits);
    }
    if (IsIdentifierStart(c)) {
      size_t end = at;
      while (end < t.size() && IsIdentifierChar(t[end])) ++end;
      const std::string name(t.substr(at, end - at));
      at = end;
      const auto found = labels_.find(name);
      if (found == labels_.end()) {
        // The name may be defined further down, so this only marks the expression. Parsing goes
        // on, so syntax errors after the name are still found.
        resolved = false;
        return 0;
      }
      return found->second;
    }
    Fail("bad expression '" + std::string(t) + "'");
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
  }

  static int64_t Number(std::string_view digits) {
    int64_t v = 0;
    if (digits.back() == 'h' || digits.back() == 'H') {
      digits.remove_suffix(1);
      if (digits.empty()) Fail("bad number");
      for (char d : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(d))) Fail("bad hex number");
        v = v * 16 + HexDigit(d);
      }
      return v;
    }
    for (char d : digits) {
      if (!std::isdigit(static_cast<unsigned char>(d))) Fail("bad number '" + std::string(digits) + "'");
      v = v * 10 + (d - '0');
    }
    return v;
  }

  // ---- output
  void Emit(int64_t value) {
    // Only the second pass stores bytes, but pc_ moves in both, so labels get the same addresses
    // each time.
    if (pass_ == 2) {
      if (pc_ >= AddressSpace) Fail("address past the object space");
      if (memory_[pc_] >= 0) Fail("address written twice");
      memory_[pc_] = static_cast<int16_t>(value & 0xFF);
      lowest_ = std::min(lowest_, pc_);
      highest_ = std::max(highest_, pc_);
    }
    ++pc_;
  }

  void EmitByte(int64_t value) {
    // Accepts signed and unsigned spellings: -1 and 255 both store FFh.
    if (value < -128 || value > 255) Fail("byte value out of range: " + std::to_string(value));
    Emit(value);
  }

  void EmitWord(int64_t value) {
    if (value < -32768 || value > 65535) Fail("word value out of range: " + std::to_string(value));
    // Low byte first, as the 8080 reads it: 8003h becomes 03h 80h.
    Emit(value & 0xFF);
    Emit((value >> 8) & 0xFF);
  }

  // The first pass records the value and rejects a second definition. The second pass only
  // compares, so a statement that changes size between passes is caught at the next label.
  void DefineLabel(const std::string& name, int64_t value) {
    if (pass_ == 1) {
      if (!labels_.emplace(name, value).second) Fail("label defined twice: " + name);
    } else if (labels_[name] != value) {
      Fail("label " + name + " moved between passes");
    }
  }

  // Returns true at .end.
  bool Process(const Statement& s) {
    // Handled before the general label rule, because here the label takes the operand's value and
    // not the current address.
    if (s.Op == ".EQU") {
      if (s.Label.empty()) Fail(".equ without a label");
      DefineLabel(s.Label, EvaluateNow(s.Operands));
      return false;
    }
    if (!s.Label.empty()) DefineLabel(s.Label, pc_);
    if (s.Op.empty()) return false;
    if (s.Op == ".ORG") {
      const int64_t origin = EvaluateNow(s.Operands);
      if (origin < 0 || origin >= AddressSpace) Fail("bad .org");
      pc_ = static_cast<uint32_t>(origin);
    } else if (s.Op == ".DB") {
      for (std::string_view item : SplitOperands(s.Operands)) {
        // The length check keeps a single quote mark from counting as an empty string.
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
          // Characters go out as raw bytes, so 1251 text above 7Fh is kept as it stands.
          for (char c : item.substr(1, item.size() - 2)) Emit(static_cast<uint8_t>(c));
        } else {
          EmitByte(EvaluateLater(item));
        }
      }
    } else if (s.Op == ".DW") {
      for (std::string_view item : SplitOperands(s.Operands)) EmitWord(EvaluateLater(item));
    } else if (s.Op == ".END") {
      sawEnd_ = true;
      return true;
    } else {
      Instruction(s.Op, SplitOperands(s.Operands));
    }
    return false;
  }

  // ---- 8080 instructions, encoded by the processor's own rules
  static int Register8(std::string_view name) {
    // The position in the list is the three-bit register code of the 8080, with M as 6.
    static const std::string_view names[] = {"B", "C", "D", "E", "H", "L", "M", "A"};
    const std::string u = Upper(name);
    for (int i = 0; i < 8; ++i) {
      if (u == names[i]) return i;
    }
    Fail("bad register '" + std::string(name) + "'");
  }

  // Register pairs: the fourth is SP or PSW depending on the instruction.
  static int Pair(std::string_view name, std::string_view fourth, bool onlyBD = false) {
    // Code 3 means SP or PSW by instruction. STAX and LDAX set onlyBD, since they exist for B and
    // D alone.
    const std::string u = Upper(name);
    if (u == "B") return 0;
    if (u == "D") return 1;
    if (!onlyBD && u == "H") return 2;
    if (!onlyBD && u == fourth) return 3;
    Fail("bad register pair '" + std::string(name) + "'");
  }

  void Operands(const std::vector<std::string_view>& ops, size_t count) {
    if (ops.size() != count) Fail("expected " + std::to_string(count) + " operand(s)");
  }

  void Instruction(const std::string& m, const std::vector<std::string_view>& ops) {
    static const std::unordered_map<std::string, int> noOperand = {
        {"NOP", 0x00},   {"RLC", 0x07},   {"RRC", 0x0F},   {"RAL", 0x17},   {"RAR", 0x1F},
        {"DAA", 0x27},   {"CMA", 0x2F},   {"STC", 0x37},   {"CMC", 0x3F},   {"HLT", 0x76},
        {"RET", 0xC9},   {"XTHL", 0xE3},  {"PCHL", 0xE9},  {"XCHG", 0xEB},  {"DI", 0xF3},
        {"SPHL", 0xF9},  {"EI", 0xFB},
        // the undefined opcodes under the listers' names
        {"NOP08", 0x08}, {"NOP10", 0x10}, {"NOP18", 0x18}, {"NOP20", 0x20}, {"NOP28", 0x28},
        {"NOP30", 0x30}, {"NOP38", 0x38}, {"RETD9", 0xD9}};
    static const std::unordered_map<std::string, int> word = {
        {"JMP", 0xC3},   {"CALL", 0xCD},   {"SHLD", 0x22},   {"LHLD", 0x2A},   {"STA", 0x32},
        {"LDA", 0x3A},   {"JMPCB", 0xCB},  {"CALLDD", 0xDD}, {"CALLED", 0xED}, {"CALLFD", 0xFD}};
    static const std::unordered_map<std::string, int> byte = {
        {"ADI", 0xC6}, {"ACI", 0xCE}, {"SUI", 0xD6}, {"SBI", 0xDE}, {"ANI", 0xE6},
        {"XRI", 0xEE}, {"ORI", 0xF6}, {"CPI", 0xFE}, {"OUT", 0xD3}, {"IN", 0xDB}};
    // These values are the operation field and not whole opcodes: XRA M is 80h | 5<<3 | 6 = AEh.
    static const std::unordered_map<std::string, int> alu = {
        {"ADD", 0}, {"ADC", 1}, {"SUB", 2}, {"SBB", 3}, {"ANA", 4}, {"XRA", 5}, {"ORA", 6}, {"CMP", 7}};
    static const std::string_view conditions[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

    if (const auto f = noOperand.find(m); f != noOperand.end()) {
      Operands(ops, 0);
      return Emit(f->second);
    }
    if (const auto f = word.find(m); f != word.end()) {
      Operands(ops, 1);
      Emit(f->second);
      return EmitWord(EvaluateLater(ops[0]));
    }
    if (const auto f = byte.find(m); f != byte.end()) {
      Operands(ops, 1);
      Emit(f->second);
      return EmitByte(EvaluateLater(ops[0]));
    }
    if (const auto f = alu.find(m); f != alu.end()) {
      Operands(ops, 1);
      return Emit(0x80 | f->second << 3 | Register8(ops[0]));
    }
    for (int cc = 0; cc < 8; ++cc) {
      const std::string_view c = conditions[cc];
      // The length must match as well, and the position in the list is the condition code in bits
      // 3 to 5. JNC has code 2, so C2h | 2<<3 gives D2h.
      if (m.size() == c.size() + 1 && m.substr(1) == c) {
        if (m[0] == 'R') {
          Operands(ops, 0);
          return Emit(0xC0 | cc << 3);
        }
        if (m[0] == 'J' || m[0] == 'C') {
          Operands(ops, 1);
          Emit((m[0] == 'J' ? 0xC2 : 0xC4) | cc << 3);
          return EmitWord(EvaluateLater(ops[0]));
        }
      }
    }
    if (m == "MOV") {
      Operands(ops, 2);
      const int d = Register8(ops[0]), s = Register8(ops[1]);
      // By the formula below this pair would encode as 76h, which is HLT.
      if (d == 6 && s == 6) Fail("MOV M,M does not exist");
      return Emit(0x40 | d << 3 | s);
    }
    if (m == "MVI") {
      Operands(ops, 2);
      Emit(0x06 | Register8(ops[0]) << 3);
      return EmitByte(EvaluateLater(ops[1]));
    }
    if (m == "INR" || m == "DCR") {
      Operands(ops, 1);
      return Emit((m == "INR" ? 0x04 : 0x05) | Register8(ops[0]) << 3);
    }
    if (m == "LXI") {
      Operands(ops, 2);
      // LXI SP has pair code 3, so 01h | 3<<4 gives 31h.
      Emit(0x01 | Pair(ops[0], "SP") << 4);
      return EmitWord(EvaluateLater(ops[1]));
    }
    if (m == "DAD" || m == "INX" || m == "DCX") {
      Operands(ops, 1);
      const int base = m == "DAD" ? 0x09 : m == "INX" ? 0x03 : 0x0B;
      return Emit(base | Pair(ops[0], "SP") << 4);
    }
    if (m == "PUSH" || m == "POP") {
      Operands(ops, 1);
      return Emit((m == "PUSH" ? 0xC5 : 0xC1) | Pair(ops[0], "PSW") << 4);
    }
    if (m == "STAX" || m == "LDAX") {
      Operands(ops, 1);
      return Emit((m == "STAX" ? 0x02 : 0x0A) | Pair(ops[0], "", true) << 4);
    }
    if (m == "RST") {
      Operands(ops, 1);
      const int64_t n = EvaluateLater(ops[0]);
      // The number fills a three-bit field, so RST 7 gives FFh. A larger one would spill into
      // other opcode bits.
      if (n < 0 || n > 7) Fail("bad RST number");
      return Emit(0xC7 | n << 3);
    }
    Fail("unknown instruction '" + m + "'");
  }

  std::vector<Statement> statements_;
  std::map<std::string, int64_t> labels_;
  // -1 marks an address not yet written, which is why the elements are wider than a byte.
  std::vector<int16_t> memory_ = std::vector<int16_t>(AddressSpace, -1);
  TasmResult result_;
  uint32_t pc_ = 0;
  uint32_t lowest_ = AddressSpace;
  uint32_t highest_ = 0;
  int pass_ = 1;
  int line_ = 0;
  bool sawEnd_ = false;
};
}  // namespace

// Each call builds a new Assembler, so labels and memory do not carry over from one source to the
// next.
TasmResult TasmAssemble(std::string_view source) { return Assembler(source).Run(); }
