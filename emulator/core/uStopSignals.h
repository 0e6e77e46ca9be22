// SIGINT, SIGTERM and SIGHUP asking a run without a window to end: the run
// stops between frames and still writes what it was asked for, then exits
// with 128 + the signal's number as a killed program would. Only a flag is set
// in the handler; the run looks at it between frames.
#pragma once

#include <signal.h>

// Installs the handlers. Each is one-shot: a second signal of the kind ends
// the program at once, as the user pressing Ctrl+C twice expects.
void CatchStopSignals();

// 0, or the number of the first stop signal that came.
int StopSignalReceived();

// Sets the action for the signal unless the program was started with it
// ignored (nohup, a job a script started in the background): such a signal
// stays ignored, as whoever started the program asked.
void CatchSignalUnlessIgnored(int number, const struct sigaction& action);
