// Whether a local stream socket accepts a connection: a display or sound
// server is looked for this way before a library that would wait, abort or
// load itself at length is asked to connect.
#pragma once

#include <string>

// `path` is a file system path, or an abstract name when it starts with '\0'.
bool LocalSocketListening(const std::string& path);
