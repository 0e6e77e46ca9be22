#include "uSoundOutput.h"

#include <SDL.h>

#include <QAudioFormat>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/uMachineSpeed.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "core/uTurbo.h"
#include "sound/uAudioRenderer.h"
#include "uLocalSocket.h"
#include "uSettingsFile.h"
#include "uWindowSettings.h"
#include "texts/uTextCatalogue.h"

namespace {

// What a frame finds queued is kept near AheadMs; more than QueueMs is never
// queued (a stalled host drops the rest). SDL's device buffer of DeviceSamples
// plays on top of the queue.
constexpr int QueueMs = 45;
constexpr int AheadMs = 10;       // queued when a frame comes, on average
constexpr int DeadbandMs = 8;     // drift of that level that is left alone
constexpr int CushionMs = 15;     // silence written first when the output had run dry
constexpr int DeviceSamples = 512;  // about 11 ms at 48 kHz
constexpr double LongestFrameSeconds = 0.25;  // longer runs (paste, load) are not heard

// While the output is lost (the audio server went away), a new one is tried
// this often, in frames: sound is back within a second of the server. One that
// has never opened (no server at the start) is tried less often.
constexpr int RetryFrames = 50;
constexpr int FirstOpenRetryFrames = 250;

struct Output {
  bool Tried = false;
  SDL_AudioDeviceID Sdl = 0;
  SoundOutputFake* Fake = nullptr;  // the tests' stand-in for the audio server
  bool Lost = false;                // it was open and failed; silent until a retry opens it
  int RetryIn = 0;
  int RetryEvery = RetryFrames;
  QAudioFormat Format;
  AudioRenderer Renderer;
  std::vector<int16_t> Samples;
  std::vector<int16_t> Fitted;
  QByteArray Bytes;
  double AheadLevel = 0;  // smoothed sample frames queued when a frame comes
};
Output Out;

void Say(const std::string& text) {
  std::fprintf(stderr, "vokemu: %s\n", text.c_str());
  std::fflush(stderr);
}

bool IsOpen() { return Out.Sdl != 0 || Out.Fake != nullptr; }

// A device the server's loss (or an unplugged device) took away is stopped.
bool Failed() {
  if (Out.Fake) return Out.Fake->failed;
  return SDL_GetAudioDeviceStatus(Out.Sdl) == SDL_AUDIO_STOPPED;
}

qsizetype QueueBytes() { return Out.Fake ? Out.Fake->bufferBytes : Out.Format.bytesForDuration(QueueMs * 1000); }
qsizetype QueuedBytes() {
  if (Out.Fake) return 0;
  return static_cast<qsizetype>(SDL_GetQueuedAudioSize(Out.Sdl));
}

// The pointers are cleared before the device goes: a stand-in (or a backend)
// that runs the event loop meanwhile lets a frame come, which must then find
// nothing open instead of a device being freed.
bool Closing = false;
void Close() {
  const SDL_AudioDeviceID sdl = std::exchange(Out.Sdl, 0);
  SoundOutputFake* fake = std::exchange(Out.Fake, nullptr);
  if (Closing) return;
  Closing = true;
  if (sdl) SDL_CloseAudioDevice(sdl);
  if (fake && fake->closing) fake->closing();
  Closing = false;
}

void Started(const QAudioFormat& format) {
  Out.Format = format;
  Out.Lost = false;
  ClearSpeakerEvents();
  StartAudioRenderer(Out.Renderer, format.sampleRate(), EmulatedCycles(), SpeakerLevel);
}

// SDL's audio, initialised anew for each open: its connection to the audio
// server is made then, so a server that went away and came back is reached
// again (a connection kept from before would stay dead).
// Whether a sound server may be there: SDL's audio loads its backends' libraries
// anew at every start, which is far more than a retry each second should cost
// while no server runs. PulseAudio's socket (PipeWire's pipewire-pulse serves
// the same one) is looked for first; a server or driver asked for otherwise is
// simply tried.
bool SoundServerMayBeThere() {
  if (std::getenv("SDL_AUDIODRIVER")) return true;
  std::string server = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
  if (!server.empty()) {
    if (server.rfind("unix:", 0) != 0 || server.find_first_of(" ,;") != std::string::npos) return true;
    return LocalSocketListening(server.substr(5));
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return true;
  return LocalSocketListening(std::string(runtime) + "/pulse/native");
}

bool OpenSdl(std::string& reason) {
  if (!SoundServerMayBeThere()) {
    reason = Text(TextId::SoundNoServer);
    return false;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "vokemu");
    // PulseAudio (which PipeWire serves too) only, as before: ALSA's would print its
    // errors at every retry where there is no sound card. SDL_AUDIODRIVER
    // set by the user still chooses.
    if (!std::getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      reason = SDL_GetError();
      return false;
    }
  }
  SDL_AudioSpec want{};
  want.freq = AudioDefaultRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = DeviceSamples;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  QAudioFormat format;
  format.setSampleRate(have.freq);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  Out.Sdl = device;
  SDL_PauseAudioDevice(device, 0);
  Started(format);
  return true;
}

// The audio server went away (or the device did): nothing more is queued, and
// SDL's audio is shut so that the next try connects afresh.
void Lose() {
  Close();
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (!Out.Lost) Say(Text(TextId::SoundLost));
  Out.Lost = true;
  Out.RetryEvery = RetryFrames;
  Out.RetryIn = RetryFrames;
}

bool Open() {
  Out.Tried = true;
  if (SoundOutputFakeForTest) {
    if (SoundOutputFakeForTest->failed) return false;
    Out.Fake = SoundOutputFakeForTest;
    Started(Out.Fake->format);
    return true;
  }
  std::string reason;
  if (OpenSdl(reason)) return true;
  // Said once; the retries go on silently, and the output's coming is said.
  if (!Out.Lost) {
    Say(Text(TextId::SoundNone, {reason}));
    Out.RetryEvery = FirstOpenRetryFrames;
  }
  Out.Lost = true;
  Out.RetryIn = Out.RetryEvery;
  return false;
}

// The frame's samples stretched or squeezed to `count` (by a fifth of a per cent at
// most, which is not heard), so the queue drifts back to its aim.
const std::vector<int16_t>& Fit(const std::vector<int16_t>& in, size_t count) {
  if (count == in.size() || in.size() < 2 || count < 2) return in;
  Out.Fitted.resize(count);
  const double step = static_cast<double>(in.size() - 1) / static_cast<double>(count - 1);
  for (size_t i = 0; i < count; ++i) {
    const double at = static_cast<double>(i) * step;
    const size_t k = std::min(static_cast<size_t>(at), in.size() - 2);
    const double f = at - static_cast<double>(k);
    Out.Fitted[i] = static_cast<int16_t>(std::lround(in[k] + f * (in[k + 1] - in[k])));
  }
  return Out.Fitted;
}

void Append(const int16_t* samples, size_t count) {
  const int channels = Out.Format.channelCount();
  const int volume = std::clamp(WindowSettings.Volume, 0, 100);
  const bool isFloat = Out.Format.sampleFormat() == QAudioFormat::Float;
  for (size_t i = 0; i < count; ++i) {
    const int16_t sample = static_cast<int16_t>(samples[i] * volume / 100);
    for (int c = 0; c < channels; ++c) {
      if (isFloat) {
        const float v = sample / 32768.0f;
        Out.Bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
      } else {
        Out.Bytes.append(reinterpret_cast<const char*>(&sample), sizeof sample);
      }
    }
  }
}

void Write(const std::vector<int16_t>& frame) {
  const double rate = Out.Format.sampleRate();
  const int bytesPerFrame = Out.Format.bytesPerFrame();
  const qsizetype queuedBytes = QueuedBytes();
  const qsizetype free = std::max<qsizetype>(0, QueueBytes() - queuedBytes);
  const double queued = static_cast<double>(queuedBytes / bytesPerFrame);
  const double aim = rate * AheadMs / 1000;
  Out.Bytes.clear();
  size_t count = frame.size();
  if (queued == 0) {  // ran dry (start, after a pause): a short cushion of silence first
    const std::vector<int16_t> cushion(static_cast<size_t>(rate * CushionMs / 1000), 0);
    Append(cushion.data(), cushion.size());
    Out.AheadLevel = aim;
  } else {
    // The level moves in the output's own steps, so it is smoothed, and only a
    // lasting drift is corrected.
    Out.AheadLevel = 0.9 * Out.AheadLevel + 0.1 * queued;
    const double drift = aim - Out.AheadLevel;
    if (std::abs(drift) > rate * DeadbandMs / 1000) {
      const double limit = std::max(1.0, static_cast<double>(count) / 500);
      // A frame of no or one sample can be squeezed below zero: none then.
      const double fitted = static_cast<double>(count) + std::clamp(drift / 16, -limit, limit);
      count = static_cast<size_t>(std::max(0.0, fitted));
    }
  }
  const std::vector<int16_t>& fitted = Fit(frame, count);
  Append(fitted.data(), std::min(fitted.size(), count));
  const qsizetype room = (free / bytesPerFrame) * bytesPerFrame;  // more is dropped: the host stalled
  const qsizetype size = std::min(room, Out.Bytes.size());
  if (Out.Fake)
    Out.Fake->device->write(Out.Bytes.constData(), size);
  else
    SDL_QueueAudio(Out.Sdl, Out.Bytes.constData(), static_cast<Uint32>(size));
}

}  // namespace

void SoundOutputFrame() {
  if (Closing) return;
  const bool audible = WindowSettings.Sound && Paused == 0 && Turbo == 0 && RunMode == 1;
  if (Out.Lost && --Out.RetryIn <= 0) {
    Out.RetryIn = Out.RetryEvery;
    if (audible && Open()) Say(Text(TextId::SoundBack));
  }
  if (audible && !Out.Tried) Open();
  if (IsOpen() && Failed()) Lose();
  if (!IsOpen()) {
    ClearSpeakerEvents();
    return;
  }
  const double cyclesPerSecond = MachineCyclesPerSecond();
  const double span = static_cast<double>(EmulatedCycles() - Out.Renderer.EndCycle);
  if (!audible || span > cyclesPerSecond * LongestFrameSeconds) {
    SkipSpeakerFrame(Out.Renderer);
    return;
  }
  Out.Samples.clear();
  RenderSpeakerFrame(Out.Renderer, Out.Samples);
  Write(Out.Samples);
}

void StopSoundOutput() {
  Close();
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  Out.Tried = false;
  Out.Lost = false;
}

bool SoundOutputOpen() { return IsOpen(); }
bool SoundOutputLost() { return Out.Lost; }

SoundOutputFake* SoundOutputFakeForTest = nullptr;

int SoundOutputQueuedMs() {
  if (!IsOpen()) return 0;
  return static_cast<int>(Out.Format.durationForBytes(static_cast<qint32>(QueuedBytes())) / 1000);
}

void LoadSoundSetting() {
  WindowSettings.Sound = ReadSettings().value("Window/Sound", true).toBool();
}

void SaveSoundSetting() {
  ChangeSettings([](SettingsFile& f) { f.setValue("Window/Sound", WindowSettings.Sound); });
}
