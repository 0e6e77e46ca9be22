/*
 * Stores the program's labels sorted by address and name, and answers lookups from them first,
 * then from the ROM's entry points. Setting or clearing the labels raises the generation counter.
 * The same labels can be written as text and read back, and the reader hands over its result only
 * when the whole text was good.
 */
#include "uDebugSymbols.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/uI8080.h"
#include "core/uRomEntryPoints.h"

std::vector<DebugSymbol> DebugSymbols;
uint32_t DebugSymbolsGeneration = 0;

namespace {
// The ROM's entry points as symbols, in the order of RomEntryPoints(); a
// program's own labels come first, so a program may name a ROM address itself.
const std::vector<DebugSymbol>& RomSymbols() {
  // Built once, on the first call, and not changed afterwards, so pointers into it stay good while
  // the program runs.
  static const std::vector<DebugSymbol> symbols = [] {
    std::vector<DebugSymbol> v;
    for (const RomEntryPoint& e : RomEntryPoints()) v.push_back({e.Name, e.Address});
    return v;
  }();
  return symbols;
}

const DebugSymbol* RomSymbol(const RomEntryPoint* e) {
  // The entry's position in RomEntryPoints() is its index here too, because both lists have the
  // same order. So e must point into that table, not at a copy of an entry.
  return e ? &RomSymbols()[static_cast<size_t>(e - RomEntryPoints().data())] : nullptr;
}

// The name decides between labels of one address, which fixes the one DebugSymbolAt returns: the
// first in character order.
bool Before(const DebugSymbol& a, const DebugSymbol& b) {
  return a.Address != b.Address ? a.Address < b.Address : a.Name < b.Name;
}
}  // namespace

void SetDebugSymbols(std::vector<DebugSymbol> symbols) {
  std::sort(symbols.begin(), symbols.end(), Before);
  DebugSymbols = std::move(symbols);
  ++DebugSymbolsGeneration;
}

void ClearDebugSymbols() {
  DebugSymbols.clear();
  ++DebugSymbolsGeneration;
}

const DebugSymbol* DebugSymbolAt(uint16_t address) {
  // lower_bound lands on the first of several labels with the same address, or on the next higher
  // address, hence the equality test.
  const auto found = std::lower_bound(DebugSymbols.begin(), DebugSymbols.end(), address,
                                      [](const DebugSymbol& s, uint16_t a) { return s.Address < a; });
  if (found != DebugSymbols.end() && found->Address == address) return &*found;
  return RomSymbol(RomEntryAt(address, MainMemory));
}

const DebugSymbol* FindDebugSymbol(std::string_view name) {
  for (const DebugSymbol& s : DebugSymbols)
    if (s.Name == name) return &s;
  return RomSymbol(FindRomEntry(name, MainMemory));
}

std::string DebugSymbolFileText(const std::vector<DebugSymbol>& symbols) {
  std::string text;
  char address[8];
  for (const DebugSymbol& s : symbols) {
    // A blank, four digits, the line feed and the closing zero take 7 of the 8 bytes.
    std::snprintf(address, sizeof address, " %04X\n", s.Address);
    text += s.Name + address;
  }
  return text;
}

bool ParseDebugSymbolFile(std::string_view text, std::vector<DebugSymbol>& symbols, int& badLine) {
  // Filled aside, so a bad line leaves the caller's symbols as they were.
  std::vector<DebugSymbol> read;
  int number = 0;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    ++number;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    if (line.empty() || line[0] == ';') continue;
    const size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) {
      badLine = number;
      return false;
    }
    std::string_view address = line.substr(blank);
    while (!address.empty() && (address.front() == ' ' || address.front() == '\t')) address.remove_prefix(1);
    unsigned value = 0;
    // Four digits at most keep the value within 16 bits. The address is the whole rest of the
    // line, so a third word fails here or at the digit test: in "X 1 2" the blank inside "1 2" is
    // no digit.
    if (address.empty() || address.size() > 4) {
      badLine = number;
      return false;
    }
    for (char c : address) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) {
        badLine = number;
        return false;
      }
      value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
    }
    read.push_back({std::string(line.substr(0, blank)), static_cast<uint16_t>(value)});
  }
  std::sort(read.begin(), read.end(), Before);
  symbols = std::move(read);
  return true;
}
