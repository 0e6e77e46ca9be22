#include "vok_test_support.h"

#include <fstream>
#include <iterator>
#include <random>

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"

namespace voktest {

std::string SharedPath(const std::string& relative) {
  return std::string(VOKEMU_SHARED_DIR) + "/" + relative;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BootMachine() {
  ResetMachine();
  RunCycles(11'000'000);
}

namespace {
std::string recorded;
void Record(uint8_t c) { recorded.push_back(static_cast<char>(c)); }
}  // namespace

TtyRecorder::TtyRecorder() {
  recorded.clear();
  CoreHooks.TtyLogChar = Record;
}
TtyRecorder::~TtyRecorder() { CoreHooks.TtyLogChar = nullptr; }
const std::string& TtyRecorder::text() const { return recorded; }
void TtyRecorder::clear() { recorded.clear(); }

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("vokemu-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace voktest
