// File access of the command-line tools, in the error numbers their messages
// show: over the emulator's own bounded read and replacing write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "texts/uTextCatalogue.h"

// True when path can be opened for reading and writing (nothing is created).
bool CanOpenForReadWrite(const std::string& path);

// Reads at most limit bytes. Returns 0 or the errno of the failure;
// openFailed tells whether it was the opening that failed (a folder cannot
// be opened as a file).
int ReadFileHead(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                 bool& openFailed);

// Writes the bytes to a temporary file in the target's folder and renames it
// over the target. Returns 0 or the errno of the failure; the target is then
// unchanged.
int WriteFileReplacing(const std::string& path, const void* data, size_t size);

// Writes a failure message (UTF-8) to standard error; returns the exit status 1.
int Fail(const std::string& message);

// The text `what` (ToolOpenFailed, ToolReadFailed, ToolWriteFailed) for the
// file and the errno: its arguments are the name, the number and the reason.
std::string IoFailure(TextId what, const std::string& name, int error);

// The options every tool takes: -h/--help prints `usage`, -V/--version the
// version, and the program ends with status 0; --original-texts gives the
// messages as the original program wrote them; an unknown option prints one
// line and a hint on standard error, status 2. Returns -1 to go on, with the
// other arguments in `files`, or the status to end with.
// With `force` given, -f/--force is taken too and sets it.
int ParseToolArguments(int argc, char** argv, const char* program, const std::string& usage,
                       std::vector<std::string>& files, bool* force = nullptr,
                       bool* romNames = nullptr);
