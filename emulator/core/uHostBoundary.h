// The edge between the library and a host program: which thread owns the
// machine, the host's message handler, the last error, and the checks every
// export makes before it does anything. Nothing a host passes or does may end
// or freeze it, so each export goes through HostCall (or its checks).
#pragma once

#include <cstddef>
#include <exception>
#include <string>

#include "uHooks.h"

// Texts longer than this cannot be meant: the text utilities and reads refuse them.
constexpr size_t HostTextLimit = size_t{16} << 20;
// The largest drawing area a host may ask for, in either direction.
constexpr int HostGraphicModeLimit = 4096;

using HostMessageHandler = void (*)(const char* textUtf8, int kind, void* user);

// The calling thread owns the machine from now on, unless another thread
// already called in (the hosted or stand-alone start).
void ClaimHostThread();
// True on the owning thread: the first thread that called in.
bool OnHostThread();

void SetHostMessageHandler(HostMessageHandler handler, void* user);
bool HostHandlerSet();

// Remembers errors and warnings as the last error, then gives the message to
// the host's handler; false when there is none, so the caller shows it itself.
bool DeliverToHost(const std::string& textUtf8, MessageKind kind);
// The text of the last error (UTF-8), empty when none.
std::string HostLastError();
void ClearHostLastError();
// Remembers a failure as the last error without showing it (loaders fail silently).
void SetHostLastError(const std::string& textUtf8);

// A message of the library where no window shows it: the handler, or standard error.
void ShowMessageWithoutWindow(const std::string& text1251, MessageKind kind);

// The checks before an export runs. `name` is the export's; `needsFrontEnd`
// when it runs the machine or acts on the window, which exist only after the
// start. A refused call is reported (also from another thread, where the
// message waits for the owning thread) and returns false.
bool HostCallAllowed(const char* name, bool needsFrontEnd);

// Reports an exception that reached an export's boundary.
void ReportAtBoundary(const char* name, std::exception_ptr error);

// The whole boundary of one export: checks, then f, catching whatever it throws.
// Returns what f returned, or `failure`.
template <class R, class F>
R HostCall(const char* name, bool needsFrontEnd, R failure, F&& f) {
  if (!HostCallAllowed(name, needsFrontEnd)) return failure;
  try {
    return f();
  } catch (...) {
    ReportAtBoundary(name, std::current_exception());
    return failure;
  }
}

template <class F>
void HostCall(const char* name, bool needsFrontEnd, F&& f) {
  if (!HostCallAllowed(name, needsFrontEnd)) return;
  try {
    f();
  } catch (...) {
    ReportAtBoundary(name, std::current_exception());
  }
}
