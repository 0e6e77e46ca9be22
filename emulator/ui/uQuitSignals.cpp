#include "uQuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <initializer_list>

#include "core/uStopSignals.h"

namespace {

int QuitPipe[2] = {-1, -1};
QSocketNotifier* Notifier = nullptr;
std::function<void()> Action;

// Armed, the first quit signal also starts the close's deadline: a close that
// has not ended by then (a save that blocks, a box nobody can dismiss) ends
// the process with status 1 instead of leaving it running.
volatile sig_atomic_t DeadlineSeconds = 0;

void DeadlinePassed(int) {
  static const char text[] = "vokemu: the close did not end in time after a quit signal; ending now\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
  ::_exit(1);
}

void WriteQuitByte(int) {
  const int saved = errno;
  if (DeadlineSeconds > 0) {
    ::alarm(static_cast<unsigned>(DeadlineSeconds));
    DeadlineSeconds = 0;  // a second signal does not put the deadline off
  }
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(QuitPipe[1], &byte, 1);
  errno = saved;
}

void Drain() {
  char bytes[64];
  // Ends when the non-blocking pipe is empty; several signals thus make one close.
  while (::read(QuitPipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

bool QuitSignalReceived = false;
bool QuitCloseFailed = false;

void EndWithinSecondsOfQuitSignal(int seconds) {
  struct sigaction sa {};
  sa.sa_handler = DeadlinePassed;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGALRM, &sa, nullptr);
  DeadlineSeconds = seconds;
}

void CatchQuitSignals() {
  if (QuitPipe[0] >= 0) return;
  if (::pipe2(QuitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the default actions stay
  struct sigaction sa {};
  sa.sa_handler = WriteQuitByte;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGHUP, SIGINT}) CatchSignalUnlessIgnored(number, sa);
}

void OnQuitSignal(std::function<void()> action) {
  if (QuitPipe[0] < 0) return;
  Action = std::move(action);
  if (Notifier) return;
  Notifier = new QSocketNotifier(QuitPipe[0], QSocketNotifier::Read);
  QObject::connect(Notifier, &QSocketNotifier::activated, [] {
    Drain();
    QuitSignalReceived = true;
    // A message box or dialog left open would hold the close behind it: they
    // are dismissed first, and the close runs once their loops have ended.
    for (int i = 0; i < 16; ++i) {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) break;
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
    }
    QTimer::singleShot(0, [] {
      if (Action) Action();
    });
  });
}
