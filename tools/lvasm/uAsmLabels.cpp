#include "uAsmLabels.h"

#include "debug/uDebugSymbols.h"
#include "uAsmOutput.h"
#include "uAssembler.h"

bool LoadDebugLabels(const std::string& path, std::string& error, size_t& count) {
  std::string text;
  if (!ReadSourceFile(path, text, error)) return false;
  std::vector<DebugSymbol> symbols;
  int badLine = 0;
  if (!ParseDebugSymbolFile(text, symbols, badLine) || symbols.empty()) {
    // Not a symbol file: a source. Its labels are what the assembler found,
    // even where some line did not assemble.
    AsmOptions options;
    options.ReadFile = ReadSourceFile;
    symbols = AsmDebugSymbols(Assemble(path, text, options));
  }
  if (symbols.empty()) {
    error = "no labels found (neither \"NAME ADDR\" lines nor an assembler source with labels)";
    return false;
  }
  count = symbols.size();
  SetDebugSymbols(std::move(symbols));
  return true;
}
