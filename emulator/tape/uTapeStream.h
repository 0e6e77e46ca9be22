// Decoding a sound recording read in pieces, so that a cassette of any length
// takes little memory: every candidate signal (each channel of a stereo
// recording and their mix, each with and without the band-pass) runs its own
// edge detector and block finder side by side, and at the end the one that
// decodes best is taken, as TapeSignalFromSound chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tape/uTapeDecode.h"
#include "tape/uTapeWav.h"

class TapeSoundDecoder {
 public:
  // `channels` of the sound at `rate`; `channel` limits the candidates as
  // TapeSignalFromSound does. With keepEdges, the edges of the candidates are
  // kept too (for one candidate only, lest memory grow with the tape).
  TapeSoundDecoder(int rate, int channels, TapeChannel channel, TapeFilter onlyFilter = TapeFilter::BandPass,
                   bool oneFilter = false, bool keepEdges = false);
  ~TapeSoundDecoder();
  void Feed(const float* interleaved, size_t frames);
  void Finish();

  TapeChannel Chosen() const;
  TapeFilter ChosenFilter() const;
  const std::vector<TapeBlock>& Blocks() const;  // of the chosen candidate
  // The chosen candidate's signal when keepEdges was asked.
  TapeSignal TakeSignal();
  // The loudness of the chosen channel between two tape times, in dB of full
  // scale (RMS of a full-scale square wave = 0 dB), to a tenth of a second.
  double LevelDb(uint64_t fromCycle, uint64_t toCycle) const;
  uint64_t Frames() const { return frames_; }

 private:
  struct Candidate;
  struct Loudness;
  int rate_, channels_;
  std::vector<std::unique_ptr<Candidate>> candidates_;
  std::vector<std::unique_ptr<Loudness>> loudness_;  // mix, left, right
  std::vector<float> mix_, left_, right_;
  size_t best_ = 0;
  uint64_t frames_ = 0;
  bool finished_ = false;
};

// Reports how far a long decoding has come: frames read and frames in all
// (0 when unknown).
using TapeProgress = std::function<void(uint64_t done, uint64_t total)>;

struct TapeSoundFile {
  std::vector<TapeBlock> Blocks;
  TapeChannel Chosen = TapeChannel::Mix;
  std::unique_ptr<TapeSoundDecoder> Decoder;  // for the levels
};

// Reads and decodes a sound file in one pass. False with a message for the
// user when it cannot be read as a sound.
bool DecodeSoundFile(const std::string& path, TapeChannel channel, TapeSoundFile& out, std::string& error,
                     const TapeProgress& progress = nullptr);

// The same from the file's bytes in memory (`name` labels messages).
bool DecodeSoundBytes(std::string bytes, const std::string& name, TapeChannel channel, TapeSoundFile& out,
                      std::string& error, const TapeProgress& progress = nullptr);

// The signal of a sound file for the deck, read in pieces: one pass finds the
// candidate that decodes best, a second keeps its edges.
bool TapeSignalFromSoundFile(const std::string& path, TapeChannel channel, TapeSignal& tape, std::string& error);
// The same from a reader already open (`path` labels messages).
class SoundFileReader;
bool TapeSignalFromSoundReader(SoundFileReader& reader, const std::string& path, TapeChannel channel,
                               TapeSignal& tape, std::string& error);
