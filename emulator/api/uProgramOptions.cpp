/*
 * Turns the command line into a ProgramOptions that StartWithoutWindow acts on, and supplies the
 * usage and version texts. Arguments pass through two stages: Qt's options are set aside first,
 * then ParseCommandLine matches what is left against the Options table and hands each hit to a
 * callback that fills the matching field. Combinations are judged only after the whole line has
 * been read, so the order in which options are written does not matter to them. A new option needs
 * an id, a table row and a case in the callback, and the help text and the headless message are
 * kept in step by hand.
 */
#include "uProgramOptions.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "files/uCommandLine.h"
#include "files/uLoadRefusal.h"
#include "input/uKeyScript.h"
#include "texts/uTextCatalogue.h"

namespace {
// Accepts a whole decimal number from 0 up to the largest long, and leaves frames as it was on
// refusal. Zero is valid: Run then steps no scripted frame and still writes its outputs.
bool ParseFrames(const std::string& text, long& frames) {
  // Needed because strtol on an empty text converts nothing and leaves end on the terminator,
  // which would pass the test below as 0.
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an earlier error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // For "10x" end stops at the x, so a number with anything after it is refused; a value too large
  // for long is caught by errno.
  if (errno != 0 || *end != '\0' || value < 0) return false;
  frames = value;
  return true;
}
}  // namespace

namespace {
// These ids tie a row of Options to its case in ParseProgramOptions. Rows name their id, so the
// order here and the order of the table are independent.
enum OptionId {
  Help, Version, Headless, Frames, Paste, PasteFile, Screenshot, Wav, RealSpeed, Tty, TtyRaw,
  PasteVariant, Keys, Type, Tape, RecordTape, Force, Asm, RealMachine, Channel, Dap, ScreenText, Mcp
};
// Each row holds the long name without its dashes, the short letter or 0 for none, whether a value
// follows, and the id passed to the callback.
constexpr CommandOption Options[] = {
    {"help", 'h', false, Help},
    {"version", 'V', false, Version},
    {"headless", 0, false, Headless},
    {"frames", 0, true, Frames},
    {"paste", 0, true, Paste},
    {"paste-file", 0, true, PasteFile},
    {"paste-variant", 0, true, PasteVariant},
    {"keys", 0, true, Keys},
    {"type", 0, true, Type},
    {"screenshot", 0, true, Screenshot},
    {"screen-text", 0, true, ScreenText},
    {"tty", 0, true, Tty},
    {"tty-raw", 0, true, TtyRaw},
    {"tape", 0, true, Tape},
    {"record-tape", 0, true, RecordTape},
    {"force", 0, false, Force},
    {"wav", 0, true, Wav},
    {"real-speed", 0, false, RealSpeed},
    {"real-machine", 0, false, RealMachine},
    {"channel", 0, true, Channel},
    {"asm", 0, true, Asm},
    {"dap", 0, false, Dap},
    {"mcp", 0, false, Mcp},
};

// Qt's own options (qt6options(7)) reach the window untouched; the ones that
// take a value take the next argument unless written -name=value.
struct QtOption {
  // Includes the single dash, since it is compared with the raw argument; a spelling with two
  // dashes does not match and stays with the program's own options.
  const char* Name;
  bool HasValue;
};
constexpr QtOption QtOptions[] = {
    {"-platform", true},   {"-platformpluginpath", true}, {"-platformtheme", true},
    {"-plugin", true},     {"-qwindowgeometry", true},    {"-qwindowicon", true},
    {"-qwindowtitle", true}, {"-session", true},          {"-display", true},
    {"-geometry", true},   {"-style", true},              {"-stylesheet", true},
    {"-qmljsdebugger", true}, {"-reverse", false},        {"-widgetcount", false},
};

// Takes Qt's options out of args into qt; returns the rest.
std::vector<std::string> TakeQtOptions(const std::vector<std::string>& args,
                                       std::vector<std::string>& qt) {
  // Both lists keep the order of the command line. For -platform offscreen a.lvt, qt gets the
  // first two arguments and rest gets a.lvt.
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {  // what follows is files only
      // The "--" itself is copied too, so that ParseCommandLine still sees where the options end.
      rest.insert(rest.end(), args.begin() + static_cast<long>(i), args.end());
      break;
    }
    const QtOption* found = nullptr;
    for (const QtOption& q : QtOptions) {
      const size_t n = std::char_traits<char>::length(q.Name);
      // The '=' must come right after the name, or a longer name would match a shorter one:
      // "-stylesheet" begins with "-style", but its character at index 6 is 's'. An option without
      // a value matches only when it is equal to the name.
      if (arg == q.Name ||
          (q.HasValue && arg.size() > n && arg.compare(0, n, q.Name) == 0 && arg[n] == '=')) {
        found = &q;
        break;
      }
    }
    if (!found) {
      rest.push_back(arg);
      continue;
    }
    qt.push_back(arg);
    // A match without '=' is the bare name, so the next argument is its value and is skipped by
    // the loop, even if it starts with a dash. As the last argument the name goes to Qt alone.
    if (found->HasValue && arg.find('=') == std::string::npos && i + 1 < args.size())
      qt.push_back(args[++i]);
  }
  return rest;
}
}  // namespace

// Returns false with the reason in error; options may then be partly filled and is not for use.
bool ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options,
                         std::string& error) {
  // Cleared before TakeQtOptions, which appends to QtArgs; clearing later would lose Qt's options.
  options = ProgramOptions{};
  bool needsHeadless = false;
  const std::vector<std::string> own = TakeQtOptions(args, options.QtArgs);
  auto take = [&](int id, const std::string& value, std::string& why) -> bool {
    // Marks every option that has a meaning only in a headless run. Channel is left out because
    // the window start applies it too. A new option counts as headless-only unless it is added to
    // this list.
    needsHeadless |= id != Help && id != Version && id != Headless && id != Channel && id != Dap && id != Mcp;
    switch (id) {
      case Help: options.Help = true; break;
      case Version: options.Version = true; break;
      case Headless: options.Headless = true; break;
      case Dap: options.Dap = true; break;
      case Mcp: options.Mcp = true; break;
      case Frames:
        if (!ParseFrames(value, options.Frames)) {
          why = Text(TextId::OptionFramesValue);
          return false;
        }
        break;
      case Paste:
        // A flag of its own, so that an empty text still counts as a paste that was asked for.
        options.HasPaste = true;
        options.PasteText = value;
        break;
      case PasteFile: options.PasteFile = value; break;
      case Type:
        options.HasType = true;
        options.TypeText = value;
        break;
      case Screenshot: options.Screenshot = value; break;
      case ScreenText: options.ScreenText = value; break;
      case Wav: options.Wav = value; break;
      case RealSpeed: options.RealSpeed = true; break;
      case RealMachine: options.RealMachine = true; break;
      case Channel:
        if (!ParseTapeChannel(value, options.Channel)) {
          why = Text(TextId::OptionChannelValue);
          return false;
        }
        break;
      case Tty: options.Tty = value; break;
      case TtyRaw: options.TtyRaw = value; break;
      case PasteVariant:
        if (value != "1" && value != "2") {
          why = Text(TextId::OptionPasteVariantValue);
          return false;
        }
        // The value is exactly "1" or "2" here, so subtracting '0' gives 1 or 2.
        options.PasteVariant = value[0] - '0';
        break;
      case Keys: {
        // Parsed here only to refuse a bad script before the machine starts. The events are
        // dropped; Run parses the stored text again and does not look at the result.
        std::vector<ScriptedKey> keys;
        if (!ParseKeyScript(value, keys, why)) return false;
        options.Keys = value;
        break;
      }
      case Tape: options.Tape = value; break;
      case RecordTape: options.RecordTape = value; break;
      case Force: options.Force = true; break;
      case Asm: options.Asm = value; break;
    }
    return true;
  };
  if (!ParseCommandLine(own, Options, take, options.Rest, error)) return false;
  if (!options.Tape.empty() && !options.RecordTape.empty()) {
    error = Text(TextId::OptionsExclude, {"--tape", "--record-tape"});
    return false;
  }
  // Run tests RealMachine first, so with both given the other would be dropped without a word.
  if (options.RealSpeed && options.RealMachine) {
    error = Text(TextId::OptionsExclude, {"--real-speed", "--real-machine"});
    return false;
  }
  // Run reads the file after the text and would replace the one with the other.
  if (options.HasPaste && !options.PasteFile.empty()) {
    error = Text(TextId::OptionsExclude, {"--paste", "--paste-file"});
    return false;
  }
  // StartWithoutWindow starts the DAP server before it looks at Headless, so a file or a headless
  // option would have no effect.
  if (options.Dap && (options.Headless || needsHeadless || !options.Rest.empty())) {
    error = Text(TextId::OptionDapAlone);
    return false;
  }
  // Dap is named separately because it does not set needsHeadless, and with both given the DAP
  // server would be the one to start.
  if (options.Mcp && (options.Dap || options.Headless || needsHeadless || !options.Rest.empty())) {
    error = "--mcp takes no other option and no file: the client's tools load programs";
    return false;
  }
  // Refused here, the run ends with the usage status; Run has the same check but returns 1.
  // Without --headless several files pass and go on to the window.
  if (options.Headless && options.Rest.size() >= 2) {
    // A usage error, as a wrong option is.
    error = CommandLineRefusalText(options.Rest);
    return false;
  }
  // Without this the window would open and ignore the option: "--frames 10 a.lvt" is refused,
  // while "--channel left a.lvt" passes. Help and version are exempt because they end the program
  // before any run. The names in the message are a fixed list, to be extended with each new
  // headless-only option.
  if (needsHeadless && !options.Headless && !options.Help && !options.Version) {
    error = Text(TextId::OptionsNeedHeadless,
                 {"--frames, --paste, --paste-file, --paste-variant, --keys, --type, --screenshot, --screen-text, "
                  "--tty, --tty-raw, --tape, --record-tape, --force, --wav, --real-speed, --real-machine, --asm"});
    return false;
  }
  return true;
}

// Goes by the dashes alone, without the Options table: an argument with a single dash is kept. The
// first "--" is dropped and everything after it kept, so --force a.lvt -- --b gives a.lvt and --b.
std::vector<std::string> WithoutOptions(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  bool onlyFiles = false;
  for (const std::string& arg : args) {
    // rfind with position 0 can match only at the start, so "a--b" counts as a file.
    if (onlyFiles || arg.rfind("--", 0) != 0) {
      rest.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    }
  }
  return rest;
}

// One string literal, valid for the whole run and printed with fputs, so a percent sign needs no
// doubling. A doubled backslash prints as one.
const char* ProgramUsage() {
  return "Usage: vokemu [options] [FILE]\n"
         "Emulator of the PK-01 Lvov home computer. FILE (.lvt, .sav, .VokLVE) is loaded\n"
         "after the computer has started; without it the last run is resumed.\n"
         "\n"
         "Options:\n"
         "  -h, --help          show this text and exit\n"
         "  -V, --version       show the version and exit\n"
         "  --headless          run without a window: start, paste, run the frames, exit;\n"
         "                      writes no snapshots and resumes none\n"
         "  --frames N          frames to run with --headless (default 500)\n"
         "  --dap               serve the Debug Adapter Protocol on standard input and\n"
         "                      output, without a window (VS Code: see the README)\n"
         "  --mcp               serve the Model Context Protocol on standard input and\n"
         "                      output, without a window: AI agents drive the machine\n"
         "                      through its tools (see the README)\n"
         "  --paste TEXT        type TEXT after the start (\\r, \\n or a newline is Enter)\n"
         "  --paste-file F      type the text of file F (Windows-1251 or UTF-8)\n"
         "  --paste-variant V   2 (default): each key waits for the ROM's echo and its\n"
         "                      return to the keyboard; 1: keys paced by time\n"
         "  --type TEXT         type TEXT after the start (and the paste) as a person\n"
         "                      types, each key held until the ROM has read it;\n"
         "                      the frames run after it\n"
         "  --keys SCRIPT       press keys at frames: NAME@FRAME[+HELD], for example\n"
         "                      \"space@100+5 left@200+50\" (held 2 frames by default).\n"
         "                      Names: a..z, 0..9, space, enter, tab, backspace, esc,\n"
         "                      shift, ctrl, alt, left, up, right, down, home, end,\n"
         "                      pageup, pagedown, insert, f1..f12, semicolon, equal,\n"
         "                      comma, minus, period, slash, backquote, lbracket,\n"
         "                      backslash, rbracket, quote\n"
         "  --screenshot F.png  write the 256x256 screen at the end\n"
         "  --screen-text F     write the text on the screen at the end (UTF-8), read by\n"
         "                      the ROM's font: one \"Y X TEXT\" line per row of text\n"
         "  --tty F             write what the computer printed during the run (UTF-8)\n"
         "  --tty-raw F         the same in the computer's characters as Windows-1251\n"
         "  --tape F            play the tape F (.lvt or a WAV recording) from the start\n"
         "  --record-tape F.wav record the tape output; at the end write F.wav and each\n"
         "                      file found on it as F.lvt (several: F-1.lvt, F-2.lvt...);\n"
         "                      refused when such a .lvt exists, unless --force is given\n"
         "  --force             let --record-tape replace the .lvt files of an earlier run\n"
         "                      (never the file the run loaded)\n"
         "  --wav F.wav         write the sound of the run (mono, 16-bit, 44.1 kHz)\n"
         "  --real-speed        run at the real computer's 2.2222 MHz, not at 3.425 MHz\n"
         "  --real-machine      run as the real computer does: 2.2222 MHz, 45,511 cycles\n"
         "                      a frame (48.8 frames a second) and the RAM's wait states\n"
         "                      (inferred: 2.3 cycles an access), so programs in RAM run\n"
         "                      slower than in the ROM\n"
         "  --asm F.asm         assemble F.asm (8080, TASM dialect) and run it from its\n"
         "                      run address; errors as F.asm:LINE: ... and status 1\n"
         "  --channel C         the channel of a stereo tape recording: best (the one\n"
         "                      that decodes best, the default), left, right or mix;\n"
         "                      also for the window\n"
         "  --                  what follows is the file, even if it begins with -\n"
         "\n"
         "Qt's own options (-platform, -style, ...) are passed to the window.\n"
         "Exit status: 0 on success, 1 when a file cannot be loaded or written,\n"
         "2 on a usage error.\n";
}

// The parts are joined at compile time, so VOKEMU_VERSION must stay a string literal.
const char* ProgramVersion() { return "vokemu " VOKEMU_VERSION "\n"; }
