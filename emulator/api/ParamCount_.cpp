/*
 * Derives count, flag and lone file argument from ProgramArguments, which must be filled before
 * RecordCommandLine runs.
 */
#include "ParamCount_.h"

std::vector<std::string> ProgramArguments;
int32_t CommandLineCount = 0;
uint8_t HasCommandLine = 0;
std::string CommandLineFile;

void RecordCommandLine() {
  CommandLineCount = static_cast<int32_t>(ProgramArguments.size());
  HasCommandLine = CommandLineCount > 0 ? 1 : 0;
  // Empty for none and for two or more.
  CommandLineFile = CommandLineCount == 1 ? ProgramArguments[0] : std::string();
}
