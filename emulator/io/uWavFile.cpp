/*
 * Converts between sound files and sample arrays through libsndfile, either whole in memory or
 * piece by piece for long files. Decoding runs through virtual I/O callbacks over a byte string or
 * a regular file's descriptor, and the channel count and rate are checked before samples are
 * handed on. Encoding gives 16-bit PCM: a short sound is built in memory and saved with
 * ReplaceFile, a long one is streamed into a ReplacingFile. The streaming writer changes its
 * container when the samples outgrow a plain WAV, and the target changes only when Commit is
 * called.
 */
#include "uWavFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/IoError.h"
#include "io/uFileIo.h"
#include "texts/uTextCatalogue.h"

namespace {

// A file in memory for libsndfile's virtual I/O: reading walks `bytes`,
// writing grows it.
struct MemoryFile {
  std::string bytes;
  // May lie past the end of the bytes after a seek: a read there gives 0, a write first fills the
  // gap with zeros. A Source on disk uses it as its file position and leaves the bytes empty.
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// With 100 bytes held, SEEK_END and offset -4 move to 96. A result below 0 returns -1 and leaves
// the position as it was.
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
  const sf_count_t n = std::min(count, size - f->position);
  std::memcpy(into, f->bytes.data() + f->position, static_cast<size_t>(n));
  f->position += n;
  return n;
}

sf_count_t MemoryWrite(const void* from, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  if (count <= 0) return 0;
  const auto end = static_cast<size_t>(f->position + count);
  // Grows only when the write passes the end, because libsndfile goes back to fill in the header's
  // sizes and those bytes must be overwritten in place. With 44 bytes held, 10 bytes written at 40
  // grow the file to 50, while 4 written at 4 leave it at 44.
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

// The rate limits bind the readers and the writers alike; the channel limit is for reading, as
// SoundFileWriter takes one or two.
constexpr int MinSampleRate = 1000;
constexpr int MaxSampleRate = 1'000'000;
constexpr int MaxChannels = 64;

// A layout the readers take: 1..MaxChannels channels at a rate they handle.
bool LayoutRefused(const SF_INFO& info, const std::string& name, std::string& error) {
  if (info.channels >= 1 && info.channels <= MaxChannels && info.samplerate >= MinSampleRate &&
      info.samplerate <= MaxSampleRate)
    return false;
  error = Text(TextId::SoundLayoutRefused, {name, std::to_string(info.channels), std::to_string(info.samplerate)});
  return true;
}

}  // namespace

// Opening for reading makes libsndfile parse the header, which is the whole test; the layout is
// judged later by LayoutRefused.
bool LooksLikeSoundStart(const std::string& start) {
  MemoryFile file{start, 0};
  SF_VIRTUAL_IO io = MemoryIo();
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) return false;
  sf_close(sf);
  return true;
}

// Has the shape of a StreamStartCheck: null lets the reading go on, a text becomes the reason in
// the IoError.
const char* RefuseNonSoundStart(const std::string& start) {
  return LooksLikeSoundStart(start) ? nullptr : StaticText(TextId::NotSound);
}

bool ReadWavBytes(const std::string& bytes, const std::string& name, WavSound& sound,
                  std::string& error) {
  sound = WavSound{};
  MemoryFile file{bytes, 0};
  SF_VIRTUAL_IO io = MemoryIo();
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) {
    // There is no handle to ask after a failed open; libsndfile gives that error for a null
    // handle.
    error = Text(TextId::NotSoundWhy, {name, sf_strerror(nullptr)});
    return false;
  }
  // Closes the handle on each return below. It is declared after the memory file and its
  // callbacks, so it is destroyed while they still exist.
  struct Closer {
    SNDFILE* sf;
    ~Closer() { sf_close(sf); }
  } closer{sf};
  if (LayoutRefused(info, name, error)) return false;
  // The header's frame count may overstate a truncated file: read until the data ends.
  const auto channels = static_cast<size_t>(info.channels);
  // LayoutRefused has already bounded the channels, so this is at most 4096 * 64 = 262144 floats.
  std::vector<float> block(4096 * channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(sf, block.data(), 4096);
    if (got <= 0) break;
    // Checked before the block is appended, so the sound never exceeds the limit, and the caller
    // gets no partial sound with the error.
    if (sound.Samples.size() + static_cast<size_t>(got) > WavMaxFrames) {
      sound = WavSound{};
      error = name + ": the sound is too long";
      return false;
    }
    for (sf_count_t i = 0; i < got; ++i) {
      // The mono sample is the mean of the frame's channels: a stereo frame of 0.5 and -0.25 gives
      // 0.125, with 0.5 going to Left and -0.25 to Right.
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += block[static_cast<size_t>(i) * channels + c];
      sound.Samples.push_back(sum / static_cast<float>(channels));
      // A mono file leaves Left and Right empty; with more than two channels they take the first
      // two.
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
    // The start check acts on streams only, once 65536 bytes have come. A regular file, or a
    // shorter stream, is first judged as a sound in ReadWavBytes.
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
  const sf_count_t written = count ? sf_write_short(sf, samples, n) : 0;
  // Closing completes the header through MemoryWrite, so the bytes are taken only after it.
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
    // EncodeWav knows no path and names its errors "WAV"; here the reason is kept and the real
    // file is named.
    throw IoError(path, e.systemText());
  }
  ReplaceFile(path, bytes.data(), bytes.size());
}

// Where a SoundFileReader's bytes come from: a regular file read in place, or
// bytes in memory.
struct SoundFileReader::Source {
  // Zero or above selects the file, and the source then owns the descriptor; -1 selects the bytes
  // in memory.
  int fd = -1;
  sf_count_t size = 0;
  MemoryFile memory;
  ~Source() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

sf_count_t SourceLength(void* user) {
  auto* s = static_cast<SoundFileReader::Source*>(user);
  return s->fd >= 0 ? s->size : MemoryLength(&s->memory);
}
sf_count_t SourceSeek(sf_count_t offset, int whence, void* user) {
  auto* s = static_cast<SoundFileReader::Source*>(user);
  if (s->fd < 0) return MemorySeek(offset, whence, &s->memory);
  sf_count_t base = whence == SEEK_CUR ? s->memory.position : whence == SEEK_END ? s->size : 0;
  if (base + offset < 0) return -1;
  return s->memory.position = base + offset;
}
sf_count_t SourceRead(void* into, sf_count_t count, void* user) {
  auto* s = static_cast<SoundFileReader::Source*>(user);
  if (s->fd < 0) return MemoryRead(into, count, &s->memory);
  sf_count_t done = 0;
  while (done < count) {
    // Reads at the source's own position, so the descriptor's offset plays no part. Short reads
    // are continued until the count is met; the end or an error returns what has come so far.
    const ssize_t n = ::pread(s->fd, static_cast<char*>(into) + done, static_cast<size_t>(count - done),
                              static_cast<off_t>(s->memory.position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
    s->memory.position += n;
  }
  return done;
}
sf_count_t SourceWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t SourceTell(void* user) { return static_cast<SoundFileReader::Source*>(user)->memory.position; }

}  // namespace

SoundFileReader::SoundFileReader() = default;
SoundFileReader::~SoundFileReader() {
  // Runs before the members are destroyed, so the source that the callbacks point to still exists.
  if (sf_) sf_close(static_cast<SNDFILE*>(sf_));
}

bool SoundFileReader::Start(const std::string& name, std::string& error) {
  SF_VIRTUAL_IO io{};
  io.get_filelen = SourceLength;
  io.seek = SourceSeek;
  io.read = SourceRead;
  io.write = SourceWrite;
  io.tell = SourceTell;
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, source_.get());
  if (!sf) {
    error = Text(TextId::NotSoundWhy, {name, sf_strerror(nullptr)});
    return false;
  }
  if (LayoutRefused(info, name, error)) {
    sf_close(sf);
    return false;
  }
  sf_ = sf;
  rate_ = info.samplerate;
  channels_ = info.channels;
  // This is only what the header claims; a count that is not positive is stored as 0.
  frames_ = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  return true;
}

bool SoundFileReader::Open(const std::string& path, std::string& error) {
  source_ = std::make_unique<Source>();
  // Without O_NONBLOCK, opening a pipe that has no writer would wait here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // Read in place, a regular file is not held to WavMaxFileBytes, unlike the fallback below.
    source_->fd = fd;
    source_->size = static_cast<sf_count_t>(st.st_size);
    return Start(path, error);
  }
  if (fd >= 0) ::close(fd);
  // Missing, a folder, unreadable or a stream: the whole-file reader says why.
  std::string bytes;
  try {
    if (!ReadBoundedFile(path, bytes, WavMaxFileBytes, PathKind::UserNamed, RefuseNonSoundStart)) {
      error = path + ": cannot open the file";
      return false;
    }
  } catch (const IoError& e) {
    error = e.what();
    return false;
  }
  return OpenBytes(std::move(bytes), path, error);
}

bool SoundFileReader::OpenBytes(std::string bytes, const std::string& name, std::string& error) {
  source_ = std::make_unique<Source>();
  source_->memory.bytes = std::move(bytes);
  return Start(name, error);
}

size_t SoundFileReader::Read(float* into, size_t frames) {
  if (!sf_ || frames == 0) return 0;
  // Counts frames, not floats, so the buffer must hold frames times channels values.
  const sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(sf_), into, static_cast<sf_count_t>(frames));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

bool SoundFileReader::Rewind() {
  return sf_ && sf_seek(static_cast<SNDFILE*>(sf_), 0, SEEK_SET) == 0;
}

namespace {
// A plain WAV's sizes are 32-bit: past this many bytes of samples the file
// becomes RF64, the same layout with 64-bit sizes.
constexpr uint64_t WavMaxDataBytes = 0xFFFF0000u;

SNDFILE* OpenSoundWriter(ReplacingFile& file, const std::string& path, int rate, int channels, int container) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = container | SF_FORMAT_PCM_16;
  // The final 0 leaves the descriptor open when libsndfile closes, since the ReplacingFile still
  // needs it to commit.
  SNDFILE* sf = sf_open_fd(file.Descriptor(), SFM_WRITE, &info, 0);
  if (!sf) throw IoError(path, sf_strerror(nullptr));
  return sf;
}
}  // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, int sampleRate, int channels)
    : path_(path), rate_(sampleRate), channels_(channels) {
  // Both checks come before the temporary file is made, so a refused layout touches nothing on
  // disk.
  if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate)
    throw IoError(path, "unsupported sample rate " + std::to_string(sampleRate));
  if (channels < 1 || channels > 2) throw IoError(path, "unsupported channel count " + std::to_string(channels));
  file_ = std::make_unique<ReplacingFile>(path);
  sf_ = OpenSoundWriter(*file_, path, sampleRate, channels, SF_FORMAT_WAV);
}

// The WAV written so far becomes the start of an RF64 file: read back in
// pieces from the temporary file, which then goes.
void SoundFileWriter::GrowIntoRf64() {
  auto* wav = static_cast<SNDFILE*>(sf_);
  // Cleared first, so that after a failure below the destructor does not close the handle twice,
  // and Write and Commit report a closed file.
  sf_ = nullptr;
  sf_write_sync(wav);
  // The close completes the WAV header, which the reading back below depends on.
  if (sf_close(wav) != 0) throw IoError(path_, "cannot complete the sound file");
  auto bigger = std::make_unique<ReplacingFile>(path_);
  SNDFILE* rf64 = OpenSoundWriter(*bigger, path_, rate_, channels_, SF_FORMAT_RF64);
  struct Closer {
    SNDFILE* sf;
    ~Closer() {
      if (sf) sf_close(sf);
    }
  } out{rf64};
  ::lseek(file_->Descriptor(), 0, SEEK_SET);
  SF_INFO info{};
  Closer in{sf_open_fd(file_->Descriptor(), SFM_READ, &info, 0)};
  if (!in.sf) throw IoError(path_, sf_strerror(nullptr));
  std::vector<int16_t> block(size_t{1} << 16);
  // 65536 samples make 32768 stereo frames or 65536 mono ones.
  const sf_count_t frames = static_cast<sf_count_t>(block.size() / static_cast<size_t>(channels_));
  for (;;) {
    const sf_count_t got = sf_readf_short(in.sf, block.data(), frames);
    if (got <= 0) break;
    if (sf_writef_short(rf64, block.data(), got) != got) throw IoError(path_, sf_strerror(rf64));
  }
  // From here the member owns the new handle, so the guard must not close it.
  out.sf = nullptr;
  sf_ = rf64;
  // Destroys the old ReplacingFile uncommitted, which removes the plain WAV's temporary file and
  // leaves the target alone.
  file_ = std::move(bigger);
  rf64_ = true;
}

SoundFileWriter::~SoundFileWriter() {
  if (sf_) sf_close(static_cast<SNDFILE*>(sf_));
}

void SoundFileWriter::Write(const int16_t* samples, size_t frames) {
  if (!sf_) throw IoError(path_, "the sound file is closed");
  if (frames == 0) return;
  const uint64_t bytes = frames * static_cast<uint64_t>(channels_) * 2;
  // Tested before writing, so a block that would cross the limit goes whole into the RF64 file. In
  // stereo a frame takes 4 bytes, so the change comes after 1073725440 frames, about 6.8 hours at
  // 44100 Hz.
  if (!rf64_ && dataBytes_ + bytes > WavMaxDataBytes) GrowIntoRf64();
  dataBytes_ += bytes;
  const auto n = static_cast<sf_count_t>(frames);
  if (sf_writef_short(static_cast<SNDFILE*>(sf_), samples, n) != n)
    throw IoError(path_, sf_strerror(static_cast<SNDFILE*>(sf_)));
}

void SoundFileWriter::Commit() {
  if (!sf_) throw IoError(path_, "the sound file is closed");
  auto* sf = static_cast<SNDFILE*>(sf_);
  // A second Commit, or a Write after this one, is refused even if the close fails.
  sf_ = nullptr;
  sf_write_sync(sf);
  // The header must be complete before the file takes the target's place; a failure here throws
  // first, and the previous file stays.
  if (sf_close(sf) != 0) throw IoError(path_, "cannot complete the sound file");
  file_->Commit();
}
