// Breakpoint conditions, the memory an instruction touches, watchpoints and the
// reason of a stop, on the booted ROM and real programs.
#include <gtest/gtest.h>

#include <cstring>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uAsmListing.h"
#include "debug/uBreakpoints.h"
#include "debug/uMemoryAccess.h"
#include "core/uOpcodeLengths.h"
#include "debug/uStopCondition.h"
#include "debug/uDebugSymbols.h"
#include "debug/uWatch.h"
#include "files/uLoadFromFile.h"
#include "vok_test_support.h"

namespace {

constexpr int32_t FrameCycles = 68'500;

class Watch : public ::testing::Test {
 protected:
  void SetUp() override {
    voktest::BootMachine();
    ClearBreakpoints();
    ClearWatchpoints();
    DebugStopped = 0;
    PassStopOnce = 0;
    StopReason.clear();
  }
  void TearDown() override {
    ClearBreakpoints();
    ClearWatchpoints();
  }
  // Runs frames until the debugger stops the machine; false when it never did.
  static bool RunUntilStop(int frames = 50) {
    for (int i = 0; i < frames; ++i) {
      RunCycles(FrameCycles);
      if (DebugStopped) return true;
    }
    return false;
  }
};

TEST_F(Watch, ConditionsReadRegistersAndMemory) {
  RgA = 3;
  RgB = 0x12;
  RgC = 0x34;
  RgH = 0x90;
  RgL = 0x05;
  RgF = 0x44;
  RgSP = 0xAFC1;
  Ports[0xC2] = 0xFF;  // all RAM
  MainMemory[0xBE1D] = 0x81;
  MainMemory[0x9005] = 0xC3;
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"A==3", 1},          {"A == 4", 0},          {"HL>=9000", 1},     {"HL<9000", 0},
      {"[BE1D]&80", 0x80},  {"[BE1D]&2", 0},        {"[HL]==C3", 1},     {"BC==1234", 1},
      {"b != 0 && [hl]==0C3h", 1}, {"A==3 || B==0", 1}, {"!(A==3)", 0},  {"SP==0xAFC1", 1},
      {"(A+1)*0==0", -1},   {"F&40", 0x40},         {"~A&FF", 0xFC},     {"#10==0A", 1},
      {"A-4<0", 1},         {"", 1},                {"   ", 1},          {"0B==B", 0},
      // C's ranks: ^ binds tighter than |, & than ^, == than &, < than ==
      {"1|2^3", 1},         {"2|1==1", 3},          {"6&3^1", 3},        {"1<2==1", 1},
      // ~ keeps an 8-bit register or byte within 8 bits, a pair within 16
      {"~A==FC", 1},        {"~[BE1D]==7E", 1},     {"~HL==6FFA", 1},    {"~(A)==FFFC", 1},
      // a label stands for its address
      {"[Flags]==81", 1},   {"HL==Here+5", 1},
  };
  SetDebugSymbols({{"Flags", 0xBE1D}, {"Here", 0x9000}});
  for (const auto& c : cases) {
    StopCondition parsed;
    std::string error;
    const bool ok = ParseStopCondition(c.text, parsed, error);
    if (c.value == -1) {
      EXPECT_FALSE(ok) << c.text;  // "*" is no operator here
      continue;
    }
    ASSERT_TRUE(ok) << c.text << ": " << error;
    EXPECT_EQ(EvaluateStopCondition(parsed), c.value) << c.text;
  }
  ClearDebugSymbols();
  // Wrong conditions say why, and change nothing.
  for (const char* bad : {"A==", "[HL", "(A", "XYZ==1", "10000", "A==3 )", "A=3"}) {
    StopCondition parsed;
    std::string error;
    EXPECT_FALSE(ParseStopCondition(bad, parsed, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  std::string deep(300, '(');
  StopCondition parsed;
  std::string error;
  EXPECT_FALSE(ParseStopCondition(deep + "A" + std::string(300, ')'), parsed, error));
  EXPECT_FALSE(ParseStopCondition(std::string(2000, '!') + "A", parsed, error));
}

TEST_F(Watch, InstructionsNameTheBytesTheyTouch) {
  RgH = 0x90;
  RgL = 0x00;
  RgB = 0x80;
  RgC = 0x10;
  RgSP = 0x8000;
  RgF = 0;  // Z clear: NZ holds, Z does not
  struct Case {
    uint8_t code[3];
    uint16_t address;
    uint8_t count;
    bool reads, writes;
  };
  const Case cases[] = {
      {{0x7E}, 0x9000, 1, true, false},        // MOV A,M
      {{0x77}, 0x9000, 1, false, true},        // MOV M,A
      {{0x34}, 0x9000, 1, true, true},         // INR M
      {{0x86}, 0x9000, 1, true, false},        // ADD M
      {{0x0A}, 0x8010, 1, true, false},        // LDAX B
      {{0x32, 0x34, 0x12}, 0x1234, 1, false, true},  // STA 1234
      {{0x2A, 0x00, 0x70}, 0x7000, 2, true, false},  // LHLD 7000
      {{0xC5}, 0x7FFE, 2, false, true},        // PUSH B
      {{0xE1}, 0x8000, 2, true, false},        // POP H
      {{0xCD, 0, 0}, 0x7FFE, 2, false, true},  // CALL
      {{0xC4, 0, 0}, 0x7FFE, 2, false, true},  // CNZ, taken
      {{0xCC, 0, 0}, 0, 0, false, false},      // CZ, not taken
      {{0xC9}, 0x8000, 2, true, false},        // RET
      {{0xE3}, 0x8000, 2, true, true},         // XTHL
      {{0x78}, 0, 0, false, false},            // MOV A,B
      {{0x76}, 0, 0, false, false},            // HLT
  };
  Ports[0xC2] = 0xFF;
  for (const Case& c : cases) {
    std::memcpy(MainMemory + 0x0100, c.code, 3);
    RgPC = 0x0100;
    const MemoryAccess m = InstructionMemoryAccess();
    EXPECT_EQ(m.count, c.count) << int(c.code[0]);
    if (c.count) {
      EXPECT_EQ(m.address[0], c.address) << int(c.code[0]);
      EXPECT_EQ(m.reads, c.reads) << int(c.code[0]);
      EXPECT_EQ(m.writes, c.writes) << int(c.code[0]);
    }
  }
}

// A real program that draws: a write watchpoint on the screen's memory stops
// it after the instruction that wrote there, and says what changed.
// An I/O watchpoint stops after the IN or OUT on its ports, with the value.
TEST_F(Watch, IoWatchpointsStopAfterInAndOutWithTheValue) {
  VOK_SKIP_WITHOUT_ROM();
  Ports[0xC2] = 0xFF;  // all RAM
  // MVI A,FD; OUT C2; NOP; IN D1; OUT 80; JMP 9000
  const uint8_t program[] = {0x3E, 0xFD, 0xD3, 0xC2, 0x00, 0xDB, 0xD1, 0xD3, 0x80, 0xC3, 0x00, 0x90};
  std::memcpy(MainMemory + 0x9000, program, sizeof program);
  RgPC = 0x9000;
  std::string error;
  EXPECT_FALSE(AddIoWatchpoint(0xD2, 0xD0, WatchRead, error));
  ASSERT_TRUE(AddIoWatchpoint(0xC2, 0xC2, WatchWrite, error)) << error;
  ASSERT_TRUE(AddIoWatchpoint(0xD0, 0xD2, WatchRead, error)) << error;
  ASSERT_TRUE(RunUntilStop());
  EXPECT_EQ(StopReason, "I/O: out C2 <- FD at PC 9002");
  EXPECT_EQ(RgPC, 0x9004);
  PrepareContinue();
  DebugStopped = 0;
  ASSERT_TRUE(RunUntilStop());
  EXPECT_EQ(StopReason, "I/O: in D1 -> " + HexText(static_cast<unsigned>(RgA) & 0xFF, 2) + " at PC 9005");
  EXPECT_EQ(RgPC, 0x9007);
  // OUT 80 is watched by neither; the next stop is the OUT C2 again.
  PrepareContinue();
  DebugStopped = 0;
  ASSERT_TRUE(RunUntilStop());
  EXPECT_EQ(RgPC, 0x9004);
  ClearIoWatchpoints();
  EXPECT_FALSE(DebugStopsWanted());
}

TEST_F(Watch, AWriteWatchpointOnTheScreenStopsAfterTheStore) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  ASSERT_TRUE(LoadFromFile(voktest::SharedPath("software/xdev-demolvov.lvt")));
  // Let the program start and map the video memory, then watch all of it.
  RunCycles(FrameCycles);
  std::string error;
  ASSERT_TRUE(AddWatchpoint(0x4000, 0x4000, WatchWrite, error)) << error;
  ASSERT_TRUE(DebugStopsWanted());
  ASSERT_TRUE(RunUntilStop());
  // "watchpoint: write AAAA OO->NN at PC PPPP"
  ASSERT_EQ(StopReason.rfind("watchpoint: write ", 0), 0u) << StopReason;
  const uint16_t address = static_cast<uint16_t>(std::stoul(StopReason.substr(18, 4), nullptr, 16));
  const uint8_t now = static_cast<uint8_t>(std::stoul(StopReason.substr(27, 2), nullptr, 16));
  const uint16_t pc = static_cast<uint16_t>(std::stoul(StopReason.substr(36, 4), nullptr, 16));
  EXPECT_GE(address, 0x4000);
  EXPECT_LT(address, 0x8000);
  EXPECT_EQ(ReadMemory(address), now);
  // Stopped right after that instruction (a store, so it falls through).
  EXPECT_EQ(RgPC, static_cast<uint16_t>(pc + OpcodeLength[ReadMemory(pc)])) << StopReason;
  // Continue passes on to the next write.
  PrepareContinue();
  DebugStopped = 0;
  ASSERT_TRUE(RunUntilStop());
  EXPECT_EQ(StopReason.rfind("watchpoint: write ", 0), 0u);
  ClearWatchpoints();
  EXPECT_FALSE(DebugStopsWanted());
}

TEST_F(Watch, AConditionalBreakpointStopsOnlyWhenItHoldsAndCountsHits) {
  Ports[0xC2] = 0xFF;
  const uint8_t loop[] = {0x3C, 0xC3, 0x00, 0x01};  // 0100: INR A; JMP 0100
  std::memcpy(MainMemory + 0x0100, loop, sizeof loop);
  RgPC = 0x0100;
  RgA = 0;
  std::string error;
  EXPECT_FALSE(SetBreakpoint(0x0101, "A==", error));
  EXPECT_EQ(BreakpointAt[0x0101], 0);
  ASSERT_TRUE(SetBreakpoint(0x0101, "A==30", error)) << error;
  ASSERT_TRUE(RunUntilStop());
  EXPECT_EQ(RgPC, 0x0101);
  EXPECT_EQ(RgA, 0x30);
  EXPECT_EQ(StopReason, "breakpoint 0101 (A==30)");
  std::vector<BreakpointEntry> list = BreakpointList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].hits, 1u);
  // Disabled, it is kept but never stops; enabled again it counts on.
  EnableBreakpoint(0x0101, false);
  EXPECT_EQ(BreakpointAt[0x0101], 0);
  PrepareContinue();
  DebugStopped = 0;
  for (int i = 0; i < 3; ++i) RunCycles(FrameCycles);
  EXPECT_EQ(DebugStopped, 0);
  ASSERT_EQ(BreakpointList().size(), 1u);
  EnableBreakpoint(0x0101, true);
  ASSERT_TRUE(SetBreakpoint(0x0101, "", error));
  ASSERT_TRUE(RunUntilStop());
  EXPECT_EQ(BreakpointList()[0].hits, 2u);
  // F2's breakpoints are in the list too, and Clear forgets all.
  ToggleBreakpoint(0x0100);
  EXPECT_EQ(BreakpointList().size(), 2u);
  ClearBreakpoints();
  EXPECT_TRUE(BreakpointList().empty());
}

TEST_F(Watch, WatchpointArgumentsAreChecked) {
  std::string error;
  EXPECT_FALSE(AddWatchpoint(0x9000, 0, WatchWrite, error));
  EXPECT_FALSE(AddWatchpoint(0x9000, 0x10001, WatchWrite, error));
  EXPECT_FALSE(AddWatchpoint(0x9000, 1, 4, error));
  for (size_t i = 0; i < MaxWatchpoints; ++i) EXPECT_TRUE(AddWatchpoint(0x9000, 1, WatchRead, error));
  EXPECT_FALSE(AddWatchpoint(0x9000, 1, WatchRead, error));
  // A range past FFFF wraps to 0000: a read at 0001 is seen.
  ClearWatchpoints();
  ASSERT_TRUE(AddWatchpoint(0xFFFF, 3, WatchRead, error));
  Ports[0xC2] = 0xFF;
  const uint8_t code[] = {0x3A, 0x01, 0x00, 0x00};  // LDA 0001; NOP
  std::memcpy(MainMemory + 0x0200, code, sizeof code);
  RgPC = 0x0200;
  ASSERT_TRUE(RunUntilStop(1));
  EXPECT_EQ(RgPC, 0x0203);
  EXPECT_EQ(StopReason.rfind("watchpoint: read 0001", 0), 0u) << StopReason;
}

}  // namespace
