// The source lines the debugger knows: which file and line wrote each byte of
// the program in memory, from lvasm's debug information. Plain storage beside
// the labels (uDebugSymbols.h), so views, the address fields and the debug
// adapter can go from an address to its line and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DebugLineRange {
  uint16_t Address = 0;
  uint16_t Length = 0;
  int File = 0;  // into DebugLineMap::Files
  int Line = 0;
};

struct DebugLineMap {
  std::vector<std::string> Files;      // the sources' paths as the assembler read them
  std::vector<DebugLineRange> Ranges;  // sorted by address
};

extern DebugLineMap DebugLines;
// Counts every change, so views can tell the lines changed.
extern uint32_t DebugLinesGeneration;

void SetDebugLines(DebugLineMap lines);
void ClearDebugLines();

// The range that holds `address`, or nullptr.
const DebugLineRange* DebugLineAt(uint16_t address);
// The lowest address written by `line` of the file named `file` (its path, or
// a path ending in it at a folder boundary: "game.asm" names "/src/game.asm");
// nothing when that line wrote no byte.
std::optional<uint16_t> DebugLineAddress(std::string_view file, int line);
// The index of that file in DebugLines.Files, or -1.
int DebugLineFile(std::string_view file);
// The lines of `file` that wrote bytes, in order (where a breakpoint can stand).
std::vector<int> DebugLinesOfFile(int file);
