// Tape images to signal and back, directly and through sound: every real
// program decodes to the same bytes, at other sample rates, inverted, at
// other tape speeds, with hum and noise on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeWav.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

const char* const Programs[] = {"xdev-asmtest.lvt", "xdev-demolvov.lvt", "xdev-demosprt.lvt",
                                "xdev-lvov4.lvt", "xdev-lvov4-2021-05.lvt"};

// A refused image is reported as a failure but doesn't stop the test; the caller goes on with
// whatever the tape holds.
TapeSignal Encoded(const std::string& lvt) {
  TapeSignal tape;
  std::string error;
  EXPECT_TRUE(AppendTapeImage(lvt, tape, error)) << error;
  return tape;
}

// The sound a cassette might give back: the square wave at `rate`, played
// `speed` times as fast, optionally inverted, rounded off by a low-pass, with a
// DC offset, mains hum and noise.
WavSound Replayed(const TapeSignal& tape, int rate, double speed, bool inverted, double noise) {
  TapeSignal scaled = tape;
  // At speed 1.1 an edge at cycle 11,000 moves to 10,000. Length shrinks alike, so the silence at
  // the end keeps its proportion.
  for (uint64_t& e : scaled.Edges) e = static_cast<uint64_t>(static_cast<double>(e) / speed);
  scaled.Length = static_cast<uint64_t>(static_cast<double>(tape.Length) / speed);
  const std::vector<int16_t> square = TapeSignalToSamples(scaled, rate);
  WavSound sound;
  sound.SampleRate = rate;
  // The fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::normal_distribution<double> gauss(0, noise);
  // The share of the remaining distance that a one-pole filter covers in one sample, with its
  // corner at 6000 Hz. At 44100 Hz it is 1 - exp(-0.855), about 0.57, so an edge takes several
  // samples to settle.
  const double smooth = 1 - std::exp(-2 * M_PI * 6000.0 / rate);
  double y = 0;
  for (size_t n = 0; n < square.size(); ++n) {
    y += smooth * (square[n] / 32768.0 - y);
    const double hum = 0.05 * std::sin(2 * M_PI * 50.0 * static_cast<double>(n) / rate);
    // Only the tape's signal is inverted; the offset, the hum and the noise are added afterwards
    // with their own sign.
    const double v = (inverted ? -y : y) * 0.6 + 0.1 + hum + gauss(random);
    sound.Samples.push_back(static_cast<float>(v));
  }
  return sound;
}

}  // namespace

TEST(TapeCodec, EveryRealProgramDecodesToItsOwnImage) {
  VOK_SKIP_WITHOUT_SHARED();
  for (const char* name : Programs) {
    SCOPED_TRACE(name);
    const std::string lvt = ReadBytes(SharedPath(std::string("software/") + name));
    const DecodedTape decoded = DecodeTapeSignal(Encoded(lvt));
    // The streamed text is evaluated only when the check fails, so front() is reached only when
    // there is a message.
    EXPECT_TRUE(decoded.Messages.empty()) << decoded.Messages.front();
    ASSERT_EQ(decoded.Images.size(), 1u);
    EXPECT_EQ(decoded.Images[0], lvt);
  }
}

TEST(TapeCodec, SignalHasTheWritersTiming) {
  VOK_SKIP_WITHOUT_SHARED();
  const std::string lvt = ReadBytes(SharedPath("software/xdev-demosprt.lvt"));
  const TapeSignal tape = Encoded(lvt);
  ASSERT_FALSE(tape.Edges.empty());
  EXPECT_EQ(tape.StartLevel, 0);
  // The line starts low and a period begins with its low phase, so the first edge comes one low
  // phase after the silence.
  EXPECT_EQ(tape.Edges[0], TapeLeadSilence + TapeShortPulse.Low);
  // Two pilots of short periods and 16 + 6 + 32 bytes of 11 cells each.
  const std::vector<TapeBlock> blocks = FindTapeBlocks(tape);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_TRUE(IsTapeHeader(blocks[0]));
  // In the image, bytes 0 to 8 are the "LVOV/2.0/" mark, byte 9 is the type, bytes 10 to 15 are
  // the name and the data starts at 16. On tape the mark is absent and the type byte is sent ten
  // times before the name.
  EXPECT_EQ(blocks[0].Bytes, std::string(10, '\xD0') + lvt.substr(10, 6));
  EXPECT_EQ(blocks[1].Bytes, lvt.substr(16));
  const uint64_t headerPilotEnd = TapeLeadSilence + uint64_t{TapeHeaderPilot} * 1379;
  // A block starts where its pilot ends. A short period takes 1379 cycles.
  EXPECT_EQ(blocks[0].Start, headerPilotEnd);
  const double seconds = static_cast<double>(tape.Length) / TapeCyclesPerSecond;
  // The terms follow the tape from start to end, with 13.7 ms for a byte: 16 header bytes, then 6
  // + 32 = 38 bytes of the second block. The sum is about 11.51 s.
  EXPECT_NEAR(seconds, 0.708 + 6.35 + 16 * 0.0137 + 1.416 + 1.59 + 38 * 0.0137 + 0.708, 0.1);
}

TEST(TapeCodec, BasicProgramsCarryTheWritersPaddingAndDecodeAsCloadKeepsThem) {
  // A program of two lines ends in its zero link; the writer adds seven zeros.
  const std::string body("\x0C\x02\x0A\x00\x9E\x20\x31\x00\x00\x00", 10);
  // 16 bytes of header, the 10 of the body and one zero more make 27. The explicit lengths matter
  // because a string built from a bare literal would end at its first zero byte.
  const std::string lvt = std::string("LVOV/2.0/\xD3" "PRG   ", 16) + body + '\0';
  const std::vector<TapeBlock> blocks = FindTapeBlocks(Encoded(lvt));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].Bytes, body + std::string(1 + TapeBasicPadding, '\0'));
  const DecodedTape decoded = DecodeTapeSignal(Encoded(lvt));
  ASSERT_EQ(decoded.Images.size(), 1u);
  // The tape carries 1 + TapeBasicPadding zeros after the body, but the image comes back with one,
  // as it went in.
  EXPECT_EQ(decoded.Images[0], lvt);
}

TEST(TapeCodec, SeveralFilesOnOneTapeDecodeInOrder) {
  VOK_SKIP_WITHOUT_SHARED();
  TapeSignal tape;
  std::string error;
  std::vector<std::string> images;
  for (const char* name : {"xdev-asmtest.lvt", "xdev-demosprt.lvt"}) {
    images.push_back(ReadBytes(SharedPath(std::string("software/") + name)));
    // AppendTapeImage adds to what the tape already holds, so both files end up on one signal.
    ASSERT_TRUE(AppendTapeImage(images.back(), tape, error));
  }
  // Comparing the whole list checks the number of files, their order and their bytes at once.
  EXPECT_EQ(DecodeTapeSignal(tape).Images, images);
}

TEST(TapeCodec, SoundOfTheTapeDecodesUnderRealConditions) {
  VOK_SKIP_WITHOUT_SHARED();
  struct Case {
    const char* what;
    int rate;
    double speed;
    bool inverted;
    double noise;
  };
  // The fourth case has the fewest samples to work with: a short period is 1611 Hz at normal
  // speed, 1450 Hz at 0.9, and that leaves about 7.6 samples a period at 11.025 kHz. The 1.5x case
  // still has about 18.
  const Case cases[] = {
      {"44.1 kHz", 44100, 1.0, false, 0.0},     {"22.05 kHz, inverted", 22050, 1.0, true, 0.01},
      {"48 kHz, 10% fast", 48000, 1.1, false, 0.02}, {"11.025 kHz, 10% slow", 11025, 0.9, true, 0.01},
      {"0.7x", 44100, 0.7, false, 0.02},         {"1.5x", 44100, 1.5, true, 0.02},
  };
  const std::string lvt = ReadBytes(SharedPath("software/xdev-lvov4.lvt"));
  const TapeSignal tape = Encoded(lvt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedTape decoded = DecodeTapeSignal(TapeSignalFromSound(Replayed(tape, c.rate, c.speed, c.inverted, c.noise)));
    // A failed ASSERT ends the whole test, so the cases after it don't run; the trace names the
    // one that failed.
    ASSERT_EQ(decoded.Images.size(), 1u) << (decoded.Messages.empty() ? "" : decoded.Messages[0]);
    EXPECT_EQ(decoded.Images[0], lvt);
  }
}

TEST(TapeCodec, WrittenSoundRestsAtZeroBetweenBlocks) {
  VOK_SKIP_WITHOUT_SHARED();
  const std::vector<int16_t> s = TapeSignalToSamples(Encoded(ReadBytes(SharedPath("software/xdev-asmtest.lvt"))));
  // The first 0.7 s is silence apart from the first few milliseconds.
  for (size_t n = TapeWavRate / 100; n < TapeWavRate * 7 / 10; ++n) ASSERT_EQ(s[n], 0) << n;
  int16_t peak = 0;
  for (int16_t v : s) peak = std::max<int16_t>(peak, v);
  // The peak must be reached exactly: a lower one would mean that the signal was weakened on its
  // way to samples.
  EXPECT_EQ(peak, TapeWavAmplitude);
}

TEST(TapeCodec, NoiseSilenceAndBrokenImagesGiveNoFile) {
  VOK_SKIP_WITHOUT_SHARED();
  WavSound noise;
  noise.SampleRate = 44100;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> u(-0.5f, 0.5f);
  for (int i = 0; i < 44100 * 5; ++i) noise.Samples.push_back(u(random));
  WavSound silence;
  silence.SampleRate = 22050;
  silence.Samples.assign(22050 * 3, 0.0f);
  // Finding nothing must also be explained: both sounds have to give a message and no image.
  for (const WavSound* sound : {&noise, &silence}) {
    const DecodedTape decoded = DecodeTapeSignal(TapeSignalFromSound(*sound));
    EXPECT_TRUE(decoded.Images.empty());
    EXPECT_FALSE(decoded.Messages.empty());
  }
  // A tape cut off in the middle of its data.
  const std::string lvt = ReadBytes(SharedPath("software/xdev-demolvov.lvt"));
  TapeSignal tape = Encoded(lvt);
  tape.Edges.resize(tape.Edges.size() * 9 / 10);
  // Length moves back to the last edge left, so the signal stops in the middle of the data, with
  // no silence after it.
  tape.Length = tape.Edges.back();
  const DecodedTape cut = DecodeTapeSignal(tape);
  EXPECT_TRUE(cut.Images.empty());
  ASSERT_EQ(cut.Messages.size(), 1u);
  // The header comes before the cut and is still readable, so the message can name the file.
  EXPECT_NE(cut.Messages[0].find("DemoLv"), std::string::npos) << cut.Messages[0];

  TapeSignal untouched;
  std::string error;
  // A bare mark with nothing after it, an 18-byte image with only two bytes of data, and text
  // without the mark. The literal is split after \xD0 because the letters A to F would otherwise
  // be read as more hex digits of the escape.
  for (const std::string& bad : {std::string("LVOV/2.0/"), std::string("LVOV/2.0/\xD0" "ABCDEF\x00\x80", 18),
                                 std::string("10 PRINT 1\r\n")}) {
    // All three go to the same signal, so a refusal that left even one edge or some length behind
    // would show in the checks after the loop.
    EXPECT_FALSE(AppendTapeImage(bad, untouched, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(untouched.Edges.empty());
  EXPECT_EQ(untouched.Length, 0u);
}

TEST(TapeCodec, RandomSignalsAndBytesNeverBreakTheCodec) {
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    // Edges of random spacing around the tape's periods, with long gaps now and then.
    TapeSignal tape;
    uint64_t t = 0;
    std::uniform_int_distribution<int> gap(1, 3000);
    for (int i = 0; i < 5000; ++i) {
      // The step is at least 1, so the edges rise strictly, as they do on a real tape. Every
      // seventh round has ten long gaps, at i = 0, 500 and so on up to 4500.
      t += static_cast<uint64_t>(round % 7 == 0 && i % 500 == 0 ? 100000 : gap(random));
      tape.Edges.push_back(t);
    }
    tape.Length = t;
    const DecodedTape decoded = DecodeTapeSignal(tape);
    // Random edges may happen to decode to something. That is allowed, as long as each image
    // begins with the mark.
    for (const std::string& image : decoded.Images) EXPECT_EQ(image.compare(0, 9, "LVOV/2.0/"), 0);
    // Random tape images: the signal is made or refused, never more.
    std::string bytes = "LVOV/2.0/";
    std::uniform_int_distribution<int> byte(0, 255);
    // 0 to 39 bytes after the mark, each length five times in 200 rounds, so images too short for
    // a type and a name come up as well.
    const int extra = round % 40;
    for (int i = 0; i < extra; ++i) bytes += static_cast<char>(byte(random));
    TapeSignal out;
    std::string error;
    // Refusing random bytes is a valid outcome; only an accepted image has to give a signal, with
    // its edges in order.
    if (AppendTapeImage(bytes, out, error)) {
      EXPECT_FALSE(out.Edges.empty());
      EXPECT_TRUE(std::is_sorted(out.Edges.begin(), out.Edges.end()));
    }
  }
}

// Recordings as worn cassettes and careless captures give them back: each
// decodes to exactly the files on it.
TEST(TapeCodec, DegradedRecordingsDecodeToExactlyTheirFiles) {
  VOK_SKIP_WITHOUT_SHARED();
  const std::string first = ReadBytes(SharedPath("software/xdev-asmtest.lvt"));
  const std::string second = ReadBytes(SharedPath("software/xdev-demosprt.lvt"));
  constexpr int Rate = 44100;
  const auto square = [](const std::string& lvt) {
    const std::vector<int16_t> s = TapeSignalToSamples(Encoded(lvt), Rate);
    std::vector<float> out(s.size());
    // Scales the written wave to a peak of 0.5, which the noise and hum levels below are set
    // against.
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(s[i]) / TapeWavAmplitude * 0.5f;
    return out;
  };
  const std::vector<float> one = square(first);
  std::mt19937 random(3);
  // The generator is shared by reference, so each use continues its sequence: adding or moving a
  // noisy case changes the noise of those after it. The samples come by value, which leaves `one`
  // clean for the other cases.
  const auto noise = [&random](std::vector<float> v, double sigma) {
    std::normal_distribution<double> gauss(0, sigma);
    for (float& x : v) x = static_cast<float>(x + gauss(random));
    return v;
  };
  const auto mono = [](std::vector<float> v) {
    WavSound s;
    s.SampleRate = Rate;
    s.Samples = std::move(v);
    return s;
  };
  const auto stereo = [](const std::vector<float>& l, const std::vector<float>& r) {
    WavSound s;
    s.SampleRate = Rate;
    s.Left = l;
    s.Right = r;
    // Samples holds the mean of both channels. In antiphase that mean is zero throughout, so that
    // case can be decoded only from Left or Right.
    for (size_t i = 0; i < l.size(); ++i) s.Samples.push_back((l[i] + r[i]) / 2);
    return s;
  };
  const auto scaled = [](std::vector<float> v, double gain) {
    for (float& x : v) x = static_cast<float>(x * gain);
    return v;
  };
  const auto joined = [](std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<float> hum = one;
  // One hum period is 882 samples, against about 27 for a short tape period, so the tape's wave
  // rides on a slow swing of its own size.
  for (size_t n = 0; n < hum.size(); ++n) hum[n] += static_cast<float>(0.5 * std::sin(2 * M_PI * 50.0 * n / Rate));
  const double amplitude = 0.5;
  struct Case {
    const char* what;
    WavSound sound;
    std::vector<std::string> files;
  };
  // 8 dB below 0.5 is a noise deviation of about 0.2. 30 dB down is a factor of about 0.032, so
  // the quiet file peaks near 0.016, right beside one at 0.5.
  const Case cases[] = {
      {"white noise at 8 dB", mono(noise(one, amplitude * std::pow(10, -8 / 20.0))), {first}},
      {"50 Hz hum as loud as the signal", mono(hum), {first}},
      {"stereo in antiphase", stereo(one, scaled(one, -1)), {first}},
      {"noise on the unused channel", stereo(one, noise(std::vector<float>(one.size()), amplitude)), {first}},
      {"a file 30 dB quieter after a loud one",
       mono(joined(one, scaled(square(second), std::pow(10, -30 / 20.0)))), {first, second}},
      {"a file 30 dB quieter before a loud one",
       mono(joined(scaled(one, std::pow(10, -30 / 20.0)), square(second))), {first, second}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedTape decoded = DecodeTapeSignal(TapeSignalFromSound(c.sound));
    // The whole list is compared, so a false extra file fails the case just as a missing one does.
    EXPECT_EQ(decoded.Images, c.files) << (decoded.Messages.empty() ? "" : decoded.Messages[0]);
  }
}

// A dropout in the middle of the data: the frames it hides are named as
// damaged, and every other byte decodes; no byte differs without a mark.
TEST(TapeCodec, DropoutsMarkTheirBytesDamagedAndTheRestDecodes) {
  VOK_SKIP_WITHOUT_SHARED();
  const std::string lvt = ReadBytes(SharedPath("software/xdev-lvov4.lvt"));
  constexpr int Rate = 44100;
  const TapeSignal clean = Encoded(lvt);
  const std::vector<TapeBlock> blocks = FindTapeBlocks(clean);
  ASSERT_EQ(blocks.size(), 2u);
  const std::vector<int16_t> square = TapeSignalToSamples(clean, Rate);
  for (double ms : {2.0, 20.0, 60.0}) {
    SCOPED_TRACE(std::to_string(ms) + " ms");
    WavSound sound;
    sound.SampleRate = Rate;
    for (int16_t v : square) sound.Samples.push_back(static_cast<float>(v) / 32768);
    // A byte takes about 30,450 cycles, so the dropout begins some 100 bytes into the data, well
    // clear of the pilot and the header.
    const auto from = static_cast<size_t>(static_cast<double>(blocks[1].Start + 100 * 30450) * Rate / TapeCyclesPerSecond);
    const auto count = static_cast<size_t>(ms / 1000 * Rate);
    // 2, 20 and 60 ms are about 88, 882 and 2646 samples of zeros.
    std::fill(sound.Samples.begin() + static_cast<long>(from), sound.Samples.begin() + static_cast<long>(from + count), 0.0f);
    const DecodedTape decoded = DecodeTapeSignal(TapeSignalFromSound(sound));
    // A damaged file is kept out of Images and appears only in Files, so code that reads Images
    // alone gets whole files only.
    EXPECT_TRUE(decoded.Images.empty());
    ASSERT_EQ(decoded.Files.size(), 1u);
    const TapeFile& file = decoded.Files[0];
    // Lost bytes keep their place in the image; otherwise everything after the dropout would shift
    // and the comparison by index would fail.
    ASSERT_EQ(file.Image.size(), lvt.size());
    // The bound below allows 2, 3 and 6 damaged bytes for the three lengths; for 60 ms, 60 / 13.7
    // is 4.4, cut to 4, plus 2.
    ASSERT_FALSE(file.Damaged.empty());
    // About one frame per 13.7 ms of dropout, and one more where it cuts in.
    EXPECT_LE(file.Damaged.size(), static_cast<size_t>(ms / 13.7) + 2);
    for (size_t i = 0; i < lvt.size(); ++i) {
      if (file.Image[i] != lvt[i]) {
        // Damaged holds offsets into the image, header included. The check goes one way: a byte
        // marked as damaged may still happen to be right.
        EXPECT_TRUE(std::find(file.Damaged.begin(), file.Damaged.end(), i) != file.Damaged.end()) << "byte " << i;
      }
    }
    ASSERT_FALSE(decoded.Messages.empty());
    // The first message must give the offset of the first damaged byte, counted in the same way.
    EXPECT_NE(decoded.Messages[0].find("byte " + std::to_string(file.Damaged[0]) + " damaged"), std::string::npos)
        << decoded.Messages[0];
  }
}
