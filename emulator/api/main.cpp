// The program vokemu. Everything up to the window (options, --help, --version,
// --headless) runs here without Qt; only the window loads the emulator library,
// and with it Qt, so a headless run starts in milliseconds.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "uHeadless.h"

namespace {
// Beside the program first (a build folder, a portable copy), then by its name
// through the system's library path (an installed copy). The executable's
// run path is not enough: under the sanitizers dlopen is called from their
// runtime, whose run path does not name the program's folder.
void* OpenWindowLibrary() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + VOKEMU_WINDOW_LIBRARY;
    if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
  }
  return dlopen(VOKEMU_WINDOW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
}
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  ProgramOptions options;
  const int status = StartWithoutWindow(args, options);
  if (status >= 0) return status;

  void* library = OpenWindowLibrary();
  if (!library) {
    std::fprintf(stderr, "vokemu: the window cannot start: %s\n", dlerror());
    return 1;
  }
  auto* start = reinterpret_cast<int32_t (*)()>(dlsym(library, "StartEmulator"));
  if (!start) {
    std::fprintf(stderr, "vokemu: the window cannot start: %s\n", dlerror());
    return 1;
  }
  return start();
}
