// Assemble and run: a source file assembled, its tape image loaded as the
// tape loader loads it (the program runs from its run address when the machine
// next runs) and its symbols handed to the debugger. Shared by the window and
// the headless run; Qt-free.
#pragma once

#include <string>
#include <vector>

struct AsmRunOutcome {
  bool Loaded = false;
  std::vector<std::string> Messages;  // "FILE:LINE: ..." lines, warnings too
  int Errors = 0;
};

AsmRunOutcome AssembleAndLoad(const std::string& sourcePath);
