// The speaker heard in the window. Each frame's samples are queued to the
// default audio output through SDL's audio from the frame timer (so the
// emulation stays on the window thread; SDL's own thread only plays the
// queue), with about 10 ms queued on top of SDL's 11 ms device buffer.
// Paused, turbo or switched off, nothing is queued and the output runs dry
// into silence. Without an audio output the window runs silent and says so
// once on standard error.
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
// The output failed or could not be opened (the audio server went away, or
// was not there): the window runs silent, says so once on standard error, and
// tries again every second with a new connection to the server (every five
// seconds while none has ever opened, and only when a server's socket is
// there) until an output opens, which it says once too.
bool SoundOutputLost();
// Milliseconds of sound written and not yet played.
int SoundOutputQueuedMs();

// The "Sound" switch (WindowSettings.Sound), kept between runs in the
// program folder's settings file.
void LoadSoundSetting();
void SaveSoundSetting();

// Tests stand in for the audio server: while set, the output opens `device`
// (which takes whatever is written, `bufferBytes` at most a frame) instead of
// a real one, and `failed` is the server's loss.
struct SoundOutputFake {
  QIODevice* device = nullptr;
  QAudioFormat format;
  qsizetype bufferBytes = 0;
  bool failed = false;
  // Runs where the real sink is destroyed (whose destructor may run the event loop).
  std::function<void()> closing;
};
extern SoundOutputFake* SoundOutputFakeForTest;
