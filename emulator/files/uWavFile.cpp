/*
 * Decodes sound files into float samples and encodes 16-bit mono WAV files, with libsndfile
 * working on memory instead of on disk. ReadWavFile fetches the bytes and hands them to
 * ReadWavBytes; WriteWavFile lets EncodeWav build the complete file before it replaces the target.
 * The reading side reports a failure as false with a text in `error`, the writing side as IoError.
 */
#include "uWavFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "core/IoError.h"
#include "files/uFileIo.h"
#include "texts/uTextCatalogue.h"

namespace {

// A file in memory for libsndfile's virtual I/O: reading walks `bytes`,
// writing grows it.
struct MemoryFile {
  std::string bytes;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// A position past the end is allowed: a read there gives 0 bytes and a write fills the gap with
// zeros. In a file of 100 bytes, SEEK_END with -8 goes to 92; a negative result is refused and the
// position stays.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = f->position;
  if (whence == SEEK_END) base = static_cast<sf_count_t>(f->bytes.size());
  const sf_count_t to = base + offset;
  if (to < 0) return -1;
  f->position = to;
  return to;
}

sf_count_t MemoryRead(void* into, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  if (count <= 0 || f->position >= size) return 0;
  // The last read may be short: with 4 bytes left, a request for 10 returns 4.
  const sf_count_t n = std::min(count, size - f->position);
  std::memcpy(into, f->bytes.data() + f->position, static_cast<size_t>(n));
  f->position += n;
  return n;
}

sf_count_t MemoryWrite(const void* from, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  if (count <= 0) return 0;
  const auto end = static_cast<size_t>(f->position + count);
  // Grows only when needed, so that libsndfile can go back and rewrite the header without cutting
  // off the samples behind it.
  if (f->bytes.size() < end) f->bytes.resize(end, '\0');
  std::memcpy(f->bytes.data() + f->position, from, static_cast<size_t>(count));
  f->position += count;
  return count;
}

sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

SF_VIRTUAL_IO MemoryIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = MemoryLength;
  io.seek = MemorySeek;
  io.read = MemoryRead;
  io.write = MemoryWrite;
  io.tell = MemoryTell;
  return io;
}

constexpr int MinSampleRate = 1000;
constexpr int MaxSampleRate = 1'000'000;
constexpr int MaxChannels = 64;

}  // namespace

// Opening is the whole test: libsndfile must recognise the header, and no samples are decoded.
bool LooksLikeSoundStart(const std::string& start) {
  MemoryFile file{start, 0};
  SF_VIRTUAL_IO io = MemoryIo();
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) return false;
  sf_close(sf);
  return true;
}

// Null means accepted; otherwise the result is the message to show. ReadWavFile passes this
// function to ReadBoundedFile as its check.
const char* RefuseNonSoundStart(const std::string& start) {
  return LooksLikeSoundStart(start) ? nullptr : CatalogueText(TextLanguage(), TextId::NotSound);
}

// On false `sound` is left empty, even when the failure comes after some blocks were decoded.
bool ReadWavBytes(const std::string& bytes, const std::string& name, WavSound& sound,
                  std::string& error) {
  sound = WavSound{};
  MemoryFile file{bytes, 0};
  SF_VIRTUAL_IO io = MemoryIo();
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) {
    error = Text(TextId::NotSoundWhy, {name, sf_strerror(nullptr)});
    return false;
  }
  // Closes the handle on every return below. It is declared after `file`, so it is destroyed
  // first, while the memory behind the handle still exists.
  struct Closer {
    SNDFILE* sf;
    ~Closer() { sf_close(sf); }
  } closer{sf};
  // Checked before the channel count sizes the block and divides the sum.
  if (info.channels < 1 || info.channels > MaxChannels || info.samplerate < MinSampleRate ||
      info.samplerate > MaxSampleRate) {
    error = name + ": unsupported sound layout (" + std::to_string(info.channels) + " channels, " +
            std::to_string(info.samplerate) + " Hz)";
    return false;
  }
  // The header's frame count may overstate a truncated file: read until the data ends.
  const auto channels = static_cast<size_t>(info.channels);
  std::vector<float> block(4096 * channels);
  for (;;) {
    // The count is in frames, not single values: a full stereo block holds 4096 frames in 8192
    // floats.
    const sf_count_t got = sf_readf_float(sf, block.data(), 4096);
    if (got <= 0) break;
    // Tested before the block is added, so Samples never grows beyond WavMaxFrames.
    if (sound.Samples.size() + static_cast<size_t>(got) > WavMaxFrames) {
      sound = WavSound{};
      error = name + ": the sound is too long";
      return false;
    }
    // Each frame is averaged to one mono sample: 0.5 and -0.1 give 0.2, with 0.5 going to Left and
    // -0.1 to Right. A mono file adds nothing to Left and Right, and channels after the second
    // count only in the average.
    for (sf_count_t i = 0; i < got; ++i) {
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += block[static_cast<size_t>(i) * channels + c];
      sound.Samples.push_back(sum / static_cast<float>(channels));
      if (channels >= 2) {
        sound.Left.push_back(block[static_cast<size_t>(i) * channels]);
        sound.Right.push_back(block[static_cast<size_t>(i) * channels + 1]);
      }
    }
  }
  if (sound.Samples.empty()) {
    error = name + ": the sound file holds no samples";
    return false;
  }
  sound.SampleRate = info.samplerate;
  return true;
}

bool ReadWavFile(const std::string& path, WavSound& sound, std::string& error) {
  sound = WavSound{};
  std::string bytes;
  try {
    if (!ReadBoundedFile(path, bytes, WavMaxFileBytes, PathKind::UserNamed, RefuseNonSoundStart)) {
      error = Text(TextId::FileNotOpened, {path});
      return false;
    }
  } catch (const IoError& e) {
    error = e.what();
    return false;
  }
  return ReadWavBytes(bytes, path, sound, error);
}

std::string EncodeWav(const int16_t* samples, size_t count, int sampleRate) {
  MemoryFile file;
  SF_VIRTUAL_IO io = MemoryIo();
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (!sf) throw IoError("WAV", sf_strerror(nullptr));
  const auto n = static_cast<sf_count_t>(count);
  // With a count of 0 `samples` is not touched, and the result is a WAV without samples.
  const sf_count_t written = count ? sf_write_short(sf, samples, n) : 0;
  // Closing completes the header, so its result is checked too and the bytes are taken only
  // afterwards.
  const int closed = sf_close(sf);
  if (written != n || closed != 0) throw IoError("WAV", "cannot encode the sound");
  return std::move(file.bytes);
}

void WriteWavFile(const std::string& path, const int16_t* samples, size_t count, int sampleRate) {
  if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate)
    throw IoError(path, "unsupported sample rate " + std::to_string(sampleRate));
  std::string bytes;
  try {
    bytes = EncodeWav(samples, count, sampleRate);
  } catch (const IoError& e) {
    // The encoder knows no file name and reports "WAV"; here the error gets the path instead.
    throw IoError(path, e.systemText());
  }
  ReplaceFile(path, bytes.data(), bytes.size());
}
