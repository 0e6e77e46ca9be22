// The command line as the emulator sees it: the process's arguments after the
// program name, with the "--" options already taken out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern std::vector<std::string> ProgramArguments;  // set by the start, native bytes

extern int32_t CommandLineCount;
extern uint8_t HasCommandLine;
extern std::string CommandLineFile;  // the argument when there is exactly one

void RecordCommandLine();
