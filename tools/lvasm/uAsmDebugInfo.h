// lvasm's debug information: every symbol with its value and every emitted
// byte range with its source file and line, as one JSON document:
//   {"format": "lvasm-debug", "version": 1,
//    "files": ["/src/game.asm", ...],
//    "symbols": [{"name": "Start", "address": 32768, "label": true}, ...],
//    "lines": [{"address": 32768, "length": 3, "file": 0, "line": 12}, ...]}
// Addresses are numbers; "label" is false for .equ / "=" values; "file"
// indexes "files". The emulator reads it beside a .lvt (NAME.debug.json),
// after "Assemble and run..." and through File / Load labels.
#pragma once

#include <string>
#include <vector>

#include "debug/uDebugLines.h"
#include "debug/uDebugSymbols.h"
#include "uAssembler.h"

// The document for an assembled program; `files` are the paths to record in
// place of AsmResult::Files (absolute ones, say), or empty to keep those.
std::string AsmDebugInfoText(const AsmResult& result, const std::vector<std::string>& files = {});

// The line map of an assembled program, for the debugger.
DebugLineMap AsmDebugLines(const AsmResult& result);

// Reads the document back; false with the reason when it is not one.
bool ParseAsmDebugInfo(const std::string& text, std::vector<DebugSymbol>& symbols, DebugLineMap& lines,
                       std::string& error);

// Where the debug information of a program file lies: beside it, NAME.debug.json.
std::string DebugInfoPathFor(const std::string& programPath);
