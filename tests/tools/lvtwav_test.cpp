// lvtwav on the command line: tape image to sound and back, several files on
// one recording, and the failures (message, non-zero status, nothing written).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "ToolTestSupport.h"
#include "vok_test_support.h"
#include "io/uWavFile.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeWav.h"

using namespace tooltest;
namespace fs = std::filesystem;

namespace {

// Needs the shared folder, so tests call it only after VOK_SKIP_WITHOUT_SHARED.
Bytes Real(const char* name) { return ReadBytes(SharedPath(std::string("software/") + name)); }

// Runs in the test's own folder, so relative names in the arguments and the messages stay short
// and outputs can't land elsewhere.
ToolRun Lvtwav(const std::vector<std::string>& arguments, const TempFolder& dir) {
  return RunTool(LVTWAV_PATH, arguments, dir.Path());
}

}  // namespace

TEST(LvtwavCommandLine, ImageToSoundAndBackGivesTheSameBytes) {
  VOK_SKIP_WITHOUT_SHARED();
  for (const char* name : {"xdev-demolvov.lvt", "xdev-lvov4.lvt"}) {
    SCOPED_TRACE(name);
    TempFolder dir;
    WriteBytes(dir / "in.lvt", Real(name));
    ToolRun r = Lvtwav({"in.lvt", "out.wav"}, dir);
    ASSERT_EQ(r.ExitStatus, 0) << r.Err;
    WavSound sound;
    std::string error;
    ASSERT_TRUE(ReadWavFile((dir / "out.wav").string(), sound, error)) << error;
    // The rate lvtwav writes when none is asked for.
    EXPECT_EQ(sound.SampleRate, 44100);
    r = Lvtwav({"out.wav", "back.lvt"}, dir);
    ASSERT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_EQ(ReadBytes(dir / "back.lvt"), Real(name));
  }
}

TEST(LvtwavCommandLine, SeveralFilesOnARecordingAreNumbered) {
  VOK_SKIP_WITHOUT_SHARED();
  TempFolder dir;
  TapeSignal tape;
  std::string error;
  // Both images are appended to the same signal, so the second follows the first as on a real
  // cassette.
  for (const char* name : {"xdev-asmtest.lvt", "xdev-demosprt.lvt"}) {
    const Bytes b = Real(name);
    ASSERT_TRUE(AppendTapeImage(std::string(b.begin(), b.end()), tape, error));
  }
  // Half the rate lvtwav writes itself, so the decoder has to follow the rate stated in the file.
  WriteWavFile((dir / "two.wav").string(), TapeSignalToSamples(tape, 22050), 22050);
  const ToolRun r = Lvtwav({"two.wav", "got.lvt"}, dir);
  ASSERT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir / "got-1.lvt"), Real("xdev-asmtest.lvt"));
  EXPECT_EQ(ReadBytes(dir / "got-2.lvt"), Real("xdev-demosprt.lvt"));
  // With two files found, both get a number and the plain name is not used at all.
  EXPECT_FALSE(fs::exists(dir / "got.lvt"));
}

TEST(LvtwavCommandLine, FailuresReportAndExitNonZeroWritingNothing) {
  TempFolder dir;
  WriteText(dir / "text.wav", "10 PRINT 1\r\n");
  // The signature and type byte are right, but the name stops after one letter, long before the
  // 22-byte header is complete.
  WriteBytes(dir / "broken.lvt", Bytes{'L', 'V', 'O', 'V', '/', '2', '.', '0', '/', 0xD0, 'A'});
  // Three seconds of noise from a fixed seed, so a failure can be repeated. It is a valid sound
  // file, which means the refusal has to come from the decoder finding nothing and not from
  // reading the file.
  std::vector<int16_t> noise(44100 * 3);
  std::mt19937 random(5);
  for (int16_t& v : noise) v = static_cast<int16_t>(std::uniform_int_distribution<int>(-9000, 9000)(random));
  WriteWavFile((dir / "noise.wav").string(), noise, 44100);
  const struct {
    std::vector<std::string> arguments;
    const char* inMessage;
  } cases[] = {
      {{"missing.lvt", "out.wav"}, "missing.lvt"},
      {{"text.wav", "out.lvt"}, "text.wav"},
      {{"broken.lvt", "out.wav"}, "broken.lvt"},
      {{"noise.wav", "out.lvt"}, "no recorded file"},
  };
  // The cases share one folder and go in both directions, so both possible outputs are looked for
  // each time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const ToolRun r = Lvtwav(c.arguments, dir);
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_NE(r.Err.find(c.inMessage), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
    EXPECT_FALSE(fs::exists(dir / "out.lvt"));
  }
  // Too few or too many names are a usage error.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"only-one"}, std::vector<std::string>{"a", "b", "c"}}) {
    // Status 2 marks a wrong command line, against 1 for a file that could not be converted.
    const ToolRun r = Lvtwav(arguments, dir);
    EXPECT_EQ(r.ExitStatus, 2);
    EXPECT_EQ(r.Err, "lvtwav: needs an input and an output file\nTry 'lvtwav --help' for more information.\n");
  }
  const ToolRun help = Lvtwav({"--help"}, dir);
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_NE(help.Out.find("Usage: lvtwav"), std::string::npos);
}

// A recording with a dropout inside a file's data: reported with the file's
// name and the first bad byte, written only on request and then named so.
TEST(LvtwavCommandLine, DamagedFilesAreReportedAndKeptOnlyOnRequest) {
  VOK_SKIP_WITHOUT_SHARED();
  TempFolder dir;
  const Bytes good = Real("xdev-asmtest.lvt"), hit = Real("xdev-lvov4.lvt");
  TapeSignal tape;
  std::string error;
  ASSERT_TRUE(AppendTapeImage(std::string(good.begin(), good.end()), tape, error));
  const uint64_t second = tape.Length;
  ASSERT_TRUE(AppendTapeImage(std::string(hit.begin(), hit.end()), tape, error));
  std::vector<int16_t> samples = TapeSignalToSamples(tape, 44100);
  // 20 ms of silence in the middle of the second file's data.
  const auto at = static_cast<size_t>((static_cast<double>(second) + 0.7 * static_cast<double>(tape.Length - second)) *
                                      44100 / TapeCyclesPerSecond);
  std::fill(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + 882), 0);
  WriteWavFile((dir / "worn.wav").string(), samples, 44100);

  ToolRun r = Lvtwav({"worn.wav", "out.lvt"}, dir);
  EXPECT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir / "out.lvt"), good);
  EXPECT_NE(r.Err.find("file \"AsmTes\""), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("level -"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("damaged from byte "), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(dir / "out.damaged.lvt"));

  r = Lvtwav({"--keep-damaged", "worn.wav", "kept.lvt"}, dir);
  EXPECT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir / "kept.lvt"), good);
  const Bytes kept = ReadBytes(dir / "kept.damaged.lvt");
  ASSERT_EQ(kept.size(), hit.size());
  EXPECT_NE(r.Err.find("damaged bytes are at offsets "), std::string::npos) << r.Err;

  // Only the damaged file on the tape: nothing written, status 1.
  const std::vector<int16_t> alone(samples.begin() + static_cast<long>(static_cast<double>(second) * 44100 / TapeCyclesPerSecond),
                                   samples.end());
  WriteWavFile((dir / "alone.wav").string(), alone, 44100);
  r = Lvtwav({"alone.wav", "none.lvt"}, dir);
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_FALSE(fs::exists(dir / "none.lvt"));
  EXPECT_NE(r.Err.find("damaged"), std::string::npos) << r.Err;
}

// A decoding never replaces a tape image unasked, never mixes an earlier
// run's numbered files with its own, never writes over its input, and names
// every file it writes or removes.
TEST(LvtwavCommandLine, ExistingImagesAreReplacedOnlyWhenForcedAndTheInputNever) {
  VOK_SKIP_WITHOUT_SHARED();
  TempFolder dir;
  WriteBytes(dir / "in.lvt", Real("xdev-lvov4.lvt"));
  ASSERT_EQ(Lvtwav({"in.lvt", "one.wav"}, dir).ExitStatus, 0);
  const Bytes old{'o', 'l', 'd'};
  WriteBytes(dir / "o-1.lvt", old);
  WriteBytes(dir / "o-2.lvt", old);
  WriteBytes(dir / "o-notes.lvt", old);  // no member of the series

  ToolRun r = Lvtwav({"one.wav", "o.lvt"}, dir);
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Err, "lvtwav: o-1.lvt: the file exists; --force replaces it\n");
  EXPECT_FALSE(fs::exists(dir / "o.lvt"));
  EXPECT_EQ(ReadBytes(dir / "o-1.lvt"), old);

  r = Lvtwav({"--force", "one.wav", "o.lvt"}, dir);
  EXPECT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_EQ(r.Err, "lvtwav: one.wav: file \"Lvov4 \", 302 bytes at 7 s, level -4 dB, whole.\n"
                   "lvtwav: Wrote o.lvt.\nlvtwav: Removed o-1.lvt, left by an earlier run.\n"
                   "lvtwav: Removed o-2.lvt, left by an earlier run.\n");
  EXPECT_EQ(ReadBytes(dir / "o.lvt"), Real("xdev-lvov4.lvt"));
  EXPECT_FALSE(fs::exists(dir / "o-1.lvt"));
  EXPECT_EQ(ReadBytes(dir / "o-notes.lvt"), old);

  // The input is never written over, --force or not, in either direction.
  fs::copy_file(dir / "one.wav", dir / "rec.lvt");
  const Bytes recording = ReadBytes(dir / "rec.lvt");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-f", "rec.lvt", "rec.lvt"},
        std::vector<std::string>{"--force", "in.lvt", "in.lvt"}}) {
    r = Lvtwav(arguments, dir);
    EXPECT_EQ(r.ExitStatus, 1) << arguments[1];
    EXPECT_NE(r.Err.find("never written over"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(ReadBytes(dir / "rec.lvt"), recording);
  EXPECT_EQ(ReadBytes(dir / "in.lvt"), Real("xdev-lvov4.lvt"));
}

TEST(LvtwavCommandLine, AnEndlessDeviceIsRefusedAtItsStart) {
  TempFolder dir;
  // The device never ends, so a tool that first read its whole input would hang here. The refusal
  // has to come from the first bytes.
  const ToolRun r = Lvtwav({"/dev/zero", "out.lvt"}, dir);
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Err, "lvtwav: /dev/zero: neither a tape image nor a sound file\n");
}

// A whole cassette captured for two hours at 48 kHz in stereo (1.4 GB, most of
// it silence left as holes in the file, so that it takes no time to make) with
// three files on it, at its start, its middle and its end: lvtwav finds all
// three in one pass within a small, fixed amount of memory.
TEST(LvtwavCommandLine, ATwoHourStereoCaptureDecodesInLittleMemory) {
  VOK_SKIP_WITHOUT_SHARED();
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own memory would be measured";
#endif
  constexpr uint32_t Rate = 48000, Channels = 2;
  constexpr uint64_t Frames = uint64_t{2} * 3600 * Rate;
  constexpr uint64_t DataBytes = Frames * Channels * 2;
  TempFolder dir;
  const fs::path path = dir / "cassette.wav";
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string header = "RIFF";
    const auto word = [&header](uint64_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) header += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    word(36 + DataBytes, 4);
    header += "WAVEfmt ";
    word(16, 4);
    word(1, 2);
    word(Channels, 2);
    word(Rate, 4);
    word(Rate * Channels * 2, 4);
    word(Channels * 2, 2);
    word(16, 2);
    header += "data";
    word(DataBytes, 4);
    ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    const std::vector<std::pair<const char*, uint64_t>> placed = {
        {"xdev-asmtest.lvt", 5}, {"xdev-demosprt.lvt", 3600}, {"xdev-demolvov.lvt", 7200 - 240}};
    for (const auto& [name, second] : placed) {
      TapeSignal tape;
      std::string error;
      const Bytes b = Real(name);
      ASSERT_TRUE(AppendTapeImage(std::string(b.begin(), b.end()), tape, error));
      const std::vector<int16_t> mono = TapeSignalToSamples(tape, Rate);
      std::vector<int16_t> stereo;
      for (int16_t s : mono) {
        stereo.push_back(s);
        stereo.push_back(static_cast<int16_t>(-s / 2));  // the other head, weaker and inverted
      }
      const auto bytes = static_cast<ssize_t>(stereo.size() * 2);
      ASSERT_EQ(::pwrite(fd, stereo.data(), static_cast<size_t>(bytes), static_cast<off_t>(header.size() + second * Rate * Channels * 2)),
                bytes);
    }
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(header.size() + DataBytes)), 0);
    ::close(fd);
  }
  // The whole recording in memory would need far more than the limit.
  const ToolRun r = RunTool(LVTWAV_PATH, {"cassette.wav", "found.lvt"}, dir.Path(), RLIM_INFINITY, "C.UTF-8",
                            rlim_t{512} << 20);
  ASSERT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir / "found-1.lvt"), Real("xdev-asmtest.lvt"));
  EXPECT_EQ(ReadBytes(dir / "found-2.lvt"), Real("xdev-demosprt.lvt"));
  EXPECT_EQ(ReadBytes(dir / "found-3.lvt"), Real("xdev-demolvov.lvt"));
  EXPECT_LT(r.MaxResidentKiB, 64 * 1024) << r.Err;
  std::printf("peak resident memory: %ld KiB\n", r.MaxResidentKiB);
}
