// Assemble and run: a source file assembled, its tape image loaded as the
// tape loader loads it (the program runs from its run address when the machine
// next runs) and its symbols handed to the debugger. Shared by the window and
// the headless run; Qt-free.
#pragma once

#include <string>
#include <vector>

#include "debug/uDebugLines.h"
#include "debug/uDebugSymbols.h"

struct AsmRunOutcome {
  bool Loaded = false;
  std::vector<std::string> Messages;  // "FILE:LINE: ..." lines, warnings too
  int Errors = 0;
};

AsmRunOutcome AssembleAndLoad(const std::string& sourcePath, const std::vector<std::string>& includePaths = {});

// Labels for the debugger from a file: a symbol file of lvasm -s ("NAME ADDR"
// lines), or else a source (a tapedasm listing, say) whose symbols are taken
// by assembling it. False with the reason when it is neither.
// lvasm's debug information is a third kind: its source lines are handed to
// the debugger at once (uDebugLines.h).
bool ReadDebugLabels(const std::string& path, std::vector<DebugSymbol>& labels, std::string& error);

// After a program file was loaded: its debug information (NAME.debug.json)
// or its symbol file (NAME.sym) beside it, when there is one, handed to the
// debugger. The number of labels taken, -1 when there was none to read.
int LoadDebugInfoBeside(const std::string& programPath);
