// The window at its edges: its end while the audio sink runs the event loop,
// a damaged file named at the start, a close by signal whose snapshot cannot
// be written, and no display at all.
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QToolBar>
#include <QToolButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uLoadFromFile.h"
#include "texts/uTextCatalogue.h"
#include "ui/uFolderLock.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uPlayerSettings.h"
#include "ui/uQuitSignals.h"
#include "ui/uStatusLine.h"
#include "ui/uSoundOutput.h"
#include "ui_test_support.h"
#include "video/uScreen.h"

using namespace voktest;
namespace fs = std::filesystem;

namespace {
using WindowEnds = WindowTest;

// Looks every 100 ms, 600 times, so it gives up after about a minute.
bool AwaitFile(const std::string& path) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The stand-alone program on the offscreen platform in its own folder.
std::unique_ptr<QProcess> StartProgram(const std::string& home, const QStringList& arguments,
                                       const std::vector<std::pair<QString, QString>>& extra = {}) {
  // The caller owns the process; if a failed assertion ends the test early, destroying the
  // QProcess kills the program too.
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VOKEMU_HOME", QString::fromStdString(home));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Inserted last, so a caller's pair can also replace the two variables set above.
  for (const auto& [name, value] : extra) env.insert(name, value);
  process->setProcessEnvironment(env);
  process->start(QStringLiteral(VOKEMU_EXE), arguments);
  return process;
}

// The stand-in for the audio server whose sink, as Qt's PulseAudio one does,
// runs the event loop while it is destroyed: the frame timer fires then.
struct PumpingSink {
  // The buffer takes the sound in place of a device. fake points to it and the global
  // SoundOutputFakeForTest points to fake, so this object must outlive every window that plays
  // into it.
  QBuffer server;
  SoundOutputFake fake;
  int closings = 0;
  PumpingSink() {
    server.open(QIODevice::WriteOnly);
    fake.device = &server;
    fake.format.setSampleRate(44100);
    fake.format.setChannelCount(1);
    fake.format.setSampleFormat(QAudioFormat::Int16);
    // A tenth of a second: 44100 samples of 2 bytes on one channel, divided by 10, are 8820 bytes.
    fake.bufferBytes = 44100 * 2 / 10;
    fake.closing = [this] {
      // Counted before the wait, so a second closing started by an event during the wait is
      // counted as well.
      ++closings;
      QTest::qWait(30);  // a frame or more of the timer
    };
    SoundOutputFakeForTest = &fake;
  }
  // The global pointer must not outlast the fake it points to.
  ~PumpingSink() { SoundOutputFakeForTest = nullptr; }
};
}  // namespace

TEST_F(WindowEnds, ASinkThatRunsEventsAsItGoesIsClosedOnceByEveryEnd) {
  CatchQuitSignals();
  PumpingSink sink;
  enum class End { CloseButton, Signal, ServerLost };
  // The first two ends come again after the lost server, to show that a later window opens and
  // closes its sound normally.
  for (End end : {End::CloseButton, End::Signal, End::ServerLost, End::CloseButton, End::Signal}) {
    sink.closings = 0;
    sink.fake.failed = false;
    StartWindow();
    // The handler reads form when the signal comes, so it closes the window of the current round.
    OnQuitSignal([this] { form->close(); });
    // StartWindow stopped this timer. The test needs it running, because the point is a frame that
    // falls due while the sink is being closed.
    form->TimerMain.start();  // frames come by themselves, as in the program
    // Waits up to a second for a frame to open the sound.
    for (int i = 0; i < 100 && !SoundOutputOpen(); ++i) QTest::qWait(10);
    ASSERT_TRUE(SoundOutputOpen());
    switch (end) {
      case End::CloseButton:
        form->close();
        break;
      case End::Signal:
        ::raise(SIGTERM);
        // Gives the event loop up to a second to act on the signal and hide the window.
        for (int i = 0; i < 100 && form->isVisible(); ++i) QTest::qWait(10);
        EXPECT_FALSE(form->isVisible());
        break;
      case End::ServerLost:
        sink.fake.failed = true;
        // 60 ms are time for about three frames to notice the failure.
        QTest::qWait(60);
        EXPECT_TRUE(SoundOutputLost());
        // The loss itself closes the sink, once. The close that follows must not do it again,
        // which the same count after the switch checks.
        EXPECT_EQ(sink.closings, 1);
        form->close();
        break;
    }
    delete form;  // frames still due must find the timers stopped
    form = nullptr;
    EXPECT_EQ(sink.closings, 1);
    EXPECT_TRUE(Exists(Home("OnClose.VokLVE")));
    // The flag stays set after a signal, so it is cleared by hand before the next window starts.
    QuitSignalReceived = false;
  }
  // The handler holds a pointer to this fixture, so an empty one replaces it before the fixture
  // goes away.
  OnQuitSignal([] {});
}

TEST_F(WindowEnds, ADamagedFileAtTheStartGivesBasicAndItsReasonOnce) {
  VOK_SKIP_WITHOUT_ROM();
  const std::string damaged = Home("damaged.lvt");
  // The literal is split because A and B are hex digits and would otherwise be taken into the
  // escape \xD0.
  WriteBytes(damaged, "LVOV/2.0/\xD0" "AB");  // a header cut short
  StartWindow(true, {damaged});
  // A file that cannot be loaded is reported, but the start itself still counts as successful.
  EXPECT_FALSE(form->StartFailed);
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].contains(QString::fromStdString(damaged)));
  // BASIC's prompt comes as after any start.
  for (int i = 0; i < 200; ++i) form->TimerMainTimer();
  EXPECT_GE(RgPC, 0xC000);
  ProcessEvents();
  // Counted once more after the frames and events, so a repeat of the message that came late would
  // show.
  EXPECT_EQ(ShownMessages.size(), 1);
}

TEST(WindowProgram, ADamagedFileAtTheStartThenATerminationClosesCleanly) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, files;
  const std::string damaged = files / "damaged.lvt";
  // The length is given because the text holds a zero byte: without it the string would end there,
  // at 30 + 1 = 31 bytes and not 33.
  WriteBytes(damaged, std::string("\x13\x99 no tape image, no snapshot \xFF\x00\x01", 33));
  for (int round = 0; round < 3; ++round) {
    auto window = StartProgram(home.path(), {QString::fromStdString(damaged)});
    ASSERT_TRUE(window->waitForStarted());
    ASSERT_TRUE(AwaitFile(home / "Log"));
    // The rounds wait 0, 300 and 600 ms, so the signal meets the start at different stages.
    std::this_thread::sleep_for(std::chrono::milliseconds(300 * round));  // before, with and after the box
    ::kill(static_cast<pid_t>(window->processId()), SIGTERM);
    ASSERT_TRUE(window->waitForFinished(30000));
    EXPECT_EQ(window->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window->exitCode(), 0);
    const QString errors = window->readAllStandardError();
    // The name must appear exactly once, whether or not the message box was up when the signal
    // came.
    EXPECT_EQ(errors.count(QString::fromStdString(damaged)), 1) << errors.toStdString();
    // Loading the snapshot in this process checks that it is a complete file and not merely that
    // it exists.
    ASSERT_TRUE(LoadFromFile(home / "OnClose.VokLVE")) << "the session is BASIC's, and it is kept";
  }
}

TEST(WindowProgram, ATerminationWhoseCloseSnapshotFailsEndsWithStatusOneAndSaysWhy) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home;
  // The write failure is arranged from outside by a preloaded library, which gets the folder
  // through its own variable, so the program under test is the ordinary one.
  auto window = StartProgram(home.path(), {},
                             {{"LD_PRELOAD", VOKTEST_FAILWRITE},
                              {"VOKTEST_FULL_FOLDER", QString::fromStdString(home.path())}});
  ASSERT_TRUE(window->waitForStarted());
  ASSERT_TRUE(AwaitFile(home / "Log"));
  ::kill(static_cast<pid_t>(window->processId()), SIGTERM);
  ASSERT_TRUE(window->waitForFinished(15000)) << "still running after the signal";
  EXPECT_EQ(window->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(window->exitCode(), 1);
  const std::string errors = window->readAllStandardError().toStdString();
  EXPECT_NE(errors.find(home / "OnClose.VokLVE"), std::string::npos) << errors;
  // The failed save must not leave a partial file under the snapshot's name.
  EXPECT_FALSE(fs::exists(home / "OnClose.VokLVE"));
}

TEST(WindowProgram, NoDisplayIsOneLineAndStatusOne) {
  TempDir home;
  QProcess window;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VOKEMU_HOME", QString::fromStdString(home.path()));
  // With all three removed, Qt has no platform named and no display to connect to. Left to itself
  // it would abort, which would show as a crash and not as a normal exit.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
  window.setProcessEnvironment(env);
  window.start(QStringLiteral(VOKEMU_EXE), {});
  ASSERT_TRUE(window.waitForFinished(30000));
  EXPECT_EQ(window.exitStatus(), QProcess::NormalExit) << "aborted inside Qt";
  EXPECT_EQ(window.exitCode(), 1);
  const QString errors = window.readAllStandardError();
  // Exactly one line break is allowed, so a line added by Qt would fail the test as well.
  EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
  EXPECT_TRUE(errors.startsWith("vokemu: no display")) << errors.toStdString();
}

namespace {
// A PulseAudio server of the test's own (Debian's pulseaudio, with a private
// runtime folder and a sink that plays into nothing), or none where it is not
// installed.
class PrivateAudioServer {
 public:
  explicit PrivateAudioServer(const std::string& folder) : folder_(folder) {}
  // Stopping here means a test that returns early on a failed assertion leaves no server running.
  ~PrivateAudioServer() { Stop(); }
  static bool Installed() { return !QStandardPaths::findExecutable("pulseaudio").isEmpty(); }
  // This must be the same path that Start gives to the server as its socket.
  std::string Address() const { return "unix:" + folder_ + "/native"; }
  // Succeeds once the socket file exists, looking every 50 ms for about 5 seconds. It can be
  // called again after Stop, which is how the test brings the server back.
  bool Start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both folders are the test's own, so the server neither reads the user's settings nor meets a
    // server the user is running.
    env.insert("HOME", QString::fromStdString(folder_));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_));
    server_.setProcessEnvironment(env);
    // Without daemonizing, the server stays the child that kill() reaches. -n skips the default
    // start script, so just the two modules named here are loaded, and the idle time of -1 keeps
    // the server up with no client.
    server_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                 "--disable-shm=yes", "-L", "module-null-sink", "-L",
                                 QString::fromStdString("module-native-protocol-unix auth-anonymous=1 socket=" +
                                                        folder_ + "/native")});
    if (!server_.waitForStarted()) return false;
    for (int i = 0; i < 100; ++i) {
      if (fs::exists(folder_ + "/native")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Stop() {
    if (server_.state() == QProcess::NotRunning) return;
    // A kill gives the server no chance to say goodbye, so the program sees the connection break
    // off.
    server_.kill();
    server_.waitForFinished();
    // A killed server leaves its socket behind. Were it not removed, the next Start would find the
    // old file and report success before the new server listens.
    fs::remove(folder_ + "/native");
  }

 private:
  std::string folder_;
  QProcess server_;
};

// Standard error of the running program, as far as it has come, until `text` appears (a minute at most).
bool AwaitError(QProcess& process, QString& errors, const QString& text, int count = 1) {
  // errors keeps growing from call to call and the count covers all of it, so waiting for the
  // second loss needs count 2, not 1.
  for (int i = 0; i < 600; ++i) {
    errors += process.readAllStandardError();
    if (errors.count(text) >= count) return true;
    process.waitForReadyRead(100);
  }
  return false;
}
}  // namespace

TEST(WindowProgram, SoundComesBackWhenTheAudioServerReturnsAfterTenSeconds) {
  VOK_SKIP_WITHOUT_ROM();
  if (!PrivateAudioServer::Installed()) GTEST_SKIP() << "no pulseaudio here";
  TempDir home, runtime;
  // Declared after its folder and before the window, so on leaving the test the program goes
  // first, then the server, then the folder.
  PrivateAudioServer server(runtime.path());
  ASSERT_TRUE(server.Start());
  auto window = StartProgram(home.path(), {}, {{"PULSE_SERVER", QString::fromStdString(server.Address())}});
  ASSERT_TRUE(window->waitForStarted());
  ASSERT_TRUE(AwaitFile(home / "Log"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  QString errors = window->readAllStandardError();
  // The text must be absent at first, or the waits below could be met by an earlier message.
  EXPECT_FALSE(errors.contains("audio output")) << errors.toStdString();
  server.Stop();
  ASSERT_TRUE(AwaitError(*window, errors, "the audio output was lost")) << errors.toStdString();
  // The server stays away for ten seconds, so the program has to be still trying long after the
  // loss.
  std::this_thread::sleep_for(std::chrono::seconds(10));
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(AwaitError(*window, errors, "the audio output is back")) << errors.toStdString();
  // Gone and back again: each is said once more.
  server.Stop();
  EXPECT_TRUE(AwaitError(*window, errors, "the audio output was lost", 2)) << errors.toStdString();
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(AwaitError(*window, errors, "the audio output is back", 2)) << errors.toStdString();
  ::kill(static_cast<pid_t>(window->processId()), SIGTERM);
  ASSERT_TRUE(window->waitForFinished(30000));
  errors += window->readAllStandardError();
  EXPECT_EQ(window->exitCode(), 0);
  // Two outages give exactly two messages: the loss is not repeated while the server is away.
  EXPECT_EQ(errors.count("the audio output was lost"), 2) << errors.toStdString();
}

namespace {
// A 1280 x 720 screen at QT_SCALE_FACTOR=2: 640 x 360 of the window's pixels.
QRect SmallRoom(const QWidget*) { return QRect(0, 0, 640, 360); }

// Puts the small screen in place for its own lifetime. The destructor restores the former function
// even when an assertion ends the test early.
struct SmallScreen {
  decltype(AvailableScreenArea) saved = AvailableScreenArea;
  SmallScreen() { AvailableScreenArea = SmallRoom; }
  ~SmallScreen() { AvailableScreenArea = saved; }
};

// The dialog's whole frame fits the room, and its OK button lies inside it.
void ExpectFits(QDialog* dialog, const char* name) {
  SCOPED_TRACE(name);
  dialog->show();
  // A short run of the event loop lets the layout settle before the sizes are read.
  QTest::qWait(10);
  const QRect room = SmallRoom(nullptr);
  EXPECT_LE(dialog->width(), room.width());
  EXPECT_LE(dialog->height(), room.height());
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ASSERT_NE(ok, nullptr);
  // The button sits in nested widgets, so its corner is converted to the dialog's coordinates
  // before the two rectangles are compared.
  const QRect okRect(ok->mapTo(dialog, QPoint(0, 0)), ok->size());
  EXPECT_TRUE(dialog->rect().contains(okRect)) << okRect.y() << " in " << dialog->height();
  // The hooks call this while the dialog is being shown; rejecting it lets the call that opened it
  // return.
  dialog->reject();
}
}  // namespace

TEST_F(WindowEnds, TheWindowAndItsDialogsFitASmallScreenAtScaleTwo) {
  // Must come before StartWindow, which places the window on the available area.
  SmallScreen small;
  // A place kept from a larger screen: the window comes back whole on this one.
  {
    QSettings kept(QString::fromStdString(Home("Settings.ini")), QSettings::IniFormat);
    // This place ends at x = 560 + 529 = 1089 and y = 300 + 600 = 900, far outside 640 x 360. The
    // block ends the QSettings object, which writes the file before the window reads it.
    kept.setValue("Window/Geometry", QRect(560, 300, 529, 600));
  }
  StartWindow();
  const QRect frame = form->frameGeometry();
  EXPECT_TRUE(SmallRoom(form).contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width()
                                                << "x" << frame.height();
  // The picture is scaled down to this screen; the menus and the status line
  // still fit beside one another, running and paused alike.
  auto* folded = form->menuBar()->findChild<QToolButton*>("qt_menubar_ext_button");
  // The name is one that Qt gives the button inside QMenuBar and not part of its interface, so a
  // null here points to a change in Qt.
  ASSERT_NE(folded, nullptr);
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    setpause_(paused);
    UpdateStatusLine();
    QTest::qWait(10);
    EXPECT_FALSE(folded->isVisible()) << "a menu folds behind >> at width " << form->width();
    EXPECT_LE(form->frameGeometry().width(), SmallRoom(form).width());
  }
  SettingsDialogHook = [](QDialog* d) { ExpectFits(d, "Settings"); };
  ShowSettingsDialog(form);
  SettingsDialogHook = nullptr;
  KeyMappingHook = [](QDialog* d) { ExpectFits(d, "Key mapping"); };
  ShowKeyMapping(form);
  KeyMappingHook = nullptr;
}

TEST_F(WindowEnds, SettingsConfirmedUnchangedChangeNothing) {
  StartWindow();
  form->resize(700, 650);  // the user's own size, no graphic mode's
  ProcessEvents();
  const QSize size = form->size();
  const int32_t width = DrawWidth, height = DrawHeight;
  SettingsDialogHook = [](QDialog* d) { d->accept(); };
  ShowSettingsDialog(form);
  SettingsDialogHook = nullptr;
  // The settings are applied once more by hand, so a size changed by accepting the dialog or by
  // applying them would show.
  form->ApplySettings();
  ProcessEvents();
  EXPECT_EQ(form->size(), size);
  EXPECT_EQ(DrawWidth, width);
  EXPECT_EQ(DrawHeight, height);
}

TEST_F(WindowEnds, TheGamesListIsOnTheToolbarAtTheDefaultWidthAndInTheFileMenu) {
  VOK_SKIP_WITHOUT_ROM();
  fs::create_directories(Home("GAMES"));
  WriteBytes(Home("GAMES/index.ini"), "Demo=demo.lvt\r\nOther=other.lvt\r\n");
  StartWindow();
  // The default width is asserted first, since the check of the toolbar's edge below means
  // something only at that width.
  ASSERT_EQ(form->width(), 513);
  EXPECT_TRUE(form->ComboBoxGames->isVisible());
  const QRect list(form->ComboBoxGames->mapTo(form->ToolBar, QPoint(0, 0)), form->ComboBoxGames->size());
  EXPECT_LE(list.right(), form->ToolBar->width()) << "past the toolbar's edge";
  EXPECT_TRUE(form->ComboBoxGames->isEnabled());
  EXPECT_EQ(form->ComboBoxGames->placeholderText(), QString::fromStdString(Text(TextId::ChooseGame)));
  // The menu is filled when it is about to show. The signal is sent by hand because the test does
  // not open the menu.
  emit form->MenuGames->aboutToShow();
  ASSERT_EQ(form->MenuGames->actions().size(), 2);
  EXPECT_EQ(form->MenuGames->actions()[1]->text(), "Other");
  form->MenuGames->actions()[1]->trigger();  // missing file: refused, and the list stays usable
  ShownMessages.clear();
  EXPECT_TRUE(form->ComboBoxGames->isEnabled());
}

TEST_F(WindowEnds, ThePauseReadsTheSameInTheTitleTheMenuAndTheStatusLine) {
  StartWindow();
  auto expectPaused = [this](bool paused) {
    EXPECT_EQ(form->windowTitle().contains("Pause"), paused) << form->windowTitle().toStdString();
    // The menu entry names what a click will do, so it reads "Resume" exactly while the title and
    // the status line report the pause.
    EXPECT_EQ(form->MenuPause->text(), paused ? "Resume" : "Pause");
    EXPECT_EQ(StatusLineText().contains("PAUSED"), paused) << StatusLineText().toStdString();
  };
  expectPaused(false);
  form->MenuPause->trigger();
  UpdateStatusLine();
  expectPaused(true);
  // A slot saved and loaded while paused (Shift+4, then Ctrl+4) leaves it paused.
  MainFormEmuFormKeyDown('4', 0x01);
  MainFormEmuFormKeyDown('4', 0x04);
  ShownMessages.clear();
  // The pause timer is stopped like the others, so its ticks are made by hand. The texts must hold
  // while the blink goes on.
  for (int i = 0; i < 3; ++i) form->TimerPauseTimer();  // the blink moves on
  UpdateStatusLine();
  expectPaused(true);
  form->MenuPause->trigger();
  UpdateStatusLine();
  expectPaused(false);
}

TEST_F(WindowEnds, ASecondWindowOnTheFolderAsksAndRunsReadOnlyOrNotAtAll) {
  VOK_SKIP_WITHOUT_ROM();
  // The replacement captures nothing, so the count and the answer are statics, and the count is
  // reset for a repeated run.
  static int asked;
  static FolderBusyAnswer answer;
  asked = 0;
  const auto saved = AskFolderBusy;
  AskFolderBusy = [](const QString& text) {
    ++asked;
    EXPECT_TRUE(text.contains("Another vokemu window")) << text.toStdString();
    return answer;
  };
  // Another window (in this test: another lock file object) holds the folder.
  QLockFile other(QString::fromStdString(Home("vokemu.lock")));
  // A timeout of 0 takes the lock at once or fails, without waiting.
  ASSERT_TRUE(other.tryLock(0));
  answer = FolderBusyAnswer::ReadOnly;
  StartWindow();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(FolderReadOnly);
  EXPECT_TRUE(form->windowTitle().contains("read-only"));
  // The timer is stopped, so the automatic save is called directly, to show that a read-only
  // window writes no AutoSave file.
  form->TimerAutoSaveTimer();
  CloseWindow();
  EXPECT_FALSE(Exists(Home("OnClose.VokLVE")));
  EXPECT_FALSE(Exists(Home("AutoSave.VokLVE")));
  EXPECT_FALSE(Exists(Home("Settings.ini")));

  answer = FolderBusyAnswer::Quit;
  StartWindow();
  EXPECT_EQ(asked, 2);
  // Choosing to quit sets both flags, so a declined start can be told from one that went wrong.
  EXPECT_TRUE(form->StartFailed);
  EXPECT_TRUE(form->StartDeclined);
  delete form;
  form = nullptr;

  // The other window ends (or crashed, leaving a lock of a process that is gone).
  other.unlock();
  // A QLockFile holds the process number, the program's name and the host, a line each. 999999999
  // is above the largest number Linux gives a process, and the host must be this one, since a lock
  // from another machine cannot be checked for a living owner.
  WriteBytes(Home("vokemu.lock"), "999999999\nvokemu\n" + QSysInfo::machineHostName().toStdString() + "\n");
  StartWindow();
  EXPECT_EQ(asked, 2) << "a stale lock asks nothing";
  EXPECT_FALSE(FolderReadOnly);
  CloseWindow();
  EXPECT_TRUE(Exists(Home("OnClose.VokLVE")));
  // The last window held the folder itself, so it has to remove the lock file as it closes.
  EXPECT_FALSE(Exists(Home("vokemu.lock"))) << "let go at the end";
  AskFolderBusy = saved;
}

TEST_F(WindowEnds, TheCrtLookDarkensTheGapsBetweenTheLinesAndIsKept) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  Ports[0xC1] = 0x0F;  // index 1 is green
  std::fill(std::begin(VideoMemory), std::end(VideoMemory), 0xF0);
  RefreshScreen();
  const QRect target = form->PictureTarget();
  // The 256 lines of the picture take 512 / 256 = 2 rows each. The row offsets used below are
  // right only at this height.
  ASSERT_EQ(target.height(), 512);  // two host rows a line
  const QImage plain = form->Client->grab().toImage();
  // Without the CRT look both rows of a line have the same colour, so the difference found later
  // comes from the look alone.
  EXPECT_EQ(plain.pixelColor(target.x() + 10, target.y() + 1), plain.pixelColor(target.x() + 10, target.y()));
  form->MenuCrtLook->trigger();
  const QImage crt = form->Client->grab().toImage();
  const QColor line = crt.pixelColor(target.x() + 10, target.y() + 20);
  const QColor gap = crt.pixelColor(target.x() + 10, target.y() + 21);
  // A margin of more than 30 levels keeps a mere rounding difference from passing as a gap.
  EXPECT_LT(gap.green(), line.green() - 30);
  CloseWindow();
  StartWindow();
  // The second window is a new object on the same folder, so the choice can reach it only through
  // what the first one left behind.
  EXPECT_TRUE(form->CrtLook);
  EXPECT_TRUE(form->MenuCrtLook->isChecked());
}
