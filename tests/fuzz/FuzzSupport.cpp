/*
 * Keeps the state that fuzz targets reuse from one input to the next: an open input file, a
 * temporary program folder and a copy of the machine after start-up. The file and the folder are
 * made on first use and kept for the life of the process. BootOnce has to run before
 * RestoreBooted, which copies the saved state back without checking that there is one.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "io/uFileIo.h"

namespace fuzz {
namespace {

// Prefers the memory-backed folder, as the files are rewritten for each input; an empty TMPDIR
// counts as unset.
std::string TempBase() {
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

int InputFd = -1;
std::string Input;
std::string Folder;

void RemoveFolder() {
  if (Folder.empty()) return;
  // FTW_DEPTH visits the contents before their folder, since remove fails on a folder that is not
  // empty. FTW_PHYS does not follow links, so nothing outside the folder is deleted.
  nftw(
      Folder.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); },
      16, FTW_DEPTH | FTW_PHYS);
}

struct Machine {
  uint8_t main[MainMemorySize], video[VideoMemorySize], ports[256], keyboard[12];
  int32_t regs[9];
  uint16_t pc;
  int32_t carry;
  uint64_t base;
};
Machine Booted;
bool HaveBooted = false;
// Saving and restoring both go through this order, so regs[i] belongs to the same register in
// each.
int32_t* const Cells[9] = {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF, &RgSP};

}  // namespace

const std::string& InputPath() {
  if (InputFd < 0) {
    std::string pattern = TempBase() + "/vokemu-fuzz-XXXXXX";
    InputFd = mkstemp(pattern.data());
    if (InputFd < 0) std::abort();
    // The data live on while InputFd stays open, and the /proc path opens them again without a
    // name in the folder.
    unlink(pattern.c_str());
    Input = "/proc/self/fd/" + std::to_string(InputFd);
  }
  return Input;
}

void WriteInput(const uint8_t* data, size_t size) {
  InputPath();
  // Emptied first, or a 3-byte input after a 10-byte one would keep 7 old bytes.
  if (ftruncate(InputFd, 0) != 0 || pwrite(InputFd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
}

const std::string& UseTempProgramFolder() {
  if (Folder.empty()) {
    std::string pattern = TempBase() + "/vokemu-fuzz-home-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    Folder = pattern;
    std::atexit(RemoveFolder);
    for (const char* sub : {"/BloadBsave", "/Log", "/AutoSave"}) mkdir((Folder + sub).c_str(), 0755);
  }
  ProgramFolder = Folder + "/";
  return Folder;
}

void BootOnce() {
  if (HaveBooted) return;
  ResetMachine();
  RunCycles(RomStartCycles);
  std::memcpy(Booted.main, MainMemory, sizeof Booted.main);
  std::memcpy(Booted.video, VideoMemory, sizeof Booted.video);
  std::memcpy(Booted.ports, Ports, sizeof Booted.ports);
  std::memcpy(Booted.keyboard, KeyboardLines, sizeof Booted.keyboard);
  for (int i = 0; i < 9; ++i) Booted.regs[i] = *Cells[i];
  Booted.pc = RgPC;
  Booted.carry = CycleAccumulator;
  Booted.base = CycleBase;
  HaveBooted = true;
}

void RestoreBooted() {
  std::memcpy(MainMemory, Booted.main, sizeof Booted.main);
  std::memcpy(VideoMemory, Booted.video, sizeof Booted.video);
  std::memcpy(Ports, Booted.ports, sizeof Booted.ports);
  std::memcpy(KeyboardLines, Booted.keyboard, sizeof Booted.keyboard);
  for (int i = 0; i < 9; ++i) *Cells[i] = Booted.regs[i];
  RgPC = Booted.pc;
  CycleAccumulator = Booted.carry;
  CycleBase = Booted.base;
}

void SkipSyncs() {
  // Reports success without syncing, so callers carry on as after a real fsync.
  FileIoSystem.fsync = [](int) { return 0; };
}

}  // namespace fuzz
