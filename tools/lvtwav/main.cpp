// lvtwav: tape images to sound recordings and back.
//   lvtwav in.lvt out.wav   the tape signal the computer would record, 44.1 kHz mono
//   lvtwav in.wav out.lvt   every file found on the recording; several are numbered
// The direction follows the input's content (a tape image is known by its magic
// text). Messages go to standard error; a failure exits with status 1.
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "core/IoError.h"
#include "files/uCommandLine.h"
#include "files/uFileIo.h"
#include "files/uWavFile.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeWav.h"
#include "uToolFiles.h"

namespace {

const char Usage[] =
    "Usage: lvtwav IN.lvt OUT.wav\n"
    "       lvtwav [-f | --force] IN.wav OUT.lvt\n"
    "       lvtwav -h | --help | -V | --version\n"
    "Turns a PK-01 Lvov tape image into the sound of its cassette recording, or\n"
    "finds the files on a recording (WAV or another sound file, any rate, mono or\n"
    "stereo) and writes each as a tape image. Several files found give OUT-1.lvt,\n"
    "OUT-2.lvt, ... Each file written is named on standard error. An existing\n"
    "OUT.lvt or OUT-N.lvt is not replaced unless -f (--force) is given; then the\n"
    "earlier files of that series that the new run does not write are removed.\n"
    "The input itself is never written over.\n"
    "Exit status: 0 on success, 1 on a failure, 2 on a usage error.\n";

int FailWith(const std::string& message) {
  std::fprintf(stderr, "lvtwav: %s\n", message.c_str());
  return 1;
}

void Wrote(const std::string& path) { std::fprintf(stderr, "lvtwav: wrote %s\n", path.c_str()); }

int ImageToSound(const std::string& bytes, const std::string& in, const std::string& out) {
  if (IsSameFile(in, out)) return FailWith(out + ": the file this run loaded is never written over");
  TapeSignal tape;
  std::string error;
  if (!AppendTapeImage(bytes, tape, error)) return FailWith(in + ": " + error);
  WriteWavFile(out, TapeSignalToSamples(tape), TapeWavRate);
  Wrote(out);
  return 0;
}

int SoundToImages(const std::string& bytes, const std::string& in, const std::string& out,
                  bool force) {
  std::string base = out;
  if (base.size() > 4 && (base.compare(base.size() - 4, 4, ".lvt") == 0 || base.compare(base.size() - 4, 4, ".LVT") == 0))
    base.resize(base.size() - 4);
  // Asked before the decoding, which a long recording makes slow.
  if (const std::string why = TapeOutputRefusal(base, {}, in, force); !why.empty()) return FailWith(why);
  WavSound sound;
  std::string error;
  if (!ReadWavBytes(bytes, in, sound, error)) return FailWith(error);
  const DecodedTape decoded = DecodeTapeSignal(TapeSignalFromSound(sound));
  for (const std::string& m : decoded.Messages) std::fprintf(stderr, "lvtwav: %s: %s\n", in.c_str(), m.c_str());
  if (decoded.Images.empty()) return 1;
  const std::vector<std::string> removed = WriteTapeImages(base, decoded.Images, true);
  for (const std::string& path : TapeImagePaths(base, decoded.Images.size())) Wrote(path);
  for (const std::string& path : removed)
    std::fprintf(stderr, "lvtwav: removed %s (an earlier run's)\n", path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();  // a file-size limit fails the write with its message
  std::vector<std::string> files;
  bool force = false;
  if (const int status = ParseToolArguments(argc, argv, "lvtwav", Usage, files, &force); status >= 0) {
    return status;
  }
  if (files.size() != 2) {
    std::fputs(UsageErrorText("lvtwav", "needs an input and an output file").c_str(), stderr);
    return UsageErrorStatus;
  }
  const std::string in = files[0], out = files[1];
  try {
    std::string bytes;
    if (!ReadBoundedFile(in, bytes, WavMaxFileBytes, PathKind::UserNamed, RefuseNonTapeStart))
      return FailWith(in + ": no such file");
    if (IsTapeImage(bytes)) return ImageToSound(bytes, in, out);
    return SoundToImages(bytes, in, out, force);
  } catch (const IoError& e) {
    return FailWith(e.what());
  } catch (const std::bad_alloc&) {
    return FailWith(in + ": not enough memory to convert it");
  } catch (const std::exception& e) {
    return FailWith(in + ": " + e.what());
  }
}
