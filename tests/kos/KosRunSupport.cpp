/*
 * Takes one machine state down two paths and compares where they end. RunFromCore turns the core's
 * globals into a program image and runs it under the emulator, while RunCoreBlocks advances those
 * same globals on the desktop core. Since the second path moves the state the first starts from,
 * the image has to be run first. FromRun and FromCore then bring both results into one BlockState
 * layout for ExpectSameMachine, and ExpectDesktopPicture needs the core already advanced, because
 * it renders from its globals.
 */
#include "KosRunSupport.h"

#include <gtest/gtest.h>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "input/uKeyboard.h"
#include "kos/template/KosKeyMap.h"
#include "video/uScreen.h"

namespace kostest {
namespace {

// Returns the first match, or 0 when the scan code is not in the table; the caller takes 0 as "no
// key".
uint8_t VirtualKey(const KosScanKey* begin, const KosScanKey* end, uint8_t scan) {
  for (const KosScanKey* k = begin; k != end; ++k)
    if (k->scan == scan) return k->virtualKey;
  return 0;
}

}  // namespace

// The pass count and script replace whatever the caller put in options; its clock and skin fields
// go through unchanged.
RunResult RunFromCore(const KosRunSettings& settings, int passes, const std::vector<ScriptEvent>& script,
                      RunOptions options) {
  options.stopAtPass = passes;
  options.script = script;
  return RunKosImage(BuildKosImage(settings), options);
}

void RunCoreBlocks(int blocks, int32_t speed, const std::vector<ScriptEvent>& script) {
  SetDefaultKeyTables();
  // Kept outside both loops, so a 0xE0 prefix still applies when the code it belongs to comes in a
  // later pass.
  bool extended = false;
  for (int pass = 0; pass < blocks; ++pass) {
    for (const ScriptEvent& e : script) {
      if (e.pass != pass || e.event != EventKey) continue;
      if (e.code == 0xE0) {
        extended = true;
        continue;
      }
      // Bit 7 marks a release: 0x99 is scan 0x19 let go, and 0x19 is the same key pressed.
      const uint8_t scan = e.code & 0x7F;
      const uint8_t vk = extended ? VirtualKey(std::begin(KosExtendedScanKeys), std::end(KosExtendedScanKeys), scan)
                                  : VirtualKey(std::begin(KosMainScanKeys), std::end(KosMainScanKeys), scan);
      // The extended keys do not change with the alphabet: the Latin table holds them.
      const uint16_t code = extended ? LatinKeyTable[vk] : MatrixCodeForKey(vk);
      extended = false;
      if (vk) SetMatrixKey(code, (e.code & 0x80) == 0);
    }
    CycleAccumulator = 0;
    RunCycles(speed);
  }
}

BlockState FromRun(const RunResult& r) {
  BlockState s;
  s.main.assign(r.memory.begin() + KosBlockOffset, r.memory.begin() + KosBlockOffset + MainMemorySize);
  s.video.assign(r.memory.begin() + KosVideoOffset, r.memory.begin() + KosVideoOffset + VideoMemorySize);
  s.ports.assign(r.memory.begin() + KosPortsOffset, r.memory.begin() + KosPortsOffset + 256);
  // Nine 32-bit values in the order of BlockState::regs, so SP is at offset 32. FromCore has to
  // list its registers in this same order.
  for (int i = 0; i < 9; ++i) s.regs[i] = Read32(r.memory, static_cast<uint32_t>(KosRegistersOffset + 4 * i));
  s.pc = Read32(r.memory, KosPcOffset);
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
  // Stops at the first difference, so that a run gone astray gives one message and not thousands.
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

void ExpectDesktopPicture(const RunResult& r, int scaleX, int scaleY) {
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(r.clientWidth, 256 * scaleX);
  ASSERT_EQ(r.clientHeight, 256 * scaleY);
  BuildColourTable();
  LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);  // draw everything
  UpdatePicture();
  int wrong = 0;
  for (int y = 0; y < r.clientHeight && wrong < 5; ++y)
    for (int x = 0; x < r.clientWidth && wrong < 5; ++x) {
      // Integer division maps each scaled block to one desktop pixel: at 3 x 2, window pixel 7,5
      // comes from 2,2.
      const uint32_t d = ScreenBitmap[(y / scaleY) * ScreenWidth + x / scaleX];
      // Swaps the outer bytes, since the bitmap has red lowest: 0x332211 becomes 0x112233.
      const uint32_t rgb = (d & 0xFF) << 16 | (d & 0xFF00) | ((d >> 16) & 0xFF);
      const uint32_t got = r.frame[static_cast<size_t>(y) * r.clientWidth + x];
      if (got != rgb) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << rgb;
        ++wrong;
      }
    }
}

}  // namespace kostest
