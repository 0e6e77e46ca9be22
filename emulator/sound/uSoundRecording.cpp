/*
 * Streams a run's sound to a WAV file: the start aligns the renderer with the present cycle, each
 * frame is rendered and written, and the finish commits.
 */
#include "uSoundRecording.h"

#include <cstddef>

#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "io/uWavFile.h"

void StartSoundRecording(SoundRecording& recording, const std::string& path) {
  recording.File = std::make_unique<SoundFileWriter>(path, SoundRecordingRate);
  // Must come first: it also refreshes SpeakerLevel from the ports.
  ClearSpeakerEvents();
  StartAudioRenderer(recording.Renderer, SoundRecordingRate, EmulatedCycles(), SpeakerLevel);
  recording.Samples.clear();
}

void RecordSoundFrame(SoundRecording& recording) {
  if (!recording.File) {
    // Emptied even without a recording, so the buffer does not fill up.
    ClearSpeakerEvents();
    return;
  }
  RenderSpeakerFrame(recording.Renderer, recording.Samples);
  recording.File->Write(recording.Samples.data(), recording.Samples.size());
  recording.Samples.clear();
}

void FinishSoundRecording(SoundRecording& recording) {
  if (!recording.File) return;
  recording.File->Commit();
  recording.File.reset();
}
