#include "uSoundRecording.h"

#include <cstddef>

#include "core/uRunCycles.h"
#include "core/uSpeaker.h"
#include "files/uFileIo.h"

namespace {

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A plain RIFF/WAVE file: mono 16-bit PCM.
void WriteWavFile(const std::string& path, const int16_t* samples, size_t count, int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(count * 2);
  std::string bytes;
  bytes.reserve(44 + dataBytes);
  bytes += "RIFF";
  PutLe(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  PutLe(bytes, 16, 4);
  PutLe(bytes, 1, 2);  // PCM
  PutLe(bytes, 1, 2);  // mono
  PutLe(bytes, static_cast<uint32_t>(sampleRate), 4);
  PutLe(bytes, static_cast<uint32_t>(sampleRate) * 2, 4);
  PutLe(bytes, 2, 2);
  PutLe(bytes, 16, 2);
  bytes += "data";
  PutLe(bytes, dataBytes, 4);
  for (size_t i = 0; i < count; ++i) PutLe(bytes, static_cast<uint16_t>(samples[i]), 2);
  ReplaceFile(path, bytes.data(), bytes.size());
}

}  // namespace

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
