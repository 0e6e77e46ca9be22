// The sound of a run without a window, collected frame by frame and written
// as a WAV file at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uAudioRenderer.h"

constexpr int SoundRecordingRate = 44100;
// The longest recording kept, in samples: 50 minutes, 256 MB in memory.
constexpr size_t SoundRecordingMaxSamples = size_t{1} << 27;

struct SoundRecording {
  AudioRenderer Renderer;
  std::vector<int16_t> Samples;
  bool Cut = false;  // the run was longer than SoundRecordingMaxSamples
};

// Starts at the present emulated time with the speaker's present level; the
// speaker's earlier changes are dropped.
void StartSoundRecording(SoundRecording& recording);

// Takes the speaker's changes since the last call; beyond the longest
// recording they are dropped and Cut is set.
void RecordSoundFrame(SoundRecording& recording);

// Writes mono 16-bit PCM at SoundRecordingRate; replaces `path` only once the
// file is complete. Failures raise IoError.
void WriteSoundRecording(const SoundRecording& recording, const std::string& path);
