// Helpers shared by the test programs: data paths, a booted machine, a record
// of what the ROM prints, and temporary folders on the real filesystem.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace voktest {

// A file under the shared data folder (ROM, software, cpu-tests).
std::string SharedPath(const std::string& relative);

// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// ResetMachine, then the ROM's start-up run of 11,000,000 cycles.
void BootMachine();

// Records every character that reaches the ROM's output routine while alive.
class TtyRecorder {
 public:
  TtyRecorder();
  ~TtyRecorder();
  TtyRecorder(const TtyRecorder&) = delete;
  TtyRecorder& operator=(const TtyRecorder&) = delete;
  const std::string& text() const;
  void clear();
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace voktest
