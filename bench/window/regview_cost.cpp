// vokregcost SECONDS [registers]: the window at rest in BASIC (run it under
// Xvfb), its frame timer running as always, with the Registers and flags window
// open or not; prints the CPU time of the process over SECONDS as a share of one
// core. Run both ways: the difference is what the registers window costs.
#include <sys/resource.h>

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "api/uMain.h"
#include "core/uRunCycles.h"
#include "ui/uDebugCommands.h"
#include "ui/uMainFormEmu.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uRegView.h"
#include "ui/uToolWindows.h"
#include "../../tests/ui/grab/uToolWindowStart.h"

namespace {
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vokregcost SECONDS [registers]\n");
    return 2;
  }
  const int seconds = std::atoi(argv[1]);
  const bool still = argc > 2 && std::strcmp(argv[2], "still") == 0;  // shown, never refreshed
  const bool registers = argc > 2 && (std::strcmp(argv[2], "registers") == 0 || still);
  char home[] = "/tmp/vokregcost-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("VOKEMU_HOME", home, 1);
  QApplication app(argc, argv);
  StartToolWindow();
  ResetAndStartRom();
  if (registers) SetRegisterAndFlagsView(1);
  if (still && RegViewForm) RegViewForm->TimerRegView.stop();
  QTest::qWait(2000);  // BASIC waits for a key
  const double before = CpuSeconds();
  QTest::qWait(seconds * 1000);
  const double used = CpuSeconds() - before;
  std::printf("%s: %.2f %% of a core over %d s\n", still ? "with the registers window, not refreshed" : registers ? "with the registers window" : "without it",
              100.0 * used / seconds, seconds);
  std::fflush(stdout);
  std::filesystem::remove_all(home);
  std::_Exit(0);
}
