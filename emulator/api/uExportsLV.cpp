// The exports over the Qt-free modules that take or give texts: the string
// utilities, both copies of the file and log module, the snapshot writer, the
// register window's info line, and the direct access to memory, screen and
// paste. Input/output failures are reported as the window's own commands
// report them (the host's handler, the message box or standard error) and
// never reach the host as exceptions.
#include "vokemu.h"

#include <cstring>
#include <string>

#include "core/uHostBoundary.h"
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
// Every export below is a boundary: the thread check, then whatever the work
// throws is reported and the failure value returned.
#define Reported(...) HostCall(__func__, false, __VA_ARGS__)

// A text result: the empty text when the call is refused or fails.
template <class F>
void Deliver(const char* name, TextResult& slot, char** out, F&& make) {
  // A refused call leaves before make runs, so none of the work behind the export is started.
  if (!HostCallAllowed(name, false)) return TextResult::DeliverEmpty(out);
  std::string text;
  try {
    // The assignment happens only once make has returned. If it throws, text is still empty, and
    // that empty text is what the slot delivers below.
    text = make();
  } catch (...) {
    // The call has to stay inside the handler: std::current_exception gives the exception only
    // while it is being handled.
    ReportAtBoundary(name, std::current_exception());
  }
  // text ends with this function, while the slot is a static of the calling export and outlives
  // the call.
  slot.Deliver(text, out);
}

void DeliverReported(const char* name, TextResult& slot, char** out,
                     std::string (*make)(const std::string&), const char* arg) {
  // TextArg runs inside the lambda, so an exception thrown while the argument is converted is
  // caught by Deliver as well, not just one from make.
  Deliver(name, slot, out, [&] { return make(TextArg(arg)); });
}

// A length a host asks a text utility to build up to; past the bound it
// cannot be meant and is refused.
bool LengthAllowed(const char* name, uint32_t length) {
  // The bound is inclusive: a length equal to HostTextLimit passes, and one more is refused with a
  // message.
  if (length <= HostTextLimit) return true;
  HookShowMessage(std::string(name) + ": " + std::to_string(length) +
                      " characters are more than a text may hold (" +
                      std::to_string(HostTextLimit) + ")",
                  MessageKind::Error);
  return false;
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
    Deliver("GetTimeStr", slot, result, [] { return M::GetTimeStr(); });                    \
  }                                                                                         \
  void WriteS(const char* name, const char* text) {                                         \
    Reported([&] { M::WriteS(TextArg(name), TextArg(text)); });                             \
  }                                                                                         \
  void LoadStringFromFile(const char* name, char** result) {                                \
    static TextResult slot;                                                                 \
    DeliverReported("LoadStringFromFile", slot, result, M::LoadStringFromFile, name);                             \
  }                                                                                         \
  void SaveStringToFile(const char* name, const char* text) {                               \
    Reported([&] { M::SaveStringToFile(TextArg(name), TextArg(text)); });                   \
  }                                                                                         \
  void SetReportFileName(const char* name) {                                                \
    Reported([&] { M::SetReportFileName(TextArg(name)); });                                 \
  }                                                                                         \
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
  void SetLogFileName(const char* name) {                                                   \
    Reported([&] { M::SetLogFileName(TextArg(name)); });                                    \
  }                                                                                         \
  void Log(const char* text) {                                                              \
    Reported([&] { M::Log(TextArg(text)); });                                               \
  }                                                                                         \
  void ZERKALKA(const char* text, char** result) {                                          \
    static TextResult slot;                                                                 \
    Deliver("ZERKALKA", slot, result, [&] { return M::ZERKALKA(TextArg(text)); });          \
  }

extern "C" {
// Each expanded function that returns a text has its own static slot, so GetTimeStr and
// LoadStringFromFile do not share one. In HourlyReport and MinutlyReport the flag starts as false,
// so work that is refused or throws gives 0. GetDateTime fills locals first, which lets a host
// pass null for the parts it does not want.
VOKEMU_FILE_MODULE_EXPORTS(uVOKFiles)

void ReadS(const char* name, char** result) {
  // This export stands outside the macro, so the expansion for the second copy does not produce
  // one.
  static TextResult slot;
  DeliverReported("ReadS", slot, result, uVOKFiles::ReadS, name);
}
}

namespace SecondCopy {
// Functions of the same name with C linkage would be one function even in different namespaces, so
// this expansion stands outside extern "C". Both copies hand the same bare name, such as "WriteS",
// to HostCall or Deliver.
VOKEMU_FILE_MODULE_EXPORTS(uVOKFilesLV)
}  // namespace SecondCopy

#undef VOKEMU_FILE_MODULE_EXPORTS

// ---- string utilities
#define VOKEMU_TEXT1(NAME)                          \
  void NAME(const char* s, char** result) {         \
    static TextResult slot;                         \
    Deliver(#NAME, slot, result, [&] { return ::NAME(TextArg(s)); }); \
  }

extern "C" {
// Pure table lookups, safe on any thread.
uint8_t UpCase_(uint8_t c) { return static_cast<uint8_t>(UpCase_(static_cast<char>(c))); }
// The cast to char picks the overload that does the lookup; with the plain uint8_t this function
// would call itself without end. The cast back keeps a result above 127 in the range 128 to 255
// where char is signed.
uint8_t DownCase_(uint8_t c) { return static_cast<uint8_t>(DownCase_(static_cast<char>(c))); }
// The macro makes the export's name and the module's function from one word. Both are overloads of
// that name: the export takes two arguments, so the call with one string reaches the module's
// function.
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
  // __func__ is taken here, outside the lambda, where it is the export's name; inside the lambda
  // it would name the lambda's own call operator.
  Deliver(__func__, slot, result, [&] { return StrDelRemark(TextArg(marker), TextArg(s)); });
}
void StrDELStr(const char* part, const char* s, uint8_t exactCase, char** result) {
  static TextResult slot;
  Deliver(__func__, slot, result, [&] { return StrDELStr(TextArg(part), TextArg(s), exactCase); });
}
void StrDElALLStr(const char* part, const char* s, uint8_t exactCase, char** result) {
  static TextResult slot;
  Deliver(__func__, slot, result, [&] { return StrDElALLStr(TextArg(part), TextArg(s), exactCase); });
}
void StrReplace(const char* oldPart, const char* newPart, const char* s, char** result) {
  static TextResult slot;
  // All three texts have the same type, so a swapped order would still compile. The text to work
  // on comes last, after the part to find and its replacement.
  Deliver(__func__, slot, result, [&] { return StrReplace(TextArg(oldPart), TextArg(newPart), TextArg(s)); });
}
void StrReplaceALL(const char* oldPart, const char* newPart, const char* s, char** result) {
  static TextResult slot;
  Deliver(__func__, slot, result, [&] { return StrReplaceALL(TextArg(oldPart), TextArg(newPart), TextArg(s)); });
}
void EnlargeStrInEnd(const char* filler, const char* s, uint32_t length, char** result) {
  static TextResult slot;
  // Deliver makes this same check again, but it has to come first here too: LengthAllowed may show
  // a message, and a refused call should not get that far.
  if (!HostCallAllowed(__func__, false)) return TextResult::DeliverEmpty(result);
  // An excessive length is turned away before any text is built. The host then gets an empty text,
  // not one cut to the limit.
  if (!LengthAllowed(__func__, length)) return slot.Deliver({}, result);
  Deliver(__func__, slot, result, [&] { return EnlargeStrInEnd(TextArg(filler), TextArg(s), length); });
}
void EnlargeStrInBegin(const char* filler, const char* s, uint32_t length, char** result) {
  static TextResult slot;
  if (!HostCallAllowed(__func__, false)) return TextResult::DeliverEmpty(result);
  if (!LengthAllowed(__func__, length)) return slot.Deliver({}, result);
  Deliver(__func__, slot, result, [&] { return EnlargeStrInBegin(TextArg(filler), TextArg(s), length); });
}
void StrToCener(const char* s, uint32_t width, char** result) {
  static TextResult slot;
  if (!HostCallAllowed(__func__, false)) return TextResult::DeliverEmpty(result);
  // The width is what decides the size of the result, so it is held to the same limit as the
  // lengths above, however short s is.
  if (!LengthAllowed(__func__, width)) return slot.Deliver({}, result);
  Deliver(__func__, slot, result, [&] { return StrToCener(TextArg(s), width); });
}

// ---- snapshot writer, register window text
void SaveToFile_(const char* path, uint8_t kind, uint8_t variant) {
  // The string from TextArg picks the snapshot writer's overload. Passing path itself would match
  // this export again and recurse without end.
  Reported([&] { SaveToFile_(TextArg(path), kind, variant); });
}

void GetInfo(char** result) {
  static TextResult slot;
  // RegViewInfo is read inside the lambda, and so only after Deliver has accepted the call.
  Deliver(__func__, slot, result, [] { return RegViewInfo; });
}

// ---- direct access for hosts
void GetMainMemoryBlock(uint16_t address, uint8_t* buffer, uint32_t length) {
  if (!HostCallAllowed(__func__, false) || !buffer) return;
  // The cast wraps the address at 64 KB: address 0xFFFE with length 4 reads 0xFFFE, 0xFFFF, 0x0000
  // and 0x0001. The buffer must have room for length bytes, since its size cannot be checked here.
  for (uint32_t i = 0; i < length; ++i)
    buffer[i] = MainMemory[static_cast<uint16_t>(address + i)];
}
void SetMainMemoryBlock(uint16_t address, const uint8_t* buffer, uint32_t length) {
  if (!HostCallAllowed(__func__, false) || !buffer) return;
  // The address wraps as in the read above. With a length over 65,536 the later bytes overwrite
  // the earlier ones, so buffer[65536] replaces buffer[0] at the start address.
  for (uint32_t i = 0; i < length; ++i)
    MainMemory[static_cast<uint16_t>(address + i)] = buffer[i];
}
void GetVideoMemoryBlock(uint16_t offset, uint8_t* buffer, uint32_t length) {
  if (!HostCallAllowed(__func__, false) || !buffer) return;
  // The remainder is taken for each byte, so both an offset past the end and a block that runs
  // over it stay inside the array. Offset VideoMemorySize - 1 with length 2 reads the last byte,
  // then byte 0.
  for (uint32_t i = 0; i < length; ++i) buffer[i] = VideoMemory[(offset + i) % VideoMemorySize];
}
void SetVideoMemoryBlock(uint16_t offset, const uint8_t* buffer, uint32_t length) {
  if (!HostCallAllowed(__func__, false) || !buffer) return;
  // Only the video bytes change here. ScreenBitmap follows at the next UpdatePicture, which
  // GetScreenBitmap runs itself.
  for (uint32_t i = 0; i < length; ++i) VideoMemory[(offset + i) % VideoMemorySize] = buffer[i];
}
void GetScreenBitmap(uint32_t* pixels) {
  if (!HostCallAllowed(__func__, false) || !pixels) return;
  // Drawn first so that the copy shows the present video memory. Without it, a host that had just
  // called SetVideoMemoryBlock could receive the earlier picture.
  UpdatePicture();
  // The whole bitmap is copied and no length is passed, so pixels must have room for sizeof
  // ScreenBitmap bytes.
  std::memcpy(pixels, ScreenBitmap, sizeof ScreenBitmap);
}
void PasteString(const char* text, uint8_t variant) {
  if (!HostCallAllowed(__func__, true)) return;
  // Host texts end lines with LF or CR LF; the paste types CR as Enter.
  const std::string in = TextArg(text);
  // Each input character adds at most one to the result, so the input's size is enough and the
  // string does not grow again in the loop.
  std::string typed;
  typed.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\n') {
      // An LF after a CR is dropped because that CR has already been copied; any other LF becomes
      // a CR. "A\r\nB\nC" gives "A\rB\rC", and two LFs in a row give two CRs. The test for i == 0
      // comes first so that a leading LF does not look at the character before the text.
      if (i == 0 || in[i - 1] != '\r') typed.push_back('\r');
      continue;
    }
    typed.push_back(in[i]);
  }
  // The pause bracket sits inside HostCall, so what the bracket or the paste throws is handled at
  // the boundary. The paste receives the converted text, with no LF left in it.
  HostCall(__func__, true, [&] { InPauseBracket([&] { PasteText(typed, variant); }); });
}
}
