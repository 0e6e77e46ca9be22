// Whole-file transfers shared by the file buffers and the general file module.
// A replacing write goes to a temporary file in the target's folder and is
// renamed over the target only once it is complete, so a failed save leaves
// the previous file as it was. Every failure is an IoError with the path.
#pragma once

#include <cstddef>
#include <string>

// Reads at most `limit` bytes from the start of the file into `out`.
// Returns false when the file cannot be opened (missing, no permission, or a
// folder); a read error after a successful open raises IoError.
// `longer` (when given) tells whether the file holds more than `limit` bytes;
// `openError` (when given) receives the system's error number of a failed open.
bool ReadFilePrefix(const std::string& path, void* out, size_t limit, size_t& got,
                    bool* longer = nullptr, int* openError = nullptr);

// Reads the whole file; false when it cannot be opened (as above).
bool ReadWholeFile(const std::string& path, std::string& out);

// Creates or replaces the file with exactly these bytes, atomically.
void ReplaceFile(const std::string& path, const void* data, size_t size);

// Appends these bytes to the file, creating it when it does not exist.
void AppendToFile(const std::string& path, const void* data, size_t size);
