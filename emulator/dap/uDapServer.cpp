/*
 * Speaks the Debug Adapter Protocol over two file descriptors and turns its requests into calls on
 * the emulator core. Session::Run alternates between handling messages and running a slice of the
 * machine, so requests are handled between slices and need no locking here. A launch has to
 * succeed first, because it loads the program and the debug lines that breakpoint requests are
 * resolved against; configurationDone then starts the machine. A pause, a breakpoint and a
 * finished step all end in Stopped, which resets the run state and tells the client.
 */
#include "uDapServer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/uBIOS.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uOpcodeLengths.h"
#include "core/uMachineSpeed.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "core/uStopSignals.h"
#include "debug/uAsmListing.h"
#include "debug/uBreakpoints.h"
#include "debug/uDebugAddress.h"
#include "debug/uDebugLines.h"
#include "debug/uLineStep.h"
#include "debug/uDebugSymbols.h"
#include "debug/uRegisterTexts.h"
#include "debug/uStopCondition.h"
#include "debug/uWatch.h"
#include "files/uBloadBsave.h"
#include "files/uLoadFromFile.h"
#include "files/uRomFiles.h"
#include "input/uKeyboard.h"
#include "machine/uFrameDriver.h"
#include "uAsmRun.h"

using nlohmann::json;

// GCC 12 warns falsely on "literal" + std::string at -O3 (its bug 105651);
// this file builds many such texts.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

constexpr int ThreadId = 1;
// Handles the client sends back to Variables. They must not be 0, which in the protocol means that
// a value has no children.
constexpr int RegistersReference = 1;
constexpr int FlagsReference = 2;
// Instructions a source-line step takes between two looks at the client, so a
// pause still arrives while a step runs long (through a ROM routine, say).
constexpr int StepSlice = 20000;
// 16 MiB; a header announcing a longer body ends the session before that body is collected.
constexpr size_t MaxMessageBytes = 16u << 20;
constexpr int MaxStackFrames = 24;

std::string Hex4(unsigned v) { return HexText(v & 0xFFFF, 4); }
std::string Ref(unsigned v) { return "0x" + Hex4(v); }

// ---- base64 for readMemory / writeMemory
const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and emits them as four 6-bit digits, with '=' for digits that
// have no input byte. The single byte 4D becomes n = 4D0000, whose top digits are 19 and 16, so
// the result is "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += Alphabet[n >> 18 & 63];
    out += Alphabet[n >> 12 & 63];
    out += i + 1 < bytes.size() ? Alphabet[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? Alphabet[n & 63] : '=';
  }
  return out;
}

// Collects 6 bits per character and emits a byte whenever 8 are there. "TQ==" gives 19 and 16, so
// acc is 4D0 with 12 bits, and shifting out the lower 4 leaves the byte 4D. Leftover bits at the
// end are dropped.
std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=' || c == '\n' || c == '\r') continue;
    const char* at = std::strchr(Alphabet, c);
    // strchr also finds the terminating zero of Alphabet, so a NUL in the text has to be refused
    // separately.
    if (!at || c == '\0') return std::nullopt;
    acc = acc << 6 | static_cast<uint32_t>(at - Alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

// A number a user types into a variable: 0x1F, 1Fh, $1F (hexadecimal) or 31.
std::optional<uint32_t> UserNumber(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // The base is decided by the mark alone: "10h" is 16 and "10" is ten, while a bare "1F" is
  // refused because F is not a decimal digit.
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2), base = 16;
  else if (s.size() > 1 && s[0] == '$') s.erase(0, 1), base = 16;
  else if (s.size() > 1 && (s.back() == 'h' || s.back() == 'H')) s.pop_back(), base = 16;
  // Eight digits at most, so v cannot overflow: FFFFFFFF just fits in 32 bits.
  if (s.empty() || s.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : std::isxdigit(static_cast<unsigned char>(c)) ? std::toupper(c) - 'A' + 10
                                                                  : 99;
    if (d >= base) return std::nullopt;
    v = v * base + static_cast<uint32_t>(d);
  }
  return v;
}

// One client connection and the state of its run. The descriptors are borrowed: the session
// neither opens nor closes them. Handlers run inside ReadMessages, so the run state can change
// across any call to it.
class Session {
 public:
  Session(int in, int out) : in_(in), out_(out) {}

  // Blocks in poll while paused (timeout -1) and only glances at the input while running (timeout
  // 0). running_ is read again after the messages, because one of them may have started or paused
  // the machine.
  int Run() {
    while (!quit_) {
      if (!ReadMessages(running_ ? 0 : -1)) break;
      if (quit_) break;
      if (running_) RunSlice();
    }
    return 0;
  }

 private:
  // ---- transport: "Content-Length: N\r\n\r\n" and N bytes of JSON
  bool ReadMessages(int timeoutMs) {
    // Does one poll and at most one read, then handles every complete message in buffer_. A false
    // result ends the session; a timeout or an interrupted call is true, meaning that nothing came
    // this time.
    pollfd p{in_, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char chunk[65536];
    const ssize_t n = read(in_, chunk, sizeof chunk);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;  // the client went away
    buffer_.append(chunk, static_cast<size_t>(n));
    for (;;) {
      const size_t end = buffer_.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (buffer_.size() > 4096) return false;  // no header that long
        return true;
      }
      size_t length = 0;
      bool found = false;
      size_t at = 0;
      while (at < end) {
        size_t eol = buffer_.find("\r\n", at);
        if (eol == std::string::npos || eol > end) eol = end;
        const std::string line = buffer_.substr(at, eol - at);
        if (line.rfind("Content-Length:", 0) == 0) {
          // 15 is the length of "Content-Length:"; strtoul skips the space after it.
          length = std::strtoul(line.c_str() + 15, nullptr, 10);
          found = true;
        }
        at = eol + 2;
      }
      if (!found || length > MaxMessageBytes) return false;
      if (buffer_.size() < end + 4 + length) return true;
      const std::string body = buffer_.substr(end + 4, length);
      // Taken out of the buffer before Handle runs, so buffer_ already starts at the next message.
      buffer_.erase(0, end + 4 + length);
      const json message = json::parse(body, nullptr, false);
      // parse was told not to throw, so bad JSON comes back as a discarded value. It is passed
      // over without a reply, and the next header is read from where its body ended.
      if (message.is_discarded() || !message.is_object()) continue;
      Handle(message);
      if (quit_) return true;
    }
  }

  void Send(const json& message) {
    // The replace handler substitutes invalid UTF-8, which the default handler would answer with
    // an exception. Paths and labels need not be valid UTF-8.
    const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::string packet = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    size_t done = 0;
    // write may take only part of the packet, so the loop goes on from what was accepted. A real
    // failure sets quit_, which ends Run.
    while (done < packet.size()) {
      const ssize_t n = write(out_, packet.data() + done, packet.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        quit_ = true;
        return;
      }
      done += static_cast<size_t>(n);
    }
  }

  void Respond(const json& request, json body = json::object(), bool success = true, const std::string& message = "") {
    // Responses and events draw from the same seq_ counter, so numbers rise through the whole
    // output stream. request_seq is what ties a reply to its request.
    json r = {{"seq", ++seq_},
              {"type", "response"},
              {"request_seq", request.value("seq", 0)},
              {"command", request.value("command", "")},
              {"success", success},
              {"body", std::move(body)}};
    if (!message.empty()) r["message"] = message;
    Send(r);
  }

  void Fail(const json& request, const std::string& message) { Respond(request, json::object(), false, message); }

  void Event(const std::string& name, json body = json::object()) {
    Send({{"seq", ++seq_}, {"type", "event"}, {"event", name}, {"body", std::move(body)}});
  }

  void Output(const std::string& text, const std::string& category = "console") {
    Event("output", {{"category", category}, {"output", text + "\n"}});
  }

  // ---- requests
  void Handle(const json& m) {
    if (m.value("type", "") != "request") return;
    const std::string command = m.value("command", "");
    // Missing arguments become an empty object, so the value() calls in the handlers fall back to
    // their defaults.
    const json args = m.contains("arguments") && m["arguments"].is_object() ? m["arguments"] : json::object();
    try {
      if (command == "initialize") return Initialize(m);
      if (command == "launch") return Launch(m, args);
      if (command == "configurationDone") return ConfigurationDone(m);
      if (command == "setBreakpoints") return SetSourceBreakpoints(m, args);
      if (command == "setFunctionBreakpoints") return SetFunctionBreakpoints(m, args);
      if (command == "setInstructionBreakpoints") return SetInstructionBreakpoints(m, args);
      if (command == "setExceptionBreakpoints") return Respond(m, {{"breakpoints", json::array()}});
      if (command == "threads") return Respond(m, {{"threads", {{{"id", ThreadId}, {"name", "KR580"}}}}});
      if (command == "stackTrace") return StackTrace(m, args);
      if (command == "scopes") return Scopes(m);
      if (command == "variables") return Variables(m, args);
      if (command == "setVariable") return SetVariable(m, args);
      if (command == "continue") return Continue(m);
      if (command == "next") return Step(m, args, StepKind::Over);
      if (command == "stepIn") return Step(m, args, StepKind::In);
      if (command == "stepOut") return Step(m, args, StepKind::Out);
      if (command == "pause") return Pause(m);
      if (command == "readMemory") return ReadMemoryRequest(m, args);
      if (command == "writeMemory") return WriteMemoryRequest(m, args);
      if (command == "disassemble") return Disassemble(m, args);
      if (command == "evaluate") return Evaluate(m, args);
      if (command == "source") return Fail(m, "the sources are files on disk: open them by path");
      if (command == "disconnect" || command == "terminate") {
        // The reply has to go out before quit_ is set, since Run leaves its loop without sending
        // anything more.
        Respond(m);
        if (command == "terminate") Event("terminated");
        quit_ = true;
        return;
      }
      Fail(m, "unsupported request '" + command + "'");
    } catch (const json::exception& e) {
      Fail(m, std::string("bad arguments: ") + e.what());
    }
  }

  void Initialize(const json& m) {
    Respond(m, {{"supportsConfigurationDoneRequest", true},
                {"supportsFunctionBreakpoints", true},
                {"supportsConditionalBreakpoints", true},
                {"supportsSetVariable", true},
                {"supportsReadMemoryRequest", true},
                {"supportsWriteMemoryRequest", true},
                {"supportsDisassembleRequest", true},
                {"supportsInstructionBreakpoints", true},
                {"supportsSteppingGranularity", true},
                {"supportsEvaluateForHovers", true},
                {"supportsTerminateRequest", true}});
  }

  // Loads the program into a freshly started machine but does not run it. A source is assembled
  // and loaded here; any other file goes through the emulator's loader, with debug information
  // taken from beside it when there is some. A failure on the way answers the request and leaves
  // launched_ as it was.
  void Launch(const json& m, const json& args) {
    const std::string program = args.value("program", "");
    if (program.empty()) return Fail(m, "launch needs \"program\": a .asm source or a file the emulator loads");
    std::error_code ec;
    const std::string path = std::filesystem::absolute(program, ec).lexically_normal().string();
    realSpeed_ = args.value("realSpeed", true);
    stopOnEntry_ = args.value("stopOnEntry", false);
    std::vector<std::string> includes;
    if (args.contains("includeDirs") && args["includeDirs"].is_array())
      for (const auto& d : args["includeDirs"]) includes.push_back(d.get<std::string>());

    std::string romError;
    if (!StartMachine(romError)) return Fail(m, romError);
    // Labels and lines of an earlier program must go before the new ones are loaded, or addresses
    // would be shown under old names.
    ClearDebugSymbols();
    ClearDebugLines();
    const std::string ext = std::filesystem::path(path).extension().string();
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".asm" || lower == ".a80" || lower == ".s" || lower == ".inc") {
      const AsmRunOutcome outcome = AssembleAndLoad(path, includes);
      for (const std::string& line : outcome.Messages) Output(line, outcome.Loaded ? "console" : "stderr");
      if (!outcome.Loaded) {
        std::string first = outcome.Messages.empty() ? std::string("it cannot be assembled") : outcome.Messages[0];
        return Fail(m, program + ": " + std::to_string(outcome.Errors) + " error(s), first: " + first);
      }
    } else {
      if (!std::filesystem::is_regular_file(path, ec) || !LoadFromFile(path))
        return Fail(m, program + ": the emulator cannot load it");
      const int labels = LoadDebugInfoBeside(path);
      if (labels < 0) Output("no debug information beside " + program + ": addresses only");
    }
    Output("loaded " + program + ": " + std::to_string(DebugSymbols.size()) + " labels, " +
           std::to_string(DebugLines.Ranges.size()) + " line ranges; runs from " + DebugAddressText(RgPC));
    launched_ = true;
    Respond(m);
    // Sent only after loading: the client answers this event with its breakpoints, and their lines
    // can be resolved only once DebugLines is filled.
    Event("initialized");
  }

  // Brings the core to a known state: ROM images, hooks, traps, speed, no breakpoints or
  // watchpoints, then a reset into the ROM. With embedded ROMs the image files are not looked for.
  // On failure the error text goes back to Launch, which reports it.
  bool StartMachine(std::string& error) {
    if (!RomsEmbedded && !LoadRomImages(RomFolders(), error)) return false;
    CoreHooks = CoreHookTable{};
    // Messages of the core go to the client, never to the protocol's stream.
    CoreHooks.ShowMessage = [](const std::string& text, MessageKind) { std::fprintf(stderr, "%s\n", text.c_str()); };
    InitProgramFolder(false);
    LoadKeyTables();
    InstallFileTraps();
    RunMode = 1;
    SetSpeedPreset(SpeedPreset::RealSpeed);
    ApplyFreqPerFrame();
    ClearBreakpoints();
    ClearWatchpoints();
    ResetAndStartRom();
    return true;
  }

  void ConfigurationDone(const json& m) {
    Respond(m);
    // Without a loaded program there is nothing to run, so the machine stays paused.
    if (!launched_) return;
    if (stopOnEntry_) return Stopped("entry");
    Resume(Mode::Run);
  }

  // ---- breakpoints: the client's sets, mapped onto the core's one table
  struct Wanted {
    // One breakpoint the client asked for and that was accepted; refused ones get an id but no
    // entry here.
    uint16_t Address;
    // The text as the client sent it, already checked by ParseStopCondition; empty means an
    // unconditional stop.
    std::string Condition;
    int Id;
    bool Function;
  };

  // Each request carries the full list for one source, so the set for that path is rebuilt from
  // nothing and the other sources keep theirs. An empty or absent list clears the file's
  // breakpoints.
  void SetSourceBreakpoints(const json& m, const json& args) {
    const std::string path = args.at("source").value("path", args.at("source").value("name", ""));
    std::vector<Wanted>& set = sourceBreakpoints_[path];
    set.clear();
    json out = json::array();
    const int file = DebugLineFile(path);
    // An unknown file gives an empty list, so its breakpoints all come back unverified with a
    // message instead of failing the request.
    const std::vector<int> lines = file >= 0 ? DebugLinesOfFile(file) : std::vector<int>();
    for (const auto& b : args.value("breakpoints", json::array())) {
      const int line = b.value("line", 0);
      const int id = ++breakpointIds_;
      // A line without code takes the next one that has some, as editors expect.
      const auto next = std::lower_bound(lines.begin(), lines.end(), line);
      std::optional<uint16_t> address;
      if (next != lines.end()) address = DebugLineAddress(DebugLines.Files[file], *next);
      if (!address) {
        out.push_back({{"id", id}, {"verified", false}, {"line", line},
                       {"message", file < 0 ? "not a source of the program" : "no code at or after this line"}});
        continue;
      }
      const std::string condition = b.value("condition", "");
      std::string error;
      StopCondition parsed;
      // The parsed form is only a check here; the text is what is stored, because ApplyBreakpoints
      // may have to join it with another.
      if (!ParseStopCondition(condition, parsed, error)) {
        out.push_back({{"id", id}, {"verified", false}, {"line", line}, {"message", "condition: " + error}});
        continue;
      }
      set.push_back({*address, condition, id, false});
      out.push_back({{"id", id}, {"verified", true}, {"line", *next}, {"source", {{"path", DebugLines.Files[file]}}},
                     {"instructionReference", Ref(*address)}});
    }
    ApplyBreakpoints();
    Respond(m, {{"breakpoints", out}});
  }

  // Shared by function and instruction breakpoints, which differ in the field that names the
  // address. As with sources, the request replaces the whole set.
  void SetNamedBreakpoints(const json& m, const json& args, std::vector<Wanted>& set, const char* field,
                           bool function) {
    set.clear();
    json out = json::array();
    for (const auto& b : args.value("breakpoints", json::array())) {
      const int id = ++breakpointIds_;
      std::string error;
      std::optional<uint16_t> address = ResolveDebugAddress(b.value(field, ""), error);
      // The offset counts bytes and wraps within 16 bits: FFFE with offset 4 becomes 0002.
      if (address && b.contains("offset")) address = static_cast<uint16_t>(*address + b["offset"].get<int>());
      StopCondition parsed;
      const std::string condition = b.value("condition", "");
      if (address && !ParseStopCondition(condition, parsed, error)) {
        error = "condition: " + error;
        address.reset();
      }
      if (!address) {
        out.push_back({{"id", id}, {"verified", false}, {"message", error}});
        continue;
      }
      set.push_back({*address, condition, id, function});
      json r = {{"id", id}, {"verified", true}, {"instructionReference", Ref(*address)}};
      if (const DebugLineRange* line = DebugLineAt(*address)) {
        r["line"] = line->Line;
        r["source"] = {{"path", DebugLines.Files[line->File]}};
      }
      out.push_back(r);
    }
    ApplyBreakpoints();
    Respond(m, {{"breakpoints", out}});
  }

  void SetFunctionBreakpoints(const json& m, const json& args) {
    SetNamedBreakpoints(m, args, functionBreakpoints_, "name", true);
  }
  void SetInstructionBreakpoints(const json& m, const json& args) {
    SetNamedBreakpoints(m, args, instructionBreakpoints_, "instructionReference", false);
  }

  // The pointers lead into the three sets, so the list must be used before any of them changes.
  std::vector<const Wanted*> AllWanted() const {
    std::vector<const Wanted*> all;
    for (const auto& [path, set] : sourceBreakpoints_)
      for (const Wanted& w : set) all.push_back(&w);
    for (const Wanted& w : functionBreakpoints_) all.push_back(&w);
    for (const Wanted& w : instructionBreakpoints_) all.push_back(&w);
    return all;
  }

  // Merges the client's three kinds of breakpoints into one condition per address and brings the
  // core's table in line with it. It has to run after every change to a set.
  void ApplyBreakpoints() {
    std::map<uint16_t, std::string> now;
    for (const Wanted* w : AllWanted()) {
      auto [at, added] = now.emplace(w->Address, w->Condition);
      // Two at one address: either condition stops there.
      if (!added && !at->second.empty()) at->second = w->Condition.empty() ? "" : "(" + at->second + ") || (" + w->Condition + ")";
    }
    // Only addresses this session set are removed. The rest are set again below, even when
    // unchanged, so that a new condition replaces the old one.
    for (uint16_t a : applied_)
      if (!now.count(a)) RemoveBreakpoint(a);
    applied_.clear();
    for (const auto& [address, condition] : now) {
      std::string error;
      if (SetBreakpoint(address, condition, error)) applied_.insert(address);
    }
  }

  // ---- running
  enum class Mode { Paused, Run, StepLine, StepInstruction };
  enum class StepKind { In, Over, Out };

  // Starts running without a request that implies it, so the client is told by an event. Continue
  // needs no event, because its own response says the same.
  void Resume(Mode mode) {
    running_ = true;
    mode_ = mode;
    // The first frame is due at once; a due time left from before a pause would belong to the
    // past.
    frameDue_ = std::chrono::steady_clock::now();
    Event("continued", {{"threadId", ThreadId}, {"allThreadsContinued", true}});
  }

  void Continue(const json& m) {
    Respond(m, {{"allThreadsContinued", true}});
    PrepareContinue();
    running_ = true;
    mode_ = Mode::Run;
    frameDue_ = std::chrono::steady_clock::now();
  }

  void Pause(const json& m) {
    Respond(m);
    // A pause may arrive after the machine has already stopped; a second stopped event would then
    // be wrong.
    if (!running_) return;
    PrepareContinue();  // drops a pending step's temporary stop
    Stopped("pause");
  }

  // Only sets up the step; RunSlice carries it out after this returns, so the reply reaches the
  // client before the stopped event.
  void Step(const json& m, const json& args, StepKind kind) {
    Respond(m);
    if (running_) return;
    // Without a line table there are no source lines to step by, so a line step becomes an
    // instruction step.
    const bool byInstruction = args.value("granularity", "line") == "instruction" || DebugLines.Ranges.empty();
    running_ = true;
    frameDue_ = std::chrono::steady_clock::now();
    EndLineStep();
    if (kind == StepKind::Out) {
      // Stepping out runs whole frames like Continue, until the stop prepared here sets
      // DebugStopped. RunSlice reports it as "step" when no breakpoint sits at that address.
      PrepareStepOut();
      mode_ = Mode::Run;
      stepping_ = true;
      return;
    }
    // The same line step as the window's Source view (debug/uLineStep.h).
    mode_ = !byInstruction && BeginLineStep(kind == StepKind::Over) ? Mode::StepLine : Mode::StepInstruction;
    stepping_ = true;
    overCall_ = false;
  }

  // Runs one frame (or part of a step); stops with an event when a stop comes.
  void RunSlice() {
    // Whole frames serve both a free run and a call that a line step is passing over; the other
    // modes advance by instructions below.
    if (mode_ == Mode::Run || overCall_) {
      if (realSpeed_) {
        const auto now = std::chrono::steady_clock::now();
        if (now < frameDue_) {
          // Wait for the frame's time, but wake for a request.
          const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(frameDue_ - now).count());
          if (ms > 0) {
            // A request handled during the wait may have paused the machine or changed its mode,
            // so this returns to Run instead of going on to the frame. frameDue_ is untouched, and
            // the next slice waits for what is left.
            ReadMessages(ms);
            return;
          }
        }
        // The due time advances from its old value, not from now, so small delays do not add up.
        // At 50 frames a second each step is 20000 microseconds.
        frameDue_ += std::chrono::microseconds(1000000 / std::max(1, static_cast<int>(FramesPerSecond)));
        // More than 200 ms behind, the backlog is given up; otherwise frames would run without a
        // pause until it was made good.
        if (std::chrono::steady_clock::now() - frameDue_ > std::chrono::milliseconds(200))
          frameDue_ = std::chrono::steady_clock::now();
      }
      FrameInputs inputs;
      FrameOutputs outputs;
      StepFrame(inputs, outputs);
      if (!DebugStopped) return;
      // The flag has to be cleared here, or the next frame that ends without a stop would be taken
      // for stopped.
      DebugStopped = 0;
      // A stop during a stepped-over call is either its return, after which RunLineStep goes on
      // from the next slice, or another stop inside the call, which ends the whole step.
      if (overCall_ && LineStepCallReturned()) {
        // The call stepped over has returned: the line step goes on.
        overCall_ = false;
        return;
      }
      overCall_ = false;
      return Stopped(BreakpointHere() ? BreakpointReason() : "step");
    }
    if (mode_ == Mode::StepInstruction) {
      StepInstruction();
      return Stopped("step");
    }
    // Runs at most StepSlice instructions. When the step needs longer, Running leads back through
    // Run, which looks for a pause request before the next slice.
    switch (RunLineStep(StepSlice)) {
      case LineStepResult::RunCall: overCall_ = true; return;  // frames run it
      case LineStepResult::Running: return;                    // the next slice goes on
      case LineStepResult::Breakpoint: return Stopped(BreakpointReason());
      case LineStepResult::NewLine:
      case LineStepResult::LeftSource: return Stopped("step");
    }
  }

  bool BreakpointHere() const { return BreakpointAt[RgPC] != 0; }

  std::string BreakpointReason() const {
    // Several breakpoints may share the address; a function breakpoint among them decides the
    // reason.
    for (const Wanted* w : AllWanted())
      if (w->Address == RgPC && w->Function) return "function breakpoint";
    return "breakpoint";
  }

  // The common end of every run. The machine must already stand at the instruction to show, since
  // RgPC goes into the text and selects the breakpoint ids. Clearing running_ makes Run block for
  // the next request.
  void Stopped(const std::string& reason) {
    EndLineStep();
    running_ = false;
    stepping_ = false;
    overCall_ = false;
    mode_ = Mode::Paused;
    json body = {{"reason", reason}, {"threadId", ThreadId}, {"allThreadsStopped", true},
                 {"description", reason + " at " + DebugAddressText(RgPC)}};
    if (reason == "breakpoint" || reason == "function breakpoint") {
      // The core holds one merged entry per address, so the ids of all the client's breakpoints at
      // RgPC are listed.
      json ids = json::array();
      for (const Wanted* w : AllWanted())
        if (w->Address == RgPC) ids.push_back(w->Id);
      body["hitBreakpointIds"] = ids;
    }
    Event("stopped", body);
  }

  // ---- state
  json SourceOf(uint16_t address, json& frame) const {
    if (const DebugLineRange* line = DebugLineAt(address)) {
      const std::string& path = DebugLines.Files[line->File];
      frame["line"] = line->Line;
      frame["column"] = 1;
      return {{"name", std::filesystem::path(path).filename().string()}, {"path", path}};
    }
    frame["line"] = 0;
    frame["column"] = 0;
    return nullptr;
  }

  json Frame(int id, uint16_t address) const {
    json f = {{"id", id}, {"name", DebugAddressText(address)}, {"instructionPointerReference", Ref(address)}};
    const json source = SourceOf(address, f);
    if (!source.is_null()) f["source"] = source;
    else f["presentationHint"] = "subtle";
    return f;
  }

  // The return addresses on the stack: words that point just after a call.
  std::vector<uint16_t> ReturnAddresses() const {
    std::vector<uint16_t> found;
    uint32_t sp = RgSP & 0xFFFF;
    for (int word = 0; word < 64 && found.size() + 1 < MaxStackFrames; ++word, sp += 2) {
      const uint16_t a = static_cast<uint16_t>(ReadMemory(static_cast<uint16_t>(sp)) |
                                               ReadMemory(static_cast<uint16_t>(sp + 1)) << 8);
      // A call takes 3 bytes and a restart 1, so both places before the address are tried. For the
      // word 0108, a CALL opcode at 0105 or an RST opcode at 0107 qualifies.
      const uint8_t three = ReadMemory(static_cast<uint16_t>(a - 3)), one = ReadMemory(static_cast<uint16_t>(a - 1));
      const bool afterCall = (IsCallOpcode(three) && OpcodeLength[three] == 3) || ((one & 0xC7) == 0xC7);
      if (afterCall) found.push_back(a);
    }
    return found;
  }

  void StackTrace(const json& m, const json& args) {
    json frames = json::array();
    frames.push_back(Frame(0, RgPC));
    const std::vector<uint16_t> returns = ReturnAddresses();
    for (size_t i = 0; i < returns.size(); ++i) frames.push_back(Frame(static_cast<int>(i + 1), returns[i]));
    // The client may ask for a window of the stack: start 1 with 2 levels gives frames 1 and 2.
    // Zero levels means all that remain, and totalFrames still counts the whole stack.
    const int start = args.value("startFrame", 0);
    const int levels = args.value("levels", 0);
    json shown = json::array();
    for (int i = start; i < static_cast<int>(frames.size()) && (levels <= 0 || i < start + levels); ++i)
      shown.push_back(frames[i]);
    Respond(m, {{"stackFrames", shown}, {"totalFrames", frames.size()}});
  }

  void Scopes(const json& m) {
    Respond(m, {{"scopes",
                 {{{"name", "Registers"}, {"presentationHint", "registers"}, {"variablesReference", RegistersReference},
                   {"expensive", false}},
                  {{"name", "Flags"}, {"variablesReference", FlagsReference}, {"expensive", false}}}}});
  }

  // Drops the caption's trailing colon. SetVariable compares against the same text, so the names
  // the client was shown are the ones it can send back.
  static std::string LineName(int line) {
    std::string name = RegisterLines[line].caption;
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
  }

  static std::string LineValue(int line) {
    const RegisterLine& r = RegisterLines[line];
    const uint32_t v = RegisterLineValue(line);
    // A line with no hexadecimal digits is a flag, shown as 0 or 1.
    if (r.hexDigits == 0) return v ? "1" : "0";
    return "0x" + HexText(v, r.hexDigits);
  }

  json Variable(int line) const {
    json v = {{"name", LineName(line)}, {"value", LineValue(line)}, {"variablesReference", 0}};
    // Four digits make a 16-bit value, which can serve as an address, so the client may open
    // memory there.
    if (RegisterLines[line].hexDigits == 4) v["memoryReference"] = Ref(RegisterLineValue(line));
    return v;
  }

  void Variables(const json& m, const json& args) {
    const int ref = args.value("variablesReference", 0);
    json out = json::array();
    for (int line = 0; line < RegisterLineCount; ++line) {
      const bool flag = RegisterLines[line].hexDigits == 0;
      // The flag lines go to the flags scope and the others to the registers scope; an unknown
      // reference gives an empty list.
      if ((ref == FlagsReference) == flag && (ref == FlagsReference || ref == RegistersReference)) out.push_back(Variable(line));
    }
    Respond(m, {{"variables", out}});
  }

  void SetVariable(const json& m, const json& args) {
    const std::string name = args.value("name", "");
    const auto value = UserNumber(args.value("value", ""));
    for (int line = 0; line < RegisterLineCount; ++line) {
      if (LineName(line) != name) continue;
      const int digits = RegisterLines[line].hexDigits;
      // The limit follows the width shown: 300 is refused for a two-digit register, whose largest
      // value is 255, and a flag takes only 0 or 1.
      const uint32_t limit = digits == 0 ? 1 : digits == 2 ? 0xFF : 0xFFFF;
      if (!value || *value > limit) return Fail(m, "'" + args.value("value", "") + "' does not fit " + name);
      SetRegisterLineValue(line, *value);
      ForgetWatchedAccess();
      return Respond(m, Variable(line));
    }
    Fail(m, "no register or flag '" + name + "'");
  }

  // On failure this has already answered the request, so a caller just returns when it gets
  // nothing. The sum wraps in 16 bits: 0010 with offset -32 becomes FFF0.
  std::optional<uint16_t> Reference(const json& args, const json& m, int64_t offset) {
    std::string error;
    const auto base = ResolveDebugAddress(args.value("memoryReference", ""), error);
    if (!base) {
      Fail(m, error);
      return std::nullopt;
    }
    return static_cast<uint16_t>((*base + offset) & 0xFFFF);
  }

  void ReadMemoryRequest(const json& m, const json& args) {
    const auto at = Reference(args, m, args.value("offset", 0));
    if (!at) return;
    // At most the whole 64 KB address space; a negative count reads nothing. The addresses wrap
    // past FFFF.
    const int count = std::clamp(args.value("count", 0), 0, 0x10000);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) bytes[i] = ReadMemory(static_cast<uint16_t>(*at + i));
    Respond(m, {{"address", Ref(*at)}, {"data", Base64(bytes)}});
  }

  void WriteMemoryRequest(const json& m, const json& args) {
    const auto at = Reference(args, m, args.value("offset", 0));
    if (!at) return;
    // Decoded completely before the first byte is written, so bad data leaves memory unchanged.
    const auto bytes = FromBase64(args.value("data", ""));
    if (!bytes || bytes->size() > 0x10000) return Fail(m, "the data is not base64");
    for (size_t i = 0; i < bytes->size(); ++i) WriteMemory(static_cast<uint16_t>(*at + i), (*bytes)[i]);
    ForgetWatchedAccess();
    Respond(m, {{"offset", 0}, {"bytesWritten", bytes->size()}});
  }

  json Instruction(uint16_t address) const {
    // Three bytes are read whatever the opcode, as that is the longest instruction; the addresses
    // wrap at FFFF.
    AsmListingRow row{address, {ReadMemory(address), ReadMemory(static_cast<uint16_t>(address + 1)),
                                ReadMemory(static_cast<uint16_t>(address + 2))}};
    std::string text = AsmCellText(row, 2);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const std::string operand = AsmCellText(row, 3);
    if (!operand.empty()) text += " " + operand;
    std::string bytes = AsmCellText(row, 1);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    json i = {{"address", Ref(address)}, {"instructionBytes", bytes}, {"instruction", text}};
    if (const DebugSymbol* s = DebugSymbolAt(address)) i["symbol"] = s->Name;
    // SourceOf writes the line into a frame object; here only its line number is wanted.
    json dummy;
    const json source = SourceOf(address, dummy);
    if (!source.is_null()) {
      i["location"] = source;
      i["line"] = dummy["line"];
    }
    return i;
  }

  // Returns exactly instructionCount rows. The byte offset is applied first by Reference, then
  // instructionOffset in whole instructions: with -2 and a count of 5, two rows come from before
  // the address and three from it onwards.
  void Disassemble(const json& m, const json& args) {
    const auto at = Reference(args, m, args.value("offset", 0));
    if (!at) return;
    const int before = std::max(0, -args.value("instructionOffset", 0));
    const int count = std::clamp(args.value("instructionCount", 0), 0, 4096);
    // Backwards an 8080 stream is ambiguous: walk forward from well before and
    // keep the instructions that end at the address.
    std::vector<uint16_t> earlier;
    // No instruction is longer than 3 bytes, so going back 3 for each one wanted leaves room for
    // enough of them. Four before 0100 start the walk at 00F4; near the bottom of memory it starts
    // at 0.
    uint32_t a = *at >= before * 3 ? *at - before * 3u : 0;
    while (a < *at) {
      earlier.push_back(static_cast<uint16_t>(a));
      a += OpcodeLength[ReadMemory(static_cast<uint16_t>(a))];
    }
    std::vector<uint16_t> addresses;
    for (int i = std::max(0, static_cast<int>(earlier.size()) - before); i < static_cast<int>(earlier.size()); ++i)
      addresses.push_back(earlier[i]);
    while (static_cast<int>(addresses.size()) < before) addresses.insert(addresses.begin(), 0);  // padding rows
    uint32_t next = *at;
    // A positive offset skips that many whole instructions forward, so before is 0 in that case.
    for (int skip = args.value("instructionOffset", 0); skip > 0; --skip)
      next += OpcodeLength[ReadMemory(static_cast<uint16_t>(next))];
    while (static_cast<int>(addresses.size()) < count) {
      addresses.push_back(static_cast<uint16_t>(next));
      next += OpcodeLength[ReadMemory(static_cast<uint16_t>(next))];
    }
    // When more rows lie before the address than were asked for, the surplus is cut from the end.
    addresses.resize(static_cast<size_t>(count));
    json out = json::array();
    for (uint16_t address : addresses) out.push_back(Instruction(address));
    Respond(m, {{"instructions", out}});
  }

  void Evaluate(const json& m, const json& args) {
    // The text is tried as an address first, and as an expression only when that fails. The error
    // shown is therefore the expression parser's.
    const std::string expression = args.value("expression", "");
    std::string error;
    // A label or line names an address: its byte and word are shown.
    if (const auto address = ResolveDebugAddress(expression, error)) {
      // The low byte comes first in memory: 21 followed by 43 is shown as [21] word 4321.
      const unsigned byte = ReadMemory(*address), word = byte | ReadMemory(static_cast<uint16_t>(*address + 1)) << 8;
      return Respond(m, {{"result", DebugAddressText(*address) + ": [" + HexText(byte, 2) + "] word " + Hex4(word)},
                         {"variablesReference", 0},
                         {"memoryReference", Ref(*address)}});
    }
    StopCondition condition;
    std::string why;
    if (!ParseStopCondition(expression, condition, why)) return Fail(m, why);
    const int32_t v = EvaluateStopCondition(condition);
    // The hexadecimal part holds the low 16 bits and the decimal part the signed value, so -1
    // appears as 0xFFFF (-1).
    Respond(m, {{"result", "0x" + HexText(static_cast<unsigned>(v) & 0xFFFF, 4) + " (" + std::to_string(v) + ")"},
                {"variablesReference", 0}});
  }

  int in_, out_;
  // Bytes received but not yet handled; between reads it holds at most the start of one message.
  std::string buffer_;
  int seq_ = 0;
  bool quit_ = false;
  bool launched_ = false;
  bool running_ = false;
  bool stepping_ = false;
  bool overCall_ = false;
  bool realSpeed_ = true;
  bool stopOnEntry_ = false;
  Mode mode_ = Mode::Paused;
  // When the next frame may start; used only at real speed.
  std::chrono::steady_clock::time_point frameDue_;
  // Keyed by the path exactly as the client wrote it.
  std::map<std::string, std::vector<Wanted>> sourceBreakpoints_;
  std::vector<Wanted> functionBreakpoints_, instructionBreakpoints_;
  // The addresses this session has in the core's breakpoint table.
  std::set<uint16_t> applied_;
  // Counts up for refused breakpoints too, so an id is not given out twice in a session.
  int breakpointIds_ = 0;
};

}  // namespace

int RunDapServer(int in, int out) {
  Session session(in, out);
  return session.Run();
}

int RunDapOnStdio() {
  // The protocol owns standard output: anything else printed goes to standard error.
  std::fflush(stdout);
  // The original output must be duplicated before descriptor 1 is pointed at standard error, or
  // the way to the client would be lost. From then on a printf anywhere in the program cannot land
  // between two protocol messages.
  const int protocol = dup(STDOUT_FILENO);
  if (protocol < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::fprintf(stderr, "vokemu: --dap: %s\n", std::strerror(errno));
    return 1;
  }
  const int status = RunDapServer(STDIN_FILENO, protocol);
  close(protocol);
  return status;
}
