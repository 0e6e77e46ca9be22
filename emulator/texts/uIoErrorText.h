// The system's texts of failed file operations in the user's language. English
// keeps the system's own wording ("No such file or directory"), which scripts
// and logs already know.
#pragma once

#include <cerrno>
#include <string>

#include "core/IoError.h"

// The text for a system error number: the catalogue's for the common ones, the
// system's own (strerror) otherwise.
std::string IoErrorText(int error);

// IoError::FromErrno with the text in the user's language.
inline IoError IoErrorFromErrno(const std::string& path) {
  const int error = errno;
  return IoError(path, IoErrorText(error), error);
}

// The refusals no error number words ("Not a regular file"), in the user's language.
IoError NotRegularFileError(const std::string& path);
IoError FileTooLargeError(const std::string& path, size_t limit);
