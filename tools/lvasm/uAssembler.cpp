/*
 * Turns plain source statements into bytes in three walks over the same list. Each walk restarts
 * the location counter and hands each statement to one dispatcher, which defines its label and
 * then runs a directive or encodes an instruction. The first two walks settle symbol values and
 * sizes, and the third stores bytes and reports operand faults. A size must therefore come out the
 * same in each pass, even for a faulty statement. After the passes the byte image is cut out,
 * searched for a tape trailer and checked for high addresses, and the symbols, line map and
 * optional listing are built from it.
 */
#include "uAssembler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/IoError.h"
#include "io/uFileIo.h"
#include "uAsmExpression.h"
#include "uAsmOpcodes.h"
#include "uAsmSource.h"
#include "texts/uIoErrorText.h"
#include "texts/uTextCatalogue.h"

namespace {

// The location counter may pass 0xFFFF (a program that ends near the top of
// memory is followed by its header); the object space is linear up to here.
constexpr uint32_t AddressSpace = 0x20000;
// Bytes from here up to 0xFFFF are still written and bring one warning, not an error.
constexpr uint32_t RomStart = 0xC000;
// Symbols are collected in two passes and the bytes written in a third, so a
// .equ may name a label further down and be used before its own line.
constexpr int FinalPass = 3;

// The digit count is a minimum width, so a larger value prints in full: Hex(0x1FFFF, 4) gives
// 0x1FFFF. The buffer holds the prefix and the 16 digits a negative value would take.
std::string Hex(int64_t v, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(v));
  return text;
}

// Entries live through all passes. At the start of a pass Run moves Value to EarlierValue and
// clears Defined, so a lookup can tell a name met above from one known only from before.
struct Symbol {
  int64_t Value = 0;
  bool IsAddress = false;
  bool Defined = false;      // in the pass under way
  bool EverDefined = false;  // in an earlier pass
  int64_t EarlierValue = 0;
  // Set at the first definition and kept from then on, so that a duplicate can name the file and
  // line of the first; -1 means not defined yet.
  int FirstStatement = -1;
};

// Address is the statement's start, except that .EQU puts its value there and .ORG the new origin.
struct ListedStatement {
  uint32_t Address = 0;
  bool HasAddress = false;
  std::vector<uint8_t> Bytes;
};

// Good for one run: the result is moved out at the end, and the counters and memory image are not
// reset.
class Assembler {
 public:
  // The options are held by reference and must outlive the object; the source is taken over.
  Assembler(AsmSource source, const AsmOptions& options) : source_(std::move(source)), options_(options) {}

  AsmResult Run() {
    result_.Messages = source_.Messages;
    result_.ErrorCount = source_.ErrorCount;
    for (pass_ = 1; pass_ <= FinalPass; ++pass_) {
      pc_ = 0;
      // A name defined in the pass just ended becomes the forward value for this one. A name that
      // pass did not define keeps the value it had before.
      for (auto& [name, s] : symbols_) {
        if (s.Defined) {
          s.EverDefined = true;
          s.EarlierValue = s.Value;
        }
        s.Defined = false;
      }
      sawEnd_ = false;
      // The list stays empty in the earlier passes and when no listing is wanted, so "not empty"
      // serves below as the test for recording a row.
      if (pass_ == FinalPass && options_.Listing) listed_.assign(source_.Statements.size(), {});
      const int count = static_cast<int>(source_.Statements.size());
      if (pass_ == FinalPass - 1) endOf_.assign(count, 0);
      for (statement_ = 0; statement_ < count; ++statement_) {
        const AsmStatement& s = source_.Statements[statement_];
        bool end = false;
        try {
          end = Process(s);
        } catch (const AsmFault& f) {
          // Silent before the final pass, so a fault met in all three passes is reported once.
          Error(f.Text);
          // A statement keeps the size it had before, whatever failed, so
          // one mistake moves no label below it.
          if (pass_ == FinalPass) pc_ = endOf_[statement_];
        }
        if (pass_ == FinalPass - 1) endOf_[statement_] = pc_;
        if (end) break;
      }
    }
    // The flag is cleared at each pass start, so this tells of the final pass. The message is
    // pushed directly, at the last line of the first file, because Message needs a current
    // statement and there is none now.
    if (!sawEnd_) {
      statement_ = -1;
      result_.Messages.push_back(
          {source_.Files[0].Name, source_.Files[0].LineCount, false, ::Text(TextId::AsmNoEnd)});
      ++result_.ErrorCount;
    }
    // Finish adds warnings of its own, so the cut to the shown maximum has to come after it.
    // ErrorCount is not touched by the cut and still counts the dropped errors.
    Finish();
    LimitMessages();
    return std::move(result_);
  }

 private:
  const AsmStatement& Current() const { return source_.Statements[statement_]; }

  // Needs statement_ to be a valid index, as file, line and macro name are taken from the current
  // statement.
  void Message(bool warning, const std::string& text) {
    const AsmStatement& s = Current();
    result_.Messages.push_back(
        {source_.Files[s.File].Name, s.Line, warning, s.Macro.empty() ? text : text + " (in macro " + s.Macro + ")"});
    if (!warning) ++result_.ErrorCount;
  }
  // Faults show in the final pass only, where every symbol is known.
  void Error(const std::string& text) {
    if (pass_ == FinalPass) Message(false, text);
  }
  void Warn(const std::string& text) {
    if (pass_ == FinalPass) Message(true, text);
  }

  // Names are looked up at the moment of evaluation: a value from this pass goes first, then,
  // unless onlyEarlier is set, the one from the pass before. As "$" is the statement's start, ".DW
  // 1, $" at 0x0100 writes 0x0100 as its second word, not 0x0102.
  AsmExpressionContext Context(bool onlyEarlier) {
    AsmExpressionContext c;
    c.LocationCounter = statementStart_;  // "$" is where the statement begins
    c.TasmPrecedence = options_.TasmPrecedence;
    c.Utf8 = source_.Files[Current().File].Utf8;
    c.Lookup = [this, onlyEarlier](const std::string& name) -> std::optional<int64_t> {
      const auto found = symbols_.find(name);
      if (found == symbols_.end()) return std::nullopt;
      const Symbol& s = found->second;
      if (s.Defined) return s.Value;
      if (!onlyEarlier && s.EverDefined) return s.EarlierValue;
      return std::nullopt;
    };
    return c;
  }

  // Local labels are stored under a joined name such as "Start.loop", which the user never wrote,
  // so the message takes the form kept by the reader.
  std::string Undefined(const std::string& name) const {
    const auto local = source_.LocalNames.find(name);
    if (local != source_.LocalNames.end()) return ::Text(TextId::AsmUndefinedLocal, {local->second});
    return ::Text(TextId::AsmUndefined, {name});
  }

  // A value that may refer forward.
  int64_t Value(std::string_view text) {
    const AsmValue v = EvaluateExpression(text, Context(false));
    if (!v.Known) {
      if (pass_ == FinalPass) throw AsmFault{Undefined(v.FirstUnknown)};
      return 0;
    }
    return v.Value;
  }

  // A value that decides where later code goes: it may name only what stands above it.
  int64_t ValueNow(std::string_view text) {
    // Throws in each pass, not just the last, so the statement fails the same way every time and
    // the layout stays equal. The symbol table then tells a name that is defined further down from
    // one that is defined nowhere.
    const AsmValue v = EvaluateExpression(text, Context(true));
    if (!v.Known) {
      const auto found = symbols_.find(v.FirstUnknown);
      const bool later = found != symbols_.end() && (found->second.EverDefined || found->second.Defined);
      throw AsmFault{later ? ::Text(TextId::AsmDefinedBelow, {v.FirstUnknown})
                           : Undefined(v.FirstUnknown)};
    }
    return v.Value;
  }

  // The first definition in a pass wins, and a second one leaves the value alone.
  void Define(const std::string& name, int64_t value, bool isAddress) {
    Symbol& s = symbols_[name];
    if (s.Defined) {
      if (pass_ == 1) {
        const AsmStatement& first = source_.Statements[s.FirstStatement];
        // Error speaks only in the final pass, so the pass number is raised for this one call and
        // put back at once. Reporting in pass 1 alone keeps the message from coming again in
        // passes 2 and 3.
        pass_ = FinalPass;  // reported once, here
        Error(::Text(TextId::AsmDefinedTwice, {name, source_.Files[first.File].Name, std::to_string(first.Line)}));
        pass_ = 1;
      }
      return;
    }
    // Forward references in this pass were written with the address from the pass before. A label
    // that was at 0x0110 and is now at 0x0111 would leave those bytes pointing at the wrong place.
    if (pass_ == FinalPass && s.EverDefined && s.EarlierValue != value && isAddress)
      Error(::Text(TextId::AsmMovedBetweenPasses, {name}));
    s.Value = value;
    s.IsAddress = isAddress;
    s.Defined = true;
    if (s.FirstStatement < 0) s.FirstStatement = statement_;
  }

  // ---- output
  void Emit(int64_t value) {
    // Checked in each pass, before the arrays are indexed: pc_ may equal AddressSpace after the
    // last byte, but nothing can be written there.
    if (pc_ >= AddressSpace) throw AsmFault{::Text(TextId::AsmAddressPast, {Hex(AddressSpace - 1, 5)})};
    if (pass_ == FinalPass) {
      // A cell of -1 has not been written. Only the first overlap in the whole program is
      // reported; the later byte replaces the earlier one, while lineOf_ keeps the statement that
      // wrote there first.
      if (memory_[pc_] >= 0) {
        if (!overlapReported_) Error(::Text(TextId::AsmWrittenTwice, {Hex(pc_, 4)}));
        overlapReported_ = true;
      } else {
        lineOf_[pc_] = statement_;
      }
      // Bytes of one statement that follow each other share a range, so a three-byte instruction
      // at 0x0100 leaves a single entry of length 3.
      if (!ranges_.empty() && ranges_.back().Statement == statement_ &&
          ranges_.back().Address + ranges_.back().Length == pc_)
        ++ranges_.back().Length;
      else
        ranges_.push_back({pc_, 1, statement_});
      // The mask keeps a stored byte within 0 to 255, so it can't be taken for the -1 of an empty
      // cell.
      memory_[pc_] = static_cast<int16_t>(value & 0xFF);
      lowest_ = std::min(lowest_, pc_);
      highest_ = std::max(highest_, pc_);
      if (!listed_.empty()) listed_[statement_].Bytes.push_back(static_cast<uint8_t>(value));
    }
    ++pc_;
  }

  // Values from -128 to 255 fit. Others within 16 bits are cut to the low byte with a warning, so
  // 0x1234 writes 0x34; beyond that, as with 70000, it is an error and nothing is written.
  void EmitByte(int64_t value) {
    if (value < -32768 || value > 65535) throw AsmFault{::Text(TextId::AsmOutOfRange, {std::to_string(value)})};
    if (value < -128 || value > 255) Warn(::Text(TextId::AsmTruncated, {Hex(value & 0xFFFF, 4)}));
    Emit(value);
  }

  // Low byte first: 0x1234 becomes 34 12, and -2 becomes FE FF.
  void EmitWord(int64_t value) {
    if (value < -32768 || value > 65535) throw AsmFault{::Text(TextId::AsmOutOfRange, {std::to_string(value)})};
    Emit(value & 0xFF);
    Emit((value >> 8) & 0xFF);
  }

  // The text must begin with its quote. Characters are written as they are read, so an unclosed
  // string has already moved pc_ past them when the fault is thrown.
  void EmitText(std::string_view quoted) {
    const bool utf8 = source_.Files[Current().File].Utf8;
    const char quote = quoted.front();
    size_t at = 1;
    while (at < quoted.size() && quoted[at] != quote) Emit(TakeQuotedCharacter(quoted, at, utf8));
    if (at >= quoted.size())
      throw AsmFault{::Text(TextId::AsmUnclosedString, {quoted, std::string(1, quote)})};
    if (at + 1 != quoted.size())
      throw AsmFault{::Text(TextId::AsmTextAfterString, {quoted.substr(at + 1)})};
  }

  static bool IsString(std::string_view item) {
    if (item.size() < 2 || (item.front() != '"' && item.front() != '\'')) return false;
    if (item.front() == '\'') {
      // 'A' is a number; longer single-quoted texts are strings.
      size_t closing = 1;
      while (closing < item.size() && item[closing] != '\'') closing += item[closing] == '\\' ? 2 : 1;
      // The closing quote must end the item. 'AB' closes at index 3 and is a string; 'A' closes at
      // 2 and '\n' at 3 after a backslash, so both are numbers; 'A'+1 has text after the quote and
      // goes to the expression evaluator.
      return closing == item.size() - 1 && closing > 2 && !(closing == 3 && item[1] == '\\');
    }
    return true;
  }

  // Returns true at .end.
  bool Process(const AsmStatement& s) {
    // Kept apart from pc_, which moves on while the statement's own bytes are written.
    statementStart_ = pc_;
    std::string op = s.Op;
    // The directives are also known without their dot.
    static const char* const Undotted[] = {"ORG", "DB", "DW", "DS", "EQU", "END", "BYTE",
                                           "WORD", "TEXT", "BLOCK", "FILL", "INCBIN"};
    for (const char* d : Undotted)
      if (op == d) op = std::string(".") + d;
    if (op == "=") op = ".EQU";
    if (!listed_.empty()) listed_[statement_] = {pc_, !op.empty() || !s.Label.empty(), {}};
    // Handled before labels in general, because here the label takes the value of the expression
    // and not the current address.
    if (op == ".EQU") {
      if (s.Label.empty()) throw AsmFault{::Text(TextId::AsmEquName)};
      const AsmValue v = EvaluateExpression(s.Operands, Context(false));
      // An unknown value is no fault before the final pass; the name just stays undefined. With A
      // equal to B, B to C and C to 5 in that order, pass 1 settles C, pass 2 B and pass 3 A.
      if (v.Known) {
        Define(s.Label, v.Value, false);
        if (!listed_.empty()) listed_[statement_].Address = static_cast<uint32_t>(v.Value);
      } else if (pass_ == FinalPass) {
        throw AsmFault{::Text(TextId::AsmUndefined, {v.FirstUnknown})};
      }
      return false;
    }
    // Done before the operation runs, so a label on an .ORG line gets the address from before the
    // move.
    if (!s.Label.empty()) Define(s.Label, pc_, true);
    if (op.empty()) return false;
    const std::vector<std::string_view> items = SplitOperands(s.Operands);
    if (op == ".ORG") {
      Count(items, 1);
      // The origin decides all addresses after it, hence ValueNow: a forward name could change
      // from one pass to the next.
      const int64_t origin = ValueNow(items[0]);
      if (origin < 0 || origin > 0xFFFF) throw AsmFault{::Text(TextId::AsmOutOfRange, {std::to_string(origin)})};
      pc_ = static_cast<uint32_t>(origin);
      if (!listed_.empty()) listed_[statement_].Address = pc_;
    } else if (op == ".DB" || op == ".BYTE" || op == ".TEXT") {
      if (items.empty()) throw AsmFault{::Text(TextId::AsmNeedsValue, {op})};
      for (std::string_view item : items) {
        // A wrong item keeps its place; the items after it are still written.
        const uint32_t start = pc_;
        try {
          if (IsString(item)) {
            EmitText(item);
          } else if (op == ".TEXT") {
            throw AsmFault{::Text(TextId::AsmTextQuotes)};
          } else {
            EmitByte(Value(item));
          }
        } catch (const AsmFault& f) {
          // With the address space used up the remaining items would fail too, so the fault ends
          // the statement.
          if (pc_ >= AddressSpace) throw;
          Error(f.Text);
          // The size is fixed by the kind of item: one byte for a value, none for an unquoted
          // .TEXT item, and for a string what was already written. In ".DB 1, 99999, 3" at 0x0100
          // the 3 still lands at 0x0102.
          if (!IsString(item)) pc_ = start + (op == ".TEXT" ? 0 : 1);
        }
      }
    } else if (op == ".DW" || op == ".WORD") {
      if (items.empty()) throw AsmFault{::Text(TextId::AsmNeedsValue, {op})};
      for (std::string_view item : items) {
        const uint32_t start = pc_;
        try {
          EmitWord(Value(item));
        } catch (const AsmFault& f) {
          if (pc_ >= AddressSpace) throw;
          Error(f.Text);
          // A word takes two bytes whether or not it could be evaluated, so the words after it
          // keep their addresses.
          pc_ = start + 2;
        }
      }
    } else if (op == ".INCBIN") {
      if (items.size() > 2) throw AsmFault{::Text(TextId::AsmIncbinArgs)};
      const int64_t size = static_cast<int64_t>(s.Data.size());
      // Offset and length set the statement's size, so both may use only names from above. Without
      // a length the rest of the file is taken: offset 16 in a file of 100 bytes gives 84.
      const int64_t offset = items.empty() ? 0 : ValueNow(items[0]);
      if (offset < 0 || offset > size)
        throw AsmFault{::Text(TextId::AsmIncbinOffset, {std::to_string(offset), std::to_string(size)})};
      const int64_t length = items.size() < 2 ? size - offset : ValueNow(items[1]);
      if (length < 0 || length > size - offset)
        throw AsmFault{::Text(TextId::AsmIncbinLength, {std::to_string(length), std::to_string(size)})};
      // Tested for the whole block beforehand, so a file that does not fit writes nothing.
      if (pc_ + length > AddressSpace) throw AsmFault{::Text(TextId::AsmAddressPast, {Hex(AddressSpace - 1, 5)})};
      for (int64_t i = 0; i < length; ++i) Emit(static_cast<uint8_t>(s.Data[offset + i]));
    } else if (op == ".BLOCK" || op == ".DS") {
      Count(items, 1);
      const int64_t n = ValueNow(items[0]);
      if (n < 0 || n > 0x10000) throw AsmFault{::Text(TextId::AsmOutOfRange, {std::to_string(n)})};
      if (pc_ + n > AddressSpace) throw AsmFault{::Text(TextId::AsmAddressPast, {Hex(AddressSpace - 1, 5)})};
      // Space is skipped, not written. It appears as 0xFF in the output if written bytes lie on
      // both sides, and adds nothing at the very end of the program.
      pc_ += static_cast<uint32_t>(n);
    } else if (op == ".FILL") {
      if (items.empty() || items.size() > 2) throw AsmFault{::Text(TextId::AsmFillArgs)};
      const int64_t n = ValueNow(items[0]);
      if (n < 0 || n > 0x10000) throw AsmFault{::Text(TextId::AsmOutOfRange, {std::to_string(n)})};
      if (pc_ + n > AddressSpace) throw AsmFault{::Text(TextId::AsmAddressPast, {Hex(AddressSpace - 1, 5)})};
      // Unlike the count, the fill value may name something further down, since it changes no
      // address.
      const int64_t fill = items.size() == 2 ? Value(items[1]) : 0xFF;
      for (int64_t i = 0; i < n; ++i) EmitByte(fill);
    } else if (op == ".END") {
      if (items.size() > 1) throw AsmFault{::Text(TextId::AsmEndArgs)};
      // The start address may be a forward reference, so it is worked out only in the final pass.
      if (items.size() == 1 && pass_ == FinalPass) {
        const int64_t run = Value(items[0]);
        if (run < 0 || run > 0xFFFF) throw AsmFault{::Text(TextId::AsmOutOfRange, {std::to_string(run)})};
        result_.RunAddress = static_cast<uint16_t>(run);
      }
      sawEnd_ = true;
      return true;
    } else if (op == ".LIST" || op == ".NOLIST" || op == ".EJECT" || op == ".PAGE" || op == ".TITLE" ||
               op == ".MODULE") {
      // listing controls of TASM: the listing here is always whole
    } else {
      Instruction(op, items);
    }
    return false;
  }

  static void Count(const std::vector<std::string_view>& items, size_t count) {
    if (items.size() != count)
      throw AsmFault{count == 0   ? ::Text(TextId::AsmNoOperand)
                     : count == 1 ? ::Text(TextId::AsmOneOperand)
                                  : ::Text(TextId::AsmOperands, {std::to_string(count)})};
  }

  static int Register(std::string_view name) {
    const int r = RegisterNumber(name);
    if (r < 0) throw AsmFault{::Text(TextId::AsmBadRegister, {name})};
    return r;
  }

  // The fourth argument names what the last pair code means for this instruction: SP, PSW, or
  // nothing when there is no such choice.
  static int Pair(std::string_view name, std::string_view fourth) {
    const int p = PairNumber(name, fourth);
    if (p < 0) throw AsmFault{::Text(TextId::AsmBadPair, {name})};
    return p;
  }

  // Must agree with the number of bytes Encode emits for each form, because Instruction uses it to
  // place what follows a wrong operand.
  static uint32_t Length(AsmOperandForm form) {
    switch (form) {
      case AsmOperandForm::Byte:
      case AsmOperandForm::RegisterByte: return 2;
      case AsmOperandForm::Word:
      case AsmOperandForm::PairSpWord: return 3;
      default: return 1;
    }
  }

  void Instruction(const std::string& m, const std::vector<std::string_view>& ops) {
    const std::optional<AsmOpcode> found = FindOpcode(m);
    // An unknown operation has no form to take a length from, so Encode only picks the message and
    // throws.
    if (!found) return Encode(m, ops, found);
    // A wrong operand leaves the instruction its length.
    const uint32_t start = pc_;
    try {
      Encode(m, ops, found);
    } catch (const AsmFault&) {
      // Encode may have failed before or after the opcode byte, so the counter is set from the
      // start and not moved on from where it stands. If the space is full it is left alone.
      if (pc_ < AddressSpace) pc_ = start + Length(found->Form);
      throw;
    }
  }

  void Encode(const std::string& m, const std::vector<std::string_view>& ops, const std::optional<AsmOpcode>& found) {
    if (!found) {
      if (m[0] == '.' || m[0] == '#') throw AsmFault{::Text(TextId::AsmUnknownDirective, {m})};
      const std::string& label = Current().Label;
      // A label that is itself an instruction name suggests the line was split one word too early,
      // so that case gets its own message. It is raised to upper case because operations are
      // looked up that way.
      std::string upper = label;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (FindOpcode(upper))
        throw AsmFault{::Text(TextId::AsmUnknownInstructionLabel, {m, label})};
      throw AsmFault{::Text(TextId::AsmUnknownInstruction, {m})};
    }
    const int base = found->Base;
    switch (found->Form) {
      case AsmOperandForm::None: Count(ops, 0); return Emit(base);
      case AsmOperandForm::Byte: Count(ops, 1); Emit(base); return EmitByte(Value(ops[0]));
      case AsmOperandForm::Word: Count(ops, 1); Emit(base); return EmitWord(Value(ops[0]));
      // The shift binds tighter than the OR. A destination register goes into bits 3 to 5, so
      // register 7 adds 0x38; a source register goes into bits 0 to 2 unshifted.
      case AsmOperandForm::Register: Count(ops, 1); return Emit(base | Register(ops[0]) << 3);
      case AsmOperandForm::Source: Count(ops, 1); return Emit(base | Register(ops[0]));
      case AsmOperandForm::RegisterByte:
        Count(ops, 2);
        Emit(base | Register(ops[0]) << 3);
        return EmitByte(Value(ops[1]));
      case AsmOperandForm::Move: {
        Count(ops, 2);
        const int d = Register(ops[0]), s = Register(ops[1]);
        // Register 6 is M, the memory cell. On the 8080 the code that M,M would give belongs to
        // HLT.
        if (d == 6 && s == 6) throw AsmFault{::Text(TextId::AsmMovMM)};
        return Emit(base | d << 3 | s);
      }
      case AsmOperandForm::PairSp: Count(ops, 1); return Emit(base | Pair(ops[0], "SP") << 4);
      case AsmOperandForm::PairSpWord:
        Count(ops, 2);
        Emit(base | Pair(ops[0], "SP") << 4);
        return EmitWord(Value(ops[1]));
      case AsmOperandForm::PairPsw: Count(ops, 1); return Emit(base | Pair(ops[0], "PSW") << 4);
      case AsmOperandForm::PairBd: {
        Count(ops, 1);
        const int p = Pair(ops[0], "");
        // Only the first two pairs are allowed in this form; higher numbers would spill into other
        // opcodes.
        if (p > 1) throw AsmFault{::Text(TextId::AsmBadPairBD, {ops[0]})};
        return Emit(base | p << 4);
      }
      case AsmOperandForm::Restart: {
        Count(ops, 1);
        const int64_t n = Value(ops[0]);
        if (n < 0 || n > 7) throw AsmFault{::Text(TextId::AsmRstRange, {std::to_string(n)})};
        // The number goes into bits 3 to 5, so 7 adds 0x38.
        return Emit(base | n << 3);
      }
    }
  }

  // ---- after the passes
  void Finish() {
    // With nothing emitted lowest_ is still above highest_, and the result keeps no bytes.
    if (lowest_ <= highest_) {
      result_.Origin = lowest_;
      // Gaps between written bytes read as 0xFF: bytes at 0x0100 and 0x0103 alone give four bytes
      // with two 0xFF in the middle.
      result_.Bytes.assign(highest_ - lowest_ + 1, 0xFF);
      for (uint32_t a = lowest_; a <= highest_; ++a)
        if (memory_[a] >= 0) result_.Bytes[a - lowest_] = static_cast<uint8_t>(memory_[a]);
    }
    FindTrailer();
    // Where the bytes go: the trailer is no part of what the loader places.
    const uint32_t placedEnd =
        result_.Trailer ? result_.Origin + result_.Trailer->HeaderOffset : highest_ + 1;
    // Gives at most one warning per area, at the statement that wrote its first byte, and stops
    // short of the trailer. lineOf_ means something only where memory_ is not negative, so that is
    // tested first.
    auto warnFirst = [&](uint32_t from, uint32_t to, const std::string& text) {
      for (uint32_t a = from; a < std::min(to, placedEnd); ++a) {
        if (memory_[a] >= 0) {
          const AsmStatement& s = source_.Statements[lineOf_[a]];
          result_.Messages.push_back({source_.Files[s.File].Name, s.Line, true, text});
          return;
        }
      }
    };
    warnFirst(RomStart, 0x10000, ::Text(TextId::AsmOverRom));
    warnFirst(0x10000, AddressSpace, ::Text(TextId::AsmBytePastEnd));

    for (const auto& [name, s] : symbols_)
      if (s.Defined) result_.Symbols.push_back({name, s.Value, s.IsAddress});
    LineMap();
    if (options_.Listing) BuildListing();
  }

  // The emitted ranges by file and line, neighbours of one line joined.
  void LineMap() {
    std::map<std::string, int> fileIndex;
    std::vector<int> indexOf(source_.Files.size());
    for (size_t f = 0; f < source_.Files.size(); ++f) {
      // A file that appears more than once in the source list is entered once under its name, and
      // all its entries share that index.
      const auto [at, added] = fileIndex.emplace(source_.Files[f].Name, static_cast<int>(result_.Files.size()));
      if (added) result_.Files.push_back(source_.Files[f].Name);
      indexOf[f] = at->second;
    }
    // Emission order can differ from address order after an .ORG, and joining neighbours below
    // needs them side by side.
    std::sort(ranges_.begin(), ranges_.end(),
              [](const EmittedRange& a, const EmittedRange& b) { return a.Address < b.Address; });
    for (const EmittedRange& r : ranges_) {
      const AsmStatement& s = source_.Statements[r.Statement];
      const int file = indexOf[s.File];
      std::vector<AsmLineRange>& lines = result_.Lines;
      if (!lines.empty() && lines.back().File == file && lines.back().Line == s.Line &&
          lines.back().Address + lines.back().Length == r.Address)
        lines.back().Length += r.Length;
      else
        lines.push_back({r.Address, r.Length, file, s.Line});
    }
  }

  // At most AsmMaxShownErrors errors and as many warnings; a count of the rest.
  void LimitMessages() {
    std::vector<AsmMessage> kept;
    int errors = 0, warnings = 0, moreErrors = 0, moreWarnings = 0;
    for (AsmMessage& m : result_.Messages) {
      // A reference to the counter of the message's own kind, so errors and warnings each have the
      // full limit to themselves.
      int& shown = m.Warning ? warnings : errors;
      if (shown < AsmMaxShownErrors) {
        ++shown;
        kept.push_back(std::move(m));
      } else {
        ++(m.Warning ? moreWarnings : moreErrors);
      }
    }
    auto more = [&](int n, bool warning) {
      if (n > 0)
        kept.push_back({source_.Files[0].Name, 0, warning,
                        ::Text(warning ? (n == 1 ? TextId::AsmMoreWarning : TextId::AsmMoreWarnings)
                                       : (n == 1 ? TextId::AsmMoreError : TextId::AsmMoreErrors),
                               {std::to_string(n)})});
    };
    more(moreErrors, false);
    more(moreWarnings, true);
    result_.Messages = std::move(kept);
  }

  // Looks for a tape header at the very end: the header itself, its length as two bytes, low byte
  // first, then a five-letter mark. With 107 bytes and a header length of 20, the header starts at
  // 107 - 7 - 20 = 80. The bytes stay in the result; only their place is noted.
  void FindTrailer() {
    const std::vector<uint8_t>& b = result_.Bytes;
    const size_t n = b.size();
    if (n < 7 || std::memcmp(b.data() + n - 5, "KLEMB", 5) != 0) return;
    const uint32_t h = b[n - 7] | b[n - 6] << 8;
    static const char Magic[] = "LVOV/2.0/";
    // The length comes from the program's own bytes, so it is held between the size of the
    // signature and what lies before the last seven bytes; otherwise the subtraction below could
    // wrap.
    if (h < sizeof Magic - 1 || h > n - 7) return;
    const size_t at = n - 7 - h;
    if (std::memcmp(b.data() + at, Magic, sizeof Magic - 1) != 0) return;
    result_.Trailer = AsmTapeTrailer{static_cast<uint32_t>(at), h};
  }

  void BuildListing() {
    std::string& out = result_.Listing;
    int file = 0;
    char text[64];
    for (size_t i = 0; i < listed_.size(); ++i) {
      const AsmStatement& s = source_.Statements[i];
      // The heading appears at a change of file, so the listing starts without one while it is
      // still in the first file.
      if (s.File != file) {
        file = s.File;
        out += "; " + source_.Files[file].Name + "\n";
      }
      const ListedStatement& l = listed_[i];
      size_t shown = 0;
      // Runs at least once, so a statement without bytes still gets its row. Six bytes make two
      // rows: four beside the source text, then two under an address raised by 4.
      do {
        const size_t rowStart = shown;
        std::string bytes;
        for (size_t k = 0; k < 4 && shown < l.Bytes.size(); ++k, ++shown) {
          std::snprintf(text, sizeof text, "%02X ", l.Bytes[shown]);
          bytes += text;
        }
        if (rowStart == 0) {
          if (l.HasAddress)
            std::snprintf(text, sizeof text, "%5d  %04X  %-12s", s.Line, l.Address & 0xFFFF, bytes.c_str());
          else
            std::snprintf(text, sizeof text, "%5d        %-12s", s.Line, bytes.c_str());
          out += text;
          out += s.Text;
        } else {
          std::snprintf(text, sizeof text, "       %04X  %s", static_cast<unsigned>((l.Address + rowStart) & 0xFFFF),
                        bytes.c_str());
          out += text;
          while (!out.empty() && out.back() == ' ') out.pop_back();
        }
        out += "\n";
      } while (shown < l.Bytes.size());
    }
  }

  AsmSource source_;
  const AsmOptions& options_;
  std::map<std::string, Symbol> symbols_;
  // Sixteen bits per cell leave room for -1, "not written", beside the byte values.
  std::vector<int16_t> memory_ = std::vector<int16_t>(AddressSpace, -1);
  // Holds an index into the statements, not a line number.
  std::vector<int32_t> lineOf_ = std::vector<int32_t>(AddressSpace, 0);
  std::vector<ListedStatement> listed_;
  struct EmittedRange {
    uint32_t Address;
    uint32_t Length;
    int Statement;
  };
  std::vector<EmittedRange> ranges_;
  std::vector<uint32_t> endOf_;  // the location counter after each statement, in the pass before the last
  AsmResult result_;
  uint32_t pc_ = 0;
  uint32_t statementStart_ = 0;
  // The two bounds start crossed, so the first byte sets both and an empty program can be told by
  // their order.
  uint32_t lowest_ = AddressSpace;
  uint32_t highest_ = 0;
  int pass_ = 1;
  int statement_ = 0;
  bool sawEnd_ = false;
  bool overlapReported_ = false;
};

}  // namespace

// Gives "a.asm:12: text", with the word for a warning before the text if it is one, and "a.asm:
// text" when the line is 0. The leading :: is needed because the member Text hides the function.
std::string AsmMessage::Format() const {
  std::string s = File;
  if (Line > 0) {
    s += ':';
    s += std::to_string(Line);
  }
  s += Warning ? ": " + ::Text(TextId::AsmWarning) + ": " : ": ";
  s += Text;
  return s;
}

AsmResult Assemble(const std::string& fileName, std::string_view source, const AsmOptions& options) {
  // Tested before the source is read, so an oversized text costs no parsing and comes back as a
  // single error.
  if (source.size() > AsmMaxSourceBytes) {
    AsmResult r;
    r.Messages.push_back({fileName, 0, false, ::Text(TextId::AsmSourceTooLarge)});
    r.ErrorCount = 1;
    return r;
  }
  return Assembler(ReadAsmSource(fileName, source, options), options).Run();
}

// The error text is set only when the result is false. An IoError is caught here and turned into
// its text, so callers need to test just the return value.
bool ReadSourceFile(const std::string& path, std::string& bytes, std::string& error) {
  try {
    if (ReadBoundedFile(path, bytes, AsmMaxSourceBytes)) return true;
    error = IoErrorText(ENOENT);
  } catch (const IoError& e) {
    error = e.systemText();
  }
  return false;
}
