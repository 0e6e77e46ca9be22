// The labels the debugger knows: names of addresses, from an assembled program
// (File / Assemble and run, --asm) or from a symbol file. Plain storage, so
// that the listing, the memory view and the breakpoint commands can look a
// name up without knowing where it came from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DebugSymbol {
  std::string Name;
  uint16_t Address = 0;
};

// Sorted by address, then name.
extern std::vector<DebugSymbol> DebugSymbols;

void SetDebugSymbols(std::vector<DebugSymbol> symbols);
void ClearDebugSymbols();
// Counts every change of the symbols, so views can tell they changed.
extern uint32_t DebugSymbolsGeneration;

// The first name of `address`, or nullptr. Where the program has no label the
// ROM's documented entry points answer (PRINT_CHAR, BLOAD, ...), when the
// ROM in memory holds them.
const DebugSymbol* DebugSymbolAt(uint16_t address);
// The symbol of that name (names are case-sensitive), or nullptr; the ROM's
// entry points as above.
const DebugSymbol* FindDebugSymbol(std::string_view name);

// The text of a symbol file: one "NAME ADDR" a line, ADDR as four hexadecimal
// digits, in the order of DebugSymbols.
std::string DebugSymbolFileText(const std::vector<DebugSymbol>& symbols);
// Reads that text back. Blank lines and lines starting with ';' are skipped;
// false (with the line number in `badLine`) at the first other line that is
// not "NAME ADDR".
bool ParseDebugSymbolFile(std::string_view text, std::vector<DebugSymbol>& symbols, int& badLine);
