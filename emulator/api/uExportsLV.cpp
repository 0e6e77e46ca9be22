// The exports over the Qt-free modules that take or give texts: the string
// utilities, both copies of the file and log module, the snapshot writer, the
// register window's info line, and the direct access to memory, screen and
// paste. Input/output failures are reported in the window's message box, as
// for the window's own commands, and never reach the host as exceptions.
#include "vokemu.h"

#include <cstring>

#include "core/uI8080.h"
#include "files/uSaveToFile.h"
#include "files/uVOKCharStringLV.h"
#include "files/uVOKFiles.h"
#include "files/uVOKFilesLV.h"
#include "input/uPaste.h"
#include "ui/uMainFormEmu.h"
#include "ui/uToolWindows.h"
#include "uExportsSecondCopy.h"
#include "uTextResult.h"
#include "video/uScreen.h"

namespace {
template <class F>
void Reported(F&& f) {
  WithErrorReport(std::forward<F>(f));
}

void DeliverReported(TextResult& slot, char** out, std::string (*make)(const std::string&),
                     const char* arg) {
  std::string text;
  Reported([&] { text = make(TextArg(arg)); });
  slot.Deliver(text, out);
}
}  // namespace

// ---- the file module, once per copy: the same wrappers over either namespace
#define VOKEMU_FILE_MODULE_EXPORTS(M)                                                       \
  void GetDateTime(uint16_t* hour, uint16_t* minute, uint16_t* second,                    \
                   uint16_t* millisecond) {                                                 \
    uint16_t h = 0, m = 0, s = 0, ms = 0;                                                   \
    M::GetDateTime(h, m, s, ms);                                                            \
    if (hour) *hour = h;                                                                    \
    if (minute) *minute = m;                                                                \
    if (second) *second = s;                                                                \
    if (millisecond) *millisecond = ms;                                                     \
  }                                                                                         \
  void GetTimeStr(char** result) {                                                          \
    static TextResult slot;                                                                 \
    slot.Deliver(M::GetTimeStr(), result);                                                  \
  }                                                                                         \
  void WriteS(const char* name, const char* text) {                                         \
    Reported([&] { M::WriteS(TextArg(name), TextArg(text)); });                             \
  }                                                                                         \
  void LoadStringFromFile(const char* name, char** result) {                                \
    static TextResult slot;                                                                 \
    DeliverReported(slot, result, M::LoadStringFromFile, name);                             \
  }                                                                                         \
  void SaveStringToFile(const char* name, const char* text) {                               \
    Reported([&] { M::SaveStringToFile(TextArg(name), TextArg(text)); });                   \
  }                                                                                         \
  void SetReportFileName(const char* name) { M::SetReportFileName(TextArg(name)); }         \
  void Report(const char* text) {                                                           \
    Reported([&] { M::Report(TextArg(text)); });                                            \
  }                                                                                         \
  uint8_t HourlyReport(const char* text) {                                                  \
    bool reported = false;                                                                  \
    Reported([&] { reported = M::HourlyReport(TextArg(text)); });                           \
    return reported ? 1 : 0;                                                                \
  }                                                                                         \
  uint8_t MinutlyReport(const char* text) {                                                 \
    bool reported = false;                                                                  \
    Reported([&] { reported = M::MinutlyReport(TextArg(text)); });                          \
    return reported ? 1 : 0;                                                                \
  }                                                                                         \
  void SetLogFileName(const char* name) { M::SetLogFileName(TextArg(name)); }               \
  void Log(const char* text) {                                                              \
    Reported([&] { M::Log(TextArg(text)); });                                               \
  }                                                                                         \
  void ZERKALKA(const char* text, char** result) {                                          \
    static TextResult slot;                                                                 \
    slot.Deliver(M::ZERKALKA(TextArg(text)), result);                                       \
  }

extern "C" {
VOKEMU_FILE_MODULE_EXPORTS(uVOKFiles)

void ReadS(const char* name, char** result) {
  static TextResult slot;
  DeliverReported(slot, result, uVOKFiles::ReadS, name);
}
}

namespace SecondCopy {
VOKEMU_FILE_MODULE_EXPORTS(uVOKFilesLV)
}  // namespace SecondCopy

#undef VOKEMU_FILE_MODULE_EXPORTS

// ---- string utilities
#define VOKEMU_TEXT1(NAME)                          \
  void NAME(const char* s, char** result) {         \
    static TextResult slot;                         \
    slot.Deliver(::NAME(TextArg(s)), result);       \
  }

extern "C" {
uint8_t UpCase_(uint8_t c) { return static_cast<uint8_t>(UpCase_(static_cast<char>(c))); }
uint8_t DownCase_(uint8_t c) { return static_cast<uint8_t>(DownCase_(static_cast<char>(c))); }
VOKEMU_TEXT1(StrUpCase)
VOKEMU_TEXT1(StrDownCase)
VOKEMU_TEXT1(StrFirstUpCase)
VOKEMU_TEXT1(StrDelBeginSpace)
VOKEMU_TEXT1(StrDelEndSpace)
VOKEMU_TEXT1(StrDelSpace)
VOKEMU_TEXT1(StrDelALLSpace)
VOKEMU_TEXT1(AnsiToAsc)

void StrDelRemark(const char* marker, const char* s, char** result) {
  static TextResult slot;
  slot.Deliver(StrDelRemark(TextArg(marker), TextArg(s)), result);
}
void StrDELStr(const char* part, const char* s, uint8_t exactCase, char** result) {
  static TextResult slot;
  slot.Deliver(StrDELStr(TextArg(part), TextArg(s), exactCase), result);
}
void StrDElALLStr(const char* part, const char* s, uint8_t exactCase, char** result) {
  static TextResult slot;
  slot.Deliver(StrDElALLStr(TextArg(part), TextArg(s), exactCase), result);
}
void StrReplace(const char* oldPart, const char* newPart, const char* s, char** result) {
  static TextResult slot;
  slot.Deliver(StrReplace(TextArg(oldPart), TextArg(newPart), TextArg(s)), result);
}
void StrReplaceALL(const char* oldPart, const char* newPart, const char* s, char** result) {
  static TextResult slot;
  slot.Deliver(StrReplaceALL(TextArg(oldPart), TextArg(newPart), TextArg(s)), result);
}
void EnlargeStrInEnd(const char* filler, const char* s, uint32_t length, char** result) {
  static TextResult slot;
  slot.Deliver(EnlargeStrInEnd(TextArg(filler), TextArg(s), length), result);
}
void EnlargeStrInBegin(const char* filler, const char* s, uint32_t length, char** result) {
  static TextResult slot;
  slot.Deliver(EnlargeStrInBegin(TextArg(filler), TextArg(s), length), result);
}
void StrToCener(const char* s, uint32_t width, char** result) {
  static TextResult slot;
  slot.Deliver(StrToCener(TextArg(s), width), result);
}

// ---- snapshot writer, register window text
void SaveToFile_(const char* path, uint8_t kind, uint8_t variant) {
  Reported([&] { SaveToFile_(TextArg(path), kind, variant); });
}

void GetInfo(char** result) {
  static TextResult slot;
  slot.Deliver(RegViewInfo, result);
}

// ---- direct access for hosts
void GetMainMemoryBlock(uint16_t address, uint8_t* buffer, uint32_t length) {
  if (!buffer) return;
  for (uint32_t i = 0; i < length; ++i)
    buffer[i] = MainMemory[static_cast<uint16_t>(address + i)];
}
void SetMainMemoryBlock(uint16_t address, const uint8_t* buffer, uint32_t length) {
  if (!buffer) return;
  for (uint32_t i = 0; i < length; ++i)
    MainMemory[static_cast<uint16_t>(address + i)] = buffer[i];
}
void GetVideoMemoryBlock(uint16_t offset, uint8_t* buffer, uint32_t length) {
  if (!buffer) return;
  for (uint32_t i = 0; i < length; ++i) buffer[i] = VideoMemory[(offset + i) % VideoMemorySize];
}
void SetVideoMemoryBlock(uint16_t offset, const uint8_t* buffer, uint32_t length) {
  if (!buffer) return;
  for (uint32_t i = 0; i < length; ++i) VideoMemory[(offset + i) % VideoMemorySize] = buffer[i];
}
void GetScreenBitmap(uint32_t* pixels) {
  if (!pixels) return;
  UpdatePicture();
  std::memcpy(pixels, ScreenBitmap, sizeof ScreenBitmap);
}
void PasteString(const char* text, uint8_t variant) {
  // Host texts end lines with LF or CR LF; the paste types CR as Enter.
  const std::string in = TextArg(text);
  std::string typed;
  typed.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\n') {
      if (i == 0 || in[i - 1] != '\r') typed.push_back('\r');
      continue;
    }
    typed.push_back(in[i]);
  }
  Reported([&] { InPauseBracket([&] { PasteText(typed, variant); }); });
}
}
