/*
 * Keeps the number of the first stop signal caught, which the handler sets and the run polls.
 */
#include "uStopSignals.h"

#include <initializer_list>

namespace {
volatile sig_atomic_t Received = 0;

void Note(int number) {
  if (Received == 0) Received = number;
}
}  // namespace

void CatchStopSignals() {
  Received = 0;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action as the handler starts; SA_RESTART resumes many
  // interrupted system calls.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) CatchSignalUnlessIgnored(number, action);
}

void CatchSignalUnlessIgnored(int number, const struct sigaction& action) {
  struct sigaction now {};
  if (sigaction(number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) return;
  sigaction(number, &action, nullptr);
}

int StopSignalReceived() { return Received; }
