// The PK-01 Lvov as a libretro core: RetroArch (or any libretro front end)
// loads this library, hands it content and input, and takes back the picture
// and the speaker's sound frame by frame. Rewind, run-ahead and netplay rest
// on the machine state, which restores the machine exactly.
#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/uBIOS.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uMachineSpeed.h"
#include "core/uProgramFolder.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "files/uBloadBsave.h"
#include "files/uLoadFromFile.h"
#include "files/uLoadRefusal.h"
#include "files/uRomFiles.h"
#include "core/uCodePage1251.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "input/uNaturalTyping.h"
#include "input/uPaste.h"
#include "machine/uFrameDriver.h"
#include "machine/uMachineState.h"
#include "texts/uTextCatalogue.h"
#include "sound/uAudioRenderer.h"
#include "tape/uTapeDeck.h"
#include "uLibretroKeys.h"
#include "video/uScreen.h"

namespace {

retro_environment_t Environment;
retro_video_refresh_t VideoRefresh;
retro_audio_sample_t AudioSample;
retro_audio_sample_batch_t AudioBatch;
retro_input_poll_t InputPoll;
retro_input_state_t InputState;
retro_log_printf_t LogPrintf;

constexpr int SampleRate = 48000;
AudioRenderer Renderer;
std::vector<int16_t> Stereo;

// The machine as the front end asked for it in the core options.
int RomVariant = 1;
SpeedPreset Timing = SpeedPreset::Default;
uint8_t PadKeys[4] = {0x20, 0x0D, 0x1B, 0x20};  // B, A, Y, X
// Keys and pad buttons since the last frame, for the frame driver's key queue.
std::vector<FrameKeyEvent> PendingKeys;
bool PadDown[16] = {};
bool Booted = false;

void Log(retro_log_level level, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (LogPrintf)
    LogPrintf(level, "%s", text);
  else
    std::fprintf(stderr, "%s", text);
}

// The machine's messages (Windows-1251) go to the front end's log and, for
// errors and warnings, on screen.
void ShowMessage(const std::string& text1251, MessageKind kind) {
  const std::string text = Utf8FromCp1251(text1251);
  Log(kind == MessageKind::Error ? RETRO_LOG_ERROR : RETRO_LOG_INFO, "vokemu: %s\n", text.c_str());
  if (Environment && kind != MessageKind::Information) {
    retro_message message{text.c_str(), 180};
    Environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
  }
}

// The texts in the front end's language when it tells one (VOKEMU_LANGUAGE
// still wins, as everywhere); else the locale's, as the catalogue finds it.
void TakeFrontEndLanguage() {
  const char* forced = std::getenv("VOKEMU_LANGUAGE");
  if (forced && LanguageByName(forced)) return;
  unsigned language = RETRO_LANGUAGE_ENGLISH;
  if (!Environment || !Environment(RETRO_ENVIRONMENT_GET_LANGUAGE, &language)) return;
  if (language == RETRO_LANGUAGE_UKRAINIAN)
    SetTextLanguage(Language::Ukrainian);
  else if (language == RETRO_LANGUAGE_RUSSIAN)
    SetTextLanguage(Language::Russian);
  else
    SetTextLanguage(Language::English);
}

// Where a build without the ROM images looked for them, the front end's
// system folder first.
std::vector<std::string> RomSearchFolders;

const char* Variable(const char* key) {
  retro_variable variable{key, nullptr};
  if (Environment && Environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable)) return variable.value;
  return nullptr;
}

bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Reads the options; returns true when the machine must start again (a ROM).
bool ReadOptions() {
  int rom = 1;
  const char* value = Variable("vokemu_rom");
  if (Same(value, "v2")) rom = 2;
  if (Same(value, "v3")) rom = 3;
  const bool romChanged = rom != RomVariant;
  RomVariant = rom;

  SpeedPreset timing = SpeedPreset::Default;
  value = Variable("vokemu_timing");
  if (Same(value, "real speed")) timing = SpeedPreset::RealSpeed;
  if (Same(value, "real machine")) timing = SpeedPreset::RealMachine;
  if (timing != Timing || !Booted) {
    Timing = timing;
    SetSpeedPreset(timing);
    ApplyFreqPerFrame();
  }
  value = Variable("vokemu_typing");
  const bool natural = !Same(value, "positional");
  if (natural != NaturalTyping) {
    ClearKeyQueue();
    ClearTypedKeys();
    ReleaseAllKeys();
    NaturalTyping = natural;
  }
  const char* pads[4] = {"vokemu_pad_b", "vokemu_pad_a", "vokemu_pad_y", "vokemu_pad_x"};
  for (int i = 0; i < 4; ++i)
    if (const uint8_t vk = VirtualKeyOfPadKeyName(Variable(pads[i]))) PadKeys[i] = vk;
  return romChanged;
}

void StartMachine() {
  ResetMachine();
  if (RomVariant != 1 && RomImage(RomVariant)) CopyRom(RomVariant);
  // The ROM's start-up, at once and unheard, as every front end starts it.
  const uint8_t waits = RamWaitsOn;
  RamWaitsOn = 0;
  RunCycles(RomStartCycles);
  RamWaitsOn = waits;
  PendingKeys.clear();
  ClearKeyQueue();
  ClearTypedKeys();
  ReleaseAllKeys();
  ClearSpeakerEvents();
  StartAudioRenderer(Renderer, SampleRate, EmulatedCycles(), SpeakerOutput());
  LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);
  Booted = true;
}

// The character a key gave, as Windows-1251; 0 for none or one the Lvov lacks.
uint8_t Cp1251OfCharacter(uint32_t c) {
  if (c < 0x20 || c == 0x7F) return 0;
  const int ch = Cp1251FromUnicode(static_cast<char32_t>(c));
  return ch > 0 ? static_cast<uint8_t>(ch) : 0;
}

// The keyboard's keys come with their characters, for the frame driver's
// natural typing (a key that gives a character types that character; others,
// and every key while a game reads the keyboard, go by position); in the
// positional mode the driver takes every key by its place. The front end calls
// this while it polls input, so the keys join the next frame's inputs.
void KeyboardEvent(bool down, unsigned keycode, uint32_t character, uint16_t) {
  const uint8_t vk = VirtualKeyOfRetroKey(keycode);
  if (!vk) return;  // a character with no key event of its own comes with its key
  PendingKeys.push_back({vk, down, true, down ? Cp1251OfCharacter(character) : uint8_t{0}});
}

// The pad: the cross is the cursor keys, B A Y X the keys chosen in the options.
void PollPad() {
  struct Button {
    unsigned id;
    uint8_t vk;
  };
  const Button buttons[] = {
      {RETRO_DEVICE_ID_JOYPAD_UP, 0x26},    {RETRO_DEVICE_ID_JOYPAD_DOWN, 0x28},
      {RETRO_DEVICE_ID_JOYPAD_LEFT, 0x25},  {RETRO_DEVICE_ID_JOYPAD_RIGHT, 0x27},
      {RETRO_DEVICE_ID_JOYPAD_B, PadKeys[0]}, {RETRO_DEVICE_ID_JOYPAD_A, PadKeys[1]},
      {RETRO_DEVICE_ID_JOYPAD_Y, PadKeys[2]}, {RETRO_DEVICE_ID_JOYPAD_X, PadKeys[3]},
      {RETRO_DEVICE_ID_JOYPAD_START, 0x0D}, {RETRO_DEVICE_ID_JOYPAD_SELECT, 0x20},
  };
  for (const Button& b : buttons) {
    const bool down = InputState && InputState(0, RETRO_DEVICE_JOYPAD, 0, b.id) != 0;
    if (down == PadDown[b.id]) continue;
    PadDown[b.id] = down;
    PendingKeys.push_back({b.vk, down});
  }
}

void SendPicture() {
  UpdatePicture();
  // XRGB8888 words: the picture's R, G, B, 255 bytes with red and blue swapped.
  static uint32_t frame[ScreenWidth * ScreenHeight];
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) {
    const uint32_t c = ScreenBitmap[i];
    frame[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
  if (VideoRefresh) VideoRefresh(frame, ScreenWidth, ScreenHeight, ScreenWidth * sizeof(uint32_t));
}

// The frame's sound, as the frame driver rendered it, on both channels.
void SendSound(const int16_t* mono, size_t count) {
  Stereo.resize(count * 2);
  for (size_t i = 0; i < count; ++i) Stereo[2 * i] = Stereo[2 * i + 1] = mono[i];
  size_t done = 0;
  while (AudioBatch && done < count) {
    const size_t n = AudioBatch(Stereo.data() + 2 * done, count - done);
    if (n == 0) break;
    done += n;
  }
}

void SetMemoryMaps() {
  static retro_memory_descriptor descriptors[] = {
      // Main memory as the processor sees it with all RAM mapped; the ROM copy at C000.
      {RETRO_MEMDESC_SYSTEM_RAM, MainMemory, 0, 0x0000, 0, 0, 0xC000, "M"},
      {RETRO_MEMDESC_CONST, MainMemory, 0xC000, 0xC000, 0, 0, 0x4000, "M"},
      // The video memory in an address space of its own.
      {RETRO_MEMDESC_VIDEO_RAM, VideoMemory, 0, 0x0000, 0, 0, VideoMemorySize, "V"},
  };
  retro_memory_map map{descriptors, sizeof descriptors / sizeof descriptors[0]};
  Environment(RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &map);
}

}  // namespace

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t cb) {
  Environment = cb;
  bool noGame = true;
  cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  static std::string padChoices;
  if (padChoices.empty()) {
    for (int i = 0; i < PadKeyNameCount; ++i) padChoices += std::string(i ? "|" : "") + PadKeyNames[i].Name;
  }
  static const std::string padB = "Pad B; " + padChoices;
  static const std::string padA = "Pad A; enter|" + padChoices;
  static const std::string padY = "Pad Y; esc|" + padChoices;
  static const std::string padX = "Pad X; space|" + padChoices;
  static const retro_variable variables[] = {
      {"vokemu_rom", "ROM (restarts the machine); v1|v2|v3"},
      {"vokemu_timing", "Timing; default|real speed|real machine"},
      {"vokemu_typing", "Keyboard; natural|positional"},
      {"vokemu_pad_b", padB.c_str()},
      {"vokemu_pad_a", padA.c_str()},
      {"vokemu_pad_y", padY.c_str()},
      {"vokemu_pad_x", padX.c_str()},
      {nullptr, nullptr},
  };
  cb(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(variables));
  retro_log_callback logging{};
  if (cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging)) LogPrintf = logging.log;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { VideoRefresh = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t cb) { AudioSample = cb; }
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { AudioBatch = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { InputPoll = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { InputState = cb; }

RETRO_API void retro_init() {
  TakeFrontEndLanguage();
  CoreHooks = CoreHookTable{};
  CoreHooks.ShowMessage = ShowMessage;
  // The machine's own files (BLOAD/BSAVE, logs) go into the front end's save
  // folder; without one, the program folder's rules apply.
  const char* saves = nullptr;
  if (Environment && Environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &saves) && saves && *saves)
    ::setenv("VOKEMU_HOME", (std::string(saves) + "/vokemu").c_str(), 0);
  InitProgramFolder(false);
  if (!RomsEmbedded) {
    std::vector<std::string> folders;
    const char* system = nullptr;
    if (Environment && Environment(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &system) && system && *system) {
      folders.push_back(std::string(system) + "/vokemu/");
      folders.push_back(std::string(system) + "/");
    }
    for (const std::string& f : RomFolders()) folders.push_back(f);
    RomSearchFolders = folders;
    std::string error;
    if (!LoadRomImages(folders, error)) Log(RETRO_LOG_ERROR, "vokemu: %s\n", error.c_str());
  }
  SetDefaultKeyTables();
  InstallFileTraps();
  BuildColourTable();
  RunMode = 1;
  Booted = false;
}

RETRO_API void retro_deinit() {
  ClearKeyQueue();
  ReleaseAllKeys();
  Booted = false;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  std::memset(info, 0, sizeof *info);
  info->library_name = "vokemu";
  info->library_version = VOKEMU_VERSION;
  info->valid_extensions = "lvt|sav|voklve|wav";
  info->need_fullpath = true;  // the loaders and the deck read the file themselves
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof *info);
  info->geometry.base_width = ScreenWidth;
  info->geometry.base_height = ScreenHeight;
  info->geometry.max_width = ScreenWidth;
  info->geometry.max_height = ScreenHeight;
  // The square picture filled a television's 4:3 screen.
  info->geometry.aspect_ratio = 4.0f / 3.0f;
  info->timing.fps = MachineCyclesPerSecond() / CyclesPerFrame;
  info->timing.sample_rate = SampleRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset() {
  if (RomImage(1)) StartMachine();
}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  TakeFrontEndLanguage();  // the user may have changed it since the start
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!Environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    ShowMessage(Text1251(TextId::LibretroNoXrgb), MessageKind::Error);
    return false;
  }
  if (!RomImage(1)) {
    // Nothing starts without the ROM: no machine is run, the content is refused.
    std::string folder = RomSearchFolders.empty() ? std::string() : RomSearchFolders.front();
    ShowMessage(Text1251(TextId::LibretroRomMissing, {RomFileName(1), folder}), MessageKind::Error);
    return false;
  }
  static const retro_input_descriptor descriptors[] = {
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Cursor up"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Cursor down"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Cursor left"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Cursor right"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Key of option Pad B"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Key of option Pad A"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Key of option Pad Y"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Key of option Pad X"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Enter"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Space"},
      {0, 0, 0, 0, nullptr},
  };
  Environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(descriptors));
  retro_keyboard_callback keyboard{KeyboardEvent};
  Environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  ReadOptions();
  StartMachine();
  SetMemoryMaps();
  if (!game || !game->path || !*game->path) return true;  // BASIC, as after power-on

  const std::string path = game->path;
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  try {
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".wav") == 0) {
      // A cassette recording: into the deck, played when the ROM reads the tape.
      std::string error;
      if (!TapeInsertFile(path, error)) {
        ShowMessage(Cp1251FromUtf8(error), MessageKind::Error);
        return false;
      }
      TapeSetAutomatic(true);
      return true;
    }
    if (!LoadFromFile(path)) {
      ShowMessage(Cp1251FromUtf8(Text(TextId::LoadFailed, {path, LoadRefusalReason(path).Render()})),
                  MessageKind::Error);
      return false;
    }
  } catch (const std::exception& e) {
    ShowMessage(Cp1251FromUtf8(e.what()), MessageKind::Error);
    return false;
  }
  // A snapshot brings its own timing; the option in force still decides.
  SetSpeedPreset(Timing);
  ApplyFreqPerFrame();
  ClearSpeakerEvents();
  StartAudioRenderer(Renderer, SampleRate, EmulatedCycles(), SpeakerOutput());
  LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
  TapeEject();
  ClearKeyQueue();
  ReleaseAllKeys();
}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_PAL; }

RETRO_API void retro_run() {
  if (!Booted) return;  // no content was loaded: nothing to run
  bool updated = false;
  if (Environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) {
    if (ReadOptions()) StartMachine();
    retro_system_av_info av;
    retro_get_system_av_info(&av);
    Environment(RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO, &av);
  }
  if (InputPoll) InputPoll();
  PollPad();
  // One frame as every front end runs it: keys, budget, tape, picture, messages.
  FrameInputs inputs;
  inputs.Keys = PendingKeys.data();
  inputs.KeyCount = PendingKeys.size();
  inputs.DrawPicture = true;
  inputs.Sound = &Renderer;
  FrameOutputs outputs;
  try {
    StepFrame(inputs, outputs);
  } catch (const std::exception& e) {
    ShowMessage(Cp1251FromUtf8(e.what()), MessageKind::Error);
  }
  PendingKeys.clear();
  SendPicture();
  SendSound(outputs.Samples, outputs.SampleCount);
}

// A serialised state: a mark, the machine state's length, the sound renderer
// (so the samples after a restore are the same too), the machine state, and
// zeros up to a size that stays the same for the whole session, as rewind and
// netplay need: room for the largest paste a state can carry.
namespace {
constexpr char SerialMark[4] = {'V', 'L', 'R', '1'};
constexpr size_t SerialHead = sizeof SerialMark + sizeof(uint32_t) + sizeof(AudioRenderer);
size_t SerialSize = 0;
}  // namespace

RETRO_API size_t retro_serialize_size() {
  if (SerialSize == 0) SerialSize = SerialHead + MachineStateSize() + 2 * PasteMaxLength + 65536;
  return SerialSize;
}

RETRO_API bool retro_serialize(void* data, size_t size) {
  auto* out = static_cast<uint8_t*>(data);
  if (size < SerialHead) return false;
  const size_t written = SaveMachineState(out + SerialHead, size - SerialHead);
  if (written == 0) return false;
  const uint32_t length = static_cast<uint32_t>(written);
  std::memcpy(out, SerialMark, sizeof SerialMark);
  std::memcpy(out + sizeof SerialMark, &length, sizeof length);
  std::memcpy(out + sizeof SerialMark + sizeof length, &Renderer, sizeof Renderer);
  std::memset(out + SerialHead + written, 0, size - SerialHead - written);
  return true;
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  const auto* in = static_cast<const uint8_t*>(data);
  uint32_t length = 0;
  if (size < SerialHead || std::memcmp(in, SerialMark, sizeof SerialMark) != 0) {
    Log(RETRO_LOG_WARN, "vokemu: %s\n", Text(TextId::LibretroNotAState).c_str());
    return false;
  }
  std::memcpy(&length, in + sizeof SerialMark, sizeof length);
  std::string why;
  if (length > size - SerialHead || !LoadMachineState(in + SerialHead, length, why)) {
    Log(RETRO_LOG_WARN, "vokemu: %s\n",
        Text(TextId::LibretroStateNotRestored, {why.empty() ? Text(TextId::LibretroStateCut) : why})
            .c_str());
    return false;
  }
  std::memcpy(&Renderer, in + sizeof SerialMark + sizeof length, sizeof Renderer);
  LastPalette = static_cast<uint8_t>(~Ports[PalettePort]);
  return true;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API void* retro_get_memory_data(unsigned id) {
  if (id == RETRO_MEMORY_SYSTEM_RAM) return MainMemory;
  if (id == RETRO_MEMORY_VIDEO_RAM) return VideoMemory;
  return nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned id) {
  if (id == RETRO_MEMORY_SYSTEM_RAM) return 0xC000;
  if (id == RETRO_MEMORY_VIDEO_RAM) return VideoMemorySize;
  return 0;
}
