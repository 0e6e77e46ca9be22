/*
 * Probes with a real connect on a throwaway descriptor; every failure along the way reads as
 * false.
 */
#include "uLocalSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

bool LocalSocketListening(const std::string& path) {
  sockaddr_un address{};
  // Leaves room for the closing NUL the zeroed address supplies.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // "/tmp/a" counts 6 + 1 bytes; an abstract name counts no NUL, which would become part of the
  // name.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() +
                                             (path[0] == '\0' ? 0 : 1));
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return ok;
}
