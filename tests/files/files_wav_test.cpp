// Sound files: what a user may hold (mono or stereo, 8 to 32 bits, common
// rates) reads as one mono channel; writing replaces a file only when complete.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>

#include "core/IoError.h"
#include "io/uWavFile.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

// A file written by libsndfile directly: a 1 kHz sine of amplitude 0.5 on
// every channel, the second channel (when there is one) at half that.
void WriteTestSound(const std::string& path, int format, int channels, int rate, int frames) {
  // Returns void because the ASSERT macros leave with a plain return. A failed one ends only this
  // helper, and the calling test goes on.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  std::vector<float> data;
  for (int i = 0; i < frames; ++i) {
    // At 8000 Hz a cycle takes 8 samples and i = 2 falls on the crest, giving 0.5.
    const float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / rate));
    data.push_back(v);
    // Samples are interleaved, left then right, so a stereo frame takes two floats;
    // sf_writef_float below counts frames, not floats.
    if (channels == 2) data.push_back(v / 2);
  }
  ASSERT_EQ(sf_writef_float(sf, data.data(), frames), frames);
  sf_close(sf);
}

struct Layout {
  const char* name;
  int format, channels, rate;
};

}  // namespace

TEST(WavFile, ReadsCommonLayoutsAsOneMonoChannel) {
  const Layout layouts[] = {
      {"mono 8-bit 8 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000},
      {"mono 16-bit 22.05 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050},
      {"stereo 16-bit 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100},
      {"stereo 8-bit 11.025 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 11025},
      {"mono 24-bit 48 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 48000},
      {"stereo float 96 kHz", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 96000},
  };
  TempDir dir;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const std::string path = dir / "s.wav";
    // A tenth of a second, which is 100 cycles of the sine: 800 frames at 8000 Hz, 2205 at 22050
    // Hz. The reader must return the same number for stereo, one sample for each frame.
    WriteTestSound(path, l.format, l.channels, l.rate, l.rate / 10);
    WavSound sound;
    std::string error;
    ASSERT_TRUE(ReadWavFile(path, sound, error)) << error;
    EXPECT_EQ(sound.SampleRate, l.rate);
    ASSERT_EQ(sound.Samples.size(), static_cast<size_t>(l.rate / 10));
    float peak = 0;
    for (float v : sound.Samples) peak = std::max(peak, std::fabs(v));
    // (0.5 + 0.25) / 2 = 0.375. Taking just the first channel would give 0.5, and adding the two
    // 0.75, both outside the tolerance.
    const float expected = l.channels == 2 ? 0.375f : 0.5f;  // the channels' mean
    // The tolerance leaves room for the coarse steps of 8-bit sound, about 0.008 each, and for
    // samples that fall beside the crest.
    EXPECT_NEAR(peak, expected, 0.02f);
  }
}

TEST(WavFile, WrittenFileReadsBackSampleForSample) {
  TempDir dir;
  std::vector<int16_t> samples;
  // Runs through most of the 16-bit range without leaving it: i = 0 gives -30000, i = 1621 gives
  // 29977, and i = 1622 wraps round to -29986.
  for (int i = 0; i < 5000; ++i) samples.push_back(static_cast<int16_t>((i * 37) % 60000 - 30000));
  WriteWavFile(dir / "out.wav", samples, 44100);
  SF_INFO info{};
  // Read back with libsndfile and not with ReadWavFile, so that a mistake shared by the program's
  // own writer and reader cannot cancel out.
  SNDFILE* sf = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::vector<int16_t> back(samples.size());
  EXPECT_EQ(sf_read_short(sf, back.data(), static_cast<sf_count_t>(back.size())),
            static_cast<sf_count_t>(back.size()));
  sf_close(sf);
  EXPECT_EQ(back, samples);
}

TEST(WavFile, BadInputGivesAMessageAndNoSound) {
  TempDir dir;
  std::vector<int16_t> samples(20000, 1000);
  WriteWavFile(dir / "good.wav", samples, 22050);
  const std::string good = ReadBytes(dir / "good.wav");
  WriteBytes(dir / "text.wav", "10 PRINT \"HELLO\"\r\n");
  WriteBytes(dir / "empty.wav", "");
  // The first 44 bytes are the header without a single sample, which has to be refused and not
  // returned as an empty sound.
  WriteBytes(dir / "header-only.wav", good.substr(0, 44));
  mkdir((dir / "folder.wav").c_str(), 0755);
  for (const char* name : {"text.wav", "empty.wav", "header-only.wav", "folder.wav", "missing.wav"}) {
    SCOPED_TRACE(name);
    WavSound sound;
    std::string error;
    EXPECT_FALSE(ReadWavFile(dir / name, sound, error));
    // The message must name the file, whichever way the reading failed.
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_TRUE(sound.Samples.empty());
  }
}

TEST(WavFile, TruncatedFileGivesTheSamplesItHolds) {
  TempDir dir;
  std::vector<int16_t> samples(20000, 1000);
  WriteWavFile(dir / "good.wav", samples, 22050);
  const std::string good = ReadBytes(dir / "good.wav");
  // With a 44-byte header the file has 40044 bytes and half of it 20022, which leaves 19978 bytes
  // or 9989 samples, though the header still announces 20000. The bounds below allow for a reader
  // that stops a little earlier.
  WriteBytes(dir / "cut.wav", good.substr(0, good.size() / 2));
  WavSound sound;
  std::string error;
  ASSERT_TRUE(ReadWavFile(dir / "cut.wav", sound, error)) << error;
  EXPECT_GT(sound.Samples.size(), 9000u);
  EXPECT_LT(sound.Samples.size(), 10100u);
}

TEST(WavFile, FailedWriteLeavesTheOldFile) {
  TempDir dir;
  WriteBytes(dir / "keep.wav", "old contents");
  std::vector<int16_t> samples(100, 0);
  EXPECT_THROW(WriteWavFile(dir / "keep.wav", samples, 10), IoError);  // no such rate
  EXPECT_THROW(WriteWavFile(dir / "no-folder/x.wav", samples, 44100), IoError);
  // Checked after both failures and before the good write, which shows that the same name can
  // still be replaced afterwards.
  EXPECT_EQ(ReadBytes(dir / "keep.wav"), "old contents");
  WriteWavFile(dir / "keep.wav", samples, 44100);
  EXPECT_EQ(ReadBytes(dir / "keep.wav").substr(0, 4), "RIFF");
}

TEST(WavFile, DamagedHeadersAndEveryShortLengthReadSafely) {
  std::vector<int16_t> samples(3000);
  // The product outgrows 16 bits and wraps: i = 338 gives 32786, stored as -32750.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 97);
  const std::string good = EncodeWav(samples.data(), samples.size(), 22050);
  WavSound sound;
  std::string error;
  // The lengths run from nothing, through each cut inside the header, to a few dozen samples. The
  // same sound object serves each call, so a refused read must also empty what the call before it
  // left there.
  for (size_t length = 0; length <= 200; ++length) {
    const bool ok = ReadWavBytes(good.substr(0, length), "cut", sound, error);
    EXPECT_EQ(ok, !sound.Samples.empty()) << length;
  }
  // Every header byte set to values that make sizes, rates and layouts absurd.
  for (size_t at = 0; at < 44; ++at) {
    for (const char value : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
      std::string bad = good;
      bad[at] = value;
      // Some damaged headers still describe a readable sound, so either outcome is accepted, but a
      // success needs a usable rate and a bounded length, and a refusal no samples and a message.
      if (ReadWavBytes(bad, "bad", sound, error)) {
        EXPECT_GT(sound.SampleRate, 0) << at;
        EXPECT_LE(sound.Samples.size(), WavMaxFrames);
      } else {
        EXPECT_TRUE(sound.Samples.empty());
        EXPECT_FALSE(error.empty());
      }
    }
  }
}
