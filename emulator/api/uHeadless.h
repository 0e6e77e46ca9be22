// The program without a window, for scripts and checks: the start, an optional
// paste, a number of frames at full speed, then the screen and what the ROM
// printed are written out. Deterministic: the same arguments give the same files.
// Qt-free: the program vokemu runs it without loading the window library.
#pragma once

#include <string>
#include <vector>

#include "uProgramOptions.h"

// Returns the process exit status.
int RunHeadless(const ProgramOptions& options);

// The program's start up to the window: parses the arguments (program name
// first), answers --help and --version, runs --headless. Returns the exit
// status, or -1 when the window is to start with `options`.
int StartWithoutWindow(const std::vector<std::string>& args, ProgramOptions& options);

// The --paste text as the paste wants it: Windows-1251, Enter as CR. "\r" and
// "\n" (two characters each) and a real newline are Enter, "\\" is one backslash.
std::string HeadlessPasteText(const std::string& argument);
// A --paste-file's bytes (Windows-1251 or UTF-8) with line ends as CR.
std::string HeadlessPasteFileText(const std::string& bytes);
