// Helpers shared by the test programs: data paths, temporary folders, the booted
// machine, whole-machine comparisons and typing into the running ROM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace voktest {

// The shared data folder (real Lvov software, CPU tests): $VOKEMU_SHARED_DIR
// when set, else the folder the build was configured with. A tree without it
// builds and tests; the tests that need it are skipped.
std::string SharedDir();
bool SharedDataPresent();

// Whether the machine has its main ROM image: always where the build compiles
// the images in; otherwise when lvov-v1.rom was found where the program looks
// ($VOKEMU_ROM_DIR first), loaded once before the first test.
bool RomPresent();
// Which file is missing and where it was looked for.
std::string RomAbsence();

// A path below the shared data folder.
std::string SharedPath(const std::string& relative);

// A fresh folder, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string& folder);

// ResetMachine and the ROM's start-up run of 11,000,000 cycles. The booted
// state is computed once and restored afterwards.
void BootMachine();

// ResetMachine with all 48 KB of memory switched in as RAM (port 0xC2 at 0xFF)
// and filled with NOPs.
void NopMachine();

// Everything of the machine that a file can change.
struct MachineCopy {
  std::vector<uint8_t> main, video, ports, keyboard;
  int32_t regs[9];  // A, B, C, D, E, H, L, F, SP
  uint16_t pc;
  bool operator==(const MachineCopy& other) const;
};
MachineCopy CaptureMachine();
// The first difference, for failure messages; empty when equal.
std::string DescribeDifference(const MachineCopy& a, const MachineCopy& b);

// Fills memory, video memory, ports and registers with a reproducible pattern
// that has zero runs, non-zero bytes and ports at 0xFF.
void FillMachinePattern(uint32_t seed);

// What the ROM prints through its output routine while recording is on.
void StartRecordingOutput();
std::string RecordedOutput();
void StopRecordingOutput();

// Types Latin text into the running ROM through the key matrix, key by key,
// waiting for the ROM's echo; '\r' is Enter.
void TypeText(const std::string& text);

// Runs n frames of the default budget.
void RunFrames(int n);

// Holds a key of the matrix for a few frames, then runs on with it released.
void PressKey(uint16_t code, int heldFrames, int framesAfter);

// From the title picture of the game in aerocobra.sav into the game: two
// presses of the space bar, then 100 frames of play.
void StartGameFromTitle();

// The bytes zero-run packed as the snapshots pack them (through buffer 2).
std::string Packed(const std::string& plain);

}  // namespace voktest

// At the start of a test that reads the shared data folder.
#define VOK_SKIP_WITHOUT_SHARED()                                                        \
  if (!::voktest::SharedDataPresent())                                                  \
  GTEST_SKIP() << "needs the shared data folder " << ::voktest::SharedDir()            \
               << " (software/, cpu-tests/), which is absent; set VOKEMU_SHARED_DIR"

// At the start of a test that runs the ROM (or the program, which needs it).
#define VOK_SKIP_WITHOUT_ROM() \
  if (!::voktest::RomPresent()) GTEST_SKIP() << ::voktest::RomAbsence()
