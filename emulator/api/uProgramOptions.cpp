#include "uProgramOptions.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "input/uKeyScript.h"

namespace {
bool ParseFrames(const std::string& text, long& frames) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < 0) return false;
  frames = value;
  return true;
}
}  // namespace

bool ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options,
                         std::string& error) {
  options = ProgramOptions{};
  bool onlyFiles = false;
  bool needsHeadless = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || arg.rfind("--", 0) != 0) {
      options.Rest.push_back(arg);
      continue;
    }
    if (arg == "--") {  // everything after it is a file, even when it begins with "--"
      onlyFiles = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    if (name == "--help" && !hasValue) {
      options.Help = true;
    } else if (name == "--version" && !hasValue) {
      options.Version = true;
    } else if (name == "--headless" && !hasValue) {
      options.Headless = true;
    } else if (name == "--frames") {
      if (!takeValue()) return false;
      if (!ParseFrames(value, options.Frames)) {
        error = "--frames needs a whole number of frames, 0 or more";
        return false;
      }
      needsHeadless = true;
    } else if (name == "--paste") {
      if (!takeValue()) return false;
      options.HasPaste = true;
      options.PasteText = value;
      needsHeadless = true;
    } else if (name == "--paste-file") {
      if (!takeValue()) return false;
      options.PasteFile = value;
      needsHeadless = true;
    } else if (name == "--screenshot") {
      if (!takeValue()) return false;
      options.Screenshot = value;
      needsHeadless = true;
    } else if (name == "--wav") {
      if (!takeValue()) return false;
      options.Wav = value;
      needsHeadless = true;
    } else if (name == "--real-speed" && !hasValue) {
      options.RealSpeed = true;
      needsHeadless = true;
    } else if (name == "--tty") {
      if (!takeValue()) return false;
      options.Tty = value;
      needsHeadless = true;
    } else if (name == "--tty-raw") {
      if (!takeValue()) return false;
      options.TtyRaw = value;
      needsHeadless = true;
    } else if (name == "--paste-variant") {
      if (!takeValue()) return false;
      if (value != "1" && value != "2") {
        error = "--paste-variant is 1 or 2";
        return false;
      }
      options.PasteVariant = value[0] - '0';
      needsHeadless = true;
    } else if (name == "--keys") {
      if (!takeValue()) return false;
      std::vector<ScriptedKey> keys;
      if (!ParseKeyScript(value, keys, error)) return false;
      options.Keys = value;
      needsHeadless = true;
    } else if (name == "--tape") {
      if (!takeValue()) return false;
      options.Tape = value;
      needsHeadless = true;
    } else if (name == "--asm") {
      if (!takeValue()) return false;
      options.Asm = value;
      needsHeadless = true;
    } else if (name == "--record-tape") {
      if (!takeValue()) return false;
      options.RecordTape = value;
      needsHeadless = true;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (!options.Tape.empty() && !options.RecordTape.empty()) {
    error = "--tape and --record-tape exclude each other";
    return false;
  }
  if (options.HasPaste && !options.PasteFile.empty()) {
    error = "--paste and --paste-file exclude each other";
    return false;
  }
  if (needsHeadless && !options.Headless && !options.Help && !options.Version) {
    error = "--frames, --paste, --paste-file, --paste-variant, --keys, --screenshot, --tty, "
            "--tty-raw, --tape, --record-tape, --wav, --real-speed and --asm need --headless";
    return false;
  }
  return true;
}

std::vector<std::string> WithoutOptions(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  bool onlyFiles = false;
  for (const std::string& arg : args) {
    if (onlyFiles || arg.rfind("--", 0) != 0) {
      rest.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    }
  }
  return rest;
}

const char* ProgramUsage() {
  return "Usage: vokemu [options] [FILE]\n"
         "Emulator of the PK-01 Lvov home computer. FILE (.lvt, .sav, .VokLVE) is loaded\n"
         "after the computer has started; without it the last run is resumed.\n"
         "\n"
         "Options:\n"
         "  --help              show this text and exit\n"
         "  --version           show the version and exit\n"
         "  --headless          run without a window: start, paste, run the frames, exit;\n"
         "                      writes no snapshots and resumes none\n"
         "  --frames N          frames to run with --headless (default 500)\n"
         "  --paste TEXT        type TEXT after the start (\\r, \\n or a newline is Enter)\n"
         "  --paste-file F      type the text of file F (Windows-1251 or UTF-8)\n"
         "  --paste-variant V   1 (default): keys paced by time; 2: each key waits for\n"
         "                      the ROM's echo and its return to the keyboard\n"
         "  --keys SCRIPT       press keys at frames: NAME@FRAME[+HELD], for example\n"
         "                      \"space@100+5 left@200+50\" (held 2 frames by default).\n"
         "                      Names: a..z, 0..9, space, enter, tab, backspace, esc,\n"
         "                      shift, ctrl, alt, left, up, right, down, home, end,\n"
         "                      pageup, pagedown, insert, f1..f12, semicolon, equal,\n"
         "                      comma, minus, period, slash, backquote, lbracket,\n"
         "                      backslash, rbracket, quote\n"
         "  --screenshot F.png  write the 256x256 screen at the end\n"
         "  --tty F             write what the computer printed during the run (UTF-8)\n"
         "  --tty-raw F         the same in the computer's characters as Windows-1251\n"
         "  --tape F            play the tape F (.lvt or a WAV recording) from the start\n"
         "  --record-tape F.wav record the tape output; at the end write F.wav and each\n"
         "                      file found on it as F.lvt (several: F-1.lvt, F-2.lvt...)\n"
         "  --wav F.wav         write the sound of the run (mono, 16-bit, 44.1 kHz)\n"
         "  --real-speed        run at the real computer's 2.2222 MHz, not at 3.425 MHz\n"
         "  --asm F.asm         assemble F.asm (8080, TASM dialect) and run it from its\n"
         "                      run address; errors as F.asm:LINE: ... and status 1\n"
         "  --                  what follows is the file, even if it begins with --\n";
}

const char* ProgramVersion() { return "vokemu " VOKEMU_VERSION "\n"; }
