// The sound of a run without a window, rendered frame by frame and written to
// its WAV file as it comes, so a run of any length takes little memory. The
// file takes its name only once the recording is finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/uWavFile.h"
#include "uAudioRenderer.h"

constexpr int SoundRecordingRate = 44100;

struct SoundRecording {
  AudioRenderer Renderer;
  std::vector<int16_t> Samples;  // the frame being written
  std::unique_ptr<SoundFileWriter> File;
};

// Starts at the present emulated time with the speaker's present level; the
// speaker's earlier changes are dropped. Mono 16-bit PCM at
// SoundRecordingRate goes to `path`. Failures raise IoError.
void StartSoundRecording(SoundRecording& recording, const std::string& path);

// Writes the speaker's changes since the last call.
void RecordSoundFrame(SoundRecording& recording);

// Completes the file and puts it in its place (replacing an earlier one only
// now). Failures raise IoError.
void FinishSoundRecording(SoundRecording& recording);
