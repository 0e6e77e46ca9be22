// The speaker heard in the window. Each frame's samples are written to the
// default audio output through Qt Multimedia's audio sink from the frame timer
// (push mode, so everything stays on the window thread), with 10 to 35 ms
// queued. Paused, turbo or switched off, nothing is written and the output
// runs dry into silence. Without an audio device the window runs silent and
// says so once on standard error.
#pragma once

#include <QAudioFormat>
#include <QIODevice>
#include <functional>

// Called after every frame the window runs.
void SoundOutputFrame();
// Closes the audio output (the window is going away).
void StopSoundOutput();
// An audio device is open.
bool SoundOutputOpen();
// The output was open and failed (the audio server went away): the window
// runs silent, says so once on standard error, and tries again every two
// seconds until an output opens.
bool SoundOutputLost();
// Milliseconds of sound written and not yet played.
int SoundOutputQueuedMs();

// The "Sound" switch (WindowSettings.Sound), kept between runs in the
// program folder's settings file.
void LoadSoundSetting();
void SaveSoundSetting();

// Tests stand in for the audio server: while set, the output opens `device`
// (which takes whatever is written) instead of a real one, and `failed` is
// the server's loss.
struct SoundOutputFake {
  QIODevice* device = nullptr;
  QAudioFormat format;
  qsizetype bufferBytes = 0;
  bool failed = false;
  // Runs where the real sink is destroyed (whose destructor may run the event loop).
  std::function<void()> closing;
};
extern SoundOutputFake* SoundOutputFakeForTest;
