/*
 * Puts plain return values over the emulator's file routines, which report failures by throwing
 * IoError: here 0 is success and anything else an error number. A caller turns that number into a
 * message with IoFailure and passes it to Fail, whose result serves as the exit status.
 * ParseToolArguments comes before the rest, since it may change the language in which later
 * messages are written.
 */
#include "uToolFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <span>

#include "core/IoError.h"
#include "files/uCommandLine.h"
#include "io/uFileIo.h"

bool CanOpenForReadWrite(const std::string& path) {
  // Without O_CREAT a missing file is an error and is not created; a folder or a read-only file
  // fails as well.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int ReadFileHead(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                 bool& openFailed) {
  // The read fills memory that must already exist, so the vector starts at full size and is cut to
  // the bytes received at the end: with a limit of 100001, a 5000-byte file leaves 5000 bytes.
  bytes.assign(limit, 0);
  size_t got = 0;
  int openError = 0;
  openFailed = false;
  try {
    // A false result is taken as a failed opening, with its number in openError; an exception is a
    // later failure and leaves openFailed false. Both ways empty the vector.
    if (!ReadFilePrefix(path, bytes.data(), limit, got, nullptr, &openError)) {
      bytes.clear();
      openFailed = true;
      return openError;
    }
  } catch (const IoError& e) {
    bytes.clear();
    return e.errorNumber();
  }
  bytes.resize(got);
  return 0;
}

int WriteFileReplacing(const std::string& path, const void* data, size_t size) {
  try {
    ReplaceFile(path, data, size);
  } catch (const IoError& e) {
    return e.errorNumber();
  }
  return 0;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

std::string IoFailure(TextId what, const std::string& name, int error) {
  return Text(what, {name, std::to_string(error), SystemErrorText(error)});
}

int ParseToolArguments(int argc, char** argv, const char* program, const std::string& usage,
                       std::vector<std::string>& files, bool* force, bool* romNames) {
  enum { Help, Version, OriginalTexts, Force, NoRomNames };
  static constexpr CommandOption ForceOptions[] = {{"help", 'h', false, Help},
                                                   {"version", 'V', false, Version},
                                                   {"original-texts", 0, false, OriginalTexts},
                                                   {"force", 'f', false, Force}};
  static constexpr CommandOption ListerOptions[] = {{"help", 'h', false, Help},
                                                    {"version", 'V', false, Version},
                                                    {"original-texts", 0, false, OriginalTexts},
                                                    {"no-rom-names", 0, false, NoRomNames}};
  bool help = false, version = false;
  std::string error;
  // Skips the program name, so argc must be at least 1.
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto take = [&](int id, const std::string&, std::string&) {
    // Force and NoRomNames write through their pointers unchecked. That holds because each option
    // is offered only when its pointer was given.
    if (id == Force)
      *force = true;
    else if (id == NoRomNames)
      *romNames = false;
    else if (id == OriginalTexts) {
      // This option is in both tables, so romNames may be null here and has to be tested.
      SetTextLanguage(Language::Original);
      // The original program's output: its messages and its listing.
      if (romNames) *romNames = false;
    }
    else
      (id == Help ? help : version) = true;
    return true;
  };
  // NoRomNames must stay last in ListerOptions: without romNames only the first three entries are
  // passed, which makes --no-rom-names an unknown option.
  const std::span<const CommandOption> options = force ? std::span<const CommandOption>(ForceOptions)
                                                 : std::span<const CommandOption>(ListerOptions, romNames ? 4 : 3);
  // Help and version are only noted during parsing, so a usage error takes precedence over them.
  if (!ParseCommandLine(args, options, take, files, error)) {
    std::fputs(UsageErrorText(program, error).c_str(), stderr);
    return UsageErrorStatus;
  }
  if (help) {
    std::fputs(usage.c_str(), stdout);
    return 0;
  }
  if (version) {
    std::printf("%s %s\n", program, VOKEMU_VERSION);
    return 0;
  }
  // Zero already means a finished help or version request, so going on needs a value of its own.
  return -1;
}
