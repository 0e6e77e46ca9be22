// The fast loop against the single step: random machines run through RunCycles
// both ways (SlowPathWanted off and on) must end in exactly the same state, with
// the same trap calls seen in the same machine state and the same speaker
// events stamped with the same emulated time; with the Real machine's RAM wait
// states too (the loop folds them into each opcode, the single step counts
// them from the decoded instruction).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uI8080Fast.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"

namespace {

// Everything an instruction, a driver or a trap can change.
struct FullState {
  int32_t regs[9];
  uint16_t pc;
  uint8_t opBytes[3];
  int32_t instrCycles, cycleAccumulator;
  uint64_t instrCounter, cycleBase, romOutputCount;
  uint8_t intrBlbs, ramWaitsOn;
  int32_t waitTenths;
  std::vector<uint8_t> main, video, ports, keyboard;
  std::vector<SpeakerEvent> speaker;
  uint8_t speakerLevel;

  static FullState Capture() {
    FullState s;
    int32_t* const r[9] = {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF, &RgSP};
    for (int i = 0; i < 9; ++i) s.regs[i] = *r[i];
    s.pc = RgPC;
    s.opBytes[0] = OpCode;
    s.opBytes[1] = OpByte2;
    s.opBytes[2] = OpByte3;
    s.instrCycles = InstrCycles;
    s.cycleAccumulator = CycleAccumulator;
    s.instrCounter = InstrCounter;
    s.cycleBase = CycleBase;
    s.romOutputCount = RomOutputCount;
    s.intrBlbs = IntrBLBSEnabled;
    s.ramWaitsOn = RamWaitsOn;
    s.waitTenths = RamWaitTenthsCarried;
    s.main.assign(MainMemory, MainMemory + MainMemorySize);
    s.video.assign(VideoMemory, VideoMemory + VideoMemorySize);
    s.ports.assign(Ports, Ports + 256);
    s.keyboard.assign(KeyboardLines, KeyboardLines + 12);
    s.speaker.assign(SpeakerEvents, SpeakerEvents + SpeakerEventCount);
    s.speakerLevel = SpeakerLevel;
    return s;
  }

  void Restore() const {
    int32_t* const r[9] = {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF, &RgSP};
    for (int i = 0; i < 9; ++i) *r[i] = regs[i];
    RgPC = pc;
    OpCode = opBytes[0];
    OpByte2 = opBytes[1];
    OpByte3 = opBytes[2];
    InstrCycles = instrCycles;
    CycleAccumulator = cycleAccumulator;
    InstrCounter = instrCounter;
    CycleBase = cycleBase;
    RomOutputCount = romOutputCount;
    IntrBLBSEnabled = intrBlbs;
    RamWaitsOn = ramWaitsOn;
    RamWaitTenthsCarried = waitTenths;
    std::memcpy(MainMemory, main.data(), MainMemorySize);
    std::memcpy(VideoMemory, video.data(), VideoMemorySize);
    std::memcpy(Ports, ports.data(), 256);
    std::memcpy(KeyboardLines, keyboard.data(), 12);
    SpeakerEventCount = static_cast<uint32_t>(speaker.size());
    if (!speaker.empty())
      std::memcpy(SpeakerEvents, speaker.data(), speaker.size() * sizeof(SpeakerEvent));
    SpeakerLevel = speakerLevel;
  }
};

std::string Difference(const FullState& a, const FullState& b) {
  const char* const names[9] = {"A", "B", "C", "D", "E", "H", "L", "F", "SP"};
  for (int i = 0; i < 9; ++i)
    if (a.regs[i] != b.regs[i]) return std::string("register ") + names[i];
  if (a.pc != b.pc) return "PC";
  if (std::memcmp(a.opBytes, b.opBytes, 3) != 0) return "prefetched bytes";
  if (a.instrCycles != b.instrCycles) return "InstrCycles";
  if (a.cycleAccumulator != b.cycleAccumulator) return "CycleAccumulator";
  if (a.instrCounter != b.instrCounter) return "InstrCounter";
  if (a.cycleBase != b.cycleBase) return "CycleBase";
  if (a.romOutputCount != b.romOutputCount) return "RomOutputCount";
  if (a.waitTenths != b.waitTenths) return "RamWaitTenthsCarried";
  if (a.main != b.main) return "MainMemory";
  if (a.video != b.video) return "VideoMemory";
  if (a.ports != b.ports) return "Ports";
  if (a.keyboard != b.keyboard) return "KeyboardLines";
  if (a.speaker.size() != b.speaker.size()) return "number of speaker events";
  for (size_t i = 0; i < a.speaker.size(); ++i)
    if (a.speaker[i].Cycle != b.speaker[i].Cycle || a.speaker[i].Level != b.speaker[i].Level)
      return "speaker event " + std::to_string(i);
  if (a.speakerLevel != b.speakerLevel) return "SpeakerLevel";
  return "";
}

// What a trap action saw: where, when, and a digest of the registers.
std::vector<uint64_t> TrapLog;

void LogTrap(uint64_t kind) {
  uint64_t digest = kind;
  for (int32_t r : {RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP}) digest = digest * 1000003 + r;
  TrapLog.push_back(digest);
  TrapLog.push_back(RgPC);
  TrapLog.push_back(EmulatedCycles());
  TrapLog.push_back(InstrCounter);
  TrapLog.push_back(static_cast<uint64_t>(InstrCycles) << 24 | OpCode << 16 | OpByte2 << 8 | OpByte3);
}

// Trap actions that change the machine as the tape interception does: the save
// trap moves PC on and flips the memory map, the load trap resumes the ROM
// through RunRomUntil (a run inside the run) and writes memory.
void OnTty(uint8_t c) { LogTrap(1000 + c); }
void OnBsave() {
  LogTrap(1);
  RgPC = static_cast<uint16_t>(RgPC + 3);
  Ports[0xC2] ^= 0x02;
  RgB = (RgB + 1) & 0xFF;
}
void OnBload() {
  LogTrap(2);
  WriteMemory(static_cast<uint16_t>(RgH * 256 + RgL), static_cast<uint8_t>(RgA));
  // A small routine in RAM that both maps show: it switches the map twice and
  // loops C times before it arrives.
  const uint8_t routine[] = {0x3E, 0xFD, 0xD3, 0xC2, 0x04, 0x3E, 0xFF, 0xD3,
                             0xC2, 0x0D, 0xC2, 0x09, 0x90, 0x00};
  std::memcpy(MainMemory + 0x9000, routine, sizeof routine);
  const bool arrived = RunRomUntil(0x9000, 0x900D);
  TrapLog.push_back(arrived);
  LogTrap(3);
}

struct Budgets {
  std::vector<int32_t> budgets;
};

// Runs the budgets one way and returns the end state; the trap log is filled.
FullState RunWay(const FullState& start, const Budgets& run, bool singleStep) {
  start.Restore();
  TrapLog.clear();
  SlowPathWanted = singleStep ? 1 : 0;
  for (int32_t b : run.budgets) RunCycles(b);
  SlowPathWanted = 0;
  return FullState::Capture();
}

class FastPath : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CoreHooks;
    CoreHooks.TtyLogChar = OnTty;
    CoreHooks.InterceptBsave = OnBsave;
    CoreHooks.InterceptBload = OnBload;
  }
  void TearDown() override {
    CoreHooks = saved_;
    SlowPathWanted = 0;
    StopBeforeInstruction = nullptr;
    IntrBLBSEnabled = 0;
    RamWaitsOn = 0;
    RamWaitTenthsCarried = 0;
  }

  // Runs both ways and compares; returns the instructions executed.
  uint64_t Compare(const Budgets& run, const std::string& what) {
    const FullState start = FullState::Capture();
    const FullState fast = RunWay(start, run, false);
    const std::vector<uint64_t> fastTraps = TrapLog;
    const FullState reference = RunWay(start, run, true);
    EXPECT_EQ(Difference(fast, reference), "") << what;
    EXPECT_EQ(fastTraps == TrapLog, true) << what << ": trap calls differ";
    return reference.instrCounter - start.instrCounter;
  }

 private:
  CoreHookTable saved_;
};

// PCs worth starting at: the ends of main memory, the borders of the video
// window and of the ROM, the trap addresses and just before them.
const uint16_t EdgePcs[] = {0xFFFF, 0xFFFE, 0xFFFD, 0xFFFC, 0x3FFF, 0x3FFE, 0x4000,
                            0x7FFE, 0x7FFF, 0x8000, 0xBFFE, 0xBFFF, 0xC000, 0xDD31,
                            0xDD94, 0xDF68, 0xDD2E, 0xDD91, 0xDF65, 0x0000};

TEST_F(FastPath, RandomMachinesEndExactlyAsTheSingleStepLeavesThem) {
  std::mt19937 rng(80801);
  auto byte = [&rng] { return static_cast<uint8_t>(rng()); };
  uint64_t instructions = 0;
  int cases = 0;
  for (; cases < 3000; ++cases) {
    ResetMachine();
    ClearSpeakerEvents();
    for (auto& b : MainMemory) b = byte();
    for (auto& b : VideoMemory) b = byte();
    for (auto& b : KeyboardLines) b = byte();
    // Programs that switch the map, sound the speaker and jump into the traps.
    for (int i = 0; i < 400; ++i) {
      const uint16_t at = static_cast<uint16_t>(rng());
      const uint8_t snippets[][5] = {
          {0x3E, byte(), 0xD3, 0xC2, 0x00},                   // MVI A,n; OUT C2
          {0xD3, static_cast<uint8_t>(0xC0 | (rng() & 3)), 0x3C, 0x00, 0x00},  // OUT C0..C3
          {0xDB, byte(), 0x00, 0x00, 0x00},                   // IN n
          {0xC3, 0x31, 0xDD, 0x00, 0x00},                     // JMP 0DD31
          {0xCD, 0x94, 0xDD, 0x00, 0x00},                     // CALL 0DD94
          {0xC3, 0x68, 0xDF, 0x00, 0x00},                     // JMP 0DF68
      };
      const auto& snippet = snippets[rng() % 6];
      for (int k = 0; k < 5; ++k) MainMemory[static_cast<uint16_t>(at + k)] = snippet[k];
    }
    for (auto& b : Ports) b = (rng() % 4 == 0) ? byte() : 0xFF;
    Ports[0xC2] = byte();  // either map
    for (int32_t* r : {&RgA, &RgB, &RgC, &RgD, &RgE, &RgH, &RgL, &RgF}) *r = byte();
    RgSP = static_cast<int32_t>(rng() & 0xFFFF);
    RgPC = (cases % 3 == 0) ? EdgePcs[rng() % std::size(EdgePcs)] : static_cast<uint16_t>(rng());
    CycleAccumulator = static_cast<int32_t>(rng() % 40) - 20;
    IntrBLBSEnabled = rng() & 1;
    RamWaitsOn = cases % 2;  // the Real machine
    RamWaitTenthsCarried = static_cast<int32_t>(rng() % 10);

    Budgets run;
    int32_t total = 0;
    while (total < 12000) {
      // Tiny budgets end in the middle of instructions; zero and negative ones run nothing.
      const int32_t b = (rng() % 4 == 0) ? static_cast<int32_t>(rng() % 24) - 3
                                         : static_cast<int32_t>(rng() % 3000);
      run.budgets.push_back(b);
      total += b > 0 ? b : 1;
    }
    instructions += Compare(run, "case " + std::to_string(cases));
    if (HasFailure()) break;
  }
  EXPECT_GT(instructions, static_cast<uint64_t>(cases) * 1000);
}

// The real ROM starting, printing, switching maps to draw, and reading keys.
TEST_F(FastPath, RomStartAndTypingEndAsTheSingleStepLeavesThem) {
  std::mt19937 rng(1512);
  for (int rom = 1; rom <= 3; ++rom) {
    ResetMachine();
    ClearSpeakerEvents();
    CopyRom(rom);
    RgPC = RomBase;
    IntrBLBSEnabled = 1;
    RamWaitsOn = rom == 3 ? 1 : 0;  // the Real machine
    Budgets start;
    for (int i = 0; i < 160; ++i) start.budgets.push_back(68500);
    // A budget the fast loop takes in pieces, counting instructions across them.
    if (rom == 1) start.budgets.push_back(i8080::kMaxLoopBudget * 3 / 2 + 17);
    Compare(start, "start of ROM " + std::to_string(rom));  // leaves the machine at the end
    for (int key = 0; key < 6; ++key) {
      SetMatrixKey(static_cast<uint16_t>((rng() % 8) << 12 | (rng() % 8) << 8 | 0xFF), 1);
      Budgets typing;
      for (int i = 0; i < 8; ++i) typing.budgets.push_back(static_cast<int32_t>(rng() % 70000));
      Compare(typing, "ROM " + std::to_string(rom) + " key " + std::to_string(key));
      for (auto& line : KeyboardLines) line = 0;
    }
  }
}

// The Real machine's wait states of every opcode, one instruction at a time,
// with its code, its operand, the pairs and the stack on either side of the
// ROM's border (a taken and a not taken condition, either memory map).
TEST_F(FastPath, EveryOpcodeWaitsAsTheSingleStepCountsIt) {
  const uint16_t pcs[] = {0x2000, 0xBFFD, 0xBFFE, 0xBFFF, 0xE000, 0xFFFE, 0xFFFF};
  const uint16_t addresses[] = {0x3000, 0xBFFF, 0xC000, 0xFFFF, 0x0000, 0xBFFE, 0x0001};
  std::mt19937 rng(4711);
  auto pick = [&rng](const auto& table) { return table[rng() % std::size(table)]; };
  ResetMachine();
  ClearSpeakerEvents();
  for (auto& b : MainMemory) b = 0x00;
  for (int op = 0; op < 256; ++op) {
    for (int c = 0; c < 24; ++c) {
      Ports[0xC2] = c % 3 == 0 ? 0xFD : 0xFF;
      RamWaitsOn = 1;
      RamWaitTenthsCarried = static_cast<int32_t>(rng() % 10);
      RgPC = pick(pcs);
      const uint16_t operand = pick(addresses);
      MainMemory[RgPC] = static_cast<uint8_t>(op);
      MainMemory[static_cast<uint16_t>(RgPC + 1)] = static_cast<uint8_t>(operand);
      MainMemory[static_cast<uint16_t>(RgPC + 2)] = static_cast<uint8_t>(operand >> 8);
      const uint16_t bc = pick(addresses), de = pick(addresses), hl = pick(addresses);
      RgB = bc >> 8; RgC = bc & 0xFF; RgD = de >> 8; RgE = de & 0xFF; RgH = hl >> 8; RgL = hl & 0xFF;
      RgSP = static_cast<uint16_t>(pick(addresses) + 2 * (rng() % 2));
      RgF = c % 2 ? 0xD7 : 0x02;  // every condition one way, then the other
      CycleAccumulator = 0;
      // One instruction, then a frame end in the middle of the next ones.
      Compare(Budgets{{1, static_cast<int32_t>(rng() % 30)}},
              "opcode " + std::to_string(op) + " case " + std::to_string(c));
      if (HasFailure()) return;
    }
  }
}

// An instruction that wraps past FFFF reads its operands from 0000 on, also
// right after the program or the host wrote them, in either memory map.
TEST_F(FastPath, InstructionsWrappingPastTheEndSeeTheFirstBytesAsWritten) {
  for (uint8_t map : {0xFF, 0xFD}) {
    ResetMachine();
    ClearSpeakerEvents();
    Ports[0xC2] = map;
    // At 9000: LXI H,0; MVI M,42; INX H; MVI M,44; INX H; MVI M,46; JMP FFFF.
    const uint8_t program[] = {0x21, 0x00, 0x00, 0x36, 0x42, 0x23, 0x36, 0x44,
                               0x23, 0x36, 0x46, 0xC3, 0xFF, 0xFF};
    std::memcpy(MainMemory + 0x9000, program, sizeof program);
    MainMemory[0xFFFF] = 0x3E;  // MVI A, with its operand at 0000
    MainMemory[0x0001] = 0x76;  // then HLT's place: MOV M,M, which runs on
    RgPC = 0x9000;
    Budgets run{{7 * 10 + 10 + 7}};  // the program and the MVI
    Compare(run, "map " + std::to_string(map));
    EXPECT_EQ(RgA, map == 0xFF ? 0x42 : 0x00);  // the video map reads 0 below 4000
    MainMemory[0x0000] = 0x55;  // written by the host between runs
    RgPC = 0xFFFF;
    Compare(Budgets{{7}}, "host write, map " + std::to_string(map));
    EXPECT_EQ(RgA, map == 0xFF ? 0x55 : 0x00);
  }
}

// The breakpoint seam: with SlowPathWanted set, a stop before an instruction ends
// the run there, and the rest of the budget is made up by the next run.
TEST_F(FastPath, SlowPathStopsBeforeTheAskedInstructionAndOwesTheRest) {
  ResetMachine();
  Ports[0xC2] = 0xFF;
  for (int a = 0; a < 0x100; ++a) MainMemory[0x1000 + a] = 0x00;  // NOPs
  MainMemory[0x1100] = 0xC3;                                      // JMP 1000
  MainMemory[0x1101] = 0x00;
  MainMemory[0x1102] = 0x10;
  RgPC = 0x1000;
  const uint64_t cyclesBefore = EmulatedCycles();
  const uint64_t counterBefore = InstrCounter;
  SlowPathWanted = 1;
  StopBeforeInstruction = [] { return RgPC == 0x1010; };
  RunCycles(1000);
  EXPECT_EQ(RgPC, 0x1010);
  EXPECT_EQ(InstrCounter - counterBefore, 16u);
  EXPECT_EQ(EmulatedCycles() - cyclesBefore, 16u * 4);
  EXPECT_EQ(CycleAccumulator, 16 * 4 - 1000);

  StopBeforeInstruction = nullptr;
  RunCycles(1000);  // 1000 cycles of this run and the 936 still owed
  EXPECT_EQ(EmulatedCycles() - cyclesBefore, 2000u + static_cast<uint64_t>(CycleAccumulator));
  EXPECT_GE(CycleAccumulator, 0);
  EXPECT_LT(CycleAccumulator, 10);
  SlowPathWanted = 0;
}

// What the stop hook saw: where, when, and which call it was.
std::vector<uint64_t> StopLog;
bool LoggedStop() {
  if ((StopAddresses[RgPC] & 0x01) == 0) return false;  // the single step asks everywhere
  StopLog.push_back(RgPC);
  StopLog.push_back(InstrCounter);
  StopLog.push_back(EmulatedCycles());
  return StopLog.size() % 9 == 0;  // every third call stops
}

// Stop addresses are found in the fast loop exactly where the single step that
// asks before every instruction finds them: the same calls in the same machine
// state, the same stops, the same end state (random machines with traps).
TEST_F(FastPath, StopAddressesStopTheFastLoopWhereTheSingleStepStops) {
  std::mt19937 rng(2323);
  StopBeforeInstruction = LoggedStop;
  for (int c = 0; c < 300; ++c) {
    ResetMachine();
    ClearSpeakerEvents();
    for (auto& b : MainMemory) b = static_cast<uint8_t>(rng());
    for (int i = 0; i < 200; ++i) {  // short jumps back keep the machine near its marks
      const uint16_t at = static_cast<uint16_t>(rng());
      MainMemory[at] = 0xC3;
      MainMemory[static_cast<uint16_t>(at + 1)] = static_cast<uint8_t>(rng());
      MainMemory[static_cast<uint16_t>(at + 2)] = static_cast<uint8_t>(at >> 8);
    }
    Ports[0xC2] = static_cast<uint8_t>(rng());
    RgPC = static_cast<uint16_t>(rng());
    RgSP = static_cast<int32_t>(rng() & 0xFFFF);
    IntrBLBSEnabled = rng() & 1;
    RamWaitsOn = c % 2;
    for (int i = 0; i < 64; ++i)
      SetStopAddressBits(static_cast<uint16_t>((RgPC & 0xFF00) + (rng() & 0x3FF)), 0x01, true);
    SetStopAddressBits(TrapTtyOut, 0x01, true);  // a stop on a trap: asked before it
    Budgets run;
    for (int i = 0; i < 20; ++i) run.budgets.push_back(static_cast<int32_t>(rng() % 3000));

    const FullState start = FullState::Capture();
    StopLog.clear();
    const FullState fast = RunWay(start, run, false);
    const std::vector<uint64_t> fastStops = StopLog, fastTraps = TrapLog;
    StopLog.clear();
    const FullState reference = RunWay(start, run, true);
    ClearStopAddressBits(0x01);
    ASSERT_EQ(Difference(fast, reference), "") << "case " << c;
    ASSERT_EQ(fastStops, StopLog) << "case " << c;
    ASSERT_EQ(fastTraps, TrapLog) << "case " << c;
  }
  EXPECT_EQ(StopAddressCount, 0u);
}

// A trap action that asks for the single step mid-run: the rest of the run asks
// before every instruction.
TEST_F(FastPath, SlowPathWantedMidRunAsksBeforeTheFollowingInstructions) {
  ResetMachine();
  Ports[0xC2] = 0xFF;
  for (int a = 0; a < 0x20; ++a) MainMemory[0x1000 + a] = 0x00;  // NOPs
  const uint8_t jumpToTrap[] = {0xC3, 0x68, 0xDF};                 // JMP DF68
  std::copy(std::begin(jumpToTrap), std::end(jumpToTrap), MainMemory + 0x1020);
  const uint8_t back[] = {0xC3, 0x00, 0x10};  // at the trap: JMP 1000
  std::copy(std::begin(back), std::end(back), MainMemory + TrapTtyOut);
  RgPC = 0x1000;
  CoreHooks.TtyLogChar = [](uint8_t) { SlowPathWanted = 1; };
  StopBeforeInstruction = [] { return RgPC == 0x1008; };
  RunCycles(68500);
  EXPECT_EQ(SlowPathWanted, 1);
  EXPECT_EQ(RgPC, 0x1008);
  EXPECT_LT(CycleAccumulator, 0);
}

}  // namespace
