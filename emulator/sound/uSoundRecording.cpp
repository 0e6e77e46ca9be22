#include "uSoundRecording.h"

#include <cstddef>

#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "files/uWavFile.h"

void StartSoundRecording(SoundRecording& recording) {
  ClearSpeakerEvents();
  StartAudioRenderer(recording.Renderer, SoundRecordingRate, EmulatedCycles(), SpeakerLevel);
  recording.Samples.clear();
}

void RecordSoundFrame(SoundRecording& recording) {
  if (recording.Cut) {
    ClearSpeakerEvents();
    return;
  }
  RenderSpeakerFrame(recording.Renderer, recording.Samples);
  if (recording.Samples.size() > SoundRecordingMaxSamples) {
    recording.Samples.resize(SoundRecordingMaxSamples);
    recording.Cut = true;
  }
}

void WriteSoundRecording(const SoundRecording& recording, const std::string& path) {
  WriteWavFile(path, recording.Samples.data(), recording.Samples.size(), SoundRecordingRate);
}
