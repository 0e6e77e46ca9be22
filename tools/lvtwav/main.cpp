// lvtwav: tape images to sound recordings and back.
//   lvtwav in.lvt out.wav   the tape signal the computer would record, 44.1 kHz mono
//   lvtwav in.wav out.lvt   every file found on the recording; several are numbered
// The direction follows the input's content (a tape image is known by its magic
// text). Messages go to standard error; a failure exits with status 1.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <new>
#include <stdexcept>
#include <string>

#include "core/IoError.h"
#include "files/uCommandLine.h"
#include "io/uFileIo.h"
#include "io/uWavFile.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeStream.h"
#include "tape/uTapeWav.h"
#include "uToolFiles.h"
#include "texts/uTextCatalogue.h"

namespace {

const char Usage[] =
    "Usage: lvtwav IN.lvt OUT.wav\n"
    "       lvtwav [-f | --force] [--keep-damaged] [--channel=best|left|right|mix] IN.wav OUT.lvt\n"
    "       lvtwav -h | --help | -V | --version\n"
    "Turns a PK-01 Lvov tape image into the sound of its cassette recording, or\n"
    "finds the files on a recording (WAV or another sound file, any rate, mono or\n"
    "stereo) and writes each as a tape image. Several files found give OUT-1.lvt,\n"
    "OUT-2.lvt, ... Every file found is reported on standard error with its name\n"
    "and level, and each file written is named. An existing OUT.lvt or OUT-N.lvt\n"
    "is not replaced unless -f (--force) is given; then the earlier files of that\n"
    "series that the new run does not write are removed. The input itself is\n"
    "never written over.\n"
    "  --keep-damaged  also write files with bytes that did not decode, as\n"
    "                  OUT.damaged.lvt or OUT-N.damaged.lvt (damaged bytes are\n"
    "                  zeros; their offsets are reported); without it such a\n"
    "                  file is only reported, with its first bad byte\n"
    "  --channel=C     the channel of a stereo recording to read; by default the\n"
    "                  one that decodes best\n"
    "Exit status: 0 when a file was written, 1 on a failure or when none was,\n"
    "2 on a usage error.\n";

// Returns the exit status as well as printing, so a caller can end with `return FailWith(...)` and
// the 1 travels up through main.
int FailWith(const std::string& message) {
  std::fprintf(stderr, "lvtwav: %s\n", message.c_str());
  return 1;
}

void Wrote(const std::string& path) {
  std::fprintf(stderr, "lvtwav: %s\n", Text(TextId::LvtwavWrote, {path}).c_str());
}

// The same-file test comes first, so an output path that names the input is refused before
// anything is written. The WAV write gives no result to check: if it throws, Wrote is skipped and
// main's handlers turn the exception into status 1.
int ImageToSound(const std::string& bytes, const std::string& in, const std::string& out) {
  if (IsSameFile(in, out)) return FailWith(Text(TextId::LvtwavSameFile, {out}));
  TapeSignal tape;
  std::string error;
  if (!AppendTapeImage(bytes, tape, error)) return FailWith(in + ": " + error);
  WriteTapeSignalWav(out, tape, TapeWavRate);
  Wrote(out);
  return 0;
}

// Lists at most 32 offsets, then the full count: 40 offsets print the first 32 followed by ", ...
// (40 in all)". An empty list gives an empty string.
std::string Offsets(const std::vector<size_t>& offsets) {
  std::string text;
  constexpr size_t Shown = 32;
  for (size_t i = 0; i < offsets.size() && i < Shown; ++i) text += (i ? ", " : "") + std::to_string(offsets[i]);
  if (offsets.size() > Shown) text += ", ... (" + std::to_string(offsets.size()) + " in all)";
  return text;
}

// On a terminal, how far the reading has come, at most once a second.
class Progress {
 public:
  // Starting last_ at the present second keeps the first line back until the clock moves on, so a
  // quick decoding shows no progress at all.
  explicit Progress(const std::string& in) : in_(in), shown_(::isatty(2) != 0), last_(std::time(nullptr)) {}
  ~Progress() { Clear(); }
  // The decoder may call this as often as it likes: calls within the same clock second return
  // before any text is built.
  void operator()(uint64_t done, uint64_t total) {
    if (!shown_) return;
    const std::time_t now = std::time(nullptr);
    if (now == last_) return;
    last_ = now;
    // A total of 0 means the length is not known; the plain count is shown then, which also avoids
    // dividing by zero. With done 50 and total 200 the line shows 25.
    const std::string line = total ? Text(TextId::LvtwavProgress, {in_, std::to_string(done * 100 / total)})
                                   : Text(TextId::LvtwavProgressFrames, {in_, std::to_string(done)});
    // The carriage return goes back over the previous progress line and the escape sequence erases
    // what a longer one left behind. No newline is written, so the next output would continue on
    // this line unless Clear runs first.
    std::fprintf(stderr, "\rlvtwav: %s\033[K", line.c_str());
    written_ = true;
  }
  // Does nothing unless a line is showing, so no escape sequence reaches a redirected standard
  // error and a second call is harmless.
  void Clear() {
    if (written_) std::fputs("\r\033[K", stderr);
    written_ = false;
  }

 private:
  std::string in_;
  bool shown_, written_ = false;
  std::time_t last_;
};

// A null `bytes` makes the decoder read the file `in` itself; otherwise the recording is already
// in memory and `in` serves for messages and the output check.
int SoundToImages(const std::string* bytes, const std::string& in, const std::string& out, bool force,
                  bool keepDamaged, TapeChannel channel) {
  std::string base = out;
  // Only an all-lower or all-upper extension is cut: "a.lvt" gives "a", while "a.Lvt" stays whole.
  // A name that is just ".lvt" is kept too, so the base never becomes empty here.
  if (base.size() > 4 && (base.compare(base.size() - 4, 4, ".lvt") == 0 || base.compare(base.size() - 4, 4, ".LVT") == 0))
    base.resize(base.size() - 4);
  // Asked before the decoding, which a long recording makes slow.
  if (const std::string why = TapeOutputRefusal(base, {}, in, force); !why.empty()) return FailWith(why);
  std::string error;
  TapeSoundFile sound;
  {
    // The block ends Progress's life before the decoder's messages are printed, so they start on a
    // cleared line.
    Progress progress(in);
    const TapeProgress report = [&progress](uint64_t done, uint64_t total) { progress(done, total); };
    const bool read = bytes ? DecodeSoundBytes(*bytes, in, channel, sound, error, report)
                            : DecodeSoundFile(in, channel, sound, error, report);
    if (!read) return FailWith(error);
  }
  const DecodedTape decoded = DecodeTapeBlocks(sound.Blocks);
  for (const std::string& m : decoded.Messages) std::fprintf(stderr, "lvtwav: %s: %s\n", in.c_str(), m.c_str());
  // Whole files form the series OUT.lvt, OUT-N.lvt; damaged ones kept beside it.
  std::vector<const TapeFile*> damaged;
  // The pointers refer into decoded.Files, which is const and outlives them. Without
  // --keep-damaged the list stays empty and the later damaged steps do nothing.
  for (const TapeFile& f : decoded.Files)
    if (!f.Damaged.empty() && keepDamaged) damaged.push_back(&f);
  // Damaged files are numbered among themselves, not by their place on the recording. Entry i of
  // this list belongs to damaged[i], so both must keep the same order.
  std::vector<std::string> damagedPaths = TapeImagePaths(base, damaged.size());
  for (std::string& p : damagedPaths) p = p.substr(0, p.size() - 4) + ".damaged.lvt";
  // The check is repeated because the damaged names are known only after decoding. It stands
  // before the first write, so a refusal leaves the disk as it was.
  if (const std::string why = TapeOutputRefusal(base, damagedPaths, in, force); !why.empty())
    return FailWith(why);
  for (const TapeFile& f : decoded.Files) {
    char level[32];
    std::snprintf(level, sizeof level, "%.0f dB", sound.Decoder->LevelDb(f.Start, f.End));
    const TextId what = f.Damaged.empty() ? TextId::LvtwavFileWhole
                        : keepDamaged     ? TextId::LvtwavFileKept
                                          : TextId::LvtwavFileDamaged;
    // The last value is the first bad offset; the test for an empty list must precede Damaged[0].
    const std::string line =
        Text(what, {in, f.Name, std::to_string(f.Image.size() - 16),
                    std::to_string(f.Start / TapeCyclesPerSecond), level,
                    f.Damaged.empty() ? std::string() : std::to_string(f.Damaged[0])});
    std::fprintf(stderr, "lvtwav: %s\n", line.c_str());
  }
  // With no whole file found, this step is skipped and earlier files of the series stay, even
  // under --force.
  if (!decoded.Images.empty()) {
    // Passes true whatever `force` says, as TapeOutputRefusal has already settled whether existing
    // files stop the run.
    const std::vector<std::string> removed = WriteTapeImages(base, decoded.Images, true);
    for (const std::string& path : TapeImagePaths(base, decoded.Images.size())) Wrote(path);
    for (const std::string& path : removed)
      std::fprintf(stderr, "lvtwav: %s\n", Text(TextId::LvtwavRemoved, {path}).c_str());
  }
  for (size_t i = 0; i < damaged.size(); ++i) {
    ReplaceFile(damagedPaths[i], damaged[i]->Image.data(), damaged[i]->Image.size());
    std::fprintf(stderr, "lvtwav: %s\n",
                 Text(TextId::LvtwavWroteDamaged, {damagedPaths[i], Offsets(damaged[i]->Damaged)}).c_str());
  }
  // Damaged files that were found but not kept count as nothing written, giving status 1.
  return decoded.Images.empty() && damaged.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();  // a file-size limit fails the write with its message
  enum { Help, Version, Force, KeepDamaged, Channel };
  static constexpr CommandOption Options[] = {{"help", 'h', false, Help},
                                              {"version", 'V', false, Version},
                                              {"force", 'f', false, Force},
                                              {"keep-damaged", 0, false, KeepDamaged},
                                              {"channel", 0, true, Channel}};
  bool help = false, version = false, force = false, keepDamaged = false;
  TapeChannel channel = TapeChannel::Best;
  std::vector<std::string> files;
  std::string usageError;
  // Called for the options parsed; false with `why` set rejects the command line. Flags are only
  // recorded here and acted on after parsing, so their order does not matter.
  const auto take = [&](int id, const std::string& value, std::string& why) {
    if (id == Help) help = true;
    if (id == Version) version = true;
    if (id == Force) force = true;
    if (id == KeepDamaged) keepDamaged = true;
    if (id == Channel && !ParseTapeChannel(value, channel)) {
      why = Text(TextId::OptionChannelValue);
      return false;
    }
    return true;
  };
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), Options, take, files, usageError)) {
    std::fputs(UsageErrorText("lvtwav", usageError).c_str(), stderr);
    return UsageErrorStatus;
  }
  // Help and version come before the file count check, so they work without file names.
  if (help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (version) {
    std::printf("lvtwav %s\n", VOKEMU_VERSION);
    return 0;
  }
  if (files.size() != 2) {
    std::fputs(UsageErrorText("lvtwav", Text(TextId::LvtwavNeedsTwoFiles)).c_str(), stderr);
    return UsageErrorStatus;
  }
  const std::string in = files[0], out = files[1];
  try {
    // A regular file is looked at first and a recording read in pieces; a
    // pipe or device is taken whole, up to the bound.
    struct stat st {};
    // If stat fails, control falls through to ReadBoundedFile, which deals with the missing input.
    if (::stat(in.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      char start[sizeof TapeImageMagic] = {};
      size_t got = 0;
      // Only the `got` bytes really read are compared, so a file shorter than the magic is judged
      // by its true length.
      if (ReadFilePrefix(in, start, sizeof start - 1, got) && !IsTapeImage(std::string(start, got)))
        return SoundToImages(nullptr, in, out, force, keepDamaged, channel);
    }
    std::string bytes;
    if (!ReadBoundedFile(in, bytes, WavMaxFileBytes, PathKind::UserNamed, RefuseNonTapeStart))
      return FailWith(Text(TextId::LoadFailed, {in, Text(TextId::ReasonNotFound)}));
    if (IsTapeImage(bytes)) return ImageToSound(bytes, in, out);
    // A pipe cannot be read a second time, so the bytes already taken are handed on.
    return SoundToImages(&bytes, in, out, force, keepDamaged, channel);
  } catch (const IoError& e) {
    // Handlers are tried in order, so the specific ones must precede std::exception, which would
    // also catch bad_alloc.
    return FailWith(e.what());
  } catch (const std::bad_alloc&) {
    return FailWith(Text(TextId::LvtwavNoMemory, {in}));
  } catch (const std::exception& e) {
    return FailWith(in + ": " + e.what());
  }
}
