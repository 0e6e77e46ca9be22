// Sound files in and out, through libsndfile. Reading accepts what a user is
// likely to hold (WAV mono or stereo, 8/16/24/32-bit or float, any common rate,
// and the other formats libsndfile knows) and gives one mono channel; writing
// gives a plain mono 16-bit PCM WAV and replaces the target only once complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WavSound {
  int SampleRate = 0;          // frames per second
  std::vector<float> Samples;  // mono, channels averaged, full scale = +-1
  // The first two channels on their own, for a file of two or more (empty
  // otherwise): a cassette captured in stereo often has one good channel.
  std::vector<float> Left, Right;
};

// The longest sound read, in frames (about 50 minutes at 44.1 kHz).
constexpr size_t WavMaxFrames = size_t{1} << 27;
// The largest file read (a cassette side at CD quality is about 300 MB).
constexpr size_t WavMaxFileBytes = size_t{1} << 30;

// Whether these first bytes of a file open as a sound (libsndfile's own test).
bool LooksLikeSoundStart(const std::string& start);
// For ReadBoundedFile: a stream that is no sound is refused at its start.
const char* RefuseNonSoundStart(const std::string& start);

// Reads the whole sound. Returns false, with a message for the user in `error`,
// when the file cannot be opened, is no sound file, or is empty or too long;
// `sound` is then empty. A truncated file gives the frames it holds.
bool ReadWavFile(const std::string& path, WavSound& sound, std::string& error);

// The same from bytes already in memory (`name` only labels messages).
bool ReadWavBytes(const std::string& bytes, const std::string& name, WavSound& sound,
                  std::string& error);

// Writes mono 16-bit PCM, atomically; failures raise IoError.
void WriteWavFile(const std::string& path, const int16_t* samples, size_t count, int sampleRate);
inline void WriteWavFile(const std::string& path, const std::vector<int16_t>& samples,
                         int sampleRate) {
  WriteWavFile(path, samples.data(), samples.size(), sampleRate);
}

// The WAV file's bytes, as WriteWavFile would write them.
std::string EncodeWav(const int16_t* samples, size_t count, int sampleRate);
