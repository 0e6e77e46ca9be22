// The page's handle on the machine: a flat C interface over the core for the
// script (start, frames, keys, files, snapshots, picture, sound, paste). Files
// pass through emscripten's in-memory file system, so loading and saving run the
// same code as on the desktop. One machine per page; nothing here is re-entrant.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "core/uMachineSpeed.h"
#include "sound/uSpeaker.h"
#include "files/uBloadBsave.h"
#include "io/uFileIo.h"
#include "files/uLoadFromFile.h"
#include "files/uLoadRefusal.h"
#include "files/uSaveToFile.h"
#include "files/uVOKFilesBuffer.h"
#include "io/uWavFile.h"
#include "input/uCodePage1251.h"
#include "texts/uTextCatalogue.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "input/uNaturalTyping.h"
#include "input/uPaste.h"
#include "machine/uFrameDriver.h"
#include "machine/uMachineState.h"
#include "sound/uAudioRenderer.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeWav.h"
#include "video/uScreen.h"

namespace {

// Messages go to the page as UTF-8 bytes, so that file names keep their
// letters; the script decodes them.
EM_JS(void, PostMessageToPage, (const char* text, int length, int kind), {
  if (Module.onVokMessage) Module.onVokMessage(HEAPU8.slice(text, text + length), kind);
});

void ShowUtf8(const std::string& utf8, MessageKind kind) {
  PostMessageToPage(utf8.data(), static_cast<int>(utf8.size()), static_cast<int>(kind));
}
// The core's messages are Windows-1251.
void ShowMessage(const std::string& text1251, MessageKind kind) {
  ShowUtf8(Utf8FromCp1251(text1251), kind);
}
void ShowError(const std::string& utf8) { ShowUtf8(utf8, MessageKind::Error); }

// A byte buffer the script reads results from (snapshots, status texts).
std::vector<uint8_t> Result;

void SetResult(const std::string& bytes) { Result.assign(bytes.begin(), bytes.end()); }

std::string WorkFile(const char* name) {
  // Only the last path component is used, so a page cannot aim anywhere else.
  std::string base = name ? name : "";
  const size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") base = "file";
  return "/work/" + base;
}

// The deck's label: the name as the user gave it, whole, in the code page of
// the deck's status line.
std::string ShownName(const char* name) { return TextFileTo1251(name ? name : ""); }

bool WriteWorkFile(const std::string& path, const uint8_t* data, int size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const size_t n = size > 0 ? static_cast<size_t>(size) : 0;
  const bool ok = std::fwrite(data, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

// What the ROM printed (its KOI-7 characters), the latest few kilobytes: the
// page's tests read the screen's text from it.
std::string Printed;
constexpr size_t PrintedKept = 4096;

void (*NextTtyHook)(uint8_t) = nullptr;  // the file traps' own

void KeepPrinted(uint8_t koiChar) {
  if (Printed.size() >= PrintedKept) Printed.erase(0, PrintedKept / 2);
  Printed.push_back(static_cast<char>(koiChar));
  if (NextTtyHook) NextTtyHook(koiChar);
}

// The ROM's start-up still to run, in slices the page spreads over several of
// its tasks: run whole in one call it would run in the engine's first, slow
// tier, and hold the page for a long moment.
bool Starting = false;
int32_t StartCyclesLeft = 0;
uint8_t StartRamWaits = 0;

void FinishStart() {
  if (!Starting) return;
  Starting = false;
  StartCyclesLeft = 0;
  RamWaitsOn = StartRamWaits;
}

// ---- sound

AudioRenderer Renderer;
std::vector<int16_t> FrameSamples;
bool SoundStarted = false;

// ---- paste, a few characters per page frame so the page stays responsive,
// through the frame driver (the text and its place are the core's ActivePaste,
// so a kept state carries them)

bool Pasting() { return ActivePaste.Active; }

template <typename F>
int Guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    ShowError(e.what());
    return 0;
  }
}

}  // namespace

extern "C" {

// The page's language: 0 English, 1 Ukrainian, 2 Russian.
EMSCRIPTEN_KEEPALIVE void vok_set_language(int language) {
  SetTextLanguage(language == 1 ? Language::Ukrainian
                  : language == 2 ? Language::Russian
                                  : Language::English);
}

EMSCRIPTEN_KEEPALIVE void* vok_alloc(int size) { return std::malloc(size > 0 ? size : 1); }
EMSCRIPTEN_KEEPALIVE void vok_free(void* p) { std::free(p); }
EMSCRIPTEN_KEEPALIVE const uint8_t* vok_buffer() { return Result.data(); }
EMSCRIPTEN_KEEPALIVE int vok_buffer_size() { return static_cast<int>(Result.size()); }

// The machine as the desktop starts it: default key tables, the file traps,
// the colour table, the stand-alone run mode, and the reset; vok_start_rom
// runs the ROM's start-up after it.
EMSCRIPTEN_KEEPALIVE int vok_start() {
  return Guarded([] {
    CoreHooks = CoreHookTable{};
    CoreHooks.ShowMessage = ShowMessage;
    // emscripten starts with a umask of 777, which would give saved files no
    // permissions at all, so they could not be read back.
    ::umask(022);
    ::mkdir("/work", 0777);
    ::chdir("/work");
    InitProgramFolder();
    SetDefaultKeyTables();
    InstallFileTraps();
    NextTtyHook = CoreHooks.TtyLogChar;
    CoreHooks.TtyLogChar = KeepPrinted;
    BuildColourTable();
    RunMode = 1;
    ApplyFreqPerFrame();
    // As ResetAndStartRom does, in slices: without the RAM's wait states.
    ResetMachine();
    StartRamWaits = RamWaitsOn;
    RamWaitsOn = 0;
    StartCyclesLeft = RomStartCycles;
    Starting = true;
    return 1;
  });
}

// Runs up to `cycles` more of the ROM's start-up; returns the cycles still to
// run, 0 once BASIC is ready.
EMSCRIPTEN_KEEPALIVE int vok_start_rom(int cycles) {
  if (!Starting) return 0;
  const int32_t n = std::min(StartCyclesLeft, std::max(cycles, 1));
  RunCycles(n);
  StartCyclesLeft -= n;
  if (StartCyclesLeft == 0) FinishStart();
  return StartCyclesLeft;
}

// One frame of the machine, through the frame driver the desktop uses: the
// tape deck's automatic stop and the messages traps deferred come with it.
EMSCRIPTEN_KEEPALIVE void vok_frame() {
  if (Pasting()) return;
  Guarded([] {
    FrameInputs inputs;
    FrameOutputs outputs;
    StepFrame(inputs, outputs);
    return 1;
  });
}

EMSCRIPTEN_KEEPALIVE double vok_frame_counter() { return static_cast<double>(FrameCounter); }
EMSCRIPTEN_KEEPALIVE double vok_instructions() { return static_cast<double>(InstrCounter); }
EMSCRIPTEN_KEEPALIVE double vok_cycles_per_second() {
  return static_cast<double>(CyclesPerFrame) * FramesPerSecond;
}

// The ROM start-up alone, for the speed page: instructions it ran.
EMSCRIPTEN_KEEPALIVE double vok_rom_boot() {
  FinishStart();
  const uint64_t before = InstrCounter;
  ResetAndStartRom();
  return static_cast<double>(InstrCounter - before);
}

// A host key by its Windows virtual-key code, through the desktop's key queue.
EMSCRIPTEN_KEEPALIVE void vok_key(int vk, int down) {
  if (vk <= 0 || vk > 255 || Pasting()) return;
  SendFrameKey({static_cast<uint8_t>(vk), down != 0});
}

// A host key with the character it produced (Windows-1251, 0 none), as the
// window's keys go: natural typing types the character, the rest by position.
EMSCRIPTEN_KEEPALIVE void vok_type_key(int vk, int down, int ch1251) {
  if (vk <= 0 || vk > 255 || Pasting()) return;
  SendFrameKey({static_cast<uint8_t>(vk), down != 0, true, static_cast<uint8_t>(down ? ch1251 & 0xFF : 0)});
}

// Natural typing on or off; keys held are let go, as the mode they went by ends.
EMSCRIPTEN_KEEPALIVE void vok_natural_typing(int on) {
  ClearKeyQueue();
  ReleaseAllKeys();
  NaturalTyping = on != 0;
}

// Focus left the page: no key may stay held.
EMSCRIPTEN_KEEPALIVE void vok_release_keys() {
  ClearKeyQueue();
  ReleaseAllKeys();
}

// A tape image, dump or snapshot, recognised by its contents.
EMSCRIPTEN_KEEPALIVE int vok_load(const uint8_t* data, int size, const char* name) {
  return Guarded([&] {
    const std::string path = WorkFile(name);
    if (!WriteWorkFile(path, data, size)) {
      ShowError(Text(TextId::WebStoreFailed, {WorkFile(name).substr(6)}));
      return 0;
    }
    const bool ok = LoadFromFile(path);
    // The loader only says no; the reason is found as the window finds it.
    if (!ok)
      ShowError(Text(TextId::LoadFailed, {std::string(name ? name : ""), LoadRefusalReason(path).Render()}));
    ::unlink(path.c_str());
    if (ok) {
      vok_release_keys();
      if (SoundStarted) SkipSpeakerFrame(Renderer);
      LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);
    }
    return ok ? 1 : 0;
  });
}

// The machine as a packed snapshot, in the buffer; returns its size.
EMSCRIPTEN_KEEPALIVE int vok_snapshot() {
  return Guarded([] {
    const std::string path = "/work/snapshot.VokLVE";
    SaveSnapshotFile(path, 0);
    std::string bytes;
    const bool ok = ReadBoundedFile(path, bytes, size_t{1} << 24);
    ::unlink(path.c_str());
    if (!ok) return 0;
    SetResult(bytes);
    return static_cast<int>(bytes.size());
  });
}

// The whole machine state (machine/uMachineState) in the buffer, with no file
// in between; returns its size. What the page keeps to resume and in its slots.
EMSCRIPTEN_KEEPALIVE int vok_save_state() {
  return Guarded([] {
    std::vector<uint8_t> bytes;
    SaveMachineState(bytes);
    Result.swap(bytes);
    return static_cast<int>(Result.size());
  });
}

// Puts a state of vok_save_state back; a refused one is said and changes nothing.
EMSCRIPTEN_KEEPALIVE int vok_load_state(const uint8_t* data, int size) {
  return Guarded([&] {
    std::string why;
    if (!LoadMachineState(data, size > 0 ? static_cast<size_t>(size) : 0, why)) {
      ShowError("the kept machine state was not loaded: " + why);
      return 0;
    }
    // Sound goes on from the state's own time; the picture is drawn whole.
    if (SoundStarted) SkipSpeakerFrame(Renderer);
    LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);
    return 1;
  });
}

// The picture as R, G, B, 255 bytes; only what changed is redrawn.
EMSCRIPTEN_KEEPALIVE const uint32_t* vok_picture() {
  UpdatePicture();
  return ScreenBitmap;
}
// The same, drawn whole (after a load, or to compare pictures).
EMSCRIPTEN_KEEPALIVE const uint32_t* vok_picture_full() {
  LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);
  UpdatePicture();
  return ScreenBitmap;
}

// Sound from now on at `rate` samples a second.
EMSCRIPTEN_KEEPALIVE void vok_sound_start(int rate) {
  ClearSpeakerEvents();
  StartAudioRenderer(Renderer, rate, EmulatedCycles(), SpeakerOutput());
  SoundStarted = true;
}
// The samples of the frames since the last call; returns a pointer, count below.
EMSCRIPTEN_KEEPALIVE const int16_t* vok_sound() {
  FrameSamples.clear();
  if (SoundStarted) RenderSpeakerFrame(Renderer, FrameSamples);
  return FrameSamples.data();
}
EMSCRIPTEN_KEEPALIVE int vok_sound_count() { return static_cast<int>(FrameSamples.size()); }
// The samples left by the last vok_sound or vok_paste_step, without rendering more.
EMSCRIPTEN_KEEPALIVE const int16_t* vok_sound_samples() { return FrameSamples.data(); }
// Muted, paused or faster than real time: time moves on without samples.
EMSCRIPTEN_KEEPALIVE void vok_sound_skip() {
  if (SoundStarted)
    SkipSpeakerFrame(Renderer);
  else
    ClearSpeakerEvents();
}

// Starts typing a text (UTF-8 or Windows-1251) into BASIC, variant 1.
EMSCRIPTEN_KEEPALIVE int vok_paste(const uint8_t* data, int size) {
  const std::string text = TextFileTo1251(
      std::string_view(reinterpret_cast<const char*>(data), size > 0 ? static_cast<size_t>(size) : 0));
  return Guarded([&] {
    FrameInputs inputs;
    inputs.Paste = &text;
    inputs.PasteMore = [](void*) { return false; };  // typing begins with vok_paste_step
    FrameOutputs outputs;
    StepFrame(inputs, outputs);
    return outputs.PasteRefused ? 0 : static_cast<int>(ActivePaste.Text.size());
  });
}

// Types characters for up to `ms` milliseconds; returns the characters typed so far.
// Typing runs faster than real time and its key clicks are not heard, but what
// a typed line does once its Enter is taken (a SOUND, a tune) is: those samples
// are left in the frame's sample buffer (vok_sound_samples) for the page to queue.
EMSCRIPTEN_KEEPALIVE int vok_paste_step(double ms) {
  FrameSamples.clear();
  if (!Pasting()) return static_cast<int>(ActivePaste.Next);
  double until = emscripten_get_now() + ms;
  Guarded([&] {
    FrameInputs inputs;
    inputs.PasteMore = [](void* until) { return emscripten_get_now() < *static_cast<double*>(until); };
    inputs.PasteUser = &until;
    inputs.Sound = SoundStarted ? &Renderer : nullptr;
    FrameOutputs outputs;
    StepFrame(inputs, outputs);
    FrameSamples.assign(outputs.Samples, outputs.Samples + outputs.SampleCount);
    return 1;
  });
  return static_cast<int>(ActivePaste.Next);
}
EMSCRIPTEN_KEEPALIVE int vok_paste_done() { return Pasting() ? 0 : 1; }
EMSCRIPTEN_KEEPALIVE int vok_paste_total() { return static_cast<int>(ActivePaste.Text.size()); }

// A tape image into the cassette deck, labelled with its whole name.
EMSCRIPTEN_KEEPALIVE int vok_tape_insert(const uint8_t* data, int size, const char* name) {
  return Guarded([&] {
    const std::string bytes(reinterpret_cast<const char*>(data), size > 0 ? static_cast<size_t>(size) : 0);
    TapeSignal tape;
    std::string error = "not a tape image";
    if (!IsTapeImage(bytes) || !AppendTapeImage(bytes, tape, error)) {
      ShowError(std::string(name ? name : "") + ": " + error);
      return 0;
    }
    TapeInsert(std::move(tape), ShownName(name));
    return 1;
  });
}

// A recording the page decoded: mono samples at `rate`.
EMSCRIPTEN_KEEPALIVE int vok_tape_insert_sound(const float* samples, int count, int rate,
                                              const char* name) {
  return Guarded([&] {
    if (count <= 0 || rate < 1000 || static_cast<size_t>(count) > WavMaxFrames) {
      ShowError(Text(TextId::WebNotSound, {name ? name : ""}));
      return 0;
    }
    WavSound sound;
    sound.SampleRate = rate;
    sound.Samples.assign(samples, samples + count);
    TapeInsert(TapeSignalFromSound(sound), ShownName(name));
    return 1;
  });
}

// What the ROM printed lately, in the buffer; returns its size.
EMSCRIPTEN_KEEPALIVE int vok_printed() {
  SetResult(Printed);
  return static_cast<int>(Result.size());
}

// The largest input the page may hand over, so it can refuse a file before
// copying it here: 0 a file to load, 1 a tape image or sound file for the deck,
// 2 a decoded recording's samples.
EMSCRIPTEN_KEEPALIVE double vok_limit(int kind) {
  if (kind == 0) return FileBufferSize - 1;
  if (kind == 1) return static_cast<double>(WavMaxFileBytes);
  return static_cast<double>(WavMaxFrames);
}

// 0 stop, 1 play, 2 rewind.
EMSCRIPTEN_KEEPALIVE void vok_tape_command(int command) {
  SendTapeCommand(command == 1 ? FrameTape::Play : command == 2 ? FrameTape::Rewind : FrameTape::Stop);
}

// The deck's status line (Windows-1251) in the buffer; returns its size.
EMSCRIPTEN_KEEPALIVE int vok_tape_status() {
  SetResult(GetTapeState() == TapeState::Empty ? std::string() : TapeStatusText());
  return static_cast<int>(Result.size());
}

}  // extern "C"

// emscripten's C library has getentropy but not getrandom, which the core's
// temporary file names draw from; both read the browser's random source.
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  size_t left = length;
  while (left > 0) {
    const size_t n = left > 256 ? 256 : left;
    if (getentropy(p, n) != 0) return -1;
    p += n;
    left -= n;
  }
  return static_cast<ssize_t>(length);
}

// Single-threaded, so the check and the rename cannot be raced by another writer.
extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                         unsigned int flags) {
  if (flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) {
    errno = EINVAL;
    return -1;
  }
  struct stat st {};
  if ((flags & RENAME_NOREPLACE) && ::fstatat(newdirfd, newpath, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(olddirfd, oldpath, newdirfd, newpath);
}
