/*
 * Reads an assembler source into a flat list of statements, with includes, conditionals, macros
 * and repeat blocks already worked out. File cuts the text into lines and Feed either adds a line
 * to the block being collected or gives it to Line, which tries Directive and then Statement.
 * Includes go back through File and expansions back through Feed, so both nest. Defines, macros,
 * constants and the label scope are shared by the whole run, while open conditionals and blocks
 * belong to one Context. Reading is a single pass: a macro or a constant for a repeat count must
 * stand above its use.
 */
#include "uAsmSource.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "input/uCodePage1251.h"
#include "uAsmExpression.h"
#include "texts/uTextCatalogue.h"

namespace {

// Compared with the number of open files, the main source among them, so includes can nest 15 deep
// below it.
constexpr int MaxIncludeDepth = 16;
// Checked after each round of #define replacement, where names that double themselves would
// otherwise grow without bound.
constexpr size_t MaxExpandedLength = 4096;
// Macros calling macros, and what expansions may add up to: a macro that
// calls itself stops here instead of filling the memory.
constexpr int MaxMacroDepth = 32;
// Counts every statement pushed, also those that just keep a line's text for the listing.
constexpr size_t MaxStatements = 2000000;
constexpr int64_t MaxRepeats = 65536;

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Skips a quoted text that starts at `at` (the quote); returns the index after it.
size_t SkipQuoted(std::string_view s, size_t at) {
  // A backslash takes the next character with it, so an escaped quote does not end the text.
  // Without a closing quote the result is the length of `s`, which ends the callers' loops.
  const char quote = s[at++];
  while (at < s.size() && s[at] != quote) at += s[at] == '\\' && at + 1 < s.size() ? 2 : 1;
  return at < s.size() ? at + 1 : at;
}

// The words that start and end a macro or a repeat block, with or without a
// dot, as the line's operation (or after the macro's name); "" for any other.
std::string BlockWord(std::string_view text) {
  // Two words are tested because a label or a macro's name may stand first: "L: .rept 4" gives L,
  // then REPT. The closing words count as the first word alone, so "L: ENDM" does not end a block.
  std::string_view code = TrimBlanks(WithoutComment(text));
  auto word = [](std::string_view& rest) {
    size_t n = 0;
    while (n < rest.size() && !IsBlank(rest[n]) && rest[n] != ':') ++n;
    std::string w = Upper(rest.substr(0, n));
    if (n < rest.size() && rest[n] == ':') ++n;
    rest = TrimBlanks(rest.substr(n));
    if (!w.empty() && w[0] == '.') w.erase(0, 1);
    return w;
  };
  const std::string first = word(code);
  if (first == "MACRO" || first == "REPT" || first == "ENDM" || first == "ENDR") return first;
  const std::string second = word(code);
  if (second == "MACRO" || second == "REPT") return second;
  return "";
}

// Directives of the passes and of the reader, so that ".loop" in the first
// column is told from them.
bool IsDirectiveWord(const std::string& upper) {
  // Consulted just for a dotted name in the first column without a colon; with a colon, even
  // ".org:" is a label.
  static const char* const Words[] = {"ORG",   "DB",     "DW",      "DS",    "EQU",   "END",    "BYTE",
                                      "WORD",  "TEXT",   "BLOCK",   "FILL",  "LIST",  "NOLIST", "EJECT",
                                      "PAGE",  "TITLE",  "MODULE",  "INCBIN", "MACRO", "ENDM",  "REPT",
                                      "ENDR",  "INCLUDE", "DEFINE", "UNDEF", "IF",    "IFDEF",  "IFNDEF",
                                      "ELSE",  "ENDIF"};
  for (const char* w : Words)
    if (upper == w) return true;
  return false;
}

// Serves repeat blocks too, which fill in nothing but the body.
struct MacroDefinition {
  std::string Name;  // as written
  std::vector<std::string> Parameters;
  std::vector<std::string> Body;
};

// A macro or a repeat block whose lines are being collected.
struct Block {
  bool IsMacro = false;
  int File = 0;
  int Line = 0;
  int64_t Count = 0;  // a repeat block's
  int Depth = 0;      // blocks opened inside it
  MacroDefinition Definition;
};

// One open IF. Active already includes the state of the enclosing conditionals, so looking at the
// innermost entry is enough to know whether a line counts.
struct Conditional {
  int File;
  int Line;
  std::string Word;  // as written, for the message
  bool Active;       // lines in this branch are assembled
  // Kept from the opening line, so that ELSE inside a skipped region cannot switch lines on.
  bool ParentActive;
  bool Taken;  // a branch of this conditional has been active
  bool SawElse;
};

// What one file, or one expansion, has open.
struct Context {
  // Whatever is opened in a file or an expansion must be closed in the same one; Close reports the
  // rest.
  std::vector<Conditional> Conditions;
  std::optional<Block> Collecting;
};

class Reader {
 public:
  // The options are kept by reference and must outlive the reader. Their defines act as if written
  // above the first line.
  Reader(const AsmOptions& options) : options_(options) {
    for (const auto& [name, value] : options.Defines) defines_[name] = value;
  }

  // Moves the result out, so it is to be called once, after File has returned.
  AsmSource Take() { return std::move(out_); }

  // Reads one file to its end. `stack` holds the paths of the files now open, this one included,
  // and `bytes` must stay alive until the call returns because the lines are views into it.
  void File(const std::string& name, std::string_view bytes, std::vector<std::string>& stack) {
    const int file = static_cast<int>(out_.Files.size());
    AsmSourceFile info{name, false};
    // A byte order mark settles the encoding and is removed, or it would be taken for a label in
    // the first column.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
      bytes.remove_prefix(3);
      info.Utf8 = true;
    } else {
      bool nonAscii = false;
      for (char c : bytes) nonAscii = nonAscii || static_cast<unsigned char>(c) >= 0x80;
      // Without a mark, UTF-8 is assumed when there are bytes from 0x80 up and all of the text is
      // valid UTF-8.
      info.Utf8 = nonAscii && IsValidUtf8(bytes);
    }
    out_.Files.push_back(info);
    Context context;
    int number = 0;
    while (!bytes.empty() && !tooLarge_) {
      const size_t eol = bytes.find('\n');
      std::string_view text = bytes.substr(0, eol);
      // A last line without a line end is still read, and a line end at the very end adds no empty
      // line.
      bytes = eol == std::string_view::npos ? std::string_view() : bytes.substr(eol + 1);
      ++number;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      Feed(file, number, text, context, stack);
    }
    // Reached by index, not through a kept reference: an include in between may have added files
    // and moved the vector.
    out_.Files[file].LineCount = number;
    Close(context);
  }

 private:
  void Error(int file, int line, std::string text) {
    if (!macro_.empty()) text += " (in macro " + macro_ + ")";
    out_.Messages.push_back({out_.Files[file].Name, line, false, std::move(text)});
    ++out_.ErrorCount;
  }

  // An empty list means active, also in the new Context of an include or an expansion, because
  // those are started from active lines alone.
  bool Active(const std::vector<Conditional>& c) const { return c.empty() || c.back().Active; }

  void Push(AsmStatement s) {
    if (out_.Statements.size() >= MaxStatements) {
      // The flag is still off for the first statement over the limit, so the message appears once;
      // afterwards the flag stops the loops in File, Finished and Expand.
      if (!tooLarge_) Error(s.File, s.Line, ::Text(TextId::AsmTooManyLines));
      tooLarge_ = true;
      return;
    }
    s.Macro = macro_;
    out_.Statements.push_back(std::move(s));
  }

  // One line: into the block being collected, or read.
  void Feed(int file, int number, std::string_view text, Context& context, std::vector<std::string>& stack) {
    if (tooLarge_) return;
    if (context.Collecting) {
      // Lines of a block are stored unread: its conditionals, defines and includes take effect
      // when the block is expanded, each time anew.
      Block& b = *context.Collecting;
      const std::string word = BlockWord(text);
      if (word == "MACRO" || word == "REPT") ++b.Depth;
      // Closes the block at depth 0. With REPT, REPT, ENDR, ENDR the second REPT raises the depth
      // to 1, the first ENDR lowers it to 0 and stays in the body, and the last ENDR ends the
      // block.
      if ((word == "ENDM" || word == "ENDR") && b.Depth-- == 0) {
        // The wrong closing word is reported but still closes the block; otherwise the rest of the
        // file would be swallowed.
        if (word != (b.IsMacro ? "ENDM" : "ENDR"))
          Error(file, number, ::Text(b.IsMacro ? TextId::AsmEndmExpected : TextId::AsmEndrExpected, {word}));
        // `b` refers into Collecting, so its content is moved out before the reset destroys it.
        Block done = std::move(b);
        context.Collecting.reset();
        // Block lines are listed when they come from a file, not again while an expansion defines
        // inner blocks. The closing line is pushed before Finished, so it precedes the repeated
        // lines.
        if (expanding_ == 0) Push({file, number, std::string(text), {}, {}, {}, {}, {}});
        Finished(done, stack);
        return;
      }
      b.Definition.Body.emplace_back(text);
      if (expanding_ == 0) Push({file, number, std::string(text), {}, {}, {}, {}, {}});
      return;
    }
    Line(file, number, text, context, stack);
  }

  // Called at the end of a file or an expansion. The messages name the line that opened the block
  // or conditional, and the lines of an unclosed block are dropped.
  void Close(Context& context) {
    if (context.Collecting) {
      const Block& b = *context.Collecting;
      Error(b.File, b.Line, b.IsMacro ? ::Text(TextId::AsmMacroWithoutEndm, {b.Definition.Name}) : ::Text(TextId::AsmReptWithoutEndr));
    }
    for (const Conditional& c : context.Conditions) Error(c.File, c.Line, ::Text(TextId::AsmWithoutEndif, {c.Word}));
  }

  // A macro is stored for later calls; a repeat block is expanded on the spot, as many times as
  // its count says.
  void Finished(Block& b, std::vector<std::string>& stack) {
    if (b.IsMacro) {
      const std::string key = Upper(b.Definition.Name);
      // A second definition is an error, yet it replaces the first. The upper-case key makes calls
      // independent of case.
      if (macros_.count(key)) Error(b.File, b.Line, ::Text(TextId::AsmMacroTwice, {b.Definition.Name}));
      macros_[key] = std::move(b.Definition);
      return;
    }
    // The repeated lines belong to the REPT line.
    for (int64_t i = 0; i < b.Count && !tooLarge_; ++i) Expand(b.File, b.Line, b.Definition, {}, false, stack);
  }

  // A macro's or a repeat block's lines, read as if they stood at file:number.
  void Expand(int file, int number, const MacroDefinition& d, const std::vector<std::string>& arguments,
              bool isMacro, std::vector<std::string>& stack) {
    // Macros and repeat blocks share this limit, since each expansion inside another raises the
    // same counter.
    if (expanding_ >= MaxMacroDepth) {
      Error(file, number, ::Text(TextId::AsmMacrosTooDeep));
      return;
    }
    const std::string savedMacro = macro_, savedScope = scope_;
    if (isMacro) {
      macro_ = d.Name;
      // Each expansion has its own local labels.
      scope_ = d.Name + ".." + std::to_string(++expansions_);
    }
    ++expanding_;
    // A fresh Context keeps an IF in the body from being closed by a line after the call.
    Context context;
    for (const std::string& line : d.Body) {
      if (tooLarge_) break;
      const std::string text = isMacro ? Substitute(line, d.Parameters, arguments) : line;
      Feed(file, number, text, context, stack);
    }
    Close(context);
    --expanding_;
    macro_ = savedMacro;
    // After a macro the caller's scope returns, so its .loop is found again. After a repeat block
    // the last global label inside stays the scope, as if the lines were written out.
    if (isMacro) scope_ = savedScope;
  }

  // Parameters replaced by the arguments, as whole words outside quotes and the comment.
  static std::string Substitute(const std::string& line, const std::vector<std::string>& names,
                                const std::vector<std::string>& values) {
    // One pass over the line: inserted arguments are not searched again, so an argument that
    // contains another parameter's name stays as it is.
    const std::string_view code = WithoutComment(line);
    std::string out;
    for (size_t i = 0; i < code.size();) {
      // An apostrophe opens a quoted text when at least two characters follow it; a stray one near
      // the end is copied like any other character.
      if (code[i] == '"' || (code[i] == '\'' && i + 2 < code.size())) {
        const size_t end = SkipQuoted(code, i);
        out.append(code.substr(i, end - i));
        i = end;
      } else if (IsSymbolStart(code[i]) && (i == 0 || !IsSymbolChar(code[i - 1]))) {
        size_t end = i;
        while (end < code.size() && IsSymbolChar(code[end])) ++end;
        const std::string_view word = code.substr(i, end - i);
        // Names match with their case. A parameter without an argument becomes empty text.
        size_t k = 0;
        while (k < names.size() && names[k] != word) ++k;
        if (k < names.size())
          out += k < values.size() ? values[k] : std::string();
        else
          out.append(word);
        i = end;
      } else {
        out.push_back(code[i++]);
      }
    }
    // `code` is a prefix of `line`, so its length is where the comment starts.
    out.append(line.substr(code.size()));
    return out;
  }

  void Line(int file, int number, std::string_view text, Context& context, std::vector<std::string>& stack) {
    std::vector<Conditional>& conditions = context.Conditions;
    const std::string_view code = TrimBlanks(WithoutComment(text));
    if (!code.empty() && (code[0] == '#' || code[0] == '.')) {
      // The word also ends at a quote or "<", so #include"a.inc" needs no blank.
      size_t end = 1;
      while (end < code.size() && !IsBlank(code[end]) && code[end] != '"' && code[end] != '<') ++end;
      const std::string word = Upper(code.substr(1, end - 1));
      const std::string_view rest = TrimBlanks(code.substr(end));
      // Dotted words that Directive does not know, such as .org or .loop, come back as false and
      // go on to Statement.
      if (Directive(file, number, code.substr(0, end), word, rest, conditions, stack)) {
        // Tested after the directive has changed the state: an IF that fails is not kept, while
        // ELSE and ENDIF are kept whatever the state.
        if (Active(conditions) || word == "ENDIF" || word == "ELSE")
          Push({file, number, std::string(text), {}, {}, {}, {}, {}});
        return;
      }
    }
    if (!Active(conditions)) return;
    Statement(file, number, text, context, stack);
  }

  // Handles a preprocessor line; false when the word is no such directive.
  bool Directive(int file, int number, std::string_view written, const std::string& word,
                 std::string_view rest, std::vector<Conditional>& conditions, std::vector<std::string>& stack) {
    const bool hash = written[0] == '#';
    const bool active = Active(conditions);
    // Pushed in skipped regions too, so that each ENDIF finds its own IF. The condition itself is
    // not evaluated there and causes no messages.
    if (word == "IFDEF" || word == "IFNDEF" || word == "IF") {
      bool holds = false;
      if (active) {
        if (word == "IF") {
          holds = Condition(file, number, rest);
        } else {
          const std::string name(FirstWord(rest));
          if (name.empty()) Error(file, number, ::Text(TextId::AsmNeedsName, {written}));
          holds = defines_.count(name) != 0;
          if (word == "IFNDEF") holds = !holds;
        }
      }
      conditions.push_back({file, number, std::string(written), active && holds, active, active && holds, false});
      return true;
    }
    if (word == "ELSE" || word == "ENDIF") {
      if (conditions.empty()) {
        Error(file, number, ::Text(TextId::AsmWithoutIf, {written}));
        return true;
      }
      Conditional& c = conditions.back();
      if (word == "ENDIF") {
        conditions.pop_back();
      } else if (c.SawElse) {
        Error(file, number, ::Text(TextId::AsmTwice, {written}));
      } else {
        c.SawElse = true;
        // After an IF that failed, Taken is false and ELSE becomes active. If the IF held, or its
        // surroundings are skipped, ELSE stays inactive.
        c.Active = c.ParentActive && !c.Taken;
        c.Taken = true;
      }
      return true;
    }
    // The rest work with a hash only; ".include" is TASM's other spelling.
    if (!hash && word != "INCLUDE") return false;
    if (word == "DEFINE" || word == "UNDEF" || word == "INCLUDE") {
      // In a skipped region the line is consumed without effect.
      if (!active) return true;
      if (word == "INCLUDE") return Include(file, number, rest, stack), true;
      const std::string name(FirstWord(rest));
      if (name.empty() || !IsSymbolStart(name[0])) {
        Error(file, number, ::Text(TextId::AsmNeedsName, {written}));
      } else if (word == "UNDEF") {
        defines_.erase(name);
      } else if (rest.size() > name.size() && rest[name.size()] == '(') {
        // A parenthesis directly behind the name means parameters, which are refused; after a
        // blank it belongs to the value.
        Error(file, number, ::Text(TextId::AsmDefineParameters));
      } else {
        // Stored unexpanded: names in the value are looked up at each use and may be defined
        // later. Without a value the name is still defined, which is enough for IFDEF.
        defines_[name] = std::string(TrimBlanks(rest.substr(name.size())));
      }
      return true;
    }
    if (!active) return true;
    Error(file, number, ::Text(TextId::AsmUnknownDirectiveBare, {written}));
    return true;
  }

  // The leading symbol characters; empty when the text starts with anything else.
  static std::string_view FirstWord(std::string_view rest) {
    size_t n = 0;
    while (n < rest.size() && IsSymbolChar(rest[n])) ++n;
    return rest.substr(0, n);
  }

  // No Lookup is set, so labels and EQU constants have no value here; #define names are replaced
  // before the evaluation. An error counts as a false condition.
  bool Condition(int file, int number, std::string_view rest) {
    AsmExpressionContext context;
    context.Utf8 = out_.Files[file].Utf8;
    try {
      const std::string text = Expand(rest);
      const AsmValue v = EvaluateExpression(text, context);
      if (!v.Known) {
        Error(file, number, ::Text(TextId::AsmIfNumbersOnly, {v.FirstUnknown}));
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
      Error(file, number, ::Text(TextId::AsmIncludeQuotes));
      return;
    }
    const std::string written(rest.substr(1, rest.size() - 2));
    std::string name, bytes, error;
    if (!ReadNamed(file, written, name, bytes, error)) {
      Error(file, number, error.empty() ? ::Text(TextId::AsmCannotRead, {name}) : ::Text(TextId::AsmCannotReadWhy, {name, error}));
      return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // The canonical path makes different spellings of one file equal; the plain name serves where
    // it cannot be found.
    fs::path canonical = fs::weakly_canonical(fs::path(name), ec);
    const std::string key = ec ? name : canonical.string();
    for (const std::string& open : stack) {
      // Compares with open files alone, so the same file may be included twice in a row but not
      // from within itself.
      if (open == key) {
        Error(file, number, ::Text(TextId::AsmIncludeLoop, {name}));
        return;
      }
    }
    if (static_cast<int>(stack.size()) >= MaxIncludeDepth) {
      Error(file, number, ::Text(TextId::AsmIncludeTooDeep));
      return;
    }
    // A running total of included and INCBIN bytes; a file read twice counts twice.
    included_ += bytes.size();
    if (included_ > AsmMaxSourceBytes) {
      Error(file, number, ::Text(TextId::AsmIncludesTooLarge));
      return;
    }
    stack.push_back(key);
    File(name, bytes, stack);
    stack.pop_back();
  }

  // A file named in the source: beside the file that names it, else in the
  // include folders in their order. `name` is the path read (the first one
  // tried when none could be).
  bool ReadNamed(int file, const std::string& written, std::string& name, std::string& bytes, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    const fs::path path(written);
    if (path.is_relative()) {
      // Lines of a macro carry the file of the call, so names in its body are looked up beside
      // that file.
      candidates.push_back(fs::path(out_.Files[file].Name).parent_path() / path);
      for (const std::string& folder : options_.IncludePaths) candidates.push_back(fs::path(folder) / path);
    } else {
      candidates.push_back(path);
    }
    name = candidates[0].lexically_normal().string();
    // `error` stays empty here, and the callers then give the message without a reason.
    if (!options_.ReadFile) return false;
    for (const fs::path& c : candidates) {
      std::string tried = c.lexically_normal().string(), why;
      if (options_.ReadFile(tried, bytes, why)) {
        name = std::move(tried);
        return true;
      }
      // The first reason is kept, because it belongs to the path that `name` reports.
      if (error.empty()) error = why;
    }
    return false;
  }

  // Replaces #define names in operands, outside quotes.
  std::string Expand(std::string_view text) const {
    std::string s(text);
    if (defines_.empty()) return s;
    // With A defined as B and B as 5, the first round gives B, the second 5, and the third changes
    // nothing and ends the loop. A name defined by itself stops after 16 rounds or at the length
    // limit.
    for (int round = 0; round < 16; ++round) {
      std::string next;
      bool changed = false;
      for (size_t i = 0; i < s.size();) {
        if (s[i] == '"' || s[i] == '\'') {
          const size_t end = SkipQuoted(s, i);
          next.append(s, i, end - i);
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
      if (next.size() > MaxExpandedLength) throw AsmFault{::Text(TextId::AsmDefineTooFar)};
      s = std::move(next);
      if (!changed) break;
    }
    return s;
  }

  // ".loop" at the start of `code`, not a directive: the length of the name.
  static size_t LocalLabelLength(std::string_view code, bool firstColumn) {
    // The length includes the dot but not the colon; 0 means no local label. Without a colon the
    // name must stand in the first column, be no directive word and be followed by a blank or the
    // end.
    if (code.size() < 2 || code[0] != '.' || !IsSymbolStart(code[1])) return 0;
    size_t n = 1;
    while (n < code.size() && IsSymbolChar(code[n])) ++n;
    const bool colon = n < code.size() && code[n] == ':';
    if (!colon && (!firstColumn || IsDirectiveWord(Upper(code.substr(1, n - 1))))) return 0;
    if (!colon && n < code.size() && !IsBlank(code[n])) return 0;
    return n;
  }

  // ".loop" as the name it is kept under; empty (with a message) when no global label stands above.
  std::string LocalName(int file, int number, std::string_view written) {
    if (scope_.empty()) {
      Error(file, number, ::Text(TextId::AsmLocalNoGlobal, {written}));
      return {};
    }
    // Under START, .loop is kept as "START.loop", so each global label can have its own .loop.
    std::string name = scope_ + std::string(written);
    if (!out_.LocalNames.count(name)) {
      const size_t macro = scope_.find("..");
      // Maps the kept name to one for messages: ".loop (under 'START')", or ".loop (in macro
      // DELAY)" when the scope holds the ".." of an expansion.
      out_.LocalNames[name] =
          std::string(written) + (macro == std::string::npos ? " (under '" + scope_ + "')"
                                                             : " (in macro " + scope_.substr(0, macro) + ")");
    }
    return name;
  }

  // ".loop" references in operands replaced by their names; false when one has no scope.
  bool ScopeOperands(int file, int number, std::string& operands) {
    if (operands.find('.') == std::string::npos) return true;
    std::string out;
    for (size_t i = 0; i < operands.size();) {
      const char c = operands[i];
      if (c == '"' || (c == '\'' && i + 2 < operands.size())) {
        const size_t end = SkipQuoted(operands, i);
        out.append(operands, i, end - i);
        // A dot behind a symbol character or "$" does not begin a local label and is copied.
        i = end;
      } else if (c == '.' && i + 1 < operands.size() && IsSymbolStart(operands[i + 1]) &&
                 (i == 0 || (!IsSymbolChar(operands[i - 1]) && operands[i - 1] != '$'))) {
        size_t end = i + 1;
        while (end < operands.size() && IsSymbolChar(operands[end])) ++end;
        const std::string name = LocalName(file, number, std::string_view(operands).substr(i, end - i));
        // LocalName has already given the message, so the caller fails with an empty text.
        if (name.empty()) return false;
        out += name;
        i = end;
      } else {
        out.push_back(c);
        ++i;
      }
    }
    operands = std::move(out);
    return true;
  }

  // Takes label, operation and operands from one active line, then handles what the reader must do
  // itself: blocks, macro calls, INCBIN and constants. Anything else is pushed as it stands,
  // without a check of the operation.
  void Statement(int file, int number, std::string_view text, Context& context, std::vector<std::string>& stack) {
    AsmStatement s{file, number, std::string(text), {}, {}, {}, {}, {}};
    const std::string_view code = WithoutComment(text);
    size_t i = 0;
    // Keeps the line but clears its label and operation. The statement is moved away, so each
    // caller returns at once.
    auto fail = [&](const std::string& why) {
      if (!why.empty()) Error(file, number, why);  // empty: already said
      s.Op.clear();
      s.Label.clear();
      Push(std::move(s));
    };
    bool local = false;
    // A directive may stand in the first column; anything else there is a label.
    if (!code.empty() && !IsBlank(code[0]) && code[0] != '.') {
      if (!IsSymbolStart(code[0])) return fail(::Text(TextId::AsmBadLabel, {TrimBlanks(code)}));
      while (i < code.size() && IsSymbolChar(code[i])) ++i;
      s.Label = std::string(code.substr(0, i));
      if (i < code.size() && code[i] == ':') ++i;
      // After the label and its optional colon come a blank, "=" or the end of the line; "A=5"
      // passes, "A+5" is a bad label.
      if (i < code.size() && !IsBlank(code[i]) && code[i] != '=')
        return fail(::Text(TextId::AsmBadLabel, {TrimBlanks(code)}));
    } else if (const size_t n = LocalLabelLength(code, true)) {
      s.Label = std::string(code.substr(0, n));
      local = true;
      // The comparison adds 1 to step over a colon.
      i = n + (n < code.size() && code[n] == ':');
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
    } else if (s.Label.empty()) {
      if (const size_t n = LocalLabelLength(rest, false)) {
        s.Label = std::string(rest.substr(0, n));
        local = true;
        // n + 1 skips a colon that is sure to be there: outside the first column LocalLabelLength
        // accepts no name without one.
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
        // Taken from `rest` because `op` is already upper case and would lose the case of the
        // name. For an indented "X=5" the label becomes X, the operation "=" and the operand 5.
        s.Label = std::string(rest.substr(0, opEnd));
        op = second;
        operands = TrimBlanks(next.substr(n));
      }
    }
    const bool isEqu = op == "=" || op == ".EQU" || op == "EQU";
    // Blocks: the name of a macro stands before MACRO, or after .macro.
    if (op == "MACRO" || op == ".MACRO") {
      if (local) return fail(::Text(TextId::AsmMacroLocal));
      std::string name = s.Label;
      std::vector<std::string_view> parameters = SplitOperands(operands);
      // ".macro DELAY a,b" splits into "DELAY a" and "b"; the name is cut from the first part,
      // which leaves "a" and "b" as parameters.
      if (name.empty() && !parameters.empty()) {
        std::string_view first = parameters[0];
        size_t n = 0;
        while (n < first.size() && IsSymbolChar(first[n])) ++n;
        name = std::string(first.substr(0, n));
        parameters[0] = TrimBlanks(first.substr(n));
        // Nothing left behind the name means that it was not followed by a first parameter.
        if (parameters[0].empty()) parameters.erase(parameters.begin());
      }
      if (name.empty() || !IsSymbolStart(name[0])) return fail(::Text(TextId::AsmNeedsName, {"MACRO"}));
      Block b;
      b.IsMacro = true;
      b.File = file;
      b.Line = number;
      b.Definition.Name = name;
      for (std::string_view p : parameters) {
        // A parameter must be one whole symbol, since Substitute replaces whole words.
        if (p.empty() || !IsSymbolStart(p[0]) || FirstWord(p).size() != p.size())
          return fail(::Text(TextId::AsmBadMacroParameter, {p}));
        b.Definition.Parameters.emplace_back(p);
      }
      // From the next line on, Feed collects until the matching ENDM.
      context.Collecting = std::move(b);
      // Pushed without a label, so the macro's name does not become a symbol of the program.
      if (expanding_ == 0) Push({file, number, std::string(text), {}, {}, {}, {}, {}});
      return;
    }
    // Feed takes the closing words of an open block, so one that gets here has no block to close.
    if (op == "ENDM" || op == ".ENDM" || op == "ENDR" || op == ".ENDR")
      return fail(std::string(op.back() == 'M' ? "ENDM without MACRO" : "ENDR without REPT"));
    if (!s.Label.empty()) {
      if (local) {
        s.Label = LocalName(file, number, s.Label);
        if (s.Label.empty()) return fail("");
      } else if (!isEqu) {
        // A constant does not change the scope: an EQU between START and its .loop leaves .loop
        // under START.
        scope_ = s.Label;
      }
    }
    if (op == "REPT" || op == ".REPT") {
      int64_t count = 0;
      try {
        count = ReaderValue(Expand(operands), "REPT");
      } catch (const AsmFault& f) {
        // After a fault the count stays 0 and the block is still collected, so its ENDR does not
        // cause a second error.
        Error(file, number, f.Text);
      }
      if (count < 0 || count > MaxRepeats) {
        Error(file, number, ::Text(TextId::AsmReptRange, {std::to_string(MaxRepeats), std::to_string(count)}));
        count = 0;
      }
      Block b;
      b.File = file;
      b.Line = number;
      b.Count = count;
      context.Collecting = std::move(b);
      s.Op.clear();
      Push(std::move(s));  // its label
      return;
    }
    // Looked up before the operation is passed on, so a macro named like a mnemonic takes its
    // place.
    if (const auto found = macros_.find(op); found != macros_.end()) {
      std::vector<std::string> arguments;
      std::string expanded;
      try {
        // Defines are replaced before the split, so one whose value holds commas supplies several
        // arguments.
        expanded = Expand(operands);
      } catch (const AsmFault& f) {
        return fail(f.Text);
      }
      for (std::string_view a : SplitOperands(expanded)) arguments.emplace_back(a);
      // Too many arguments are an error; missing ones become empty in Substitute.
      if (arguments.size() > found->second.Parameters.size())
        return fail(::Text(found->second.Parameters.size() == 1 ? TextId::AsmMacroArgument : TextId::AsmMacroArguments,
                           {found->second.Name, std::to_string(found->second.Parameters.size()),
                            std::to_string(arguments.size())}));
      s.Op.clear();
      // Pushed before the expansion, so the label stands in front of the macro's statements.
      Push(std::move(s));  // its label, and its line in the listing
      const MacroDefinition definition = found->second;  // the map may grow while it expands
      Expand(file, number, definition, arguments, true, stack);
      return;
    }
    if (op == "INCBIN" || op == ".INCBIN") {
      const std::vector<std::string_view> items = SplitOperands(operands);
      if (items.empty() || items[0].size() < 2 || items[0].front() != '"' || items[0].back() != '"')
        return fail(::Text(TextId::AsmIncbinQuotes));
      std::string name, error;
      if (!ReadNamed(file, std::string(items[0].substr(1, items[0].size() - 2)), name, s.Data, error))
        return fail(error.empty() ? ::Text(TextId::AsmCannotRead, {name}) : ::Text(TextId::AsmCannotReadWhy, {name, error}));
      included_ += s.Data.size();
      if (included_ > AsmMaxSourceBytes) return fail(::Text(TextId::AsmIncludesTooLarge));
      // The items are views into `operands`, so the pointer difference is the offset of the second
      // one: "a.bin",10,20 leaves 10,20 from offset 8.
      operands = items.size() > 1 ? TrimBlanks(operands.substr(items[1].data() - operands.data())) : "";
      op = ".INCBIN";
    }
    s.Op = std::move(op);
    try {
      s.Operands = Expand(operands);
    } catch (const AsmFault& f) {
      return fail(f.Text);
    }
    // Comes after Expand, so a local label that a #define brings in gets its scope too.
    if (!ScopeOperands(file, number, s.Operands)) return fail("");
    if (isEqu && !s.Label.empty()) {
      // Known at once for REPT counts: constants made of numbers and earlier constants.
      try {
        // With "N EQU 4" above, "REPT N*2" counts 8. A value that needs a label or a later
        // constant throws and is left out here; the statement is pushed all the same.
        constants_[s.Label] = ReaderValue(s.Operands, "");
      } catch (const AsmFault&) {
      }
    }
    Push(std::move(s));
  }

  // A value the reader needs (a REPT count): numbers, #define names and constants above.
  int64_t ReaderValue(const std::string& text, const std::string& what) const {
    AsmExpressionContext c;
    c.Lookup = [this](const std::string& name) -> std::optional<int64_t> {
      const auto found = constants_.find(name);
      if (found == constants_.end()) return std::nullopt;
      return found->second;
    };
    const AsmValue v = EvaluateExpression(text, c);
    if (!v.Known) throw AsmFault{::Text(TextId::AsmCountUnknown, {what, v.FirstUnknown})};
    return v.Value;
  }

  const AsmOptions& options_;
  std::map<std::string, std::string> defines_;
  std::map<std::string, MacroDefinition> macros_;  // by the upper-case name
  std::map<std::string, int64_t> constants_;
  AsmSource out_;
  size_t included_ = 0;
  std::string scope_;  // the global label above, for local labels
  std::string macro_;  // the macro being expanded
  // Number of expansions now open; 0 means that the line comes straight from a file.
  int expanding_ = 0;
  // Counts up for the whole run, so scopes of macro calls are not reused.
  int expansions_ = 0;
  bool tooLarge_ = false;
};

}  // namespace

// Removes spaces and tabs at both ends; the result is a view into the caller's text.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Returns the part before the first semicolon outside quotes, so DB ";" stays whole. The result
// begins where the line begins, which keeps the first column recognisable and lets Substitute find
// the comment again.
std::string_view WithoutComment(std::string_view line) {
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ';') return line.substr(0, i);
    if (line[i] == '"' || (line[i] == '\'' && i + 2 < line.size())) {
      i = SkipQuoted(line, i);
    } else {
      ++i;
    }
  }
  return line;
}

std::vector<std::string_view> SplitOperands(std::string_view s) {
  std::vector<std::string_view> parts;
  // A blank text has no operands, but a comma at the end adds an empty last one, which callers can
  // see.
  if (TrimBlanks(s).empty()) return parts;
  int depth = 0;
  size_t from = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || (c == '\'' && i + 2 < s.size())) {
      const char quote = c;
      // Ends on the closing quote, which the outer loop then steps over.
      for (++i; i < s.size() && s[i] != quote; ++i)
        if (s[i] == '\\') ++i;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Commas in parentheses do not split: "1,(2,3),4" gives 1, (2,3) and 4. With <= an unmatched
    // ")" does not stop the splitting.
    if (c == ',' && depth <= 0) {
      parts.push_back(TrimBlanks(s.substr(from, i - from)));
      from = i + 1;
    }
  }
  parts.push_back(TrimBlanks(s.substr(from)));
  return parts;
}

AsmSource ReadAsmSource(const std::string& fileName, std::string_view text, const AsmOptions& options) {
  Reader reader(options);
  std::vector<std::string> stack;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::path(fileName), ec);
  // The main file is entered as open, with a canonical path as in Include, so a file that includes
  // it back is reported as a loop.
  stack.push_back(ec ? fs::path(fileName).lexically_normal().string() : canonical.string());
  reader.File(fileName, text, stack);
  return reader.Take();
}
