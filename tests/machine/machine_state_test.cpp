// The machine state: a machine put back from a state runs on exactly as the
// original did, frame for frame (the whole state, the picture, the sound), on
// the shared programs and the ROM's BASIC with keys, under both timings, with
// the tape deck playing; the same through a snapshot file and a rewind step;
// repeated reloads do not drift; older snapshot files load as before; broken
// states are refused and change nothing; every way of stepping counts time alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/uI8080.h"
#include "core/uMachineSpeed.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "debug/uBreakpoints.h"
#include "files/uLoadFromFile.h"
#include "files/uSaveToFile.h"
#include "files/uSnapshotExtension.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "machine/uFrameDriver.h"
#include "machine/uMachineState.h"
#include "machine/uRewind.h"
#include "sound/uAudioRenderer.h"
#include "tape/uTapeDeck.h"
#include "video/uScreen.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes State() {
  Bytes s;
  SaveMachineState(s);
  return s;
}

void Load(const Bytes& s) {
  std::string why;
  ASSERT_TRUE(LoadMachineState(s.data(), s.size(), why)) << why;
}

// A host key event at a frame: virtual-key code, down or up.
struct KeyAt {
  int frame;
  uint8_t key;
  bool down;
};

struct Scenario {
  const char* name;
  const char* program;  // below the shared folder; null: BASIC
  const char* tape;     // inserted and played; null: none
  SpeedPreset speed;
  int frames;
  std::vector<KeyAt> keys;
};

// Presses and releases of `key` every `every` frames, held `hold` frames.
std::vector<KeyAt> Taps(uint8_t key, int from, int every, int hold, int until) {
  std::vector<KeyAt> out;
  for (int f = from; f + hold < until; f += every) {
    out.push_back({f, key, true});
    out.push_back({f + hold, key, false});
  }
  return out;
}

std::vector<KeyAt> Typed(const std::string& keys, int from) {
  std::vector<KeyAt> out;
  int f = from;
  for (char c : keys) {
    out.push_back({f, static_cast<uint8_t>(c), true});
    out.push_back({f + 1, static_cast<uint8_t>(c), false});  // faster than the scan: the queue holds it
    f += 2;
  }
  return out;
}

// One frame through the frame driver, as the window runs it; then the
// frame's sound.
struct Runner {
  const Scenario& sc;
  AudioRenderer sound;
  std::vector<int16_t> samples;

  void Frame(int f) {
    std::vector<FrameKeyEvent> keys;
    for (const KeyAt& k : sc.keys)
      if (k.frame == f) keys.push_back({k.key, k.down});
    FrameInputs inputs;
    inputs.Keys = keys.data();
    inputs.KeyCount = keys.size();
    FrameOutputs outputs;
    StepFrame(inputs, outputs);
    samples.clear();
    RenderSpeakerFrame(sound, samples);
  }
};

uint64_t PictureHash() {
  LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);  // drawn whole, whatever was drawn before
  UpdatePicture();
  uint64_t h = 1469598103934665603ull;
  for (uint32_t px : ScreenBitmap) h = (h ^ px) * 1099511628211ull;
  return h;
}

// What the uninterrupted run gave: the state before each frame, and each
// frame's picture and sound.
struct Reference {
  std::vector<Bytes> states;           // states[f]: before frame f; states[frames]: the end
  std::vector<AudioRenderer> renderers;
  std::vector<uint64_t> pictures;      // after frame f
  std::vector<std::vector<int16_t>> sound;
};

void Start(const Scenario& sc, Runner& run) {
  BootMachine();
  ClearKeyQueue();
  ReleaseAllKeys();
  TapeEject();
  SetSpeedPreset(sc.speed);
  ApplyFreqPerFrame();
  RamWaitTenthsCarried = 0;
  if (sc.program) {
    ASSERT_TRUE(LoadFromFile(SharedPath(sc.program))) << sc.program;
  }
  if (sc.tape) {
    std::string error;
    ASSERT_TRUE(TapeInsertFile(SharedPath(sc.tape), error)) << error;
    TapePlay();
  }
  ClearSpeakerEvents();
  StartAudioRenderer(run.sound, 44100, EmulatedCycles(), SpeakerLevel);
}

Reference Record(const Scenario& sc, Runner& run, bool rewind) {
  Reference r;
  for (int f = 0; f < sc.frames; ++f) {
    r.states.push_back(State());
    r.renderers.push_back(run.sound);
    run.Frame(f);
    if (rewind) RewindRecordFrame();
    r.pictures.push_back(PictureHash());
    r.sound.push_back(run.samples);
  }
  r.states.push_back(State());
  return r;
}

// From frame k on, the run must give what the reference gave.
void ExpectSameFrom(const Scenario& sc, Runner& run, const Reference& r, int k, const char* how) {
  for (int f = k; f < sc.frames; ++f) {
    run.Frame(f);
    ASSERT_TRUE(State() == r.states[f + 1]) << how << ": the state after frame " << f << " (loaded at " << k << ")";
    ASSERT_EQ(PictureHash(), r.pictures[f]) << how << ": the picture of frame " << f << " (loaded at " << k << ")";
    ASSERT_TRUE(run.samples == r.sound[f]) << how << ": the sound of frame " << f << " (loaded at " << k << ")";
  }
}

std::vector<Scenario> Scenarios() {
  std::vector<KeyAt> basic = Typed("10 BEEP\r", 2);
  for (const KeyAt& k : Typed("RUN\r", 26)) basic.push_back(k);
  std::vector<Scenario> out = {
      {"BASIC typed and run", nullptr, nullptr, SpeedPreset::Default, 60, basic},
      {"BASIC, Real machine", nullptr, nullptr, SpeedPreset::RealMachine, 40, Typed("PRINT 7\r", 2)},
      {"aerocobra", "software/aerocobra.sav", nullptr, SpeedPreset::Default, 60, Taps(0x20, 5, 20, 5, 60)},
      {"aerocobra, Real machine", "software/aerocobra.sav", nullptr, SpeedPreset::RealMachine, 40,
       Taps(0x20, 5, 20, 5, 40)},
      {"BLOAD from the playing deck", "software/bload-ready.sav", "software/xdev-demolvov.lvt",
       SpeedPreset::Default, 50, Typed("BLOAD\r", 2)},
  };
  for (const char* p : {"software/cload-ready.sav", "software/xdev-asmtest.lvt", "software/xdev-demolvov.lvt",
                        "software/xdev-demosprt.lvt", "software/xdev-lvov4.lvt", "software/xdev-lvov4-2021-05.lvt"})
    out.push_back({p, p, nullptr, SpeedPreset::Default, 30, Taps(0x27, 3, 9, 4, 30)});
  return out;
}

}  // namespace

TEST(MachineState, EveryFrameOfARunReplaysExactlyFromAStateSavedBeforeIt) {
  VOK_SKIP_WITHOUT_SHARED();
  SetDefaultKeyTables();
  BuildColourTable();
  for (const Scenario& sc : Scenarios()) {
    SCOPED_TRACE(sc.name);
    Runner run{sc, {}, {}};
    Start(sc, run);
    const Reference r = Record(sc, run, false);
    // The machine ran on past every state; each is put back in turn.
    for (int k = 0; k <= sc.frames; ++k) {
      Load(r.states[k]);
      ASSERT_TRUE(State() == r.states[k]) << "state " << k << " read back";
      if (k == sc.frames) break;
      run.sound = r.renderers[k];
      ExpectSameFrom(sc, run, r, k, "a state");
    }
    // Reloading its own state before every frame changes nothing.
    Load(r.states[0]);
    run.sound = r.renderers[0];
    for (int f = 0; f < sc.frames; ++f) {
      for (int again = 0; again < 3; ++again) Load(State());
      run.Frame(f);
      ASSERT_TRUE(State() == r.states[f + 1]) << "reloaded before frame " << f;
      ASSERT_TRUE(run.samples == r.sound[f]) << "the sound of frame " << f << ", reloaded";
    }
    SetSpeedPreset(SpeedPreset::Default);
  }
}

TEST(MachineState, ASnapshotFileAndARewindStepReplayExactly) {
  VOK_SKIP_WITHOUT_SHARED();
  SetDefaultKeyTables();
  BuildColourTable();
  TempDir dir;
  for (const Scenario& sc : Scenarios()) {
    if (sc.frames < 40) continue;
    SCOPED_TRACE(sc.name);
    Runner run{sc, {}, {}};
    Start(sc, run);
    ClearRewind();
    const Reference r = Record(sc, run, true);
    for (int k : {0, sc.frames / 3, sc.frames - 1}) {
      Load(r.states[k]);
      SaveSnapshotFile(dir / "s.VokLVE", 0);
      Load(r.states[sc.frames]);
      ASSERT_TRUE(LoadFromFile(dir / "s.VokLVE"));
      ASSERT_TRUE(State() == r.states[k]) << "the file of frame " << k;
      run.sound = r.renderers[k];
      ExpectSameFrom(sc, run, r, k, "a snapshot file");
    }
    // Paused at the end: a step back reaches a state of the ring, forward the pause point itself.
    Load(r.states[sc.frames]);
    ASSERT_TRUE(RewindStepBack());
    int back = -1;
    for (int f = 0; f < sc.frames; ++f)
      if (State() == r.states[f]) back = f;
    ASSERT_GE(back, 0) << "a rewound state is one the run went through";
    ASSERT_TRUE(RewindStepForward());
    EXPECT_TRUE(State() == r.states[sc.frames]) << "back and forward: the pause point";
    ASSERT_TRUE(RewindStepBack());
    run.sound = r.renderers[back];
    ExpectSameFrom(sc, run, r, back, "a rewind step");
    ClearRewind();
    SetSpeedPreset(SpeedPreset::Default);
  }
}

TEST(MachineState, AnOlderSnapshotFileLoadsAsBeforeAndKeepsTheRest) {
  VOK_SKIP_WITHOUT_ROM();
  // The files written before the extension block: what a reader without it makes of them.
  for (const char* seed : {"v01.VokLVE", "v02.VokLVE", "v31.VokLVE", "v32.VokLVE"}) {
    SCOPED_TRACE(seed);
    const std::string path = std::string(VOKEMU_SOURCE_DIR) + "/tests/fuzz/seeds/" + seed;
    BootMachine();
    SetDefaultKeyTables();
    QueueKeyDown(0x41);  // a key pressed and one still waiting, a frame's carry
    QueueKeyDown(0x42);
    CycleAccumulator = 17;
    const int waiting = KeyQueueLength();  // B, and A's press until the ROM reads it
    const Bytes before = State();
    const SnapshotExtensionHooks hooks = SnapshotStateHooks;
    SnapshotStateHooks = SnapshotExtensionHooks{};
    const bool oldLoaded = LoadFromFile(path);
    const MachineCopy oldMachine = CaptureMachine();
    const Bytes oldState = State();
    SnapshotStateHooks = hooks;
    ASSERT_TRUE(oldLoaded);
    Load(before);
    ASSERT_TRUE(LoadFromFile(path));
    EXPECT_EQ(DescribeDifference(CaptureMachine(), oldMachine), "");
    EXPECT_TRUE(State() == oldState) << "the rest of the state is kept as it was";
    EXPECT_EQ(KeyQueueLength(), waiting);
    EXPECT_EQ(CycleAccumulator, 17);
    ClearKeyQueue();
    ReleaseAllKeys();
  }
}

TEST(MachineState, BrokenStatesAreRefusedAndChangeNothing) {
  BootMachine();
  SetDefaultKeyTables();
  QueueKeyDown(0x41);
  QueueKeyDown(0x42);
  const Bytes good = State();
  // A field of the timing section and of the key queue: after "TIME"/"KEYQ" and its length.
  const auto field = [&good](const char* tag) {
    for (size_t i = 16; i + 8 < good.size(); ++i)
      if (std::memcmp(&good[i], tag, 4) == 0) return i + 8;
    return good.size();
  };
  const size_t time = field("TIME"), keyq = field("KEYQ"), spkr = field("SPKR");
  ASSERT_LT(spkr, good.size());
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  const auto changed = [&good](size_t at, std::initializer_list<uint8_t> v) {
    Bytes b = good;
    size_t i = at;
    for (uint8_t x : v) b[i++] = x;
    return b;
  };
  cases.push_back({"empty", {}});
  cases.push_back({"another magic", changed(0, {'X'})});
  cases.push_back({"a later version", changed(8, {9, 0})});
  cases.push_back({"a size past the buffer", changed(12, {0xFF, 0xFF, 0xFF, 0x7F})});
  cases.push_back({"a section longer than the state", changed(20, {0xFF, 0xFF, 0xFF, 0xFF})});
  cases.push_back({"the registers' section a byte short", changed(20, {11})});
  cases.push_back({"a frame rate of 0", changed(time + 28, {0, 0, 0, 0})});
  cases.push_back({"an accumulator far out", changed(time, {0, 0, 0, 0x40})});
  cases.push_back({"a key queue longer than its room", changed(keyq, {0xFF, 0x7F})});
  cases.push_back({"a speaker level of 2", changed(spkr, {2})});
  cases.push_back({"more speaker changes than its room", changed(spkr + 6, {0xFF, 0xFF, 0xFF, 0x7F})});
  Bytes twice = good;  // the registers' section again at the end
  twice.insert(twice.end(), good.begin() + 16, good.begin() + 16 + 8 + 12);
  const uint32_t total = static_cast<uint32_t>(twice.size());
  for (int i = 0; i < 4; ++i) twice[12 + i] = static_cast<uint8_t>(total >> (8 * i));
  cases.push_back({"a section twice", twice});
  // Cut anywhere: at every section's start and a byte into it, and a few more.
  for (size_t cut : {size_t{15}, size_t{16}, size_t{17}, time, keyq, spkr, good.size() - 1})
    cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});

  // The machine elsewhere, so that a load that took anything would show.
  RunFrames(3);
  const Bytes now = State();
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(LoadMachineState(c.bytes.data(), c.bytes.size(), why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_TRUE(State() == now) << c.what << ": the machine changed";
  }
  // A snapshot file whose extension block is broken is refused as a whole.
  TempDir dir;
  Load(good);
  SaveSnapshotFile(dir / "s.VokLVE", 0);
  std::string file = ReadBytes(dir / "s.VokLVE");
  const size_t ext = file.rfind("VokState");
  ASSERT_NE(ext, std::string::npos);
  file.resize(file.size() - 3);
  WriteBytes(dir / "s.VokLVE", file);
  Load(now);
  EXPECT_FALSE(LoadFromFile(dir / "s.VokLVE"));
  EXPECT_TRUE(State() == now) << "a broken file changed the machine";
  ClearKeyQueue();
  ReleaseAllKeys();
}

TEST(MachineState, TheDebuggersStepCountsTheRealMachinesWaitsAsTheRunLoopDoes) {
  VOK_SKIP_WITHOUT_SHARED();
  for (SpeedPreset speed : {SpeedPreset::Default, SpeedPreset::RealMachine}) {
    SCOPED_TRACE(static_cast<int>(speed));
    BootMachine();
    ASSERT_TRUE(LoadFromFile(SharedPath("software/aerocobra.sav")));  // code in RAM: waits
    SetSpeedPreset(speed);
    ApplyFreqPerFrame();
    RamWaitTenthsCarried = 0;
    const Bytes start = State();
    const uint64_t before = InstrCounter;
    RunCycles(CyclesPerFrame);
    const uint64_t n = InstrCounter - before;
    const uint64_t cycles = EmulatedCycles();
    const int32_t tenths = RamWaitTenthsCarried;
    const uint16_t pc = RgPC;
    Load(start);
    for (uint64_t i = 0; i < n; ++i) StepInstruction();
    EXPECT_EQ(EmulatedCycles(), cycles);
    EXPECT_EQ(RamWaitTenthsCarried, tenths);
    EXPECT_EQ(RgPC, pc);
    SetSpeedPreset(SpeedPreset::Default);
  }
}
