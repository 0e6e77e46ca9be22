// Sound files for the browser build, where libsndfile is not available: the
// page decodes recordings with the browser's own decoder and hands over the
// samples, so reading here only explains that; writing gives the same plain
// mono 16-bit PCM WAV as the desktop.
#include <cstring>

#include "core/IoError.h"
#include "io/uFileIo.h"
#include "io/uWavFile.h"

namespace {
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

// No sound is opened here: a file handed to the deck as a file must be a tape image.
bool LooksLikeSoundStart(const std::string&) { return false; }

const char* RefuseNonSoundStart(const std::string& start) {
  return LooksLikeSoundStart(start) ? nullptr : "not a sound file";
}

bool ReadWavBytes(const std::string&, const std::string& name, WavSound& sound,
                  std::string& error) {
  sound = WavSound{};
  error = name + ": not a tape image (a recording goes into the deck as a sound)";
  return false;
}

bool ReadWavFile(const std::string& path, WavSound& sound, std::string& error) {
  return ReadWavBytes(std::string(), path, sound, error);
}

std::string EncodeWav(const int16_t* samples, size_t count, int sampleRate) {
  if (count > (0xFFFFFFFFu - 36) / 2) throw IoError("WAV", "the sound is too long");
  const auto dataBytes = static_cast<uint32_t>(count * 2);
  std::string out = "RIFF";
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (size_t i = 0; i < count; ++i) Put16(out, static_cast<uint16_t>(samples[i]));
  return out;
}

void WriteWavFile(const std::string& path, const int16_t* samples, size_t count, int sampleRate) {
  const std::string bytes = EncodeWav(samples, count, sampleRate);
  ReplaceFile(path, bytes.data(), bytes.size());
}
