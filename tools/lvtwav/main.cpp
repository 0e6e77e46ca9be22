// lvtwav: tape images to sound recordings and back.
//   lvtwav in.lvt out.wav   the tape signal the computer would record, 44.1 kHz mono
//   lvtwav in.wav out.lvt   every file found on the recording; several are numbered
// The direction follows the input's content (a tape image is known by its magic
// text). Messages go to standard error; a failure exits with status 1.
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "core/IoError.h"
#include "files/uFileIo.h"
#include "files/uWavFile.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeWav.h"

namespace {

const char Usage[] =
    "Usage: lvtwav IN.lvt OUT.wav\n"
    "       lvtwav IN.wav OUT.lvt\n"
    "       lvtwav --help | --version\n"
    "Turns a PK-01 Lvov tape image into the sound of its cassette recording, or\n"
    "finds the files on a recording (WAV or another sound file, any rate, mono or\n"
    "stereo) and writes each as a tape image. Several files found give OUT-1.lvt,\n"
    "OUT-2.lvt, ...\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "lvtwav: %s\n", message.c_str());
  return 1;
}

int ImageToSound(const std::string& bytes, const std::string& in, const std::string& out) {
  TapeSignal tape;
  std::string error;
  if (!AppendTapeImage(bytes, tape, error)) return Fail(in + ": " + error);
  WriteWavFile(out, TapeSignalToSamples(tape), TapeWavRate);
  return 0;
}

int SoundToImages(const std::string& bytes, const std::string& in, const std::string& out) {
  WavSound sound;
  std::string error;
  if (!ReadWavBytes(bytes, in, sound, error)) return Fail(error);
  const DecodedTape decoded = DecodeTapeSignal(TapeSignalFromSound(sound));
  for (const std::string& m : decoded.Messages) std::fprintf(stderr, "lvtwav: %s: %s\n", in.c_str(), m.c_str());
  if (decoded.Images.empty()) return 1;
  std::string base = out;
  if (base.size() > 4 && (base.compare(base.size() - 4, 4, ".lvt") == 0 || base.compare(base.size() - 4, 4, ".LVT") == 0))
    base.resize(base.size() - 4);
  const std::vector<std::string> paths = TapeImagePaths(base, decoded.Images.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    ReplaceFile(paths[i], decoded.Images[i].data(), decoded.Images[i].size());
    if (paths.size() > 1) std::fprintf(stderr, "lvtwav: wrote %s\n", paths[i].c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();  // a file-size limit fails the write with its message
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("lvtwav " VOKEMU_VERSION);
    return 0;
  }
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    std::fputs(Usage, stderr);
    return 1;
  }
  const std::string in = argv[1], out = argv[2];
  try {
    std::string bytes;
    if (!ReadBoundedFile(in, bytes, WavMaxFileBytes, PathKind::UserNamed, RefuseNonTapeStart))
      return Fail(in + ": no such file");
    if (IsTapeImage(bytes)) return ImageToSound(bytes, in, out);
    return SoundToImages(bytes, in, out);
  } catch (const IoError& e) {
    return Fail(e.what());
  } catch (const std::bad_alloc&) {
    return Fail(in + ": not enough memory to convert it");
  } catch (const std::exception& e) {
    return Fail(in + ": " + e.what());
  }
}
