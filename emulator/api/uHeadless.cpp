#include "uHeadless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "files/uRomFiles.h"
#include "core/IoError.h"
#include "core/uBIOS.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uMachineSpeed.h"
#include "core/uRunCycles.h"
#include "core/uStopSignals.h"
#include "files/uBloadBsave.h"
#include "files/uCommandLine.h"
#include "io/uFileIo.h"
#include "files/uLoadFromFile.h"
#include "files/uLoadRefusal.h"
#include "input/uCharSet.h"
#include "input/uCodePage1251.h"
#include "texts/uTextCatalogue.h"
#include "input/uKeyScript.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"
#include "input/uKeyQueue.h"
#include "input/uTypeText.h"
#include "machine/uFrameDriver.h"
#include "sound/uSoundRecording.h"
#include "tape/uTapeDeck.h"
#include "dap/uDapServer.h"
#include "mcp/uMcpServer.h"
#include "uAsmRun.h"
#include "video/uPng.h"
#include "video/uScreen.h"
#include "video/uScreenText.h"
#include "texts/uIoErrorText.h"

namespace {

std::string PrintedText;  // what the ROM printed, as the TTY log converts it
void (*ChainedTtyHook)(uint8_t) = nullptr;

void CaptureTty(uint8_t koiChar) {
  PrintedText.push_back(static_cast<char>(KoiToAnsi(koiChar)));
  if (ChainedTtyHook) ChainedTtyHook(koiChar);
}

// Messages go to standard error in UTF-8; names of files are written as given.
void PrintError(const std::string& utf8) { std::fprintf(stderr, "%s\n", utf8.c_str()); }

void ShowMessageOnStderr(const std::string& text1251, MessageKind) {
  PrintError(Utf8FromCp1251(text1251));
}

// The sound of the run, when --wav asks for it; the paste's key clicks are in it too.
SoundRecording Recording;
bool Recorded = false;

// One frame of the run, for --type: the machine, the tape, the key queue.
void TypingFrame() {
  FrameInputs inputs;
  FrameOutputs outputs;
  StepFrame(inputs, outputs);
  if (Recorded) RecordSoundFrame(Recording);
}

// --type: the characters without a key are named, the rest typed; false when
// the machine stopped reading the keyboard before the end.
bool TypeScripted(const std::string& text1251) {
  const std::string bad = UntypableChars(text1251);
  if (!bad.empty()) PrintError("vokemu: " + Text(TextId::TypeNoKeyFor, {Utf8FromCp1251(bad)}));
  if (TypeTextThroughFrames(text1251, TypingFrame)) return true;
  PrintError("vokemu: " + Text(TextId::TypeStalled));
  return false;
}

// The paste's cycles; once a stop signal came they are no longer run, so a
// long paste types its rest at once and the run goes on to its outputs.
void RunPasteCycles(int32_t cycles) {
  if (StopSignalReceived()) return;
  RunCycles(cycles);
  if (Recorded) RecordSoundFrame(Recording);
}

// The most a paste file can take that still fits a paste: every character in
// the longest UTF-8 form, Enter as CR LF, and a byte-order mark.
constexpr size_t PasteFileMaxBytes = PasteMaxLength * 4 + 3;

// A result file replaces an earlier one only once it is complete: every
// failure keeps the old file and ends the run with the message and status 1.
void WriteResult(const std::string& path, const std::string& bytes) {
  ReplaceFile(path, bytes.data(), bytes.size());
}

std::string NewlinesToCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      continue;  // CR LF is one Enter
    out.push_back(text[i] == '\n' ? '\r' : text[i]);
  }
  return out;
}

// Text for a reader: the computer's characters in UTF-8, without the NUL
// characters the ROM sends (its start-up text begins with one).
std::string TtyAsUtf8(const std::string& printed1251) {
  std::string text;
  text.reserve(printed1251.size());
  for (char c : printed1251)
    if (c != '\0') text.push_back(c);
  return Utf8FromCp1251(text);
}

// The key script's events of one frame, releases first, as the matrix takes them.
void ScriptedKeyEvents(const std::vector<ScriptedKey>& keys, long frame,
                       std::vector<FrameKeyEvent>& events) {
  events.clear();
  for (const ScriptedKey& k : keys)
    if (k.frame + k.hold == frame) events.push_back({k.key, false});
  for (const ScriptedKey& k : keys)
    if (k.frame == frame) events.push_back({k.key, true});
}

// Names the file (or the files) and why nothing was loaded.
int OpenFileFailure(const std::vector<std::string>& files) {
  PrintError(CommandLineRefusalText(files));
  return 1;
}

int Run(const ProgramOptions& options) {
  std::string paste;
  bool hasPaste = options.HasPaste;
  if (options.HasPaste) paste = HeadlessPasteText(options.PasteText);
  if (!options.PasteFile.empty()) {
    std::string bytes;
    try {
      if (!ReadBoundedFile(options.PasteFile, bytes, PasteFileMaxBytes))
        throw IoError(options.PasteFile, IoErrorText(ENOENT), ENOENT);
    } catch (const IoError& e) {
      // Larger than any text the paste takes, in any of its encodings.
      if (e.errorNumber() != EFBIG) throw;
      PrintError(Text(TextId::PasteFileTooLong, {options.PasteFile}));
      return 1;
    }
    paste = HeadlessPasteFileText(bytes);
    hasPaste = true;
  }

  CoreHooks = CoreHookTable{};
  CoreHooks.ShowMessage = ShowMessageOnStderr;
  InitProgramFolder(false);  // writes nothing there: no folder is made
  if (!RomsEmbedded) {
    std::string error;
    if (!LoadRomImages(RomFolders(), error)) {
      std::fprintf(stderr, "vokemu: %s\n", error.c_str());
      return 1;
    }
  }
  LoadKeyTables();
  InstallFileTraps();
  ChainedTtyHook = CoreHooks.TtyLogChar;
  CoreHooks.TtyLogChar = CaptureTty;
  RunMode = 1;
  SetSpeedPreset(options.RealMachine ? SpeedPreset::RealMachine
                 : options.RealSpeed ? SpeedPreset::RealSpeed
                                     : SpeedPreset::Default);
  ApplyFreqPerFrame();
  TapeSetChannel(options.Channel);

  if (options.Rest.size() >= 2) return OpenFileFailure(options.Rest);
  if (!options.RecordTape.empty()) {
    // Refused before anything runs: the run's end would be too late to ask.
    const std::string why =
        TapeOutputRefusal(TapeImageBase(options.RecordTape), {options.RecordTape},
                          options.Rest.empty() ? std::string() : options.Rest[0], options.Force);
    if (!why.empty()) {
      PrintError("vokemu: " + why);
      return 1;
    }
  }
  ResetAndStartRom();
  if (options.Rest.size() == 1) {
    const std::string& file = options.Rest[0];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || !LoadFromFile(file))
      return OpenFileFailure({file});
    if (!LoadWarning.empty())
      PrintError("vokemu: " + file + ": " + Utf8FromCp1251(LoadWarning));
    // A snapshot brings the timing it was taken with; a speed option given still decides.
    if (options.RealMachine || options.RealSpeed) {
      SetSpeedPreset(options.RealMachine ? SpeedPreset::RealMachine : SpeedPreset::RealSpeed);
      ApplyFreqPerFrame();
    }
  }
  if (!options.Asm.empty()) {
    const AsmRunOutcome assembled = AssembleAndLoad(options.Asm);
    for (const std::string& m : assembled.Messages) PrintError(m);
    if (!assembled.Loaded) return 1;
  }
  std::vector<ScriptedKey> keys;
  std::string keysError;
  ParseKeyScript(options.Keys, keys, keysError);  // checked with the options
  Recorded = !options.Wav.empty();
  if (Recorded) StartSoundRecording(Recording, options.Wav);
  PasteOps.Run = RunPasteCycles;
  if (!options.Tape.empty()) {
    std::string error;
    if (!TapeInsertFile(options.Tape, error)) {
      PrintError("vokemu: " + error);
      return 1;
    }
    TapePlay();
  }
  if (!options.RecordTape.empty()) TapeRecord();
  if (hasPaste && paste.size() > PasteMaxLength) {
    // Refused before the machine types anything, naming the file it came from.
    PrintError(options.PasteFile.empty() ? Text(TextId::PasteTooLong)
                                         : Text(TextId::PasteFileTooLong, {options.PasteFile}));
    return 1;
  }
  if (hasPaste) {
    PasteText(paste, static_cast<uint8_t>(options.PasteVariant));
  }
  if (options.HasType && !TypeScripted(HeadlessPasteText(options.TypeText))) return 1;
  std::vector<FrameKeyEvent> scripted;
  for (long frame = 0; frame < options.Frames && !StopSignalReceived(); ++frame) {
    ScriptedKeyEvents(keys, frame, scripted);
    FrameInputs inputs;
    inputs.DirectKeys = scripted.data();
    inputs.DirectKeyCount = scripted.size();
    FrameOutputs outputs;
    StepFrame(inputs, outputs);
    if (Recorded) RecordSoundFrame(Recording);
  }
  ShowDeferredMessages();  // also when no frame ran

  if (!options.Screenshot.empty()) {
    LastPalette = static_cast<uint8_t>(~Ports[0xC1]);  // a full drawing, whatever was drawn before
    UpdatePicture();
    WriteResult(options.Screenshot, EncodeScreenPng(ScreenBitmap));
  }
  if (!options.ScreenText.empty()) WriteResult(options.ScreenText, ScreenTextListing(ReadScreenText()));
  if (Recorded) {
    FinishSoundRecording(Recording);
  }
  if (!options.Tty.empty()) WriteResult(options.Tty, TtyAsUtf8(PrintedText));
  if (!options.TtyRaw.empty())
    WriteResult(options.TtyRaw, PrintedText);
  if (!options.RecordTape.empty()) {
    TapeStop();
    const TapeSaveResult saved = TapeSaveRecording(options.RecordTape, true);
    for (const std::string& m : saved.Messages)
      PrintError("vokemu: " + options.RecordTape + ": " + m);
    PrintError("vokemu: wrote " + options.RecordTape);
    for (const std::string& path : saved.ImagePaths) PrintError("vokemu: wrote " + path);
    for (const std::string& path : saved.Removed)
      PrintError("vokemu: removed " + path + " (an earlier run's)");
  }
  // Stopped by a signal: the outputs of the frames run are written, and the
  // status still says the run was cut short.
  if (const int number = StopSignalReceived()) return 128 + number;
  return 0;
}
}  // namespace

std::string HeadlessPasteText(const std::string& argument) {
  std::string unescaped;
  for (size_t i = 0; i < argument.size(); ++i) {
    if (argument[i] == '\\' && i + 1 < argument.size()) {
      if (argument[i + 1] == 'r' || argument[i + 1] == 'n') {
        unescaped.push_back('\r');
        ++i;
        continue;
      }
      if (argument[i + 1] == '\\') {
        unescaped.push_back('\\');
        ++i;
        continue;
      }
    }
    unescaped.push_back(argument[i]);
  }
  return NewlinesToCr(TextFileTo1251(unescaped));
}

std::string HeadlessPasteFileText(const std::string& bytes) {
  return NewlinesToCr(TextFileTo1251(bytes));
}

int RunHeadless(const ProgramOptions& options) {
  CatchStopSignals();  // first: a stop signal during the start still gets the outputs
  try {
    return Run(options);
  } catch (const std::exception& e) {
    PrintError(std::string("vokemu: ") + e.what());
    return 1;
  }
}

int StartWithoutWindow(const std::vector<std::string>& args, ProgramOptions& options) {
  IgnoreFileSizeSignal();
  std::string error;
  if (!ParseProgramOptions(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()),
                           options, error)) {
    std::fputs(UsageErrorText("vokemu", error).c_str(), stderr);
    return UsageErrorStatus;
  }
  if (options.Help) {
    std::fputs(ProgramUsage(), stdout);
    return 0;
  }
  if (options.Version) {
    std::fputs(ProgramVersion(), stdout);
    return 0;
  }
  if (options.Dap) return RunDapOnStdio();
  if (options.Mcp) return RunMcpOnStdio();
  if (options.Headless) return RunHeadless(options);
  return -1;
}
