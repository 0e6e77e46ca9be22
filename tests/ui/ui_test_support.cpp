/*
 * Runs the main window inside a test, or the whole program as a child process. SetUp gives the
 * language, the home folder, the pause and the run mode known values and sends messages to
 * ShownMessages and ShownKinds. StartWindow then builds the window and stops its timers, and the
 * test ticks it by hand. Much of this state belongs to the process and not to the fixture, so
 * TearDown destroys the window first and then resets the hooks and VOKEMU_HOME.
 */
#include "texts/uTextCatalogue.h"
#include "ui_test_support.h"

#include "input/uKeyQueue.h"
#include "input/uNaturalTyping.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <cstdlib>

#include "api/ParamCount_.h"
#include "api/uMain.h"
#include "core/uHooks.h"
#include "core/uRunCycles.h"
#include "ui/uCp1251.h"
#include "ui/uFileCommands.h"
#include "ui/uTexts.h"
#include "ui/uWindowSettings.h"

namespace voktest {

QStringList ShownMessages;
std::vector<MessageKind> ShownKinds;

namespace {
void CaptureMessage(const QString& text, MessageKind kind) {
  ShownMessages.append(text);
  ShownKinds.push_back(kind);
}
}  // namespace

void ProcessEvents() {
  // Handling an event may post another, so the queue is run more than once.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QString RunningTitle() { return QString::fromStdString(Text(TextId::RunningTitle)); }

ProgramRun RunProgram(const QStringList& arguments, const std::string& home, const char* locale) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // LANG counts only where these are unset, so they go before it is inserted.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "VOKEMU_LANGUAGE"}) env.remove(name);
  env.insert("LANG", locale);
  env.insert("VOKEMU_HOME", QString::fromStdString(home));
  env.remove("QT_QPA_PLATFORM");  // the program chooses the offscreen platform itself
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(VOKEMU_EXE), arguments);
  if (!process.waitForFinished(120000)) return {};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardError().toStdString()};
}

void RunUntilKeysPass(TMainFormEmu* form, int maxFrames) {
  // Returns without a word when maxFrames is used up, even with keys still queued.
  for (int i = 0; i < maxFrames && KeyQueueLength() > 0; ++i) form->TimerMainTimer();
}

void WindowTest::SetUp() {
  SetTextLanguage(Language::English);  // whatever the locale the tests run in
  setenv("VOKEMU_HOME", home.path().c_str(), 1);
  ResetWindowSettings();
  Paused = 0;
  PrevPaused = false;
  RunMode = 0;
  IntrBLBSEnabled = 0;
  ShownMessages.clear();
  ShownKinds.clear();
  MessagePresenter = CaptureMessage;
}

void WindowTest::TearDown() {
  NaturalTyping = true;
  delete form;
  form = nullptr;
  CoreHooks = CoreHookTable{};
  unsetenv("VOKEMU_HOME");
}

TMainFormEmu* WindowTest::StartWindow(bool standAlone, std::vector<std::string> arguments) {
  delete form;
  RunMode = standAlone ? 1 : 2;
  if (standAlone) SetStandAloneOptions();
  ProgramArguments = std::move(arguments);
  form = new TMainFormEmu();
  // Stopped before any events are processed, so no tick slips in by itself.
  form->TimerMain.stop();
  form->TimerAutoSave.stop();
  form->TimerUseChange.stop();
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
  form->activateWindow();
  form->Client->setFocus();
  ProcessEvents();
  return form;
}

void WindowTest::CloseWindow() {
  form->close();
  delete form;
  form = nullptr;
}

}  // namespace voktest
