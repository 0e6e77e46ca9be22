#include "uSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/uMachineSpeed.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "core/uSpeaker.h"
#include "core/uTurbo.h"
#include "sound/uAudioRenderer.h"
#include "uSettingsFile.h"
#include "uWindowSettings.h"

namespace {

// Pulse-style outputs take 20 ms a request, so the buffer holds two frames and
// a little more; what a frame finds queued is kept near AheadMs.
constexpr int SinkBufferMs = 45;
constexpr int AheadMs = 10;       // queued when a frame comes, on average
constexpr int DeadbandMs = 8;     // drift of that level that is left alone
constexpr int CushionMs = 15;     // silence written first when the output had run dry
constexpr double LongestFrameSeconds = 0.25;  // longer runs (paste, load) are not heard

// While the output is lost (the audio server went away), a new one is tried
// this often, in frames.
constexpr int RetryFrames = 100;

struct Output {
  bool Tried = false;
  QAudioSink* Sink = nullptr;
  QIODevice* Device = nullptr;
  SoundOutputFake* Fake = nullptr;  // the tests' stand-in for the audio server
  bool Lost = false;                // it was open and failed; silent until a retry opens it
  bool SaidLost = false;
  int RetryIn = 0;
  QAudioFormat Format;
  AudioRenderer Renderer;
  std::vector<int16_t> Samples;
  std::vector<int16_t> Fitted;
  QByteArray Bytes;
  double AheadLevel = 0;  // smoothed sample frames queued when a frame comes
};
Output Out;

void SayOnce(const char* text) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "vokemu: %s\n", text);
}

bool Failed() {
  if (Out.Fake) return Out.Fake->failed;
  return Out.Sink->error() != QAudio::NoError || Out.Sink->state() == QAudio::StoppedState;
}

qsizetype BytesFree() { return Out.Fake ? Out.Fake->bufferBytes : Out.Sink->bytesFree(); }
qsizetype BufferSize() { return Out.Fake ? Out.Fake->bufferBytes : Out.Sink->bufferSize(); }

void Close() {
  if (Out.Sink) {
    Out.Sink->disconnect();
    Out.Sink->stop();
    delete Out.Sink;
  }
  Out.Sink = nullptr;
  Out.Device = nullptr;
  Out.Fake = nullptr;
}

void Started(QAudioSink* sink, QIODevice* io, const QAudioFormat& format) {
  Out.Sink = sink;
  Out.Device = io;
  Out.Format = format;
  Out.Lost = false;
  ClearSpeakerEvents();
  StartAudioRenderer(Out.Renderer, format.sampleRate(), EmulatedCycles(), SpeakerLevel);
}

// The audio server went away (or the device did): nothing more is written to
// the sink, whose device the server's loss may already have destroyed.
void Lose() {
  Close();
  Out.Lost = true;
  Out.RetryIn = RetryFrames;
  if (!Out.SaidLost) {
    Out.SaidLost = true;
    std::fprintf(stderr, "vokemu: the audio output was lost; running silent until it returns\n");
  }
}

void Open() {
  Out.Tried = true;
  if (SoundOutputFakeForTest) {
    if (SoundOutputFakeForTest->failed) return;
    Out.Fake = SoundOutputFakeForTest;
    Started(nullptr, Out.Fake->device, Out.Fake->format);
    return;
  }
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    SayOnce("no audio output device; running without sound");
    return;
  }
  QAudioFormat format;
  format.setSampleRate(AudioDefaultRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) {
    format = device.preferredFormat();
    if (format.sampleFormat() != QAudioFormat::Float) format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format) || format.channelCount() < 1 || format.sampleRate() < 8000) {
      SayOnce("the audio output takes no usable sample format; running without sound");
      return;
    }
  }
  auto* sink = new QAudioSink(device, format);
  sink->setBufferSize(format.bytesForDuration(SinkBufferMs * 1000));
  QIODevice* io = sink->start();
  if (!io || sink->error() != QAudio::NoError) {
    delete sink;
    SayOnce("the audio output cannot be opened; running without sound");
    return;
  }
  // The server's end of the stream can fail between two frames; the next frame
  // must not write to what it leaves behind.
  QObject::connect(sink, &QAudioSink::stateChanged, [sink](QAudio::State state) {
    if (state == QAudio::StoppedState && sink->error() != QAudio::NoError && Out.Sink == sink)
      Out.Device = nullptr;
  });
  Started(sink, io, format);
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
  const qsizetype free = BytesFree();
  const double queued =
      static_cast<double>(std::max<qsizetype>(0, BufferSize() - free) / bytesPerFrame);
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
  Out.Device->write(Out.Bytes.constData(), std::min(room, Out.Bytes.size()));
}

}  // namespace

void SoundOutputFrame() {
  const bool audible = WindowSettings.Sound && Paused == 0 && Turbo == 0 && RunMode == 1;
  if (Out.Lost && --Out.RetryIn <= 0) {
    Out.RetryIn = RetryFrames;
    if (audible) Open();
    if (Out.Device && Out.SaidLost) std::fprintf(stderr, "vokemu: the audio output is back\n");
    if (Out.Device) Out.SaidLost = false;
  }
  if (audible && !Out.Tried) Open();
  if (Out.Device == nullptr && (Out.Sink || Out.Fake)) Lose();
  if (Out.Device && Failed()) Lose();
  if (!Out.Device) {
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
  Out.Tried = false;
  Out.Lost = false;
  Out.SaidLost = false;
}

bool SoundOutputOpen() { return Out.Device != nullptr; }
bool SoundOutputLost() { return Out.Lost; }

SoundOutputFake* SoundOutputFakeForTest = nullptr;

int SoundOutputQueuedMs() {
  if (!Out.Device) return 0;
  const qsizetype queued = std::max<qsizetype>(0, BufferSize() - BytesFree());
  return static_cast<int>(Out.Format.durationForBytes(static_cast<qint32>(queued)) / 1000);
}

void LoadSoundSetting() {
  WindowSettings.Sound = ReadSettings().value("Window/Sound", true).toBool();
}

void SaveSoundSetting() {
  ChangeSettings([](SettingsFile& f) { f.setValue("Window/Sound", WindowSettings.Sound); });
}
