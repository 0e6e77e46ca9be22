// The generated KolibriOS program, run under an x86 emulator from real machine
// states: it must reach the same machine state as the desktop core after the
// same blocks, draw the desktop renderer's picture at its size, take keys by
// scan code, pause on the release of scan code 0x53 and end on the close button.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KosHarness.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "input/uKeyboard.h"
#include "kos/template/KosKeyMap.h"
#include "kos/uGenerateToKOS.h"
#include "video/uScreen.h"
#include "vok_test_support.h"

namespace {

using kostest::RunKosImage;
using kostest::RunOptions;
using kostest::RunResult;
using kostest::ScriptEvent;

constexpr uint32_t EventRedraw = 1, EventKey = 2, EventButton = 3;

// The virtual key of a scan code (0 when it has none).
uint8_t MainVirtualKey(uint8_t scan) {
  for (const KosScanKey& k : KosMainScanKeys)
    if (k.scan == scan) return k.virtualKey;
  return 0;
}

// What the desktop does with the same keys at the same block boundaries: for
// each block, the events of its pass, then the block, counted from zero.
void RunCoreBlocks(int blocks, int32_t speed, const std::vector<ScriptEvent>& script) {
  SetDefaultKeyTables();
  for (int pass = 0; pass < blocks; ++pass) {
    for (const ScriptEvent& e : script) {
      if (e.pass != pass || e.event != EventKey) continue;
      const uint8_t vk = MainVirtualKey(e.code & 0x7F);
      if (vk) SetMatrixKey(MatrixCodeForKey(vk), (e.code & 0x80) == 0);
    }
    CycleAccumulator = 0;
    RunCycles(speed);
  }
}

// The machine in the program's block after its run.
struct BlockState {
  std::vector<uint8_t> main, video, ports;
  uint32_t regs[9];
  uint32_t pc;
};

BlockState FromRun(const RunResult& r) {
  BlockState s;
  s.main.assign(r.memory.begin() + 46, r.memory.begin() + 46 + MainMemorySize);
  s.video.assign(r.memory.begin() + KosVideoOffset, r.memory.begin() + KosVideoOffset + VideoMemorySize);
  s.ports.assign(r.memory.begin() + KosPortsOffset, r.memory.begin() + KosPortsOffset + 256);
  for (int i = 0; i < 9; ++i) s.regs[i] = kostest::Read32(r.memory, KosRegistersOffset + 4 * i);
  s.pc = kostest::Read32(r.memory, KosPcOffset);
  return s;
}

BlockState FromCore() {
  BlockState s;
  s.main.assign(MainMemory, MainMemory + MainMemorySize);
  s.video.assign(VideoMemory, VideoMemory + VideoMemorySize);
  s.ports.assign(Ports, Ports + 256);
  const int32_t regs[9] = {RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP};
  for (int i = 0; i < 9; ++i) s.regs[i] = static_cast<uint32_t>(regs[i]);
  s.pc = RgPC;
  return s;
}

void ExpectSameMachine(const BlockState& program, const BlockState& core) {
  EXPECT_EQ(program.pc, core.pc);
  const char* names[9] = {"A", "B", "C", "D", "E", "H", "L", "F", "SP"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(program.regs[i], core.regs[i]) << names[i];
  for (size_t a = 0; a < program.main.size(); ++a)
    if (program.main[a] != core.main[a]) {
      ADD_FAILURE() << "memory differs first at " << a;
      break;
    }
  for (size_t a = 0; a < program.video.size(); ++a)
    if (program.video[a] != core.video[a]) {
      ADD_FAILURE() << "video memory differs first at " << a;
      break;
    }
  EXPECT_EQ(program.ports, core.ports);
}

// The desktop renderer's picture of the core's video memory, compared pixel by
// pixel with the program's window, each desktop pixel scaled to the mode.
void ExpectDesktopPicture(const RunResult& r, int scaleX, int scaleY) {
  ASSERT_EQ(r.clientWidth, 256 * scaleX);
  ASSERT_EQ(r.clientHeight, 256 * scaleY);
  BuildColourTable();
  LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);  // draw everything
  UpdatePicture();
  int wrong = 0;
  for (int y = 0; y < r.clientHeight && wrong < 5; ++y)
    for (int x = 0; x < r.clientWidth && wrong < 5; ++x) {
      const uint32_t d = ScreenBitmap[(y / scaleY) * ScreenWidth + x / scaleX];
      const uint32_t rgb = (d & 0xFF) << 16 | (d & 0xFF00) | ((d >> 16) & 0xFF);
      const uint32_t got = r.frame[static_cast<size_t>(y) * r.clientWidth + x];
      if (got != rgb) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << rgb;
        ++wrong;
      }
    }
}

struct Case {
  const char* name;
  const char* software;  // empty: the booted ROM
  int32_t graphicMode, sliderType, speed;
  int blocks;
  int scaleX, scaleY;
};

class ContinuesAsTheDesktop : public ::testing::TestWithParam<Case> {};

TEST_P(ContinuesAsTheDesktop, SameMachineAndPicture) {
  const Case& c = GetParam();
  voktest::BootMachine();
  if (*c.software) {
    ASSERT_TRUE(LoadFromFile(voktest::SharedPath(std::string("software/") + c.software)));
    voktest::RunFrames(30);
  }
  KosRunSettings settings;
  settings.graphicMode = c.graphicMode;
  settings.sliderType = c.sliderType;
  settings.speed = c.speed;
  const std::string image = BuildKosImage(settings);
  RunOptions options;
  options.stopAtPass = c.blocks;
  options.script = {{0, EventRedraw}};
  const RunResult r = RunKosImage(image, options);
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.passes, c.blocks);
  EXPECT_EQ(r.caption, "Games in VOK emulator 1.0 beta");
  EXPECT_EQ(r.keyboardMode, 1u);  // scan codes
  const BlockState start = FromCore();
  RunCoreBlocks(c.blocks, c.speed, options.script);
  const BlockState program = FromRun(r);
  ExpectSameMachine(program, FromCore());
  EXPECT_TRUE(program.main != start.main || program.video != start.video || program.pc != start.pc)
      << "the machine did not move";
  ExpectDesktopPicture(r, c.scaleX, c.scaleY);
  if (c.sliderType == 3) {
    // 50 blocks a second: every pass sleeps to the next even hundredth.
    uint32_t clock = options.startClock;
    for (uint32_t s : r.sleeps) {
      EXPECT_TRUE(s == 1 || s == 2);
      clock += s;
      EXPECT_EQ(clock % 2, 0u);
    }
    EXPECT_GE(r.sleeps.size(), static_cast<size_t>(c.blocks - 1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kos, ContinuesAsTheDesktop,
    ::testing::Values(Case{"BootedRom256", "", 0, 0, 43500, 40, 1, 1},
                      Case{"BootedRom512", "", 1, 3, 43500, 25, 2, 2},
                      Case{"Aerocobra768", "aerocobra.sav", 2, 3, 43500, 60, 3, 2},
                      Case{"DemoSprtFastBlocks", "xdev-demosprt.lvt", 0, 0, 200000, 30, 1, 1}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
