// The sound of a run written by the program without a window (--wav), measured
// in the written file.
#include <algorithm>
#include <filesystem>

#include "api/uProgramOptions.h"
#include "io/uFileIo.h"
#include "ui_test_support.h"
#include "vok_signal.h"

using namespace voktest;

namespace {

constexpr double RealClock = 44444.0 * 50;  // --real-speed at 50 frames a second
constexpr double DefaultClock = 68500.0 * 50;
constexpr double RealMachineClock = 45511.0 * 15625 / 320;  // --real-machine: 48.83 frames a second

struct Sound {
  int rate = 0;
  std::vector<int16_t> samples;
};

// A mono 16-bit PCM WAV as the program writes it: the RIFF chunks walked to
// "fmt " and "data".
Sound ReadSound(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  Sound sound;
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return sound;
  EXPECT_EQ(le(4, 4), bytes.size() - 8);
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = le(at + 4, 4);
    if (at + 8 + size > bytes.size()) break;
    if (id == "fmt ") {
      EXPECT_EQ(le(at + 8, 2), 1u);   // PCM
      EXPECT_EQ(le(at + 10, 2), 1u);  // mono
      EXPECT_EQ(le(at + 22, 2), 16u);
      sound.rate = static_cast<int>(le(at + 12, 4));
    } else if (id == "data") {
      for (size_t k = at + 8; k + 1 < at + 8 + size; k += 2)
        sound.samples.push_back(static_cast<int16_t>(le(k, 2)));
    }
    at += 8 + size + (size & 1);
  }
  return sound;
}

Sound Record(const QStringList& extra, const std::string& paste, int frames) {
  TempDir home, out;
  const std::string wav = out / "out.wav";
  QStringList args = {"--headless", "--frames", QString::number(frames), "--wav",
                      QString::fromStdString(wav)};
  // Each key waits for the ROM: the shortest paste, so the recording stays short.
  if (!paste.empty())
    args << "--paste-variant" << "2" << "--paste" << QString::fromStdString(paste);
  const ProgramRun run = RunProgram(args + extra, home.path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
  return ReadSound(wav);
}

struct ToneCase {
  const char* option;  // empty: the default timing
  double clock;
};

class HeadlessSoundPitch : public ::testing::TestWithParam<ToneCase> {};

// SOUND's delay loop lies in the ROM and touches no RAM: the real machine's
// wait states leave its pitch alone.
TEST_P(HeadlessSoundPitch, SoundCommandPlaysItsNoteAtTheMachinesSpeed) {
  VOK_SKIP_WITHOUT_ROM();
  const ToneCase c = GetParam();
  const Sound sound = Record(*c.option ? QStringList{c.option} : QStringList{}, "SOUND 49,20\\r", 60);
  ASSERT_GT(sound.rate, 0);
  const size_t n = size_t{1} << 18;
  ASSERT_LT(sound.samples.size(), n);
  const double peak = PeakFrequency(PowerSpectrum(sound.samples, 0, n), n, sound.rate, 100, 5000);
  // The period code 49 is 5062 cycles: the A of 439 Hz on the real machine.
  EXPECT_NEAR(peak, c.clock / 5062, c.clock / 5062 * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Speeds, HeadlessSoundPitch,
                         ::testing::Values(ToneCase{"--real-speed", RealClock}, ToneCase{"", DefaultClock},
                                           ToneCase{"--real-machine", RealMachineClock}));

// A square wave from a delay loop in RAM: the real machine's wait states
// lower it by the loop's RAM accesses, 2.3 cycles each.
TEST(HeadlessSound, ToneOfALoopInRamIsLoweredByTheWaitStates) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  WriteBytes(out / "tone.asm",
             "        .org 9000h\n"
             "Start:  mvi a, 0FFh\n"
             "        out 0C1h      ; the speaker's gate open\n"
             "Loop:   in 0C2h       ; 10 cycles, 2 RAM accesses\n"
             "        xri 1         ; 7, 2\n"
             "        out 0C2h      ; 10, 2\n"
             "        mvi b, 200    ; 7, 2\n"
             "Wait:   dcr b         ; 5, 1\n"
             "        jnz Wait      ; 10, 3\n"
             "        jmp Loop      ; 10, 3\n"
             "        .end Start\n");
  constexpr double Cycles = 34 + 200 * 15 + 10, Accesses = 8 + 200 * 4 + 3;  // a half period
  const struct {
    const char* option;
    double halfPeriod;
  } cases[] = {{"--real-speed", Cycles * 1 / RealClock},
               {"--real-machine", (Cycles + Accesses * 2.3) / RealMachineClock}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const Sound sound = Record({c.option, "--asm", QString::fromStdString(out / "tone.asm")}, "", 80);
    ASSERT_GT(sound.rate, 0);
    const size_t n = size_t{1} << 16;
    ASSERT_GE(sound.samples.size(), n);
    const double peak = PeakFrequency(PowerSpectrum(sound.samples, 0, n), n, sound.rate, 100, 5000);
    EXPECT_NEAR(peak, 1 / (2 * c.halfPeriod), 1 / (2 * c.halfPeriod) * 0.005);
  }
}

TEST(HeadlessSound, BeepIsAShortToneOfTheTapeWritersPitch) {
  VOK_SKIP_WITHOUT_ROM();
  // The program waits before it beeps, so the Enter click and the beep stand apart.
  const Sound sound =
      Record({"--real-speed"}, "10 FOR I=1 TO 200:NEXT I:BEEP\\rRUN\\r", 100);
  ASSERT_GT(sound.rate, 0);
  const Edges edges = FindEdges(sound.samples, 6000);
  ASSERT_GE(edges.Rising.size(), 21u);
  ASSERT_GE(edges.Falling.size(), 21u);
  // The last 21 periods: start pulse, eight "1" bits and two stop bits.
  const std::vector<size_t> rising(edges.Rising.end() - 21, edges.Rising.end());
  const size_t lastFall = edges.Falling.back();
  ASSERT_GT(lastFall, rising.back());
  const double ms = 1000.0 / sound.rate;
  // Before the beep there is a pause of well over a frame.
  const auto before = std::lower_bound(edges.Falling.begin(), edges.Falling.end(), rising.front());
  ASSERT_NE(before, edges.Falling.begin());
  EXPECT_GT((rising.front() - *(before - 1)) * ms, 50);
  // 30,328 cycles less the start pulse's low phase: 13.0 ms at 2.2222 MHz.
  EXPECT_NEAR((lastFall - rising.front()) * ms, (30328 - 1383) / RealClock * 1000, 0.4);
  std::vector<size_t> periods;
  for (size_t i = 1; i < rising.size(); ++i) periods.push_back(rising[i] - rising[i - 1]);
  std::sort(periods.begin(), periods.end());
  const double period = static_cast<double>(periods[periods.size() / 2]) / sound.rate;
  EXPECT_NEAR(1 / period, RealClock / 1379, RealClock / 1379 * 0.04);  // about 1611 Hz
}

TEST(HeadlessSound, KeysClickAndARunWithoutSoundIsSilent) {
  VOK_SKIP_WITHOUT_ROM();
  const Sound quiet = Record({}, "", 100);
  ASSERT_NEAR(static_cast<double>(quiet.samples.size()), 2.0 * quiet.rate, 2);  // 100 frames
  for (int16_t s : quiet.samples) ASSERT_LE(std::abs(s), 2);
  const Sound typed = Record({}, "AB", 20);
  const Edges edges = FindEdges(typed.samples, 6000);
  EXPECT_EQ(edges.Rising.size(), 2u * 21u);  // one tape byte FF a key
}

TEST(HeadlessSound, UnwritableWavEndsTheRunWithItsNameAndNoFile) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string wav = out / "missing-folder/out.wav";
  const ProgramRun run = RunProgram(
      {"--headless", "--frames", "5", "--wav", QString::fromStdString(wav)}, home.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find(wav), std::string::npos) << run.errors;
  EXPECT_FALSE(Exists(wav));
}

TEST(HeadlessSound, SoundOptionsNeedTheHeadlessRun) {
  ProgramOptions options;
  std::string error;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--wav", "a.wav"}, std::vector<std::string>{"--real-speed"},
        std::vector<std::string>{"--real-machine"}}) {
    EXPECT_FALSE(ParseProgramOptions(args, options, error));
    EXPECT_NE(error.find("--headless"), std::string::npos);
  }
  ASSERT_TRUE(ParseProgramOptions({"--headless", "--wav=a.wav", "--real-speed"}, options, error));
  EXPECT_EQ(options.Wav, "a.wav");
  EXPECT_TRUE(options.RealSpeed);
  EXPECT_FALSE(ParseProgramOptions({"--headless", "--real-speed=1"}, options, error));
  ASSERT_TRUE(ParseProgramOptions({"--headless", "--real-machine"}, options, error));
  EXPECT_TRUE(options.RealMachine);
  EXPECT_FALSE(options.RealSpeed);
  EXPECT_FALSE(ParseProgramOptions({"--headless", "--real-machine", "--real-speed"}, options, error));
  EXPECT_NE(error.find("exclude each other"), std::string::npos) << error;
}

}  // namespace
