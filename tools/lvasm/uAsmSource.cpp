/*
 * Turns a source text and the files it includes into one flat list of statements, each with its
 * file, line, label, operation and operands. Every line goes first to the preprocessor, which
 * keeps a stack of conditionals per file and one set of defines for the whole run; what it does
 * not take is split as a statement if its branch is active. An include reads the named file
 * recursively at that point, so its statements land in order. Faults are collected as messages and
 * reading goes on.
 */
#include "uAsmSource.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "input/uCodePage1251.h"
#include "uAsmExpression.h"

namespace {

constexpr int MaxIncludeDepth = 16;
constexpr size_t MaxExpandedLength = 4096;

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Skips a quoted text that starts at `at` (the quote); returns the index after it.
size_t SkipQuoted(std::string_view s, size_t at) {
  const char quote = s[at++];
  while (at < s.size() && s[at] != quote) at += s[at] == '\\' && at + 1 < s.size() ? 2 : 1;
  return at < s.size() ? at + 1 : at;
}

// One open #if. Entries are pushed in inactive code too, so that each #endif closes its own #if.
struct Conditional {
  int Line;
  std::string Word;  // as written, for the message
  bool Active;       // lines in this branch are assembled
  bool ParentActive;
  bool Taken;  // a branch of this conditional has been active
  bool SawElse;
};

class Reader {
 public:
  // The options' defines are there before the first line is read. The options are held by
  // reference and must outlive the reader.
  Reader(const AsmOptions& options) : options_(options) {
    for (const auto& [name, value] : options.Defines) defines_[name] = value;
  }

  // Moves the result out, so it is to be called once, after the last File.
  AsmSource Take() { return std::move(out_); }

  // `stack` holds the files now open, this one included. `bytes` is only viewed, so the caller
  // keeps it alive during the call.
  void File(const std::string& name, std::string_view bytes, std::vector<std::string>& stack) {
    // Kept as an index, not a reference: an include appends to the same vector and may move its
    // elements.
    const int file = static_cast<int>(out_.Files.size());
    AsmSourceFile info{name, false};
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
      bytes.remove_prefix(3);
      info.Utf8 = true;
    } else {
      bool nonAscii = false;
      for (char c : bytes) nonAscii = nonAscii || static_cast<unsigned char>(c) >= 0x80;
      // Without a byte order mark, the file is UTF-8 only if it has bytes above 7F hex that are
      // all valid UTF-8. A plain ASCII file stays false, which changes nothing in how it is
      // decoded.
      info.Utf8 = nonAscii && IsValidUtf8(bytes);
    }
    out_.Files.push_back(info);
    // Local to the file: an #if must be closed in the file that opened it, and an included file
    // cannot end its includer's branch.
    std::vector<Conditional> conditions;
    int number = 0;
    while (!bytes.empty()) {
      const size_t eol = bytes.find('\n');
      std::string_view text = bytes.substr(0, eol);
      // A final newline starts no extra line, and a last line without one still counts.
      bytes = eol == std::string_view::npos ? std::string_view() : bytes.substr(eol + 1);
      ++number;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      Line(file, number, text, conditions, stack);
    }
    out_.Files[file].LineCount = number;
    for (const Conditional& c : conditions) Error(file, c.Line, c.Word + " without #endif");
  }

 private:
  void Error(int file, int line, std::string text) {
    out_.Messages.push_back({out_.Files[file].Name, line, false, std::move(text)});
    ++out_.ErrorCount;
  }

  bool Active(const std::vector<Conditional>& c) const { return c.empty() || c.back().Active; }

  void Line(int file, int number, std::string_view text, std::vector<Conditional>& conditions,
            std::vector<std::string>& stack) {
    const std::string_view code = TrimBlanks(WithoutComment(text));
    if (!code.empty() && (code[0] == '#' || code[0] == '.')) {
      // A quote or "<" ends the word as well, so #include"a.inc" works without a blank.
      size_t end = 1;
      while (end < code.size() && !IsBlank(code[end]) && code[end] != '"' && code[end] != '<') ++end;
      const std::string word = Upper(code.substr(1, end - 1));
      const std::string_view rest = TrimBlanks(code.substr(end));
      if (Directive(file, number, code.substr(0, end), word, rest, conditions, stack)) {
        // The state is read after Directive has changed it. An #else may just have switched its
        // branch off, so it and #endif are named here to get their entry in any case. The entry
        // has no operation. For an #include it follows the included statements.
        if (Active(conditions) || word == "ENDIF" || word == "ELSE")
          out_.Statements.push_back({file, number, std::string(text), {}, {}, {}});
        return;
      }
    }
    if (!Active(conditions)) return;
    Statement(file, number, text);
  }

  // Handles a preprocessor line; false when the word is no such directive.
  bool Directive(int file, int number, std::string_view written, const std::string& word,
                 std::string_view rest, std::vector<Conditional>& conditions, std::vector<std::string>& stack) {
    const bool hash = written[0] == '#';
    const bool active = Active(conditions);
    if (word == "IFDEF" || word == "IFNDEF" || word == "IF") {
      bool holds = false;
      // In an inactive branch the condition is not evaluated, so names and faults there give no
      // errors.
      if (active) {
        if (word == "IF") {
          holds = Condition(file, number, rest);
        } else {
          const std::string name(FirstWord(rest));
          if (name.empty()) Error(file, number, std::string(written) + " needs a name");
          holds = defines_.count(name) != 0;
          if (word == "IFNDEF") holds = !holds;
        }
      }
      // Under an inactive parent both Active and ParentActive are false, so neither this branch
      // nor its #else can come alive.
      conditions.push_back({number, std::string(written), active && holds, active, active && holds, false});
      return true;
    }
    if (word == "ELSE" || word == "ENDIF") {
      if (conditions.empty()) {
        Error(file, number, std::string(written) + " without #if");
        return true;
      }
      Conditional& c = conditions.back();
      if (word == "ENDIF") {
        conditions.pop_back();
      } else if (c.SawElse) {
        Error(file, number, std::string(written) + " twice");
      } else {
        c.SawElse = true;
        // After "#if 1" Taken is set and the #else is off; after "#if 0" it is on, provided the
        // surrounding code is active.
        c.Active = c.ParentActive && !c.Taken;
        c.Taken = true;
      }
      return true;
    }
    // The rest work with a hash only; ".include" is TASM's other spelling.
    if (!hash && word != "INCLUDE") return false;
    if (word == "DEFINE" || word == "UNDEF" || word == "INCLUDE") {
      if (!active) return true;
      if (word == "INCLUDE") return Include(file, number, rest, stack), true;
      const std::string name(FirstWord(rest));
      if (name.empty() || !IsSymbolStart(name[0])) {
        Error(file, number, std::string(written) + " needs a name");
      } else if (word == "UNDEF") {
        defines_.erase(name);
      } else if (rest.size() > name.size() && rest[name.size()] == '(') {
        // Only a bracket directly after the name means parameters: "#define N (2+1)" has a blank
        // there and is an ordinary value.
        Error(file, number, "#define with parameters is not supported");
      } else {
        // The value may be empty: #ifdef then finds the name, and Expand removes it from operands.
        defines_[name] = std::string(TrimBlanks(rest.substr(name.size())));
      }
      return true;
    }
    // Other words after a hash are faults in active code only; words after a dot have already gone
    // back to Line as ordinary operations.
    if (!active) return true;
    Error(file, number, "unknown directive " + std::string(written));
    return true;
  }

  static std::string_view FirstWord(std::string_view rest) {
    size_t n = 0;
    while (n < rest.size() && IsSymbolChar(rest[n])) ++n;
    return rest.substr(0, n);
  }

  // Evaluates the text after #if, with defines replaced first. The context has no Lookup, so a
  // name left over is unknown, which is reported and counts as false; so does a fault in the
  // expression.
  bool Condition(int file, int number, std::string_view rest) {
    AsmExpressionContext context;
    context.Utf8 = out_.Files[file].Utf8;
    try {
      const std::string text = Expand(rest);
      const AsmValue v = EvaluateExpression(text, context);
      if (!v.Known) {
        Error(file, number, "#if takes numbers and #define names only: '" + v.FirstUnknown + "'");
        return false;
      }
      return v.Value != 0;
    } catch (const AsmFault& f) {
      Error(file, number, f.Text);
      return false;
    }
  }

  void Include(int file, int number, std::string_view rest, std::vector<std::string>& stack) {
    if (rest.size() < 2 || !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>'))) {
      Error(file, number, "#include needs a file name in quotes");
      return;
    }
    const std::string written(rest.substr(1, rest.size() - 2));
    namespace fs = std::filesystem;
    fs::path path(written);
    // Relative to the directory of the including file, not to the working directory.
    if (path.is_relative()) path = fs::path(out_.Files[file].Name).parent_path() / path;
    const std::string name = path.lexically_normal().string();
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    // Loops are found by canonical path, so two spellings of one file compare equal; if the path
    // cannot be resolved, the normalized name has to do.
    const std::string key = ec ? name : canonical.string();
    // Only files still open are compared: including the same file twice in a row is allowed,
    // including it from within itself is not.
    for (const std::string& open : stack) {
      if (open == key) {
        Error(file, number, "#include loop: " + name + " includes itself");
        return;
      }
    }
    // The main file is on the stack too, so the limit of 16 leaves 15 levels of includes.
    if (static_cast<int>(stack.size()) >= MaxIncludeDepth) {
      Error(file, number, "#include nested too deeply");
      return;
    }
    std::string bytes, error;
    if (!options_.ReadFile || !options_.ReadFile(name, bytes, error)) {
      Error(file, number, "cannot read " + name + (error.empty() ? "" : ": " + error));
      return;
    }
    // The sum over all includes, a repeated file counted each time; this bounds input that the
    // depth limit alone would let multiply.
    included_ += bytes.size();
    if (included_ > AsmMaxSourceBytes) {
      Error(file, number, "the included files are too large");
      return;
    }
    stack.push_back(key);
    File(name, bytes, stack);
    stack.pop_back();
  }

  // Replaces #define names in operands, outside quotes.
  std::string Expand(std::string_view text) const {
    std::string s(text);
    if (defines_.empty()) return s;
    // Each round replaces names once, so values that contain other names resolve in turn: with A
    // as B and B as 5, two rounds give 5 and a third finds nothing to change. The limit ends a
    // definition that names itself, such as A as A.
    for (int round = 0; round < 16; ++round) {
      std::string next;
      bool changed = false;
      for (size_t i = 0; i < s.size();) {
        if (s[i] == '"' || s[i] == '\'') {
          const size_t end = SkipQuoted(s, i);
          next.append(s, i, end - i);
          // A name must not begin inside a longer word: the FFh in 0FFh follows a symbol character
          // and is copied as it is.
          i = end;
        } else if (IsSymbolStart(s[i]) && (i == 0 || !IsSymbolChar(s[i - 1]))) {
          size_t end = i;
          while (end < s.size() && IsSymbolChar(s[end])) ++end;
          const auto found = defines_.find(s.substr(i, end - i));
          if (found != defines_.end()) {
            next += found->second;
            changed = true;
          } else {
            next.append(s, i, end - i);
          }
          i = end;
        } else {
          next.push_back(s[i++]);
        }
      }
      // Growth can be fast: with A as A+A the text doubles each round, has 4095 characters after
      // round 11 and is stopped in round 12.
      if (next.size() > MaxExpandedLength) throw AsmFault{"#define names expand too far"};
      s = std::move(next);
      if (!changed) break;
    }
    return s;
  }

  // Splits a line into label, operation and operands. An empty or comment line still gives a
  // statement with its text, and only operands have defines replaced, never the label or the
  // operation.
  void Statement(int file, int number, std::string_view text) {
    AsmStatement s{file, number, std::string(text), {}, {}, {}};
    const std::string_view code = WithoutComment(text);
    size_t i = 0;
    // Records the faulty line without label or operation, so its text is still in the list. It
    // moves `s` away, so the caller must return at once.
    auto fail = [&](const std::string& why) {
      Error(file, number, why);
      s.Op.clear();
      s.Label.clear();
      out_.Statements.push_back(std::move(s));
    };
    // A directive may stand in the first column; anything else there is a label.
    if (!code.empty() && !IsBlank(code[0]) && code[0] != '.') {
      if (!IsSymbolStart(code[0])) return fail("bad label '" + std::string(TrimBlanks(code)) + "'");
      while (i < code.size() && IsSymbolChar(code[i])) ++i;
      s.Label = std::string(code.substr(0, i));
      if (i < code.size() && code[i] == ':') ++i;
      // The colon is optional, but only a blank or "=" may follow the label: "NAME=5" passes,
      // "NAME+5" does not.
      if (i < code.size() && !IsBlank(code[i]) && code[i] != '=')
        return fail("bad label '" + std::string(TrimBlanks(code)) + "'");
    }
    std::string_view rest = TrimBlanks(code.substr(i));
    // An indented label ends in a colon.
    if (s.Label.empty() && !rest.empty() && IsSymbolStart(rest[0])) {
      size_t n = 0;
      while (n < rest.size() && IsSymbolChar(rest[n])) ++n;
      if (n < rest.size() && rest[n] == ':') {
        s.Label = std::string(rest.substr(0, n));
        rest = TrimBlanks(rest.substr(n + 1));
      }
    }
    size_t opEnd = 0;
    if (!rest.empty() && rest[0] == '=') {
      opEnd = 1;
    } else {
      while (opEnd < rest.size() && !IsBlank(rest[opEnd]) && rest[opEnd] != '=') ++opEnd;
    }
    std::string op = Upper(rest.substr(0, opEnd));
    std::string_view operands = TrimBlanks(rest.substr(opEnd));
    // "NAME = 5" and "NAME .equ 5" with the name indented.
    if (s.Label.empty() && !op.empty() && IsSymbolStart(op[0])) {
      std::string_view next = operands;
      size_t n = 0;
      if (!next.empty() && next[0] == '=') {
        n = 1;
      } else {
        while (n < next.size() && !IsBlank(next[n])) ++n;
      }
      const std::string second = Upper(next.substr(0, n));
      if (second == "=" || second == ".EQU" || second == "EQU") {
        // Taken from the text and not from `op`, which is in upper case by now; the label keeps
        // its spelling.
        s.Label = std::string(rest.substr(0, opEnd));
        op = second;
        operands = TrimBlanks(next.substr(n));
      }
    }
    s.Op = std::move(op);
    try {
      s.Operands = Expand(operands);
    } catch (const AsmFault& f) {
      return fail(f.Text);
    }
    out_.Statements.push_back(std::move(s));
  }

  const AsmOptions& options_;
  std::map<std::string, std::string> defines_;
  AsmSource out_;
  size_t included_ = 0;
};

}  // namespace

// Returns a view into the argument, as WithoutComment does, so the text must outlive the result.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view WithoutComment(std::string_view line) {
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ';') return line.substr(0, i);
    // A semicolon inside quotes starts no comment. An apostrophe with fewer than two characters
    // after it cannot open a constant like 'x' and is passed over as a plain character.
    if (line[i] == '"' || (line[i] == '\'' && i + 2 < line.size())) {
      i = SkipQuoted(line, i);
    } else {
      ++i;
    }
  }
  return line;
}

AsmSource ReadAsmSource(const std::string& fileName, std::string_view text, const AsmOptions& options) {
  Reader reader(options);
  std::vector<std::string> stack;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::path(fileName), ec);
  // The main file's key is formed as Include forms its keys, so a file that includes the main one
  // is caught as a loop.
  stack.push_back(ec ? fs::path(fileName).lexically_normal().string() : canonical.string());
  reader.File(fileName, text, stack);
  return reader.Take();
}
