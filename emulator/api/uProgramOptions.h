// The program's own options, GNU style (-h, --frames=N or --frames N, "--"
// ends them). They and Qt's options are taken out before the rest of the
// command line counts as the file to load.
#pragma once

#include <string>
#include <vector>

#include "tape/uTapeWav.h"

struct ProgramOptions {
  bool Help = false;
  bool Version = false;
  bool Headless = false;
  bool Dap = false;  // a Debug Adapter Protocol session on standard input and output
  bool Mcp = false;  // a Model Context Protocol server on standard input and output
  long Frames = 500;
  bool HasPaste = false;
  std::string PasteText;  // as given, native (UTF-8) bytes
  std::string PasteFile;
  bool HasType = false;
  std::string TypeText;  // typed as natural typing types, native (UTF-8) bytes
  std::string Screenshot;
  std::string ScreenText;  // the text on the screen at the end, as VokScreenText gives it
  std::string Tty;     // what the computer printed, as UTF-8 text
  std::string TtyRaw;  // the same as the computer's characters in Windows-1251, unchanged
  int PasteVariant = 2;  // 2: each key waits for the ROM (never drops one), 1: paced by cycles
  std::string Keys;      // key script, see uKeyScript.h
  std::string Tape;        // inserted and played from the start
  std::string RecordTape;  // recorded from the start, saved at the end (WAV and .lvt)
  bool Force = false;      // the recording may replace the tape images of an earlier run
  std::string Wav;         // the run's sound
  bool RealSpeed = false;  // the real computer's clock instead of the default budget
  bool RealMachine = false;  // its frame rate, clock and RAM wait states
  TapeChannel Channel = TapeChannel::Best;  // of a stereo recording inserted (window too)
  std::string Asm;         // a source assembled and loaded after the start (and FILE)
  std::vector<std::string> Rest;    // what the command-line rule sees
  std::vector<std::string> QtArgs;  // Qt's own options (-platform, -style, ...) for the window
};

// Parses the arguments after the program name. On a bad option returns false
// with a one-line reason in `error` (a usage error: status 2).
bool ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options,
                         std::string& error);

// The arguments without the "--" options (unchecked), as a hosted start sees
// its host's command line.
std::vector<std::string> WithoutOptions(const std::vector<std::string>& args);

const char* ProgramUsage();
const char* ProgramVersion();
