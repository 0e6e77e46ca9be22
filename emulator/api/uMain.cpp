#include "uMain.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "ParamCount_.h"
#include "core/IoError.h"
#include "machine/uExecuteLV.h"
#include "core/uHostBoundary.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uCommandLine.h"
#include "io/uFileIo.h"
#include "tape/uTapeDeck.h"
#include "uHeadless.h"
#include "uProgramOptions.h"
#include "ui/uMainFormEmu.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uToolWindows.h"
#include "ui/uDisplayCheck.h"
#include "ui/uQuitSignals.h"
#include "video/uScreen.h"
#include "ui/uWindowLanguage.h"

namespace {
// The process's arguments, program name first, as the kernel holds them.
std::vector<std::string> ProcessArguments() {
  std::string all;
  try {
    ReadWholeFile("/proc/self/cmdline", all, size_t{64} << 20);
  } catch (const IoError&) {
    // What was read before the failure is used.
  }
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (args.empty()) args.push_back("vokemu");
  return args;
}

// argc and argv for Qt; they must outlive the application object.
struct QtArguments {
  std::vector<std::string> storage;
  std::vector<char*> pointers;
  int argc = 0;
  explicit QtArguments(std::vector<std::string> args) : storage(std::move(args)) {
    for (std::string& a : storage) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(storage.size());
  }
};

QtArguments* ApplicationArguments = nullptr;

// Qt's offscreen platform says on every window made after the first that it
// cannot pass on size hints, which a window nobody sees does not need: a
// script's standard error stays clean. Every other message goes on as before.
QtMessageHandler QtHandlerBefore = nullptr;
void QuietOffscreenHints(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text == QLatin1String("This plugin does not support propagateSizeHints()"))
    return;
  if (QtHandlerBefore) QtHandlerBefore(type, context, text);
}

void EnsureApplication(const std::vector<std::string>& args) {
  if (QCoreApplication::instance()) return;
  ApplicationArguments = new QtArguments(args);
  new QApplication(ApplicationArguments->argc, ApplicationArguments->pointers.data());
  QCoreApplication::setApplicationName("vokemu");
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QtHandlerBefore = qInstallMessageHandler(QuietOffscreenHints);
}

}  // namespace

void SetStandAloneOptions() {
  SetOpenOnClose(1);
  SetSaveOnTimer(1);
  SetSaveOnClose(1);
  SetSaveOnPause(1);
  SetProcessQuickKeysMenu(1);
  SetMenu(1);
  SetDragAcceptFiles(1);
  SetToolBar(1);
  SetPictureMode(512, 512);
  SetMainFromPos(278, 5);
}

namespace {

// A close after a quit signal that takes longer (a save that blocks) is cut short.
constexpr int CloseDeadlineSeconds = 5;

int RunStandAlone() {
  const std::vector<std::string> args = ProcessArguments();
  ProgramOptions options;
  const int status = StartWithoutWindow(args, options);
  if (status >= 0) return status;

  RunMode = 1;
  TapeSetChannel(options.Channel);
  CatchQuitSignals();
  EndWithinSecondsOfQuitSignal(CloseDeadlineSeconds);
  SetStandAloneOptions();
  // Qt takes its own options (-platform, -style, ...) out of what it is given.
  std::vector<std::string> qtArgs{args[0]};
  qtArgs.insert(qtArgs.end(), options.QtArgs.begin(), options.QtArgs.end());
  qtArgs.insert(qtArgs.end(), options.Rest.begin(), options.Rest.end());
  const std::string noDisplay = MissingDisplayReason(qtArgs);
  if (!noDisplay.empty()) {
    std::fprintf(stderr, "vokemu: %s\n", noDisplay.c_str());
    return 1;
  }
  EnsureApplication(qtArgs);
  InstallWindowLanguage(LanguageSetting());
  // A quit signal counts from the first moment: one that comes while the
  // start still shows a box (a missing ROM) dismisses it and ends the start;
  // one before the window shows closes it as soon as it does.
  bool quitBeforeShown = false;
  OnQuitSignal([&quitBeforeShown] {
    if (MainFormEmu && MainFormEmu->isVisible())
      MainFormEmu->close();
    else
      quitBeforeShown = true;
  });
  // What Qt left, as the original bytes: a file name that is no valid text in
  // the locale would not survive the way through Qt's strings and back.
  ProgramArguments.clear();
  const QStringList remaining = QCoreApplication::arguments();
  qsizetype next = 1;
  for (const std::string& raw : options.Rest) {
    if (next < remaining.size() && QString::fromLocal8Bit(raw.c_str()) == remaining[next]) {
      ProgramArguments.push_back(raw);
      ++next;
    }
  }

  auto* form = new TMainFormEmu();
  if (form->StartFailed) {
    const int declined = form->StartDeclined;
    delete form;
    return declined ? 0 : 1;
  }
  CreateToolWindows(true);
  form->show();
  form->Client->setFocus();
  if (quitBeforeShown || QuitSignalReceived) QTimer::singleShot(0, form, [form] { form->close(); });
  QCoreApplication::exec();
  delete form;
  return QuitCloseFailed ? 1 : 0;
}
}  // namespace

extern "C" {
int32_t StartEmulator() {
  if (!HostCallAllowed("StartEmulator", false)) return 1;
  ClaimHostThread();
  int status = 1;
  try {
    status = RunStandAlone();
  } catch (...) {
    ReportAtBoundary("StartEmulator", std::current_exception());
  }
  std::fflush(stdout);
  return status;
}

uint8_t InitDLL() {
  if (!HostCallAllowed("InitDLL", false)) return 0;
  if (!QCoreApplication::instance()) {
    const std::string noDisplay = MissingDisplayReason({"vokemu"});
    if (!noDisplay.empty()) {
      HookShowMessage("InitDLL: " + noDisplay, MessageKind::Error);
      return 0;
    }
  }
  uint8_t started = 0;
  HostCall("InitDLL", false, [&started] {
    // One machine and one window per process: a second start shows the first
    // window, and one after it was closed starts it anew.
    if (MainFormEmu && !FormClosed) {
      MainFormEmu->show();
      started = 1;
      return;
    }
    delete MainFormEmu;
    ClaimHostThread();
    IgnoreFileSizeSignal();
    RunMode = 2;
    // The host's command line is the host's: the library's window starts the
    // same whatever program hosts it (a host loads files by LoadFromFile).
    EnsureApplication({"vokemu"});
    InstallWindowLanguage("auto");  // the host's environment, never the player's settings
    ProgramArguments.clear();
    auto* form = new TMainFormEmu();
    CreateToolWindows(false);
    form->show();
    started = form->StartFailed ? 0 : 1;
  });
  return started;
}

void WaitClose() {
  HostCall("WaitClose", true, [] {
    QCoreApplication::processEvents();
    while (!FormClosed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  });
}

constexpr uint64_t QuickResetInstructions = 2'000'000;
constexpr uint16_t RomReadyAddress = 0xD7D9;

void QuickResetComp() {
  if (!HostCallAllowed("QuickResetComp", true)) return;
  ResetMachine();
  QuickRunAndRetCom(QuickResetInstructions);
}

void QuickResetCompAndRetRgPCD7D9() {
  if (!HostCallAllowed("QuickResetCompAndRetRgPCD7D9", true)) return;
  ResetMachine();
  QuickRunAndRetRgPC(RomReadyAddress);
}
}
