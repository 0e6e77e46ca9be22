/*
 * Carries out the tool calls of an MCP session on the one emulated machine of the process. Each
 * tool is a row of the table in Tools(), joining its argument rules to a handler that works on the
 * emulator's globals. CallMcpTool finds the row, checks the arguments, runs the handler and adds
 * what the core said meanwhile, while McpToolList publishes the same table. Handlers answer
 * through sentences and often structured data as well, whose shape has to agree with OutputSchema.
 * StartMcpMachine must succeed before a handler can run. Machine state, Typing and CoreMessages
 * are shared between calls, so calls have to come one after another.
 */
#include "uMcpTools.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/IoError.h"
#include "core/uBIOS.h"
#include "core/uCodePage1251.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uMachineSpeed.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "debug/uAsmListing.h"
#include "debug/uBreakpoints.h"
#include "debug/uDebugAddress.h"
#include "debug/uDebugLines.h"
#include "debug/uDebugSymbols.h"
#include "debug/uRegisterTexts.h"
#include "debug/uWatch.h"
#include "files/uBloadBsave.h"
#include "io/uFileIo.h"
#include "files/uLoadFromFile.h"
#include "files/uLoadRefusal.h"
#include "files/uRomFiles.h"
#include "input/uKeyQueue.h"
#include "input/uKeyScript.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"
#include "input/uTypeText.h"
#include "machine/uFrameDriver.h"
#include "machine/uMachineState.h"
#include "tape/uTapeDeck.h"
#include "texts/uTextCatalogue.h"
#include "uAsmRun.h"
#include "uBase64.h"
#include "uMcpArguments.h"
#include "video/uPng.h"
#include "video/uScreen.h"
#include "video/uScreenText.h"

using nlohmann::json;

// GCC 12 warns falsely on "literal" + std::string at -O3 (its bug 105651).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

constexpr int64_t MaxFramesACall = 1'000'000;  // about half a minute of the host's time
constexpr uint64_t PollEveryFrames = 256;       // a cancel or a ping is seen this often
// A run of the largest length, 1'000'000 frames, makes at most 200 progress reports.
constexpr uint64_t ProgressEveryFrames = 5000;
constexpr int MaxKeysAtOnce = 8;
// 64 MiB, or 67,108,864 bytes: the bound load_state gives to ReadBoundedFile, so a wrong path to a
// huge file is not read whole into memory.
constexpr size_t MaxStateFileBytes = size_t{64} << 20;

// Set at the very end of StartMcpMachine. While it is false CallMcpTool answers with StartError
// instead of running a handler, so a client still learns why the machine is missing.
bool MachineReady = false;
std::string StartError;
// What the core said during a call (a loader's warning, a trap's notice),
// handed back with the call's result instead of being printed.
std::vector<std::string> CoreMessages;

// Installed as the core's ShowMessage hook. The core speaks Windows-1251 and JSON needs UTF-8,
// hence the conversion. The first 32 messages of a call are kept and later ones dropped, so a core
// that repeats itself cannot swell the reply; the kind of message is not passed on.
void CaptureCoreMessage(const std::string& text1251, MessageKind) {
  if (CoreMessages.size() < 32) CoreMessages.push_back(Utf8FromCp1251(text1251));
}

// The mask lets callers pass a sum that has run past the top of memory: 0xFFF8 + 16 = 0x10008 is
// shown as 0008, the address really read.
std::string Hex4(unsigned v) { return HexText(v & 0xFFFF, 4); }

// ---- results
json TextItem(const std::string& text) { return {{"type", "text"}, {"text", text}}; }

// Builds the reply each handler returns: one text item for each sentence, then the optional parts.
// structuredContent is added just for a JSON object, so the null default leaves it out, and
// isError appears only when true. A failed tool is thus an ordinary reply with a mark on it, which
// lets the agent read the reason.
json Result(const std::vector<std::string>& texts, json structured = nullptr, bool error = false) {
  json content = json::array();
  for (const std::string& t : texts) content.push_back(TextItem(t));
  json r = {{"content", content}};
  if (structured.is_object()) r["structuredContent"] = std::move(structured);
  if (error) r["isError"] = true;
  return r;
}

json Failure(const std::string& text) { return Result({text}, nullptr, true); }

// ---- running frames
struct RunOutcome {
  // Counts the frames begun, including the one a stop cut short. Stopped and Cancelled are not
  // both set; with neither, the run reached its limit.
  uint64_t Frames = 0;
  bool Stopped = false;
  bool Cancelled = false;
};

// One frame through the driver; true when the debugger stopped the machine in it.
bool OneFrame() {
  // Fresh inputs and outputs serve each frame and the outputs are not looked at. What matters here
  // is the global DebugStopped, which the core raises during StepFrame.
  FrameInputs inputs;
  FrameOutputs outputs;
  StepFrame(inputs, outputs);
  if (!DebugStopped) return false;
  // The stop is answered here: the next frame resumes past it (the core passes
  // the instruction it stopped at once).
  DebugStopped = 0;
  return true;
}

// The common loop of step_frames, run_until_stop and press_key. It ends at the limit, at a
// debugger stop or at a cancel, whichever comes first, and the outcome tells which.
RunOutcome RunFrames(uint64_t limit, McpToolContext& context) {
  RunOutcome run;
  while (run.Frames < limit) {
    // The poll comes before a frame and not at frame 0, so a run of up to 256 frames never asks. A
    // run of 1000 asks after 256, 512 and 768 frames. Cancelled may be empty, so it is tested
    // before it is called.
    if (run.Frames > 0 && run.Frames % PollEveryFrames == 0 && context.Cancelled && context.Cancelled()) {
      run.Cancelled = true;
      break;
    }
    // Counted before the frame runs, so a breakpoint hit in the very first frame reports frame 1,
    // not 0.
    ++run.Frames;
    if (OneFrame()) {
      run.Stopped = true;
      break;
    }
    if (run.Frames % ProgressEveryFrames == 0 && context.Progress) context.Progress(run.Frames, limit);
  }
  return run;
}

// Reads StopReason and the program counter as they are now, so it has to be called before anything
// moves the machine on. An empty reason becomes the word "stop".
std::string StopText(uint64_t frame) {
  const std::string reason = StopReason.empty() ? "stop" : StopReason;
  return Text(TextId::McpStopped, {std::to_string(frame), reason, DebugAddressText(RgPC)});
}

json RunJson(const RunOutcome& run) {
  json j = {{"frames", run.Frames}, {"stopped", run.Stopped}, {"pc", RgPC & 0xFFFF}};
  // The reason is present only after a stop, which is why OutputSchema does not list it as
  // required. It is given as the core left it, without the fallback word StopText uses.
  if (run.Stopped) j["reason"] = StopReason;
  return j;
}

// The sentence after a run: the frames, or where the machine stopped.
std::string RunText(const RunOutcome& run, TextId plain = TextId::McpRan) {
  // A cancelled run takes the plain sentence too, with the number of frames it got through.
  if (run.Stopped) return StopText(run.Frames);
  return Text(plain, {std::to_string(run.Frames)});
}

// ---- arguments
std::optional<uint16_t> AddressArgument(const json& v, std::string& error) {
  // A JSON number is the address itself, cut to 16 bits. Anything else is read as a string for the
  // debugger's resolver; a value of another type would make get throw, which CallMcpTool turns
  // into a failed reply.
  if (v.is_number_integer()) return static_cast<uint16_t>(v.get<int64_t>());
  const std::string text = v.get<std::string>();
  auto address = ResolveDebugAddress(text, error);
  // The resolver's own reason goes into the sentence beside the text the client sent, so the
  // caller can hand error straight to Failure.
  if (!address) error = Text(TextId::McpBadAddress, {text, error});
  return address;
}

std::string Lower(std::string s) {
  // tolower is defined for values of unsigned char, while the bytes of a UTF-8 path can be
  // negative as plain char; hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The characters of a UTF-8 text that Windows-1251 has no code for (each once).
std::string WithoutCodePage(const std::string& utf8) {
  std::string missing;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the sequence. A stray continuation byte, 0x80 to 0xBF,
    // counts as one byte, so the scan always moves on.
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t cp = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
    // Each further byte adds six bits. The letter Я is D0 AF: D0 & 1F = 10, then 10 << 6 | 2F =
    // 42F (hexadecimal), its Unicode number. The test against the size keeps a sequence cut off at
    // the end of the text from being read past it.
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    const std::string one = utf8.substr(i, n);
    // Single bytes are passed over, and the search in missing keeps a repeated character from
    // being listed twice.
    if (n > 1 && Cp1251FromUnicode(cp) < 0 && missing.find(one) == std::string::npos) missing += one;
    i += n;
  }
  return missing;
}

// ---- the tools
using Handler = json (*)(const json& args, McpToolContext& context);

// One row of the tool table. Arguments serves both as the published input schema and as the check
// made before Run, so a handler may fetch a required argument with at() and trust its type and
// range. ReadOnly is just a hint for the client; nothing here enforces it.
struct Tool {
  const char* Name;
  const char* Title;
  const char* Description;
  std::vector<ArgumentSpec> Arguments;
  bool ReadOnly;
  Handler Run;
};

json Reset(const json&, McpToolContext&) {
  // Held keys and queued ones go first, so that the ROM starting up does not read input meant for
  // the program before it.
  ReleaseAllKeys();
  ClearKeyQueue();
  ResetAndStartRom();
  // Breakpoints outlive a reset, so the start of the ROM can itself run into one. The stop is
  // answered here as frame 0 and its flag cleared, or the next run would inherit it.
  if (DebugStopped) {
    DebugStopped = 0;
    return Result({Text(TextId::McpReset), StopText(0)}, {{"stopped", true}, {"reason", StopReason}, {"pc", RgPC & 0xFFFF}});
  }
  return Result({Text(TextId::McpReset)}, {{"stopped", false}, {"pc", RgPC & 0xFFFF}});
}

// Takes one of three ways by the extension in lower case: source text is assembled, a recording
// goes into the deck, and anything else is loaded into the machine. Source is tested first, so
// deck has no effect on it.
json LoadProgram(const json& args, McpToolContext&) {
  const std::string path = args.at("path").get<std::string>();
  const bool toDeck = args.value("deck", false);
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  std::error_code ec;
  // The error_code form does not throw. A missing file, a folder and an unreadable path all come
  // out as not being a regular file, and LoadRefusalText words the reason.
  if (!std::filesystem::is_regular_file(path, ec)) return Failure(LoadRefusalText(path));
  if (ext == ".asm" || ext == ".a80" || ext == ".s") {
    const AsmRunOutcome outcome = AssembleAndLoad(path);
    // The assembler's messages explain the failure when there are any; the general refusal stands
    // in when it gave none, so that a failed reply is not left without text.
    if (!outcome.Loaded) return Result(outcome.Messages.empty() ? std::vector<std::string>{LoadRefusalText(path)} : outcome.Messages,
                                       nullptr, true);
    std::vector<std::string> texts = {Text(TextId::McpLoaded, {path, DebugAddressText(RgPC)})};
    // Messages can come with a successful assembly as well, so they follow the sentence that tells
    // of the load.
    texts.insert(texts.end(), outcome.Messages.begin(), outcome.Messages.end());
    ForgetWatchedAccess();
    return Result(texts, {{"pc", RgPC & 0xFFFF}, {"labels", DebugSymbols.size()}});
  }
  if (toDeck || ext == ".wav") {
    std::string error;
    // The deck branch returns before the debug symbols are cleared: the program in memory stays as
    // it is, and so do its labels. The tape must be in the deck before TapePlay.
    if (!TapeInsertFile(path, error)) return Failure(error);
    TapePlay();
    return Result({Text(TextId::McpInDeck, {path})}, {{"deck", true}, {"tape_cycles", TapeLength()}});
  }
  // Old labels and source lines belong to the program being replaced. They go before the load, so
  // after a refused load there are none either, and a label of the old program cannot resolve
  // against the new one.
  ClearDebugSymbols();
  ClearDebugLines();
  bool loaded = false;
  try {
    loaded = LoadFromFile(path);
  } catch (const IoError&) {
    loaded = false;
  }
  if (!loaded) return Failure(LoadRefusalText(path));
  // OneFrame tests this flag after its frame, so one left over from before the load could be taken
  // for a stop of the new program.
  DebugStopped = 0;
  ForgetWatchedAccess();
  std::vector<std::string> texts = {Text(TextId::McpLoaded, {path, DebugAddressText(RgPC)})};
  if (!LoadWarning.empty()) texts.push_back(path + ": " + Utf8FromCp1251(LoadWarning));
  // Has to follow the clearing above, or the labels just read would be lost. The count can be
  // negative, which is why the structured result raises it to at least 0.
  const int labels = LoadDebugInfoBeside(path);
  if (labels > 0) texts.push_back(Text(TextId::McpLabelsRead, {std::to_string(labels)}));
  return Result(texts, {{"pc", RgPC & 0xFFFF}, {"labels", std::max(labels, 0)}});
}

// The typing's frames: the typing module calls a plain function.
struct TypingRun {
  // Points at the caller's object and so is valid just while TypeText runs. TypeText assigns a
  // fresh TypingRun before it starts, which also sets the counter and both flags back.
  McpToolContext* Context = nullptr;
  uint64_t Frames = 0;
  bool Stopped = false;
  bool Cancelled = false;
} Typing;

// Does for typing what the loop of RunFrames does for the other tools: poll, count, run, report.
// It cannot break out of the module that calls it, so it records the end in a flag and from then
// on returns at once.
void TypingFrame() {
  // After a stop nothing more runs: the typing gives up for want of progress.
  if (Typing.Stopped || Typing.Cancelled) return;
  if (Typing.Frames > 0 && Typing.Frames % PollEveryFrames == 0 && Typing.Context->Cancelled &&
      Typing.Context->Cancelled()) {
    Typing.Cancelled = true;
    return;
  }
  ++Typing.Frames;
  if (OneFrame()) Typing.Stopped = true;
  // How long a typing runs is not known before: progress without a total.
  if (Typing.Frames % ProgressEveryFrames == 0 && Typing.Context->Progress) Typing.Context->Progress(Typing.Frames, 0);
}

json TypeText(const json& args, McpToolContext& context) {
  const std::string utf8 = args.at("text").get<std::string>();
  const std::string text1251 = Cp1251FromUtf8(utf8, 0);
  std::vector<std::string> texts;
  // Two kinds of character cannot be typed: those in Windows-1251 with no key on the machine, and
  // those the code page lacks. The second kind has to be sought in the UTF-8 text, because the
  // conversion has already lost it.
  const std::string missing = Utf8FromCp1251(UntypableChars(text1251)) + WithoutCodePage(utf8);
  Typing = TypingRun{&context};
  const bool typed = TypeTextThroughFrames(text1251, TypingFrame);
  // Copied into a RunOutcome so that RunJson gives typing the same fields as the other running
  // tools.
  RunOutcome run;
  run.Frames = Typing.Frames;
  run.Stopped = Typing.Stopped;
  run.Cancelled = Typing.Cancelled;
  // A stop is looked at first, since it also makes the typing give up and would otherwise be
  // reported as a stall.
  if (run.Stopped) {
    texts.push_back(StopText(run.Frames));
    texts.push_back(Text(TextId::McpTypeCut));
  } else if (!typed) {
    texts.push_back(Text(TextId::McpTypeStalled, {std::to_string(run.Frames)}));
  } else {
    texts.push_back(Text(TextId::McpTyped, {std::to_string(run.Frames)}));
  }
  if (!missing.empty()) texts.push_back(Text(TextId::McpTypeNoKey, {missing}));
  json structured = RunJson(run);
  // A stop counts as not typed even if the typing module says it finished. It is no error, though:
  // isError is kept for typing that gave up without a stop.
  structured["typed"] = typed && !run.Stopped;
  return Result(texts, structured, !typed && !run.Stopped);
}

// The host keys of the names, or a refusal naming the unknown one.
std::optional<std::vector<uint8_t>> KeyCodes(const std::vector<std::string>& names, std::string& error) {
  std::vector<uint8_t> keys;
  for (const std::string& name : names) {
    uint8_t key = 0;
    // The first unknown name ends the search before the caller has touched a key, so a list with
    // one wrong name presses or releases nothing.
    if (!KeyByName(name, key)) {
      error = Text(TextId::McpUnknownKey, {name});
      return std::nullopt;
    }
    keys.push_back(key);
  }
  return keys;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string out;
  // The names \"Shift\" and \"A\" give the text \"shift, a\".
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + Lower(n);
  return out;
}

json PressKey(const json& args, McpToolContext& context) {
  const std::vector<std::string> names = KeysArgument(args.at("keys"));
  std::string error;
  const auto keys = KeyCodes(names, error);
  if (!keys) return Failure(error);
  for (uint8_t k : *keys) KeyDown(k);
  // Without frames no time passes here: the keys stay down across later calls until release_key or
  // reset lets them go.
  if (!args.contains("frames")) return Result({Text(TextId::McpKeysDown, {NameList(names)})}, {{"held", true}});
  const uint64_t frames = static_cast<uint64_t>(args.at("frames").get<int64_t>());
  const RunOutcome run = RunFrames(frames, context);
  // Released in reverse order of pressing. With shift and a, the letter goes up first, so the
  // machine does not see it held without shift. This also happens after a stop or a cancel, so a
  // cut run leaves none of these keys down.
  for (auto k = keys->rbegin(); k != keys->rend(); ++k) KeyUp(*k);
  std::vector<std::string> texts;
  if (run.Stopped) texts.push_back(StopText(run.Frames));
  texts.push_back(Text(TextId::McpKeysHeld, {NameList(names), std::to_string(run.Frames)}));
  json structured = RunJson(run);
  structured["held"] = false;
  return Result(texts, structured);
}

json ReleaseKey(const json& args, McpToolContext&) {
  if (!args.contains("keys")) {
    ReleaseAllKeys();
    return Result({Text(TextId::McpAllKeysUp)});
  }
  const std::vector<std::string> names = KeysArgument(args.at("keys"));
  std::string error;
  const auto keys = KeyCodes(names, error);
  if (!keys) return Failure(error);
  for (uint8_t k : *keys) KeyUp(k);
  return Result({Text(TextId::McpKeysUp, {NameList(names)})});
}

json StepFrames(const json& args, McpToolContext& context) {
  const RunOutcome run = RunFrames(static_cast<uint64_t>(args.value("frames", int64_t{1})), context);
  return Result({RunText(run)}, RunJson(run));
}

json RunUntilStop(const json& args, McpToolContext& context) {
  // The same loop as step_frames with another default and another sentence. Reaching max_frames is
  // a normal result with stopped false, not an error.
  const RunOutcome run = RunFrames(static_cast<uint64_t>(args.value("max_frames", int64_t{3000})), context);
  return Result({RunText(run, TextId::McpRanNoStop)}, RunJson(run));
}

json Screenshot(const json&, McpToolContext&) {
  // The complement differs from the port's value in every bit, so the two can never be equal: 0x8F
  // gives 0x70. UpdatePicture then finds a changed palette and redraws everything.
  LastPalette = static_cast<uint8_t>(~Ports[0xC1]);  // the whole picture, whatever was drawn before
  UpdatePicture();
  const std::string png = EncodeScreenPng(ScreenBitmap);
  // Put together by hand because Result makes text items alone. The PNG bytes travel as base64, as
  // JSON cannot carry raw binary.
  json content = json::array();
  content.push_back({{"type", "image"}, {"data", EncodeBase64(png)}, {"mimeType", "image/png"}});
  content.push_back(TextItem(Text(TextId::McpScreenshot, {std::to_string(ScreenWidth), std::to_string(ScreenHeight)})));
  return {{"content", content}};
}

json ScreenText(const json&, McpToolContext&) {
  const std::vector<ScreenTextLine> lines = ReadScreenText();
  json rows = json::array();
  for (const ScreenTextLine& l : lines) rows.push_back({{"x", l.x}, {"y", l.y}, {"text", l.text}});
  std::string text = ScreenTextListing(lines);
  // An empty screen gets a sentence in place of an empty text, while the structured lines stay an
  // empty array.
  if (lines.empty()) text = Text(TextId::McpScreenNoText);
  return Result({text}, {{"lines", rows}});
}

json ReadMemoryTool(const json& args, McpToolContext&) {
  std::string error;
  const auto at = AddressArgument(args.at("address"), error);
  if (!at) return Failure(error);
  const size_t length = static_cast<size_t>(args.value("length", int64_t{16}));
  std::vector<uint8_t> bytes(length);
  // The cast wraps at the top of memory: four bytes from FFFE are FFFE, FFFF, 0000 and 0001. All
  // bytes are read before any is formatted, so the dump, the hex and the base64 show the same
  // data.
  for (size_t i = 0; i < length; ++i) bytes[i] = ReadMemory(static_cast<uint16_t>(*at + i));
  std::string dump, hex;
  for (size_t i = 0; i < length; ++i) {
    // A new line with its address starts at each 16th byte counted from the start address, not at
    // a round address. Reading from 9005 gives lines at 9005 and 9015.
    if (i % 16 == 0) dump += (i ? "\n" : "") + Hex4(static_cast<unsigned>(*at + i)) + ":";
    dump += " " + HexText(bytes[i], 2);
    hex += HexText(bytes[i], 2);
  }
  return Result({dump}, {{"address", *at}, {"length", length}, {"hex", hex}, {"base64", EncodeBase64(bytes.data(), bytes.size())}});
}

std::optional<std::vector<uint8_t>> HexBytes(const std::string& text) {
  std::vector<uint8_t> out;
  // The first digit of a pair waits here; -1 means none is waiting. In \"3E\" the 3 is stored,
  // then E gives 3 << 4 | 14 = 0x3E.
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      // Space may stand between pairs but not inside one: \"3E 01\" and \"3E01\" are the same two
      // bytes, \"3 E\" is refused.
      if (high >= 0) return std::nullopt;  // a digit alone
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<uint8_t>(high << 4 | d));
      high = -1;
    }
  }
  // An odd number of digits is refused rather than padded. An empty text passes and gives no
  // bytes.
  if (high >= 0) return std::nullopt;
  return out;
}

// Every check comes before the first write, so a refused call leaves memory as it was. Exactly one
// of hex and base64 has to be given.
json WriteMemoryTool(const json& args, McpToolContext&) {
  const bool hex = args.contains("hex"), base64 = args.contains("base64");
  if (hex && base64) return Failure(Text(TextId::McpArgumentsExclusive, {"write_memory", "hex", "base64"}));
  if (!hex && !base64) return Failure(Text(TextId::McpArgumentsOneOf, {"write_memory", "hex", "base64"}));
  std::string error;
  const auto at = AddressArgument(args.at("address"), error);
  if (!at) return Failure(error);
  const std::string text = args.at(hex ? "hex" : "base64").get<std::string>();
  const auto bytes = hex ? HexBytes(text) : DecodeBase64(text);
  // Only the start of a long text is quoted back, so a wrong argument of many thousand characters
  // does not fill the reply.
  const std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
  if (!bytes) return Failure(Text(hex ? TextId::McpNotHex : TextId::McpNotBase64, {shown}));
  // The address space holds 65536 bytes. One more would wrap round and overwrite the first byte of
  // the same call.
  if (bytes->size() > 0x10000) return Failure(Text(TextId::McpTooManyBytes, {std::to_string(bytes->size())}));
  // Wraps like read_memory: two bytes written at FFFF go to FFFF and 0000.
  for (size_t i = 0; i < bytes->size(); ++i) WriteMemory(static_cast<uint16_t>(*at + i), (*bytes)[i]);
  ForgetWatchedAccess();
  return Result({Text(TextId::McpMemoryWritten, {std::to_string(bytes->size()), DebugAddressText(*at)})},
                {{"address", *at}, {"written", bytes->size()}});
}

// The register lines of the debugger by the names the tools use.
struct RegisterName {
  const char* Name;
  // The index of the debugger's register line, used for RegisterLines, RegisterLineValue and
  // SetRegisterLineValue alike. A wrong number here would show or set another register under this
  // name.
  int Line;
};
// SetRegisters walks this table from front to back, so its order is part of the behaviour. With
// B=01 and BC=2345 given together, BC is set later and B ends as 23. The names are also the JSON
// keys, matched with their case.
constexpr RegisterName Registers[] = {
    {"A", 0},   {"B", 1},   {"C", 2},   {"D", 3},   {"E", 4},   {"H", 5},   {"L", 6},
    {"F", 12},  {"BC", 7},  {"DE", 8},  {"HL", 9},  {"SP", 11}, {"PC", 10},
};
// Kept apart from the registers because C names both a register and the carry flag. In results the
// flags sit in an object of their own, and as arguments they carry the prefix flag_.
constexpr RegisterName Flags[] = {{"S", 17}, {"Z", 16}, {"Ac", 15}, {"P", 14}, {"C", 13}};

json RegistersJson() {
  json j = json::object();
  for (const RegisterName& r : Registers) j[r.Name] = RegisterLineValue(r.Line);
  json flags = json::object();
  for (const RegisterName& f : Flags) flags[f.Name] = RegisterLineValue(f.Line);
  j["flags"] = flags;
  return j;
}

std::string RegistersText() {
  std::string text;
  for (const RegisterName& r : Registers)
    text += std::string(text.empty() ? "" : " ") + r.Name + "=" + HexText(RegisterLineValue(r.Line), RegisterLines[r.Line].hexDigits);
  text += " (" + DebugAddressText(RgPC) + ") flags";
  for (const RegisterName& f : Flags) text += std::string(" ") + f.Name + "=" + std::to_string(RegisterLineValue(f.Line));
  return text;
}

json GetRegisters(const json&, McpToolContext&) { return Result({RegistersText()}, RegistersJson()); }

// Changes just the registers named in the call, and both tables are walked in their own order,
// whatever the order of the arguments in the JSON.
json SetRegisters(const json& args, McpToolContext&) {
  std::string set;
  // Single registers first, then the pairs, then the flags: a pair given with
  // one of its halves wins, as does a flag given with F.
  for (const RegisterName& r : Registers) {
    if (!args.contains(r.Name)) continue;
    // NumberArgument also takes numbers written as text, such as 1Fh; the range was checked
    // against the tool's row before the handler ran.
    SetRegisterLineValue(r.Line, static_cast<uint32_t>(NumberArgument(args.at(r.Name))));
    set += std::string(set.empty() ? "" : ", ") + r.Name;
  }
  for (const RegisterName& f : Flags) {
    const std::string name = std::string("flag_") + f.Name;
    if (!args.contains(name)) continue;
    SetRegisterLineValue(f.Line, args.at(name).get<bool>() ? 1 : 0);
    set += (set.empty() ? "" : ", ") + name;
  }
  // A call that names no register is a failure, so that an agent does not take it for a change
  // made.
  if (set.empty()) return Failure(Text(TextId::McpNoRegisters));
  ForgetWatchedAccess();
  // The registers are read back after the change, so the reply shows what a new half did to its
  // pair and what F did to the flags.
  return Result({Text(TextId::McpRegistersSet, {set}), RegistersText()}, RegistersJson());
}

json BreakpointsJson() {
  json list = json::array();
  // Disabled breakpoints are listed too, with enabled false. The where and condition fields appear
  // only when they hold something.
  for (const BreakpointEntry& b : BreakpointList()) {
    json e = {{"address", b.address}, {"hits", b.hits}, {"enabled", b.enabled}};
    if (!b.where.empty()) e["where"] = b.where;
    if (!b.condition.text.empty()) e["condition"] = b.condition.text;
    list.push_back(e);
  }
  return list;
}

json WatchpointsJson() {
  json list = json::array();
  for (const Watchpoint& w : Watchpoints())
    list.push_back({{"address", w.start}, {"length", w.length},
                    {"kind", w.kind == WatchRead ? "read" : w.kind == WatchWrite ? "write" : "access"}});
  return list;
}

json SetBreakpointTool(const json& args, McpToolContext&) {
  const json& at = args.at("at");
  const std::string condition = args.value("condition", "");
  std::string error;
  bool set = false;
  uint16_t address = 0;
  if (at.is_number_integer()) {
    address = static_cast<uint16_t>(at.get<int64_t>());
    set = SetBreakpoint(address, condition, error);
  } else {
    // A text is resolved first, to report a bad address in the usual words and to have a number
    // for the reply. The text itself then goes to SetBreakpointAt, not the number, so the
    // breakpoint can keep the label or source line it was set by.
    const auto resolved = AddressArgument(at, error);
    if (!resolved) return Failure(error);
    address = *resolved;
    set = SetBreakpointAt(at.get<std::string>(), condition, error);
  }
  // An address that resolves can still be refused, for instance for a condition that does not
  // parse; the reason comes back in error.
  if (!set) return Failure(Text(TextId::McpBreakpointRefused, {error}));
  return Result({Text(TextId::McpBreakpointSet, {DebugAddressText(address)})},
                {{"address", address}, {"breakpoints", BreakpointsJson()}});
}

json ClearBreakpointTool(const json& args, McpToolContext&) {
  if (!args.contains("at")) {
    ClearBreakpoints();
    return Result({Text(TextId::McpBreakpointsCleared)}, {{"breakpoints", json::array()}});
  }
  std::string error;
  const auto at = AddressArgument(args.at("at"), error);
  if (!at) return Failure(error);
  // The map answers at once for an active breakpoint, and the list is searched only when the map
  // has nothing. Finding none in either is an ordinary reply with the current list, not an error.
  if (!BreakpointAt[*at]) {
    bool kept = false;  // a disabled one is kept off the map
    for (const BreakpointEntry& b : BreakpointList()) kept = kept || b.address == *at;
    if (!kept) return Result({Text(TextId::McpNoBreakpoint, {DebugAddressText(*at)})}, {{"breakpoints", BreakpointsJson()}});
  }
  RemoveBreakpoint(*at);
  return Result({Text(TextId::McpBreakpointCleared, {DebugAddressText(*at)})}, {{"breakpoints", BreakpointsJson()}});
}

json SetWatchpointTool(const json& args, McpToolContext&) {
  std::string error;
  const auto at = AddressArgument(args.at("at"), error);
  if (!at) return Failure(error);
  const uint32_t length = static_cast<uint32_t>(args.value("length", int64_t{1}));
  const std::string kind = args.value("kind", "write");
  // The tool's row allows three words, so whatever is neither read nor write is access.
  const uint8_t k = kind == "read" ? WatchRead : kind == "write" ? WatchWrite : WatchReadWrite;
  if (!AddWatchpoint(*at, length, k, error)) return Failure(Text(TextId::McpWatchpointRefused, {error}));
  return Result({Text(TextId::McpWatchpointSet, {std::to_string(length), DebugAddressText(*at), kind})},
                {{"watchpoints", WatchpointsJson()}});
}

json ClearWatchpointsTool(const json&, McpToolContext&) {
  ClearWatchpoints();
  return Result({Text(TextId::McpWatchpointsCleared)}, {{"watchpoints", json::array()}});
}

json SaveState(const json& args, McpToolContext&) {
  const bool toFile = args.contains("path");
  // By default a path means file only and no path means base64 only; inline=true with a path gives
  // both.
  const bool inlined = args.value("inline", !toFile);
  std::vector<uint8_t> state;
  // Taken once, before either output, so the file and the base64 hold the same state.
  SaveMachineState(state);
  std::vector<std::string> texts;
  json structured = {{"size", state.size()}};
  if (toFile) {
    const std::string path = args.at("path").get<std::string>();
    try {
      ReplaceFile(path, state.data(), state.size());  // a complete file or the old one
    } catch (const IoError& e) {
      // A failed write ends the call, even when inline was asked for as well. An error number of 0
      // means the system gave none, and the exception's own text is used instead.
      return Failure(Text(TextId::ToolWriteFailed,
                          {path, "", e.errorNumber() ? SystemErrorText(e.errorNumber()) : e.systemText()}));
    }
    texts.push_back(Text(TextId::McpStateSaved, {std::to_string(state.size()), path}));
    structured["path"] = path;
  }
  if (inlined) {
    const std::string encoded = EncodeBase64(state.data(), state.size());
    texts.push_back(Text(TextId::McpStateInline, {std::to_string(state.size())}));
    // The base64 is also a text item of its own, so a client that reads only the texts can copy it
    // whole.
    texts.push_back(encoded);
    structured["base64"] = encoded;
  }
  return Result(texts, structured);
}

json LoadState(const json& args, McpToolContext&) {
  const bool fromFile = args.contains("path"), inlined = args.contains("base64");
  if (fromFile && inlined) return Failure(Text(TextId::McpArgumentsExclusive, {"load_state", "path", "base64"}));
  // Exactly one source is allowed, as with write_memory, so there is no question of which state
  // wins.
  if (!fromFile && !inlined) return Failure(Text(TextId::McpArgumentsOneOf, {"load_state", "path", "base64"}));
  std::vector<uint8_t> state;
  if (fromFile) {
    const std::string path = args.at("path").get<std::string>();
    std::string bytes;
    try {
      // A false return is reported as a file not found; other trouble arrives as an IoError with
      // its own reason.
      if (!ReadBoundedFile(path, bytes, MaxStateFileBytes))
        return Failure(Text(TextId::LoadFailed, {path, Text(TextId::ReasonNotFound)}));
    } catch (const IoError& e) {
      return Failure(Text(TextId::LoadFailed, {path, e.errorNumber() ? SystemErrorText(e.errorNumber()) : e.systemText()}));
    }
    state.assign(bytes.begin(), bytes.end());
  } else {
    const std::string text = args.at("base64").get<std::string>();
    auto decoded = DecodeBase64(text);
    if (!decoded) return Failure(Text(TextId::McpNotBase64, {text.size() > 40 ? text.substr(0, 40) + "..." : text}));
    state = std::move(*decoded);
  }
  std::string why;
  if (!LoadMachineState(state.data(), state.size(), why)) return Failure(Text(TextId::McpStateRefused, {why}));
  // The stop flag belongs to the machine as it was before the load. If it stayed, the next run
  // could report a stop that the restored machine did not make.
  DebugStopped = 0;
  ForgetWatchedAccess();
  return Result({Text(TextId::McpStateLoaded, {std::to_string(state.size())})}, {{"size", state.size()}, {"pc", RgPC & 0xFFFF}});
}

// Shared by every argument of the Address kind, so the forms AddressArgument takes are described
// in one place.
const char AddressHelp[] =
    "A number 0..65535, or a text: hexadecimal (\"9000\", \"0x9000\", \"9000h\"), a label of the loaded "
    "program's debug information (\"Start\", \"Draw+2\") or a source line (\"game.asm:40\").";

// Built on the first call and kept until the process ends, so CallMcpTool may hold a pointer to a
// row. In an argument the two numbers after the help text are the bounds (for keys, how many),
// then come the choices and the longest text. A new tool needs its row here and, if it returns
// structured data, a case under the same name in OutputSchema.
const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = {
      {"reset", "Reset the computer",
       "Resets the Lvov and starts its BASIC ROM again, as at power-on. Breakpoints and watchpoints stay.", {}, false, Reset},
      {"load_program", "Load a program",
       "Loads a file into the machine: a tape image (.lvt), a memory dump (.sav), a snapshot (.VokLVE) or an 8080 "
       "source (.asm, assembled). A WAV recording (or any tape image with deck=true) goes into the cassette deck "
       "instead and plays, for BASIC's CLOAD or BLOAD to read. Labels beside the program (NAME.debug.json, NAME.sym) "
       "are read for breakpoints by name.",
       {{"path", ArgumentKind::Text, true, "The file's path (relative to the server's working folder)", 0, 0, {}, 4096},
        {"deck", ArgumentKind::Boolean, false, "Put a tape image into the cassette deck instead of loading it"}},
       false, LoadProgram},
      {"type_text", "Type text",
       "Types a text on the Lvov's keyboard as a person would, each key held until the ROM has read it, so nothing "
       "is lost while BASIC prints or scrolls; a newline is Enter, lower case types as capitals, Cyrillic switches "
       "the alphabet. Runs frames until the text is typed and the computer has printed nothing for half a second. "
       "Stops at a breakpoint or watchpoint.",
       {{"text", ArgumentKind::Text, true, "The text (UTF-8); \\n is Enter", 0, 0, {}, PasteMaxLength}}, false, TypeText},
      {"press_key", "Press keys",
       "Presses keys of the Lvov's keyboard and holds them down: until release_key, or for the given number of "
       "frames (which then run) after which they are released. Key names: a..z, 0..9, space, enter, tab, "
       "backspace, esc, shift, ctrl, alt, left, up, right, down, home, end, pageup, pagedown, insert, f1..f12, "
       "semicolon, equal, comma, minus, period, slash, backquote, lbracket, backslash, rbracket, quote.",
       {{"keys", ArgumentKind::Keys, true, "A key name, or a list of names pressed together (\"shift\", \"a\")", 0, MaxKeysAtOnce},
        {"frames", ArgumentKind::Integer, false, "Hold the keys this many frames, then release them", 1, MaxFramesACall}},
       false, PressKey},
      {"release_key", "Release keys", "Releases keys held by press_key; without keys, every key.",
       {{"keys", ArgumentKind::Keys, false, "A key name or a list of names; leave out for all", 0, MaxKeysAtOnce}}, false,
       ReleaseKey},
      {"step_frames", "Run frames",
       "Runs the machine for a number of frames (50 a second of the computer's time), as fast as the host can. "
       "Stops early at a breakpoint or watchpoint; returns the frames actually run.",
       {{"frames", ArgumentKind::Integer, false, "Frames to run (default 1)", 1, MaxFramesACall}}, false, StepFrames},
      {"run_until_stop", "Run to a stop",
       "Runs until a breakpoint or watchpoint stops the machine, or until max_frames frames have run.",
       {{"max_frames", ArgumentKind::Integer, false, "The most frames to run (default 3000, a minute)", 1, MaxFramesACall}},
       false, RunUntilStop},
      {"screenshot", "Screenshot", "The Lvov's screen as it shows now: a 256 x 256 PNG image.", {}, true, Screenshot},
      {"screen_text", "Read the screen",
       "The text on the screen, read by the ROM's own font (Latin, Cyrillic, digits, signs; graphics read as '?'): "
       "one \"Y X TEXT\" line per row of text, Y and X the pixel position of its first character.",
       {}, true, ScreenText},
      {"read_memory", "Read memory", "Bytes of the address space as a hexadecimal dump (and hex and base64).",
       {{"address", ArgumentKind::Address, true, AddressHelp},
        {"length", ArgumentKind::Integer, false, "Bytes to read (default 16)", 1, 65536}},
       true, ReadMemoryTool},
      {"write_memory", "Write memory", "Writes bytes into memory from an address, given as hex or as base64.",
       {{"address", ArgumentKind::Address, true, AddressHelp},
        {"hex", ArgumentKind::Text, false, "The bytes in hexadecimal, two digits each: \"3E 01 C9\"", 0, 0, {}, 200000},
        {"base64", ArgumentKind::Text, false, "The bytes in base64", 0, 0, {}, 100000}},
       false, WriteMemoryTool},
      {"get_registers", "Get registers", "The 8080's registers, register pairs, PC, SP and flags.", {}, true, GetRegisters},
      {"set_registers", "Set registers",
       "Sets registers and flags; numbers as 31, 0x1F, 1Fh or $1F. Single registers are set first, then pairs, then flags.",
       {{"A", ArgumentKind::Number, false, "Accumulator", 0, 0xFF},
        {"B", ArgumentKind::Number, false, "Register B", 0, 0xFF},
        {"C", ArgumentKind::Number, false, "Register C", 0, 0xFF},
        {"D", ArgumentKind::Number, false, "Register D", 0, 0xFF},
        {"E", ArgumentKind::Number, false, "Register E", 0, 0xFF},
        {"H", ArgumentKind::Number, false, "Register H", 0, 0xFF},
        {"L", ArgumentKind::Number, false, "Register L", 0, 0xFF},
        {"F", ArgumentKind::Number, false, "The flags register", 0, 0xFF},
        {"BC", ArgumentKind::Number, false, "Pair BC", 0, 0xFFFF},
        {"DE", ArgumentKind::Number, false, "Pair DE", 0, 0xFFFF},
        {"HL", ArgumentKind::Number, false, "Pair HL", 0, 0xFFFF},
        {"SP", ArgumentKind::Number, false, "Stack pointer", 0, 0xFFFF},
        {"PC", ArgumentKind::Number, false, "Program counter", 0, 0xFFFF},
        {"flag_S", ArgumentKind::Boolean, false, "Sign flag"},
        {"flag_Z", ArgumentKind::Boolean, false, "Zero flag"},
        {"flag_Ac", ArgumentKind::Boolean, false, "Auxiliary carry flag"},
        {"flag_P", ArgumentKind::Boolean, false, "Parity flag"},
        {"flag_C", ArgumentKind::Boolean, false, "Carry flag"}},
       false, SetRegisters},
      {"set_breakpoint", "Set a breakpoint",
       "Stops the machine before the instruction at an address, when the condition holds (none: always). "
       "Conditions: hexadecimal numbers, registers A..L F BC DE HL SP PC, [x] a byte of memory, "
       "|| && == != < <= > >= | ^ & + - ! ~, e.g. \"A==3\" or \"[BE1D]&80\".",
       {{"at", ArgumentKind::Address, true, AddressHelp},
        {"condition", ArgumentKind::Text, false, "The condition, e.g. \"HL>=9000\"", 0, 0, {}, 1000}},
       false, SetBreakpointTool},
      {"clear_breakpoint", "Clear breakpoints", "Clears the breakpoint at an address; without one, every breakpoint.",
       {{"at", ArgumentKind::Address, false, AddressHelp}}, false, ClearBreakpointTool},
      {"set_watchpoint", "Set a watchpoint",
       "Stops the machine after an instruction that reads or writes the watched bytes (at most 16 watchpoints).",
       {{"at", ArgumentKind::Address, true, AddressHelp},
        {"length", ArgumentKind::Integer, false, "Bytes watched (default 1)", 1, 65536},
        {"kind", ArgumentKind::Choice, false, "What stops: read, write (default) or access (either)", 0, 0,
         {"read", "write", "access"}}},
       false, SetWatchpointTool},
      {"clear_watchpoints", "Clear watchpoints", "Clears every watchpoint.", {}, false, ClearWatchpointsTool},
      {"save_state", "Save the machine state",
       "The whole machine (registers, memories, ports, timing, keys, tape deck position) as bytes that load_state "
       "puts back exactly: written to a file (replaced only once complete) and/or returned as base64.",
       {{"path", ArgumentKind::Text, false, "Write the state to this file, under exactly this name", 0, 0, {}, 4096},
        {"inline", ArgumentKind::Boolean, false, "Return the state as base64 (default: when no path is given)"}},
       false, SaveState},
      {"load_state", "Load a machine state", "Puts back a state of save_state, from a file or from base64.",
       {{"path", ArgumentKind::Text, false, "A file save_state wrote", 0, 0, {}, 4096},
        {"base64", ArgumentKind::Text, false, "A state as save_state returned it", 0, 0, {}, 16u << 20}},
       false, LoadState},
  };
  return tools;
}

// The shape of each tool's structured result (tools/list's outputSchema), so
// a client can check it and an agent read it without parsing the sentences.
json OutputSchema(const std::string& tool) {
  const json integer = {{"type", "integer"}}, text = {{"type", "string"}}, boolean = {{"type", "boolean"}};
  // Every schema below lists all the fields a result may have, but requires just those present in
  // each successful outcome. A client may reject a result that breaks its schema, so a field added
  // to or dropped from a handler has to be followed here.
  auto object = [](json properties, json required) {
    return json{{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
  };
  // The shape RunJson makes. The reason is left out of the required names because a run without a
  // stop has none.
  const json run = object({{"frames", integer}, {"stopped", boolean}, {"pc", integer}, {"reason", text}},
                          {"frames", "stopped", "pc"});
  json registers = {{"flags", object({{"S", integer}, {"Z", integer}, {"Ac", integer}, {"P", integer}, {"C", integer}},
                                     {"S", "Z", "Ac", "P", "C"})}};
  // The braces make an array of one name, to which the loop adds each register, so both schema
  // parts follow the Registers table by themselves.
  json registerNames = {"flags"};
  for (const RegisterName& r : Registers) {
    registers[r.Name] = integer;
    registerNames.push_back(r.Name);
  }
  const json list = {{"type", "array"}, {"items", {{"type", "object"}}}};
  if (tool == "reset") return object({{"stopped", boolean}, {"pc", integer}, {"reason", text}}, {"stopped", "pc"});
  // Loading into the machine returns pc and labels, the deck returns deck and tape_cycles. The two
  // share no field, so nothing can be required; the explicit array is needed because empty braces
  // would make a JSON null.
  if (tool == "load_program")
    return object({{"pc", integer}, {"labels", integer}, {"deck", boolean}, {"tape_cycles", integer}}, json::array());
  if (tool == "type_text") {
    json typed = run;
    typed["properties"]["typed"] = boolean;
    typed["required"].push_back("typed");
    return typed;
  }
  if (tool == "press_key") {
    json held = run;
    held["properties"]["held"] = boolean;
    // Replaces the required names of a run: keys pressed without frames return held alone.
    held["required"] = {"held"};
    return held;
  }
  if (tool == "step_frames" || tool == "run_until_stop") return run;
  if (tool == "screen_text")
    return object({{"lines", {{"type", "array"},
                              {"items", object({{"x", integer}, {"y", integer}, {"text", text}}, {"x", "y", "text"})}}}},
                  {"lines"});
  if (tool == "read_memory")
    return object({{"address", integer}, {"length", integer}, {"hex", text}, {"base64", text}},
                  {"address", "length", "hex", "base64"});
  if (tool == "write_memory") return object({{"address", integer}, {"written", integer}}, {"address", "written"});
  if (tool == "get_registers" || tool == "set_registers") return object(registers, registerNames);
  if (tool == "set_breakpoint") return object({{"address", integer}, {"breakpoints", list}}, {"address", "breakpoints"});
  if (tool == "clear_breakpoint") return object({{"breakpoints", list}}, {"breakpoints"});
  if (tool == "set_watchpoint" || tool == "clear_watchpoints") return object({{"watchpoints", list}}, {"watchpoints"});
  if (tool == "save_state") return object({{"size", integer}, {"path", text}, {"base64", text}}, {"size"});
  if (tool == "load_state") return object({{"size", integer}, {"pc", integer}}, {"size", "pc"});
  // McpToolList takes null as a sign to publish no output schema at all.
  return nullptr;  // screenshot (an image), release_key (a sentence)
}

// C file functions end a path at a NUL, so a name with one inside would open a different file from
// the one shown in messages. Strings directly in the arguments are looked at, not those inside a
// list such as keys. The check applies to every tool, not just those with paths.
bool HasNul(const json& args) {
  if (!args.is_object()) return false;
  for (const auto& [key, value] : args.items())
    if (value.is_string() && value.get<std::string>().find('\0') != std::string::npos) return true;
  return false;
}

}  // namespace

bool StartMcpMachine(std::string& error) {
  // The hooks come first because the steps below can already produce messages. The table is set
  // back to its defaults, then messages alone are redirected into CoreMessages.
  CoreHooks = CoreHookTable{};
  CoreHooks.ShowMessage = CaptureCoreMessage;
  InitProgramFolder(false);  // writes nothing there: no folder is made
  // The ROM files are looked for only when the program does not carry the images itself. On
  // failure the reason goes both to the caller and to StartError for later tool calls.
  if (!RomsEmbedded && !LoadRomImages(RomFolders(), error)) {
    StartError = error;
    return false;
  }
  try {
    LoadKeyTables();
  } catch (const IoError& e) {
    // Converted to Windows-1251 because CaptureCoreMessage expects the core's encoding and
    // converts it back.
    CaptureCoreMessage(Cp1251FromUtf8(e.what()), MessageKind::Warning);  // the defaults stay
  }
  InstallFileTraps();
  RunMode = 1;
  SetSpeedPreset(SpeedPreset::Default);
  ApplyFreqPerFrame();
  // Cleared before the ROM starts, so this first start cannot run into a breakpoint. Reset keeps
  // them and therefore has to look for a stop.
  ClearBreakpoints();
  ClearWatchpoints();
  ResetAndStartRom();
  MachineReady = true;
  return true;
}

json McpToolList() {
  json list = json::array();
  for (const Tool& t : Tools()) {
    // The input schema is made from the same argument list CallMcpTool checks against, so what is
    // published and what is accepted cannot drift apart.
    json entry = {{"name", t.Name}, {"title", t.Title}, {"description", t.Description},
                  {"inputSchema", ArgumentsSchema(t.Arguments)}};
    const json output = OutputSchema(t.Name);
    if (!output.is_null()) entry["outputSchema"] = output;
    entry["annotations"] = {{"title", t.Title}, {"readOnlyHint", t.ReadOnly}, {"openWorldHint", false}};
    // Clients take a missing destructiveHint as true for a tool that is not read-only, so false
    // has to be written out.
    if (!t.ReadOnly) entry["annotations"]["destructiveHint"] = false;
    list.push_back(entry);
  }
  return list;
}

// Returns nullopt for an unknown name alone, which lets the protocol side tell it from a tool that
// failed. Every other trouble, from a wrong argument to an exception in the handler, comes back as
// a result with isError.
std::optional<json> CallMcpTool(const std::string& name, const json& args, McpToolContext& context) {
  const Tool* tool = nullptr;
  for (const Tool& t : Tools())
    if (name == t.Name) tool = &t;
  if (!tool) return std::nullopt;
  // The arguments are judged before the state of the machine, so a malformed call gets the same
  // answer whether or not the machine has started.
  if (auto why = CheckArguments(name, tool->Arguments, args)) return Failure(*why);
  if (HasNul(args)) return Failure(Text(TextId::McpArgumentNotPath, {name}));
  if (!MachineReady) return Failure(Text(TextId::McpNoMachine, {StartError}));
  // Emptied before the handler runs, so the reply carries only what the core said during this
  // call.
  CoreMessages.clear();
  const json empty = json::object();
  json result;
  try {
    // A client may leave the arguments out. The empty object stands in, because value() throws on
    // a JSON null.
    result = tool->Run(args.is_object() ? args : empty, context);
  } catch (const std::exception& e) {
    // An exception costs this one call and not the session. What the handler changed before
    // throwing stays changed.
    result = Failure(Text(TextId::McpToolFailed, {name, e.what()}));
  }
  // Has to come before the loop: messages the core held back are shown now, through the hook, and
  // so land in CoreMessages in time to be added to the reply.
  ShowDeferredMessages();
  for (const std::string& m : CoreMessages) result["content"].push_back(TextItem(m));
  CoreMessages.clear();
  return result;
}
