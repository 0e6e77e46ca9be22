// The one error type of failed file input and output. The window catches it at
// the boundary of each command, timer tick and event and shows it in a message box.
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

class IoError : public std::runtime_error {
 public:
  IoError(const std::string& path, const std::string& systemText, int errorNumber = 0)
      : std::runtime_error(path + ": " + systemText),
        path_(path),
        systemText_(systemText),
        errorNumber_(errorNumber) {}

  // Builds the error from the current errno.
  static IoError FromErrno(const std::string& path) {
    const int error = errno;
    return IoError(path, std::strerror(error), error);
  }

  const std::string& path() const { return path_; }
  const std::string& systemText() const { return systemText_; }
  // The system's error number, 0 when the error did not come from the system.
  int errorNumber() const { return errorNumber_; }

 private:
  std::string path_;
  std::string systemText_;
  int errorNumber_;
};
