#include "uMain.h"

#include <QApplication>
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
#include "files/uFileIo.h"
#include "tape/uTapeDeck.h"
#include "uHeadless.h"
#include "uProgramOptions.h"
#include "ui/uMainFormEmu.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uToolWindows.h"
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

void EnsureApplication(const std::vector<std::string>& args) {
  if (QCoreApplication::instance()) return;
  ApplicationArguments = new QtArguments(args);
  new QApplication(ApplicationArguments->argc, ApplicationArguments->pointers.data());
  QCoreApplication::setApplicationName("vokemu");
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

int RunStandAlone() {
  const std::vector<std::string> args = ProcessArguments();
  ProgramOptions options;
  const int status = StartWithoutWindow(args, options);
  if (status >= 0) return status;

  RunMode = 1;
  TapeSetChannel(options.Channel);
  CatchQuitSignals();
  SetStandAloneOptions();
  // Qt takes its own options (-platform, -style, ...) out of what it is given.
  std::vector<std::string> qtArgs{args[0]};
  qtArgs.insert(qtArgs.end(), options.QtArgs.begin(), options.QtArgs.end());
  qtArgs.insert(qtArgs.end(), options.Rest.begin(), options.Rest.end());
  EnsureApplication(qtArgs);
  InstallWindowLanguage(LanguageSetting());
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
    delete form;
    return 1;
  }
  CreateToolWindows(true);
  OnQuitSignal([form] { form->close(); });
  form->show();
  form->Client->setFocus();
  QCoreApplication::exec();
  delete form;
  return 0;
}
}  // namespace

extern "C" {
void StartEmulator() {
  if (!HostCallAllowed("StartEmulator", false)) return;
  ClaimHostThread();
  int status = 1;
  try {
    status = RunStandAlone();
  } catch (...) {
    ReportAtBoundary("StartEmulator", std::current_exception());
  }
  if (status != 0) {
    std::fflush(stdout);
    std::exit(status);
  }
}

void InitDLL() {
  if (!HostCallAllowed("InitDLL", false)) return;
  HostCall("InitDLL", false, [] {
    // One machine and one window per process: a second start shows the first
    // window, and one after it was closed starts it anew.
    if (MainFormEmu && !FormClosed) {
      MainFormEmu->show();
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
  });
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
