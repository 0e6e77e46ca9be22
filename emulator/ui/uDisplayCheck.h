// Whether Qt can find a display before it is asked to: without one, Qt's
// platform plugin ends the process inside the application's constructor,
// which neither the program (whose missing display is status 1) nor a host
// of the library (which must never be ended by a call) can allow.
#pragma once

#include <string>
#include <vector>

// Empty when the platform Qt will choose (the -platform option among `args`,
// else QT_QPA_PLATFORM, else X11 or Wayland) has something to connect to;
// otherwise the reason, one line of text. Platforms that need no server
// (offscreen, minimal, vnc, eglfs, ...) are taken as they are.
std::string MissingDisplayReason(const std::vector<std::string>& args);
