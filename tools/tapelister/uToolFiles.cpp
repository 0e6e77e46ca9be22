#include "uToolFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "core/IoError.h"
#include "files/uFileIo.h"

bool CanOpenForReadWrite(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int ReadFileHead(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                 bool& openFailed) {
  bytes.assign(limit, 0);
  size_t got = 0;
  int openError = 0;
  openFailed = false;
  try {
    if (!ReadFilePrefix(path, bytes.data(), limit, got, nullptr, &openError)) {
      bytes.clear();
      openFailed = true;
      return openError;
    }
  } catch (const IoError& e) {
    bytes.clear();
    return e.errorNumber();
  }
  bytes.resize(got);
  return 0;
}

int WriteFileReplacing(const std::string& path, const void* data, size_t size) {
  try {
    ReplaceFile(path, data, size);
  } catch (const IoError& e) {
    return e.errorNumber();
  }
  return 0;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

std::string IoFailure(const char* what, const std::string& name, int error) {
  return std::string(what) + name + "\nIOresult = " + std::to_string(error);
}

bool AnswerInfoOption(int argc, char** argv, const char* program, const char* usage) {
  if (argc != 2) return false;
  const std::string_view arg = argv[1];
  if (arg == "--help") {
    std::fputs(usage, stdout);
    return true;
  }
  if (arg == "--version") {
    std::printf("%s %s\n", program, VOKEMU_VERSION);
    return true;
  }
  return false;
}
