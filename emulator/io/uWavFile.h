// Sound files in and out, through libsndfile. Reading accepts what a user is
// likely to hold (WAV mono or stereo, 8/16/24/32-bit or float, any common rate,
// and the other formats libsndfile knows) and gives one mono channel; writing
// gives a plain mono 16-bit PCM WAV and replaces the target only once complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WavSound {
  int SampleRate = 0;          // frames per second
  std::vector<float> Samples;  // mono, channels averaged, full scale = +-1
  // The first two channels on their own, for a file of two or more (empty
  // otherwise): a cassette captured in stereo often has one good channel.
  std::vector<float> Left, Right;
};

// The longest sound read whole into memory, in frames (about 50 minutes at
// 44.1 kHz); a longer one is read in pieces (SoundFileReader).
constexpr size_t WavMaxFrames = size_t{1} << 27;
// The largest file read whole into memory (a cassette side at CD quality is
// about 300 MB); SoundFileReader reads a regular file of any length.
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

// A sound read in pieces, so that a recording of any length takes little
// memory. A regular file is read from the disk as it goes; a pipe or device
// is taken whole first (up to WavMaxFileBytes), as ReadWavFile does.
class SoundFileReader {
 public:
  SoundFileReader();
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;
  // False with a message for the user when the file cannot be opened or is
  // no sound file of a layout we read.
  bool Open(const std::string& path, std::string& error);
  // The same over bytes already in memory (`name` only labels messages).
  bool OpenBytes(std::string bytes, const std::string& name, std::string& error);
  int SampleRate() const { return rate_; }
  int Channels() const { return channels_; }
  // The frames the header announces (a truncated file may give fewer); 0 when unknown.
  uint64_t AnnouncedFrames() const { return frames_; }
  // Up to `frames` frames, channels interleaved, full scale +-1; 0 at the end.
  size_t Read(float* into, size_t frames);
  // Back to the first frame.
  bool Rewind();
  struct Source;  // the bytes: a file read in place, or memory

 private:
  std::unique_ptr<Source> source_;
  void* sf_ = nullptr;
  int rate_ = 0, channels_ = 0;
  uint64_t frames_ = 0;
  bool Start(const std::string& name, std::string& error);
};

// A sound written in pieces: 16-bit PCM, mono or stereo. It stays a plain WAV
// up to the format's 4 GiB and becomes RF64 beyond (the part written is
// copied over once, in pieces); the target is replaced
// only by Commit, once the file is complete. Failures raise IoError.
class SoundFileWriter {
 public:
  SoundFileWriter(const std::string& path, int sampleRate, int channels = 1);
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;
  void Write(const int16_t* samples, size_t frames);  // channels interleaved
  void Commit();

 private:
  std::string path_;
  std::unique_ptr<class ReplacingFile> file_;
  void* sf_ = nullptr;
  int rate_ = 0, channels_ = 1;
  uint64_t dataBytes_ = 0;
  bool rf64_ = false;
  void GrowIntoRf64();
};
