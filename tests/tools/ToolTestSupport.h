// What the tool tests share: a temporary working folder, running a tool in
// it, files as bytes, tape images, and the 1251 text of the listings.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tooltest {

using Bytes = std::vector<uint8_t>;

// A fresh folder, removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct ToolRun {
  int ExitStatus = -1;  // the exit code, or -1 when the tool did not exit normally
  std::string Out;      // what it wrote to standard output
  std::string Err;      // what it wrote to standard error
  long MaxResidentKiB = 0;  // the most memory it held at once
};

// Runs the executable with the arguments, in the folder; `fileSizeLimit`
// (bytes) is the child's ulimit -f. The file-size signal has its default action
// in the child, whatever this process does with it. The child's locale is
// LANG=`locale` alone (English unless said otherwise).
ToolRun RunTool(const std::string& executable, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, rlim_t fileSizeLimit = RLIM_INFINITY,
                const char* locale = "C.UTF-8", rlim_t addressSpaceLimit = RLIM_INFINITY);

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);

// A machine-code tape image: header, then the given program bytes.
Bytes TapeImage(uint16_t start, uint16_t end, uint16_t run, const Bytes& program,
                std::string_view name = "TEST01", uint8_t type = 0xD0);

// Conversions through the C library's iconv, independent of the tools' own table.
std::string Utf8FromCp1251(std::string_view text);
std::string Cp1251FromUtf8Iconv(std::string_view text);

// The lines of a listing (CR LF ends, every line terminated), as UTF-8.
// Adds a test failure when a line end is not CR LF.
std::vector<std::string> ListingLines(std::string_view listing1251);

// The lines between the ".org" line's following blank and "End:".
std::vector<std::string> BodyLines(const std::vector<std::string>& lines);

// Indent of every instruction and data line.
inline const std::string I(20, ' ');

std::string SharedPath(std::string_view relative);

}  // namespace tooltest
