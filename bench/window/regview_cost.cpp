// vokregcost SECONDS [none|registers|still]: the window at rest in BASIC (run
// it under Xvfb), its frame timer running as always, with the Registers and
// flags window open and refreshing ("registers"), open with its timer stopped
// ("still") or closed ("none"). BASIC waiting for a key loops through its
// keyboard scan, so PC and some registers differ at every refresh. Prints the
// CPU time of this process and of the X server (found by the display's number)
// over SECONDS as shares of one core, and how often the window's widgets
// painted. Run both ways: the difference is what the registers window costs.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ui/uRegView.h"
#include "../../tests/ui/grab/uToolWindowStart.h"

namespace {
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The Xvfb or Xorg process serving DISPLAY (":N" among its arguments), 0 if none.
long XServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return 0;
  const std::string wanted(display);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command != "Xvfb" && command != "Xorg") continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string argument;
    while (std::getline(cmdline, argument, '\0')) {
      if (argument == wanted) return std::stol(name);
    }
  }
  return 0;
}

// User and system time of a process from /proc/PID/stat, in seconds.
double ProcessCpuSeconds(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Counts the paint events of the registers window's widgets and the processor
// time of the events that refresh it (its timer's) and repaint it (its update
// requests: painting and handing the picture to the X server).
class CostApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool counting = false;
  long windowPaints = 0;  // the form itself and its labels
  long panelPaints = 0;   // the values' panel
  long refreshes = 0, repaints = 0;
  double refreshSeconds = 0, repaintSeconds = 0;
  bool notify(QObject* receiver, QEvent* event) override {
    if (!counting || !RegViewForm) return QApplication::notify(receiver, event);
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(receiver);
      if (widget && widget->window() == RegViewForm) ++(widget == RegViewForm->Panel ? panelPaints : windowPaints);
    }
    if (depth_ > 0) return QApplication::notify(receiver, event);
    const bool refresh = receiver == &RegViewForm->TimerRegView && event->type() == QEvent::Timer;
    const bool repaint = receiver == RegViewForm && event->type() == QEvent::UpdateRequest;
    if (!refresh && !repaint) return QApplication::notify(receiver, event);
    ++depth_;
    const double start = ThreadCpuSeconds();
    const bool done = QApplication::notify(receiver, event);
    const double spent = ThreadCpuSeconds() - start;
    --depth_;
    if (refresh) ++refreshes, refreshSeconds += spent;
    else ++repaints, repaintSeconds += spent;
    return done;
  }

 private:
  int depth_ = 0;
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vokregcost SECONDS [none|registers|still]\n");
    return 2;
  }
  const int seconds = std::atoi(argv[1]);
  const bool still = argc > 2 && std::strcmp(argv[2], "still") == 0;  // shown, never refreshed
  const bool registers = argc > 2 && (std::strcmp(argv[2], "registers") == 0 || still);
  char home[] = "/tmp/vokregcost-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("VOKEMU_HOME", home, 1);
  CostApplication app(argc, argv);
  StartToolWindow();
  ResetAndStartRom();
  if (registers) SetRegisterAndFlagsView(1);
  if (still && RegViewForm) RegViewForm->TimerRegView.stop();
  QTest::qWait(2000);  // BASIC waits for a key
  app.counting = true;
  const long server = XServerPid();
  const double serverBefore = server ? ProcessCpuSeconds(server) : 0;
  const double before = CpuSeconds();
  QTest::qWait(seconds * 1000);
  const double used = CpuSeconds() - before;
  const double serverUsed = server ? ProcessCpuSeconds(server) - serverBefore : 0;
  std::printf("%s: %.2f %% of a core over %d s", still ? "with the registers window, not refreshed" : registers ? "with the registers window" : "without it",
              100.0 * used / seconds, seconds);
  if (server) std::printf("; X server %.2f %%", 100.0 * serverUsed / seconds);
  if (registers) {
    std::printf("; paints/s: values %.1f, form and captions %.1f", static_cast<double>(app.panelPaints) / seconds,
                static_cast<double>(app.windowPaints) / seconds);
    std::printf("; %.1f refreshes/s of %.1f us, %.1f repaints/s of %.1f us", static_cast<double>(app.refreshes) / seconds,
                app.refreshes ? 1e6 * app.refreshSeconds / static_cast<double>(app.refreshes) : 0.0,
                static_cast<double>(app.repaints) / seconds,
                app.repaints ? 1e6 * app.repaintSeconds / static_cast<double>(app.repaints) : 0.0);
  }
  std::printf("\n");
  std::fflush(stdout);
  std::filesystem::remove_all(home);
  std::_Exit(0);
}

