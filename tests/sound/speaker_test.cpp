// The speaker line as the ROM drives it: BEEP, SOUND, the key click and the gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

std::vector<SpeakerEvent> TakeEvents() {
  std::vector<SpeakerEvent> events(SpeakerEvents, SpeakerEvents + SpeakerEventCount);
  ClearSpeakerEvents();
  return events;
}

// Runs of changes with less than `gap` cycles between neighbours.
std::vector<std::vector<SpeakerEvent>> Bursts(const std::vector<SpeakerEvent>& events,
                                              uint64_t gap) {
  std::vector<std::vector<SpeakerEvent>> bursts;
  for (const SpeakerEvent& e : events) {
    if (bursts.empty() || e.Cycle - bursts.back().back().Cycle >= gap) bursts.emplace_back();
    bursts.back().push_back(e);
  }
  return bursts;
}

// Cycles from each rising edge to the next.
std::vector<uint64_t> Periods(const std::vector<SpeakerEvent>& burst) {
  std::vector<uint64_t> rising, periods;
  for (const SpeakerEvent& e : burst)
    if (e.Level == 1) rising.push_back(e.Cycle);
  for (size_t i = 1; i < rising.size(); ++i) periods.push_back(rising[i] - rising[i - 1]);
  return periods;
}

uint64_t Median(std::vector<uint64_t> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// What typing `line` and Enter makes the speaker do, in bursts.
std::vector<std::vector<SpeakerEvent>> BurstsOfCommand(const std::string& line, int frames) {
  BootMachine();
  TypeText(line);
  ClearSpeakerEvents();
  TypeText("\r");
  RunFrames(frames);
  return Bursts(TakeEvents(), 20000);
}

TEST(Speaker, EnterClicksAndBeepAddsTheSameBurst) {
  VOK_SKIP_WITHOUT_ROM();
  const auto quiet = BurstsOfCommand("REM", 10);
  const auto beep = BurstsOfCommand("BEEP", 10);
  ASSERT_EQ(quiet.size(), 1u);  // the key click
  ASSERT_EQ(beep.size(), 2u);   // the click, then BEEP
  for (const auto& burst : {quiet[0], beep[0], beep[1]}) {
    // The tape byte FF: a start pulse, eight "1" bits and two stop bits, 21 periods.
    ASSERT_EQ(burst.size(), 42u);
    EXPECT_EQ(burst.front().Level, 1);
    EXPECT_EQ(burst.back().Level, 0);
    // 30,328 cycles in all, less the start pulse's low phase before the first edge.
    EXPECT_NEAR(static_cast<double>(burst.back().Cycle - burst.front().Cycle), 30328 - 1383,
                30328 * 0.03);
    EXPECT_NEAR(static_cast<double>(Median(Periods(burst))), 1379, 5);  // 1611 Hz at 2.2222 MHz
  }
}

struct ToneCase {
  int code;         // SOUND's period code
  int duration;     // and duration code
  uint64_t period;  // cycles from rising edge to rising edge
};

class SpeakerSound : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SpeakerSound, SoundCommandMakesItsPeriodForItsDuration) {
  VOK_SKIP_WITHOUT_ROM();
  const ToneCase c = GetParam();
  const auto bursts = BurstsOfCommand(
      "SOUND " + std::to_string(c.code) + "," + std::to_string(c.duration), 60);
  ASSERT_EQ(bursts.size(), 2u);  // the key click, then the tone
  const std::vector<uint64_t> periods = Periods(bursts[1]);
  ASSERT_GT(periods.size(), 4u);
  for (uint64_t p : periods) EXPECT_EQ(p, c.period);
  // (256 D + 255) passes of 51 cycles, plus about 32 cycles a half period.
  const double loops = (256.0 * c.duration + 255) * 51;
  const double length = static_cast<double>(bursts[1].back().Cycle - bursts[1].front().Cycle);
  EXPECT_NEAR(length, loops, c.period + loops * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Codes, SpeakerSound,
                         ::testing::Values(ToneCase{49, 20, 5062}, ToneCase{98, 10, 10060},
                                           ToneCase{24, 5, 2512}));

void RunInstructions(int n) {
  for (int i = 0; i < n; ++i) {
    PrefetchInstruction();
    ExecuteInstruction();
    CycleAccumulator += InstrCycles;
  }
}

struct GateCase {
  uint8_t c1;         // written to port C1 before C2 bit 0 is toggled
  size_t changes;     // changes heard for 8 toggles
  uint8_t lineAfter;  // the speaker line at the end
};

class SpeakerGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(SpeakerGate, PortC1Bit7GatesPortC2Bit0) {
  const GateCase c = GetParam();
  ResetMachine();
  std::vector<uint8_t> program = {0x3E, 0x02, 0xD3, 0xC2, 0x3E, c.c1, 0xD3, 0xC1};
  for (int i = 0; i < 8; ++i) {  // bit 1 of C2 stays set: the memory map does not change
    const uint8_t value = i % 2 ? 0x02 : 0x03;
    program.insert(program.end(), {0x3E, value, 0xD3, 0xC2});
  }
  std::copy(program.begin(), program.end(), MainMemory + 0x1000);
  RgPC = 0x1000;
  RunInstructions(4);
  ClearSpeakerEvents();
  RunInstructions(16);
  const std::vector<SpeakerEvent> events = TakeEvents();
  EXPECT_EQ(events.size(), c.changes);
  EXPECT_EQ(SpeakerOutput(), c.lineAfter);
  // Each change carries its instruction's time: an MVI and an OUT apart.
  for (size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].Cycle - events[i - 1].Cycle, 17u);
    EXPECT_NE(events[i].Level, events[i - 1].Level);
  }
}

INSTANTIATE_TEST_SUITE_P(Gate, SpeakerGate,
                         ::testing::Values(GateCase{0x8F, 8, 0}, GateCase{0x80, 8, 0},
                                           GateCase{0x0F, 0, 1}, GateCase{0x7F, 0, 1}));

TEST(Speaker, GateOpeningAndClosingIsHeardWhileTheLineIsLow) {
  ResetMachine();
  Ports[0xC2] = 0x02;
  ClearSpeakerEvents();
  EXPECT_EQ(SpeakerLevel, 0);
  WritePort(0xC1, 0x0F);  // shut: the line goes high
  WritePort(0xC1, 0x8F);  // open: low again
  WritePort(0xC5, 0x8F);  // a mirror of C1 that writes nothing new
  ASSERT_EQ(SpeakerEventCount, 2u);
  EXPECT_EQ(SpeakerEvents[0].Level, 1);
  EXPECT_EQ(SpeakerEvents[1].Level, 0);
}

TEST(Speaker, FullBufferCountsWhatItLosesAndTheNextFrameStartsRight) {
  ResetMachine();
  ClearSpeakerEvents();
  for (uint32_t i = 0; i < SpeakerEventCapacity + 5; ++i)
    WritePort(0xC2, static_cast<uint8_t>(0x02 | (i & 1)));
  EXPECT_EQ(SpeakerEventCount, SpeakerEventCapacity);
  EXPECT_EQ(SpeakerEventsLost, 5u);
  ClearSpeakerEvents();
  EXPECT_EQ(SpeakerEventCount, 0u);
  EXPECT_EQ(SpeakerStartLevel, SpeakerOutput());
}

}  // namespace
