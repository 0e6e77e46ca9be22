// Flag rules, data transfer, stack and control transfer of the interpreter.
#include <gtest/gtest.h>

#include "vok_test_support.h"

#include <initializer_list>

#include "core/uBIOS.h"
#include "core/uI8080.h"

namespace {

// Places the bytes at `at` with all RAM mapped and executes one instruction.
void Execute(std::initializer_list<uint8_t> bytes, uint16_t at = 0x1000) {
  uint16_t a = at;
  for (uint8_t b : bytes) MainMemory[a++] = b;
  RgPC = at;
  PrefetchInstruction();
  ExecuteInstruction();
}

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    Ports[0xC2] = 0xFF;
  }
};

struct AluCase {
  const char* what;
  uint8_t opcode;  // operates on A with B as the operand (or on B for INR/DCR)
  int a, b, flagsBefore;
  int expectA, expectB, expectF;
};

TEST_F(Interpreter, FlagRules) {
  const AluCase cases[] = {
      {"ADD B  FF+01", 0x80, 0xFF, 0x01, 0x00, 0x00, 0x01, 0x57},
      {"ADC B  0E+01+C", 0x88, 0x0E, 0x01, 0x01, 0x10, 0x01, 0x12},
      {"SUB B  00-01", 0x90, 0x00, 0x01, 0x00, 0xFF, 0x01, 0x97},
      {"SUB B  10-01 borrow from bit 3", 0x90, 0x10, 0x01, 0x00, 0x0F, 0x01, 0x16},
      {"SUB A", 0x97, 0x42, 0x00, 0x01, 0x00, 0x00, 0x46},
      {"SBB A  with C", 0x9F, 0x42, 0x00, 0x01, 0xFF, 0x00, 0x97},
      {"SBB A  without C", 0x9F, 0x42, 0x00, 0x00, 0x00, 0x00, 0x46},
      {"SBB B  C if v+c > A", 0x98, 0x05, 0x05, 0x01, 0xFF, 0x05, 0x97},
      {"CMP B  equal", 0xB8, 0x05, 0x05, 0x00, 0x05, 0x05, 0x46},
      {"CMP B  below", 0xB8, 0x04, 0x05, 0x00, 0x04, 0x05, 0x97},
      {"INR B  FF with C", 0x04, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x57},
      {"INR B  0F", 0x04, 0x00, 0x0F, 0x00, 0x00, 0x10, 0x12},
      {"INR B  clears old Ac", 0x04, 0x00, 0x01, 0x10, 0x00, 0x02, 0x02},
      {"DCR B  10", 0x05, 0x00, 0x10, 0x00, 0x00, 0x0F, 0x16},
      {"DCR B  01", 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x46},
      {"DCR B  keeps C", 0x05, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x97},
      {"ANA B  keeps Ac, clears C", 0xA0, 0xFF, 0x0F, 0x11, 0x0F, 0x0F, 0x16},
      {"XRA A  keeps Ac", 0xAF, 0x42, 0x00, 0x10, 0x00, 0x00, 0x56},
      {"ORA B  never sets Ac", 0xB0, 0x08, 0x08, 0x00, 0x08, 0x08, 0x02},
      {"DAA 9A", 0x27, 0x9A, 0x00, 0x00, 0x00, 0x00, 0x57},
      // The carry that was set before is kept (Intel's DAA), unlike a pure overflow rule.
      {"DAA 00 with C", 0x27, 0x00, 0x00, 0x01, 0x60, 0x00, 0x07},
      {"DAA 20 with C (90+90)", 0x27, 0x20, 0x00, 0x01, 0x80, 0x00, 0x83},
      {"DAA 0F", 0x27, 0x0F, 0x00, 0x00, 0x15, 0x00, 0x12},
      {"RLC 80", 0x07, 0x80, 0x00, 0xC4, 0x01, 0x00, 0xC5},
      {"RRC 01", 0x0F, 0x01, 0x00, 0x00, 0x80, 0x00, 0x01},
      {"RAL 80 without C", 0x17, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01},
      {"RAR 01 with C", 0x1F, 0x01, 0x00, 0x01, 0x80, 0x00, 0x01},
      {"CMA", 0x2F, 0x5A, 0x00, 0xD7, 0xA5, 0x00, 0xD7},
      {"STC", 0x37, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
      {"CMC", 0x3F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00},
  };
  for (const AluCase& c : cases) {
    RgA = c.a;
    RgB = c.b;
    RgF = c.flagsBefore;
    Execute({c.opcode});
    EXPECT_EQ(RgA, c.expectA) << c.what;
    EXPECT_EQ(RgB, c.expectB) << c.what;
    EXPECT_EQ(RgF, c.expectF) << c.what;
  }
}

TEST_F(Interpreter, DecimalSumKeepsTheHundredsCarry) {
  // 90 + 90 = 180 in BCD: A = 0x80 with carry.
  RgA = 0x90;
  RgB = 0x90;
  RgF = 0;
  Execute({0x80});
  Execute({0x27});
  EXPECT_EQ(RgA, 0x80);
  EXPECT_EQ(RgF & FlagMaskC, FlagMaskC);
}

TEST_F(Interpreter, SixteenBitOperations) {
  RgH = 0xFF; RgL = 0xFF; RgF = 0xD7;
  Execute({0x23});  // INX H
  EXPECT_EQ(RgH, 0); EXPECT_EQ(RgL, 0); EXPECT_EQ(RgF, 0xD7);
  Execute({0x2B});  // DCX H
  EXPECT_EQ(RgH, 0xFF); EXPECT_EQ(RgL, 0xFF);
  RgSP = 0;
  Execute({0x3B});  // DCX SP
  EXPECT_EQ(RgSP, 0xFFFF);
  Execute({0x33});  // INX SP
  EXPECT_EQ(RgSP, 0);

  RgH = 0x80; RgL = 0x00; RgF = 0x02;
  Execute({0x29});  // DAD H
  EXPECT_EQ(RgH, 0); EXPECT_EQ(RgL, 0); EXPECT_EQ(RgF, 0x03);
  RgH = 0x12; RgL = 0xFF; RgB = 0x00; RgC = 0x01;
  Execute({0x09});  // DAD B: carry from L into H, no carry out
  EXPECT_EQ(RgH, 0x13); EXPECT_EQ(RgL, 0x00); EXPECT_EQ(RgF, 0x02);
  RgSP = 0xF001; RgH = 0x10; RgL = 0x00;
  Execute({0x39});  // DAD SP
  EXPECT_EQ(RgH, 0x00); EXPECT_EQ(RgL, 0x01); EXPECT_EQ(RgF, 0x03);
}

TEST_F(Interpreter, LoadsAndStoresWrapAtTheTopOfMemory) {
  VOK_SKIP_WITHOUT_ROM();
  RgH = 0x34; RgL = 0x12;
  Execute({0x22, 0xFF, 0xBF});  // SHLD BFFF: the high byte would go to C000 (ROM)
  EXPECT_EQ(MainMemory[0xBFFF], 0x12);
  EXPECT_EQ(MainMemory[0xC000], RomImage(1)[0]);
  MainMemory[0xFFFF] = 0x00;  // ROM copy byte, read only
  MainMemory[0x0000] = 0x77;
  Execute({0x2A, 0xFF, 0xFF});  // LHLD FFFF reads FFFF and 0000
  EXPECT_EQ(RgL, 0x00);
  EXPECT_EQ(RgH, 0x77);
  RgA = 0x99;
  Execute({0x32, 0x00, 0x20});  // STA
  EXPECT_EQ(MainMemory[0x2000], 0x99);
  RgA = 0;
  Execute({0x3A, 0x00, 0x20});  // LDA
  EXPECT_EQ(RgA, 0x99);
  EXPECT_EQ(InstrCycles, 16);
  RgB = 0x20; RgC = 0x00; RgA = 0x11;
  Execute({0x02});  // STAX B
  EXPECT_EQ(MainMemory[0x2000], 0x11);
  RgD = 0x20; RgE = 0x00; RgA = 0;
  Execute({0x1A});  // LDAX D
  EXPECT_EQ(RgA, 0x11);
}

TEST_F(Interpreter, MovMviAndExchanges) {
  RgH = 0x20; RgL = 0x10;
  Execute({0x36, 0xAB});  // MVI M
  EXPECT_EQ(MainMemory[0x2010], 0xAB);
  Execute({0x7E});  // MOV A,M
  EXPECT_EQ(RgA, 0xAB);
  Execute({0x47});  // MOV B,A
  EXPECT_EQ(RgB, 0xAB);
  RgD = 0x11; RgE = 0x22;
  Execute({0xEB});  // XCHG
  EXPECT_EQ(RgD, 0x20); EXPECT_EQ(RgE, 0x10); EXPECT_EQ(RgH, 0x11); EXPECT_EQ(RgL, 0x22);
  RgSP = 0x3000; MainMemory[0x3000] = 0x01; MainMemory[0x3001] = 0x02;
  Execute({0xE3});  // XTHL
  EXPECT_EQ(RgL, 0x01); EXPECT_EQ(RgH, 0x02);
  EXPECT_EQ(MainMemory[0x3000], 0x22); EXPECT_EQ(MainMemory[0x3001], 0x11);
  EXPECT_EQ(InstrCycles, 18);
  Execute({0xF9});  // SPHL
  EXPECT_EQ(RgSP, 0x0201);
  Execute({0xE9});  // PCHL
  EXPECT_EQ(RgPC, 0x0201);
}

TEST_F(Interpreter, StackKeepsEveryFlagBitAsStored) {
  RgSP = 0x3000; RgA = 0x12; RgF = 0xD7;
  Execute({0xF5});  // PUSH PSW
  Execute({0xC1});  // POP B
  EXPECT_EQ(RgB, 0x12); EXPECT_EQ(RgC, 0xD7);
  SetRgF(0xFF);
  RgSP = 0x3000; MainMemory[0x3000] = 0x28; MainMemory[0x3001] = 0x34;
  Execute({0xF1});  // POP PSW
  EXPECT_EQ(RgF, 0x28);
  EXPECT_EQ(RgA, 0x34);
  EXPECT_EQ(RgSP, 0x3002);
}

TEST_F(Interpreter, PushesIntoRomOrHiddenRamAreDropped) {
  VOK_SKIP_WITHOUT_ROM();
  RgSP = 0xC002;
  Execute({0xCD, 0x00, 0x20});  // CALL 2000 while SP is 2 above C000
  EXPECT_EQ(RgSP, 0xC000);
  EXPECT_EQ(RgPC, 0x2000);
  EXPECT_EQ(MainMemory[0xC000], RomImage(1)[0]);

  Ports[0xC2] = 0xFD;  // video mapped: the lowest 16 KB read zeros, ignore writes
  MainMemory[0x3000] = 0x55;
  RgSP = 0x3000;
  Execute({0xC1}, 0x9000);  // POP B
  EXPECT_EQ(RgB, 0); EXPECT_EQ(RgC, 0);
}

TEST_F(Interpreter, ControlTransfer) {
  Execute({0x00}, 0xFFFF);  // NOP at FFFF wraps to 0
  EXPECT_EQ(RgPC, 0x0000);

  Execute({0x76});  // HLT just goes on
  EXPECT_EQ(RgPC, 0x1001);
  EXPECT_EQ(InstrCycles, 4);

  RgSP = 0x3000;
  Execute({0xDD, 0x34, 0x12}, 0x2000);  // undocumented CALL
  EXPECT_EQ(RgPC, 0x1234);
  EXPECT_EQ(MainMemory[0x2FFE], 0x03);
  EXPECT_EQ(MainMemory[0x2FFF], 0x20);
  EXPECT_EQ(InstrCycles, 17);

  RgF = FlagMaskZ;
  Execute({0xC0});  // RNZ not taken
  EXPECT_EQ(InstrCycles, 5);
  EXPECT_EQ(RgPC, 0x1001);
  RgF = 0;
  RgSP = 0x2FFE;
  Execute({0xC0});  // RNZ taken
  EXPECT_EQ(InstrCycles, 11);
  EXPECT_EQ(RgPC, 0x2003);

  RgSP = 0x3000;
  Execute({0xEF});  // RST 5
  EXPECT_EQ(RgPC, 0x0028);
  EXPECT_EQ(MainMemory[0x2FFE], 0x01);
  EXPECT_EQ(MainMemory[0x2FFF], 0x10);

  Execute({0xCB, 0x00, 0x40});  // undocumented JMP
  EXPECT_EQ(RgPC, 0x4000);
  RgSP = 0x2FFE;
  Execute({0xD9});  // undocumented RET
  EXPECT_EQ(RgPC, 0x1001);
  EXPECT_EQ(InstrCycles, 11);
}

TEST_F(Interpreter, InputAndOutputGoThroughThePorts) {
  RgA = 0xFD;
  Execute({0xD3, 0xC2});  // OUT C2
  EXPECT_EQ(Ports[0xC2], 0xFD);
  Execute({0xDB, 0x02}, 0x9000);  // IN 02 reads the latch back
  EXPECT_EQ(RgA, 0xFD);
}

TEST_F(Interpreter, EveryInstructionCountsOnce) {
  for (int op = 0; op < 256; ++op) {
    ResetMachine();
    Ports[0xC2] = 0xFF;
    RgSP = 0x3000;
    const uint64_t before = InstrCounter;
    Execute({static_cast<uint8_t>(op), 0x00, 0x20});
    ASSERT_EQ(InstrCounter, before + 1) << op;
  }
}

}  // namespace
