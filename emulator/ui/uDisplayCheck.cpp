/*
 * Probes the local sockets of an X server and a Wayland compositor, with addresses built from
 * environment variables. The platform list decides which probes run; with no list, X is tried
 * first, then Wayland. The first success ends the search with an empty string, and failure yields
 * a catalogue text.
 */
#include "uDisplayCheck.h"

#include <cstdlib>

#include "uLocalSocket.h"

#include "texts/uTextCatalogue.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool XServerReachable() {
  const std::string display = Env("DISPLAY");
  if (display.empty()) return false;
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return true;  // a form Qt may know better
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;  // TCP: not tried here, it could take long
  // For ":0.1" the colon is at 0 and the dot at 2, so one character, "0", is taken. Without a dot
  // the huge count is cut at the string's end.
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (number.empty()) return false;
  const std::string path = "/tmp/.X11-unix/X" + number;
  // The leading zero byte names a socket in Linux's abstract namespace, which has no file.
  return LocalSocketListening(std::string(1, '\0') + path) || LocalSocketListening(path);
}

bool WaylandReachable() {
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  if (name[0] != '/') {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    name = runtime + "/" + name;
  }
  return LocalSocketListening(name);
}

}  // namespace

std::string MissingDisplayReason(const std::vector<std::string>& args) {
  std::string platforms = Env("QT_QPA_PLATFORM");
  // A later option overrides earlier ones and the environment.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "-platform" || args[i] == "--platform") platforms = args[i + 1];
  if (platforms.empty()) {
    if (XServerReachable() || WaylandReachable()) return {};
    return Text(TextId::NoDisplay);
  }
  // Qt tries the names in turn, each with its arguments after a colon.
  size_t start = 0;
  while (start <= platforms.size()) {
    size_t end = platforms.find(';', start);
    if (end == std::string::npos) end = platforms.size();
    const std::string entry = platforms.substr(start, end - start);
    const std::string name = entry.substr(0, entry.find(':'));
    if (name == "xcb") {
      if (XServerReachable()) return {};
    } else if (name.rfind("wayland", 0) == 0) {
      if (WaylandReachable()) return {};
    } else if (!name.empty()) {
      return {};
    }
    // After the last entry this passes the size, which ends the loop.
    start = end + 1;
  }
  return Text(TextId::NoDisplayPlatform, {platforms});
}
