// The program vokemu. Everything up to the window (options, --help, --version,
// --headless) runs here without Qt; only the window loads the emulator library,
// and with it Qt, so a headless run starts in milliseconds.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "uHeadless.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  ProgramOptions options;
  const int status = StartWithoutWindow(args, options);
  if (status >= 0) return status;

  void* library = dlopen(VOKEMU_WINDOW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "vokemu: the window cannot start: %s\n", dlerror());
    return 1;
  }
  auto* start = reinterpret_cast<void (*)()>(dlsym(library, "StartEmulator"));
  if (!start) {
    std::fprintf(stderr, "vokemu: the window cannot start: %s\n", dlerror());
    return 1;
  }
  start();  // ends the process itself when the start fails
  return 0;
}
