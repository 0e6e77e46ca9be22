/*
 * Puts the emulated machine into known states for the tests, drives its ROM by keys, and handles
 * the folders and files that the tests use. The machine is global, so the functions that reset,
 * boot, restore or fill it overwrite it in place, while CaptureMachine copies it out for comparing
 * or restoring later. The ROM lookup and the first boot each happen once per process, and their
 * results are reused. Typing sets keys in the matrix and runs cycles until the ROM prints, so it
 * needs a booted machine. Recorded output collects in one global string through a single hook.
 */
#include "vok_test_support.h"
#include "files/uRomFiles.h"
#include "files/uVOKFilesBuffer.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/uBIOS.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"

namespace voktest {

std::string SharedDir() {
  const char* dir = std::getenv("VOKEMU_SHARED_DIR");
  // A variable that is set but empty counts as unset.
  return dir && *dir ? dir : VOKEMU_SHARED_DIR;
}

bool SharedDataPresent() {
  // Both subfolders must be there: a folder holding just one of them counts as absent, and the
  // tests that need it are skipped.
  for (const char* sub : {"/software", "/cpu-tests"}) {
    struct stat st {};
    if (::stat((SharedDir() + sub).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

std::string SharedPath(const std::string& relative) { return SharedDir() + "/" + relative; }

namespace {
struct RomLookup {
  bool present = RomsEmbedded;
  std::string absence;
};
const RomLookup& Roms() {
  // The static local runs the lookup on the first call and keeps its result, a failure included,
  // so changing the environment later in the process has no effect.
  static const RomLookup lookup = [] {
    RomLookup found;
    if (!found.present) {
      std::string error;
      found.present = LoadRomImages(RomFolders(), error);
      if (!found.present)
        found.absence = "needs the ROM image, which this build does not compile in: " + error +
                        "\n(set VOKEMU_ROM_DIR to a folder that holds lvov-v1.rom)";
    }
    return found;
  }();
  return lookup;
}
// Loaded before the first test, so that a test that never asks still runs on it.
struct RomEnvironment : ::testing::Environment {
  void SetUp() override { Roms(); }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. Registration
// happens during static initialisation, before the tests run.
[[maybe_unused]] ::testing::Environment* const RomEnvironmentRegistered =
    ::testing::AddGlobalTestEnvironment(new RomEnvironment);
}  // namespace

bool RomPresent() { return Roms().present; }
std::string RomAbsence() { return Roms().absence; }

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vokemu-files-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // FTW_DEPTH visits a folder's contents before the folder, which must be empty when remove
  // reaches it. FTW_PHYS keeps the walk from following symbolic links, so their targets outside
  // the folder survive.
  nftw(
      path_.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened gives an empty list, the same as an empty folder.
  if (!dir) return names;
  while (const dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// This order is shared by MachineCopy::regs and the names in DescribeDifference; change all three
// together. The program counter is handled apart because it is 16 bits wide, not an int32_t.
int32_t* const Cells[9] = {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF, &RgSP};

struct BootedState {
  bool ready = false;
  MachineCopy machine;
  // Kept beside the copy because MachineCopy does not hold it, so comparing two copies ignores it
  // too.
  int32_t cycleAccumulator = 0;
};
BootedState Booted;

// Copies fixed sizes, so the vectors must be as long as CaptureMachine makes them; a default
// MachineCopy would be read past its end.
void RestoreMachine(const MachineCopy& m) {
  std::memcpy(MainMemory, m.main.data(), MainMemorySize);
  std::memcpy(VideoMemory, m.video.data(), VideoMemorySize);
  std::memcpy(Ports, m.ports.data(), 256);
  std::memcpy(KeyboardLines, m.keyboard.data(), 12);
  for (int i = 0; i < 9; ++i) *Cells[i] = m.regs[i];
  RgPC = m.pc;
}

std::string Recorded;
bool Recording = false;
void RecordChar(uint8_t c) {
  if (Recording) Recorded += static_cast<char>(c);
}

}  // namespace

void NopMachine() {
  ResetMachine();
  Ports[0xC2] = 0xFF;
  // 0xC000 is 49,152 bytes, or 48 KB, and a zero byte is the 8080's NOP. Memory from 0xC000 up
  // stays as ResetMachine left it.
  std::memset(MainMemory, 0, 0xC000);
}

void BootMachine() {
  // The reset comes before a restore as well, since the copy covers just memory, ports, key lines
  // and registers.
  ResetMachine();
  if (!Booted.ready) {
    RunCycles(RomStartCycles);
    Booted.machine = CaptureMachine();
    Booted.cycleAccumulator = CycleAccumulator;
    Booted.ready = true;
    return;
  }
  RestoreMachine(Booted.machine);
  CycleAccumulator = Booted.cycleAccumulator;
}

bool MachineCopy::operator==(const MachineCopy& o) const {
  return main == o.main && video == o.video && ports == o.ports && keyboard == o.keyboard &&
         std::memcmp(regs, o.regs, sizeof regs) == 0 && pc == o.pc;
}

MachineCopy CaptureMachine() {
  MachineCopy m;
  m.main.assign(MainMemory, MainMemory + MainMemorySize);
  m.video.assign(VideoMemory, VideoMemory + VideoMemorySize);
  m.ports.assign(Ports, Ports + 256);
  m.keyboard.assign(KeyboardLines, KeyboardLines + 12);
  for (int i = 0; i < 9; ++i) m.regs[i] = *Cells[i];
  m.pc = RgPC;
  return m;
}

std::string DescribeDifference(const MachineCopy& a, const MachineCopy& b) {
  char text[96];
  // Leaves its message in `text` and tells whether it found a difference. It indexes y by the
  // length of x, so both copies must have equal sizes, as CaptureMachine gives them.
  const auto first = [&](const char* what, const std::vector<uint8_t>& x,
                         const std::vector<uint8_t>& y) -> bool {
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i] != y[i]) {
        std::snprintf(text, sizeof text, "%s[0x%zX]: %02X vs %02X", what, i, x[i], y[i]);
        return true;
      }
    return false;
  };
  if (first("MainMemory", a.main, b.main) || first("VideoMemory", a.video, b.video) ||
      first("Ports", a.ports, b.ports) || first("KeyboardLines", a.keyboard, b.keyboard))
    return text;
  static const char* const names[9] = {"A", "B", "C", "D", "E", "H", "L", "F", "SP"};
  for (int i = 0; i < 9; ++i)
    if (a.regs[i] != b.regs[i]) {
      std::snprintf(text, sizeof text, "Rg%s: %X vs %X", names[i], a.regs[i], b.regs[i]);
      return text;
    }
  if (a.pc != b.pc) {
    std::snprintf(text, sizeof text, "RgPC: %04X vs %04X", a.pc, b.pc);
    return text;
  }
  return "";
}

// The order of the calls to next() decides the pattern: moving or adding one changes what a seed
// produces. KeyboardLines are left alone.
void FillMachinePattern(uint32_t seed) {
  // Xorshift cannot leave zero, so the + 1 lets seed 0 work: it starts at x = 1, and next() first
  // returns 270369.
  uint32_t x = seed * 2654435761u + 1;
  const auto next = [&x]() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  // Stretches of zeros between stretches of random bytes, as real memory has.
  const auto fill = [&](uint8_t* p, size_t n) {
    for (size_t i = 0; i < n;) {
      // With seed 0 the first stretch is 1 + 270369 % 700 = 170 bytes; the next value, 67634689,
      // is odd, so these bytes are random rather than zero.
      const size_t stretch = 1 + next() % 700;
      const bool zeros = next() % 2 == 0;
      for (size_t k = 0; k < stretch && i < n; ++k, ++i)
        p[i] = zeros ? 0 : static_cast<uint8_t>(next());
    }
  };
  fill(MainMemory, RomBase);  // the ROM copy stays
  fill(VideoMemory, VideoMemorySize);
  // Ports 0, 5, ... 255 get random values and the others 0xFF. Port 0xC2 is 194, no multiple of 5,
  // so it holds 0xFF as in NopMachine.
  for (int i = 0; i < 256; ++i) Ports[i] = (i % 5 == 0) ? static_cast<uint8_t>(next()) : 0xFF;
  RgA = next() & 0xFF;
  RgB = next() & 0xFF;
  RgC = next() & 0xFF;
  RgD = next() & 0xFF;
  RgE = next() & 0xFF;
  RgH = next() & 0xFF;
  RgL = next() & 0xFF;
  RgF = next() & 0xFF;
  RgSP = next() & 0xFFFF;
  RgPC = static_cast<uint16_t>(next());
}

void StartRecordingOutput() {
  // Positions taken from the earlier output are void after this.
  Recorded.clear();
  Recording = true;
  CoreHooks.TtyLogChar = RecordChar;
}
std::string RecordedOutput() { return Recorded; }
// The text stays readable through RecordedOutput until the next start.
void StopRecordingOutput() {
  Recording = false;
  CoreHooks.TtyLogChar = nullptr;
}

namespace {

constexpr uint16_t ShiftKey = 0x70FF;
constexpr uint16_t LatinKey = 0x35FF;
constexpr uint16_t EnterKey = 0x13FF;

// Two characters may share a key: ';' and '+' are both 0x60FF and differ only in the shift.
struct KeyFor {
  char ch;
  uint16_t code;
  bool shift;
};

// The computer's keys for the characters that the tests type.
const KeyFor Keys[] = {
    {'\r', EnterKey, false}, {' ', 0x30FF, false}, {'-', 0x05FF, false}, {'.', 0x24FF, false},
    {'/', 0x36FF, false},    {';', 0x60FF, false}, {'0', 0x06FF, false}, {'1', 0x47FF, false},
    {'2', 0x46FF, false},    {'3', 0x45FF, false}, {'4', 0x44FF, false}, {'5', 0x43FF, false},
    {'6', 0x00FF, false},    {'7', 0x01FF, false}, {'8', 0x02FF, false}, {'9', 0x07FF, false},
    {'A', 0x64FF, false},    {'B', 0x31FF, false}, {'C', 0x57FF, false}, {'D', 0x27FF, false},
    {'E', 0x54FF, false},    {'F', 0x67FF, false}, {'G', 0x10FF, false}, {'H', 0x16FF, false},
    {'I', 0x75FF, false},    {'J', 0x52FF, false}, {'K', 0x55FF, false}, {'L', 0x22FF, false},
    {'M', 0x76FF, false},    {'N', 0x53FF, false}, {'O', 0x21FF, false}, {'P', 0x63FF, false},
    {'Q', 0x71FF, false},    {'R', 0x20FF, false}, {'S', 0x77FF, false}, {'T', 0x74FF, false},
    {'U', 0x56FF, false},    {'V', 0x26FF, false}, {'W', 0x65FF, false}, {'X', 0x73FF, false},
    {'Y', 0x66FF, false},    {'Z', 0x17FF, false}, {',', 0x37FF, false}, {':', 0x15FF, false},
    {'+', 0x60FF, true},     {'"', 0x46FF, true},  {'(', 0x02FF, true},  {')', 0x07FF, true},
    {'=', 0x05FF, true},     {'*', 0x15FF, true},  {'>', 0x24FF, true},  {'&', 0x00FF, true},
};

void WaitForEcho() {
  const uint64_t before = RomOutputCount;
  // Gives up quietly after 700 * 10,000 = 7,000,000 cycles, so a key that prints nothing cannot
  // hang a test.
  for (int step = 0; step < 700 && RomOutputCount == before; ++step) RunCycles(10000);
}

void TypeKey(uint16_t code, bool shift) {
  if (shift) {
    SetMatrixKey(ShiftKey, 1);
    // Shift goes down first and gets time to be seen, so that the key after it is read as shifted.
    RunCycles(32000);
  }
  SetMatrixKey(code, 1);
  WaitForEcho();
  // Enter waits for a second advance of the output count before the key is released.
  if (code == EnterKey) WaitForEcho();
  SetMatrixKey(code, 0);
  if (shift) SetMatrixKey(ShiftKey, 0);
  // The ROM needs time to see the key up, or a doubled letter could pass for one long press.
  RunCycles(20000);
}

}  // namespace

void TypeText(const std::string& text) {
  // These presses take 4 * 200,000 = 800,000 cycles in every call, before the first character.
  for (int i = 0; i < 2; ++i) {
    SetMatrixKey(LatinKey, 1);
    RunCycles(200000);
    SetMatrixKey(LatinKey, 0);
    RunCycles(200000);
  }
  for (char c : text) {
    const KeyFor* key = nullptr;
    for (const KeyFor& k : Keys)
      if (k.ch == c) key = &k;
    // Lower-case letters and '\n' have no entry and end up here; the characters before them have
    // already been typed.
    if (!key) throw std::invalid_argument(std::string("no key for '") + c + "'");
    TypeKey(key->code, key->shift);
  }
}

void RunFrames(int n) {
  for (int i = 0; i < n; ++i) RunCycles(68500);
}

void PressKey(uint16_t code, int heldFrames, int framesAfter) {
  SetMatrixKey(code, 1);
  RunFrames(heldFrames);
  SetMatrixKey(code, 0);
  RunFrames(framesAfter);
}

void StartGameFromTitle() {
  constexpr uint16_t Space = 0x30FF;
  PressKey(Space, 5, 45);
  PressKey(Space, 5, 100);
}

std::string Packed(const std::string& plain) {
  PackedSelect(2);
  for (char c : plain) PackedWriteByte(static_cast<uint8_t>(c));
  // Flush before copying: only the end of the input shows that a last run of zeros is complete.
  // The reset comes after the copy because the bytes are still in the buffer.
  PackedFlush();
  std::string out(reinterpret_cast<char*>(FileBuffer[2]), Position[2]);
  BufferReset(2);
  return out;
}

}  // namespace voktest
