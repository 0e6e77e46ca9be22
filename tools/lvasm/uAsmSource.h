// The assembler's reading of its source: lines split into label, operation and
// operands, with #include, #define/#undef and #if/#ifdef/#ifndef/#else/#endif
// (also written with a dot), macros (NAME MACRO a,b ... ENDM, .macro/.endm),
// repeat blocks (REPT n ... ENDR), INCBIN's file and local labels (".loop",
// scoped to the global label above) done on the way, so the passes see plain
// statements.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "uAssembler.h"

struct AsmSourceFile {
  std::string Name;
  bool Utf8 = false;  // else Windows-1251
  int LineCount = 0;
};

struct AsmStatement {
  int File = 0;
  int Line = 0;
  std::string Text;      // the line as written, for the listing
  std::string Label;     // as written (symbols are case-sensitive)
  std::string Op;        // upper case; empty for a line without one
  std::string Operands;  // without the comment, #define names replaced
  std::string Macro;     // the macro whose expansion this is, for messages
  std::string Data;      // INCBIN: the file's bytes (Operands: offset, length)
};

struct AsmSource {
  std::vector<AsmSourceFile> Files;
  std::vector<AsmStatement> Statements;
  std::vector<AsmMessage> Messages;
  int ErrorCount = 0;
  // The names local labels are kept under, and how the user wrote them:
  // "Start.loop" -> ".loop (under 'Start')".
  std::map<std::string, std::string> LocalNames;
};

AsmSource ReadAsmSource(const std::string& fileName, std::string_view text, const AsmOptions& options);

// The text up to a ';' that stands outside quotes.
std::string_view WithoutComment(std::string_view line);
std::string_view TrimBlanks(std::string_view s);
// Splits at commas outside quotes and parentheses.
std::vector<std::string_view> SplitOperands(std::string_view s);
