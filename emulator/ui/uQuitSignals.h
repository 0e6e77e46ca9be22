// SIGTERM, SIGHUP and SIGINT (shutdown, kill, logout, Ctrl+C in the terminal
// it was started from) close the main window as the user's close does, with
// the on-close snapshot, instead of ending the process where it stands; one
// that the program was started with ignored stays ignored. The handler only
// writes a byte to a pipe; the event loop reads it and asks for the close.
#pragma once

#include <functional>

// Catches the signals from now on; a signal that comes before the event loop
// runs waits in the pipe. Call once, before the window is built.
void CatchQuitSignals();

// What a caught signal does once the event loop sees it. Needs the application
// object; replaces any earlier action.
void OnQuitSignal(std::function<void()> action);

// A quit signal came: the close asks no questions, and its messages go to
// standard error and the message log instead of boxes.
extern bool QuitSignalReceived;
// An error was reported during a close that a quit signal asked for: the
// program's status is then 1.
extern bool QuitCloseFailed;

// From the first quit signal on, the process has `seconds` to close; then it
// says so on standard error and ends with status 1 (the stand-alone program
// only: a host's process is the host's).
void EndWithinSecondsOfQuitSignal(int seconds);
