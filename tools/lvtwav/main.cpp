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
    "       lvtwav IN.wav OUT.lvt\n"
    "       lvtwav -h | --help | -V | --version\n"
    "Turns a PK-01 Lvov tape image into the sound of its cassette recording, or\n"
    "finds the files on a recording (WAV or another sound file, any rate, mono or\n"
    "stereo) and writes each as a tape image. Several files found give OUT-1.lvt,\n"
    "OUT-2.lvt, ...\n"
    "Exit status: 0 on success, 1 on a failure, 2 on a usage error.\n";

int FailWith(const std::string& message) {
  std::fprintf(stderr, "lvtwav: %s\n", message.c_str());
  return 1;
}

int ImageToSound(const std::string& bytes, const std::string& in, const std::string& out) {
  TapeSignal tape;
  std::string error;
  if (!AppendTapeImage(bytes, tape, error)) return FailWith(in + ": " + error);
  WriteWavFile(out, TapeSignalToSamples(tape), TapeWavRate);
  return 0;
}

int SoundToImages(const std::string& bytes, const std::string& in, const std::string& out) {
  WavSound sound;
  std::string error;
  if (!ReadWavBytes(bytes, in, sound, error)) return FailWith(error);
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
  std::vector<std::string> files;
  if (const int status = ParseToolArguments(argc, argv, "lvtwav", Usage, files); status >= 0) {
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
    return SoundToImages(bytes, in, out);
  } catch (const IoError& e) {
    return FailWith(e.what());
  } catch (const std::bad_alloc&) {
    return FailWith(in + ": not enough memory to convert it");
  } catch (const std::exception& e) {
    return FailWith(in + ": " + e.what());
  }
}
