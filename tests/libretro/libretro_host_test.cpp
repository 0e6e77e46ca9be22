// The libretro core as a front end drives it: loaded with dlopen, given the
// callbacks, content and input, its frames taken back. Its pictures equal the
// headless runner's, a restored state replays exactly, keys and the pad reach
// the machine.
#include <dlfcn.h>
#include <libretro.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/uBIOS.h"
#include "files/uRomFiles.h"
#include "video/uPng.h"
#include "video/uScreen.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

struct Core {
  void* handle = nullptr;
  template <typename F>
  F Get(const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
  }
};

// What the front end holds: the last picture, the sound so far, the pad and keys.
std::vector<uint32_t> Picture;
std::vector<int16_t> Sound;
std::map<unsigned, bool> PadButtons;
retro_keyboard_event_t Keyboard = nullptr;
std::vector<retro_memory_descriptor> MemoryMap;  // as the core described it
std::map<std::string, std::string> Options;
std::vector<std::string> Messages;  // shown on screen, in order
int FrontEndLanguage = -1;          // RETRO_LANGUAGE_*; -1: the front end does not say
std::string SystemFolder;           // empty: the front end has none

bool Environment(unsigned cmd, void* data) {
  switch (cmd) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      Keyboard = static_cast<retro_keyboard_callback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS:
    {
      const auto* map = static_cast<const retro_memory_map*>(data);
      MemoryMap.assign(map->descriptors, map->descriptors + map->num_descriptors);
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* v = static_cast<retro_variable*>(data);
      auto found = Options.find(v->key);
      v->value = found == Options.end() ? nullptr : found->second.c_str();
      return found != Options.end();
    }
    case RETRO_ENVIRONMENT_SET_MESSAGE:
      Messages.push_back(static_cast<const retro_message*>(data)->msg);
      return true;
    case RETRO_ENVIRONMENT_GET_LANGUAGE:
      if (FrontEndLanguage < 0) return false;
      *static_cast<unsigned*>(data) = static_cast<unsigned>(FrontEndLanguage);
      return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
      if (SystemFolder.empty()) return false;
      *static_cast<const char**>(data) = SystemFolder.c_str();
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(data) = false;
      return true;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_VARIABLES:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_SYSTEM_AV_INFO:
      return true;
    default:
      return false;
  }
}

void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
  ASSERT_EQ(width, 256u);
  ASSERT_EQ(height, 256u);
  Picture.resize(width * height);
  for (unsigned y = 0; y < height; ++y)
    std::memcpy(&Picture[y * width], static_cast<const uint8_t*>(data) + y * pitch, width * 4);
}
void AudioSample(int16_t, int16_t) {}
size_t AudioBatch(const int16_t* data, size_t frames) {
  Sound.insert(Sound.end(), data, data + 2 * frames);
  return frames;
}
void InputPoll() {}
int16_t InputState(unsigned port, unsigned device, unsigned, unsigned id) {
  return port == 0 && device == RETRO_DEVICE_JOYPAD && PadButtons[id] ? 1 : 0;
}

class LibretroCore : public ::testing::Test {
 protected:
  void SetUp() override {
    VOK_SKIP_WITHOUT_ROM();
    Open();
  }
  void Open() {
    Messages.clear();
    core.handle = dlopen(VOKEMU_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(core.handle, nullptr) << dlerror();
    core.Get<void (*)(retro_environment_t)>("retro_set_environment")(Environment);
    core.Get<void (*)(retro_video_refresh_t)>("retro_set_video_refresh")(Video);
    core.Get<void (*)(retro_audio_sample_t)>("retro_set_audio_sample")(AudioSample);
    core.Get<void (*)(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(AudioBatch);
    core.Get<void (*)(retro_input_poll_t)>("retro_set_input_poll")(InputPoll);
    core.Get<void (*)(retro_input_state_t)>("retro_set_input_state")(InputState);
    core.Get<void (*)()>("retro_init")();
    run = core.Get<void (*)()>("retro_run");
  }
  void TearDown() override {
    if (!core.handle) return;
    core.Get<void (*)()>("retro_unload_game")();
    core.Get<void (*)()>("retro_deinit")();
    dlclose(core.handle);
  }
  bool Load(const std::string& path) {
    retro_game_info game{};
    game.path = path.empty() ? nullptr : path.c_str();
    return core.Get<bool (*)(const retro_game_info*)>("retro_load_game")(path.empty() ? nullptr : &game);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) run();
  }
  // The picture as the headless runner's screenshot has it.
  std::string PicturePng() const {
    std::vector<uint32_t> rgbx(Picture.size());
    for (size_t i = 0; i < Picture.size(); ++i) {
      const uint32_t c = Picture[i];
      rgbx[i] = OpaquePixel | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    return EncodeScreenPng(rgbx.data());
  }
  uint8_t* SystemRam() {
    return static_cast<uint8_t*>(
        core.Get<void* (*)(unsigned)>("retro_get_memory_data")(RETRO_MEMORY_SYSTEM_RAM));
  }
  void Key(unsigned keycode, uint32_t character, int heldFrames = 3) {
    Keyboard(true, keycode, character, 0);
    Frames(heldFrames);
    Keyboard(false, keycode, character, 0);
    Frames(3);
  }

  Core core;
  void (*run)() = nullptr;
};

std::string HeadlessScreenshot(const std::string& file, int frames, const TempDir& dir) {
  const std::string png = dir / "headless.png";
  const std::string command = std::string("QT_QPA_PLATFORM=offscreen VOKEMU_HOME='") + dir.path() +
                              "' '" VOKEMU_PROGRAM "' --headless --frames " + std::to_string(frames) +
                              " --screenshot '" + png + "' '" + file + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return ReadBytes(png);
}

TEST_F(LibretroCore, DescribesItselfAsAFrontEndNeedsIt) {
  retro_system_info info{};
  core.Get<void (*)(retro_system_info*)>("retro_get_system_info")(&info);
  EXPECT_STREQ(info.library_name, "vokemu");
  EXPECT_STREQ(info.valid_extensions, "lvt|sav|voklve|wav");
  EXPECT_TRUE(info.need_fullpath);
  ASSERT_TRUE(Load(""));  // no content: BASIC as after power-on
  retro_system_av_info av{};
  core.Get<void (*)(retro_system_av_info*)>("retro_get_system_av_info")(&av);
  EXPECT_EQ(av.geometry.base_width, 256u);
  EXPECT_EQ(av.geometry.base_height, 256u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
  EXPECT_NEAR(av.timing.fps, 50.0, 0.01);
  EXPECT_EQ(av.timing.sample_rate, 48000.0);
  ASSERT_EQ(MemoryMap.size(), 3u);
  EXPECT_EQ(MemoryMap[0].flags, static_cast<uint64_t>(RETRO_MEMDESC_SYSTEM_RAM));
  EXPECT_EQ(MemoryMap[0].len, 0xC000u);
  EXPECT_EQ(MemoryMap[2].flags, static_cast<uint64_t>(RETRO_MEMDESC_VIDEO_RAM));
  EXPECT_EQ(MemoryMap[2].len, 0x4000u);
  Frames(50);
  // A second of sound: 48,000 stereo samples, give or take the last frame's rounding.
  EXPECT_NEAR(static_cast<double>(Sound.size()) / 2, 48000, 960);
}

TEST_F(LibretroCore, FramesOfASharedProgramEqualTheHeadlessRunners) {
  VOK_SKIP_WITHOUT_SHARED();
  TempDir dir;
  for (const char* name : {"xdev-demolvov.lvt", "aerocobra.sav"}) {
    SCOPED_TRACE(name);
    const std::string file = SharedPath(std::string("software/") + name);
    ASSERT_TRUE(Load(file));
    Frames(120);
    EXPECT_EQ(PicturePng(), HeadlessScreenshot(file, 120, dir));
    core.Get<void (*)()>("retro_unload_game")();
  }
}

TEST_F(LibretroCore, ARestoredStateReplaysFramesAndSoundExactly) {
  VOK_SKIP_WITHOUT_SHARED();
  ASSERT_TRUE(Load(SharedPath("software/aerocobra.sav")));
  // Into the game: the space bar twice, as a player starts it.
  Frames(20);
  PadButtons[RETRO_DEVICE_ID_JOYPAD_SELECT] = true;
  Frames(3);
  PadButtons[RETRO_DEVICE_ID_JOYPAD_SELECT] = false;
  Frames(30);
  const size_t size = core.Get<size_t (*)()>("retro_serialize_size")();
  ASSERT_GT(size, 65536u);
  std::vector<uint8_t> state(size);
  ASSERT_TRUE(core.Get<bool (*)(void*, size_t)>("retro_serialize")(state.data(), size));

  // The run on, with the pad held for part of it, twice: from the state and after it.
  const auto runOn = [&] {
    std::vector<std::vector<uint32_t>> pictures;
    Sound.clear();
    for (int frame = 0; frame < 60; ++frame) {
      PadButtons[RETRO_DEVICE_ID_JOYPAD_LEFT] = frame >= 10 && frame < 30;
      run();
      pictures.push_back(Picture);
    }
    PadButtons[RETRO_DEVICE_ID_JOYPAD_LEFT] = false;
    return std::make_pair(pictures, Sound);
  };
  const auto first = runOn();
  ASSERT_TRUE(core.Get<bool (*)(const void*, size_t)>("retro_unserialize")(state.data(), size));
  const auto second = runOn();
  ASSERT_EQ(first.first.size(), second.first.size());
  for (size_t i = 0; i < first.first.size(); ++i) EXPECT_EQ(first.first[i], second.first[i]) << "frame " << i;
  EXPECT_EQ(first.second, second.second);

  // What is not a state of the core is refused and changes nothing.
  std::vector<uint8_t> junk(size, 0x5A);
  EXPECT_FALSE(core.Get<bool (*)(const void*, size_t)>("retro_unserialize")(junk.data(), size));
  EXPECT_FALSE(core.Get<bool (*)(const void*, size_t)>("retro_unserialize")(state.data(), 100));
}

TEST_F(LibretroCore, NaturalTypingTypesTheCharactersTheKeysGive) {
  Options["vokemu_typing"] = "natural";
  ASSERT_TRUE(Load(""));
  Frames(10);
  // On a US layout '"' is Shift and the quote key, '(' Shift and 9: the
  // characters reach BASIC as typed, whatever key the Lvov has them on.
  struct Typed {
    unsigned key;
    char c;
  };
  std::vector<Typed> keys;
  for (char c : std::string("POKE 36864,ASC(\"J\")")) {
    unsigned key = RETROK_UNKNOWN;
    if (c >= 'A' && c <= 'Z') key = RETROK_a + (c - 'A');
    if (c >= '0' && c <= '9') key = RETROK_0 + (c - '0');
    if (c == ' ') key = RETROK_SPACE;
    if (c == ',') key = RETROK_COMMA;
    if (c == '(') key = RETROK_9;
    if (c == ')') key = RETROK_0;
    if (c == '"') key = RETROK_QUOTE;
    keys.push_back({key, c});
  }
  for (const Typed& t : keys) Key(t.key, static_cast<uint32_t>(t.c));
  Key(RETROK_RETURN, '\r');
  Frames(40);
  EXPECT_EQ(SystemRam()[0x9000], 'J');
  Options.erase("vokemu_typing");
}

TEST_F(LibretroCore, TheKeyboardTypesIntoBasicAndThePadPressesKeys) {
  Options["vokemu_typing"] = "positional";
  ASSERT_TRUE(Load(""));
  Frames(10);
  ASSERT_NE(Keyboard, nullptr);
  // POKE 36864,42 typed key by key, then Enter: the byte lands in RAM.
  for (char c : std::string("POKE 36864,42")) {
    if (c == ' ')
      Key(RETROK_SPACE, ' ');
    else if (c == ',')
      Key(RETROK_COMMA, ',');
    else if (c >= '0' && c <= '9')
      Key(RETROK_0 + (c - '0'), static_cast<uint32_t>(c));
    else
      Key(RETROK_a + (c - 'A'), static_cast<uint32_t>(c));
  }
  Key(RETROK_RETURN, '\r');
  Frames(25);
  EXPECT_EQ(SystemRam()[0x9000], 42);

  // The pad's Start is Enter: an empty line scrolls the screen.
  const std::vector<uint32_t> before = Picture;
  PadButtons[RETRO_DEVICE_ID_JOYPAD_START] = true;
  Frames(3);
  PadButtons[RETRO_DEVICE_ID_JOYPAD_START] = false;
  Frames(20);
  EXPECT_NE(Picture, before);
  Options.erase("vokemu_typing");
}

TEST_F(LibretroCore, ContentThatIsNoLvovFileIsRefusedInTheFrontEndsLanguage) {
  TempDir dir;
  WriteBytes(dir / "junk.lvt", "not a Lvov file at all");
  ::unsetenv("VOKEMU_LANGUAGE");  // which would outrank the front end's choice
  struct Case {
    int language;
    const char* says;
  };
  const Case cases[] = {
      {RETRO_LANGUAGE_UKRAINIAN, "Не вдалося завантажити"},
      {RETRO_LANGUAGE_RUSSIAN, "Не удалось загрузить"},
      {RETRO_LANGUAGE_GERMAN, "Cannot load"},  // a language without texts: English
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    FrontEndLanguage = c.language;
    Messages.clear();
    EXPECT_FALSE(Load(dir / "junk.lvt"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(c.says), std::string::npos) << Messages[0];
    EXPECT_NE(Messages[0].find("junk.lvt"), std::string::npos) << Messages[0];
  }
  FrontEndLanguage = -1;
  EXPECT_FALSE(Load(dir / "missing.lvt"));
}

// A build that reads the ROM images from files, run where none is found: the
// core refuses content and the start without content alike, saying which file
// is missing and where to put it, and runs nothing.
class LibretroCoreWithoutRom : public LibretroCore {
 protected:
  void SetUp() override {
    if (RomsEmbedded) GTEST_SKIP() << "the ROM images are compiled into this build";
    // Every folder the core searches, empty: the user's named one, the user's
    // data folder, the front end's system folder.
    ::setenv("VOKEMU_ROM_DIR", empty.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", empty.path().c_str(), 1);
    std::string error;
    if (LoadRomImages(RomFolders(), error)) GTEST_SKIP() << "a ROM image is installed where the core finds it";
    SystemFolder = empty.path();
    FrontEndLanguage = RETRO_LANGUAGE_UKRAINIAN;
    Open();
  }
  void TearDown() override {
    LibretroCore::TearDown();
    SystemFolder.clear();
    FrontEndLanguage = -1;
  }
  TempDir empty;
};

TEST_F(LibretroCoreWithoutRom, RefusesToStartAndSaysWhichFileIsMissing) {
  ::unsetenv("VOKEMU_LANGUAGE");
  TempDir dir;
  WriteBytes(dir / "game.lvt", "LVOV/2.0/");
  for (const std::string& content : {std::string(), dir / "game.lvt"}) {
    SCOPED_TRACE(content.empty() ? "no content" : content);
    Messages.clear();
    EXPECT_FALSE(Load(content));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("Львів не може запуститися"), std::string::npos) << Messages[0];
    EXPECT_NE(Messages[0].find("lvov-v1.rom"), std::string::npos) << Messages[0];
    EXPECT_NE(Messages[0].find(empty.path()), std::string::npos) << Messages[0];
  }
  // A front end that runs, resets or saves all the same gets nothing and no crash.
  Picture.clear();
  core.Get<void (*)()>("retro_reset")();
  Frames(3);
  EXPECT_TRUE(Picture.empty());
}

}  // namespace
