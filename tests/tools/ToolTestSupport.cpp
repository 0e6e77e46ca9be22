/*
 * Runs the command-line tools as child processes for the tests, and builds and reads the files
 * they work on. RunTool forks, sets the child's folder, locale and limits, sends its output to
 * temporary files and reads them back once the child has ended. Listings pass through
 * ListingLines, which cuts and converts them, and then BodyLines, which keeps the program part.
 * Those two report faults as gtest failures and carry on, while the file, folder and conversion
 * helpers throw std::runtime_error.
 */
#include "ToolTestSupport.h"

#include <sys/resource.h>

#include "texts/uTextCatalogue.h"
#include "vok_test_support.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

// The messages compared in this program are the English ones, whatever the
// locale the tests run in; the programs it starts get their locale each.
static const bool EnglishTexts = (SetTextLanguage(Language::English), true);

namespace tooltest {

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X in place, so the pattern must be a writable string and path_ is
  // taken from it only afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "voktools-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {
std::string ReadAllFrom(FILE* f) {
  std::string text;
  // The child writes through a duplicate of this descriptor and so shares its offset. After the
  // run that offset stands behind the output, and reading without the rewind would find nothing.
  std::rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}
}  // namespace

ToolRun RunTool(const std::string& executable, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder, rlim_t fileSizeLimit, const char* locale,
                rlim_t addressSpaceLimit) {
  // Files instead of pipes: the parent reads only after the child has ended, and a full pipe would
  // block the child for good.
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  std::vector<std::string> argvText{executable};
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of argvText, so argvText must be complete before this loop;
  // growing it later would leave the pointers dangling.
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The folder changes before execv, so a relative executable path is resolved inside that
    // folder. Status 126 means the folder could not be entered, 127 that the executable could not
    // be started.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // The LC_ and LANGUAGE variables would override LANG, so values inherited from the tester's
    // shell have to go first.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "VOKEMU_LANGUAGE"}) unsetenv(name);
    setenv("LANG", locale, 1);
    // An ignored signal stays ignored across execv, so the default must be put back here.
    signal(SIGXFSZ, SIG_DFL);
    if (fileSizeLimit != RLIM_INFINITY) {
      // Soft and hard limit are equal, so an ordinary process cannot raise its limit again. The
      // limit also holds for the temporary files that catch the output.
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (addressSpaceLimit != RLIM_INFINITY) {
      const rlimit limit{addressSpaceLimit, addressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  rusage usage {};
  // A signal may interrupt the wait, which is then repeated. wait4 also returns the resource usage
  // of this one child.
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Linux gives ru_maxrss in KiB, so no conversion is needed.
  run.MaxResidentKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) run.ExitStatus = WEXITSTATUS(status);
  run.Out = ReadAllFrom(out);
  run.Err = ReadAllFrom(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

Bytes TapeImage(uint16_t start, uint16_t end, uint16_t run, const Bytes& program,
                std::string_view name, uint8_t type) {
  Bytes image{'L', 'V', 'O', 'V', '/', '2', '.', '0', '/', type};
  // A short name is padded with blanks and a long one cut, so the name field is six bytes and the
  // header 9 + 1 + 6 + 6 = 22.
  for (size_t i = 0; i < 6; ++i) image.push_back(i < name.size() ? name[i] : ' ');
  for (uint16_t w : {start, end, run}) {
    image.push_back(static_cast<uint8_t>(w & 0xFF));
    image.push_back(static_cast<uint8_t>(w >> 8));
  }
  image.insert(image.end(), program.begin(), program.end());
  return image;
}

namespace {
std::string Convert(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string input(text);
  // One 1251 byte becomes at most three in UTF-8, so four per input byte plus 16 leaves room.
  std::string output(input.size() * 4 + 16, '\0');
  char* in = input.data();
  size_t inLeft = input.size();
  char* outPtr = output.data();
  size_t outLeft = output.size();
  const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("iconv failed");
  output.resize(output.size() - outLeft);
  return output;
}
}  // namespace

std::string Utf8FromCp1251(std::string_view text) { return Convert(text, "UTF-8", "CP1251"); }
std::string Cp1251FromUtf8Iconv(std::string_view text) { return Convert(text, "CP1251", "UTF-8"); }

std::vector<std::string> ListingLines(std::string_view listing1251) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < listing1251.size()) {
    const size_t crlf = listing1251.find("\r\n", from);
    // An unterminated rest is reported and dropped; the lines before it are still returned.
    if (crlf == std::string_view::npos) {
      ADD_FAILURE() << "the listing's last line has no CR LF";
      break;
    }
    const std::string_view line = listing1251.substr(from, crlf - from);
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      ADD_FAILURE() << "a bare CR or LF inside line " << lines.size() + 1;
    }
    lines.push_back(Utf8FromCp1251(line));
    from = crlf + 2;
  }
  return lines;
}

std::vector<std::string> BodyLines(const std::vector<std::string>& lines) {
  size_t org = 0;
  while (org < lines.size() && lines[org] != I + ".org\tBegin") ++org;
  size_t end = org;
  while (end < lines.size() && lines[end].rfind("End:", 0) != 0) ++end;
  // When either mark is absent, end is the list's size or equals org. With .org at 4 and End: at 6
  // the body is empty, which is allowed; the check also keeps lines[org + 1] and the range below
  // in bounds.
  if (org + 2 > end) {
    ADD_FAILURE() << "no body found in the listing";
    return {};
  }
  EXPECT_EQ(lines[org + 1], "") << "a blank line follows .org";
  return std::vector<std::string>(lines.begin() + static_cast<long>(org) + 2,
                                  lines.begin() + static_cast<long>(end));
}

std::string SharedPath(std::string_view relative) {
  return voktest::SharedPath(std::string(relative));
}

}  // namespace tooltest
