// The classic 8080 test programs through cpm-run. This interpreter is
// deliberately particular in a few flag rules (POP PSW keeps all eight bits;
// Ac after subtraction, logical instructions and INR/DCR); the stored outputs
// are what those rules give, and the table below names, for each exerciser
// group that differs from a real 8080, the rule that causes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "vok_test_support.h"

namespace {

struct RunResult {
  int status;
  std::string output;  // everything before the final statistics line
};

// Runs one program under cpm-run through the shell and reads its standard output to the end. If
// the pipe can't be opened, status keeps its -1, so the caller's check for zero fails.
RunResult RunCpm(const std::string& program) {
  const std::string command = std::string(CPM_RUN_PATH) + " " + voktest::SharedPath("cpu-tests/" + program);
  RunResult r{-1, {}};
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) r.output.append(chunk, n);
  // pclose gives the wait status, not the bare exit code. It is zero only when the command ended
  // normally with exit code 0.
  r.status = pclose(p);
  // The last match is taken, so the same words printed earlier by the program itself would stay in
  // the output. Without a match the output is kept whole.
  const size_t stats = r.output.rfind("instructions=");
  if (stats != std::string::npos) r.output.erase(stats);
  return r;
}

// Binary mode keeps the CR and LF bytes exactly as the program printed them. A file that can't be
// opened gives an empty string, which then fails the comparison with real output.
std::string Expected(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class CpuProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(CpuProgram, PrintsWhatThisInterpreterGives) {
  VOK_SKIP_WITHOUT_SHARED();
  const std::string name = GetParam();
  const RunResult r = RunCpm(name + ".COM");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, Expected(name + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Quick, CpuProgram,
                         ::testing::Values("TST8080", "TST8080-1793", "8080PRE", "CPUTEST"));
INSTANTIATE_TEST_SUITE_P(Exerciser, CpuProgram, ::testing::Values("8080EXM", "8080EXER"));

// Looks at the stored outputs and runs nothing, so it works without the shared programs too. It
// keeps a failed diagnostic from being stored as the expected result.
TEST(CpuPrograms, MicrocosmDiagnosticsPass) {
  for (const char* name : {"TST8080", "TST8080-1793"})
    EXPECT_NE(Expected(std::string(name) + ".out").find("CPU IS OPERATIONAL"), std::string::npos);
}

// Groups of the exerciser whose CRC differs from real silicon, and why.
const std::map<std::string, const char*> DeliberateDifferences = {
    {"dad <b,d,h,sp>", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"aluop nn", "Ac after subtraction and after logical instructions"},
    {"aluop <b,c,d,e,h,l,m,a>", "Ac after subtraction and after logical instructions"},
    {"<daa,cma,stc,cmc>", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"<inr,dcr> a", "Ac after INR/DCR"},
    {"<inr,dcr> b", "Ac after INR/DCR"},
    {"<inr,dcr> c", "Ac after INR/DCR"},
    {"<inr,dcr> d", "Ac after INR/DCR"},
    {"<inr,dcr> e", "Ac after INR/DCR"},
    {"<inr,dcr> h", "Ac after INR/DCR"},
    {"<inr,dcr> l", "Ac after INR/DCR"},
    {"<inr,dcr> m", "Ac after INR/DCR"},
    {"<inx,dcx> b", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"<inx,dcx> d", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"<inx,dcx> h", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"<inx,dcx> sp", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"lhld nnnn", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"shld nnnn", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"ldax <b,d>", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"mov <bcdehla>,<bcdehla>", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"sta nnnn / lda nnnn", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"<rlc,rrc,ral,rar>", "POP PSW keeps bits 5, 3 and 1 as stored"},
    {"stax <b,d>", "POP PSW keeps bits 5, 3 and 1 as stored"},
};

// name -> line, for the lines of the form "name.....  result".
std::map<std::string, std::string> ExerciserLines(const std::string& text) {
  std::map<std::string, std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline cuts only at LF. Text with CR LF leaves a CR at the end of a line, and LF CR leaves
    // it at the start of the next, so both ends are stripped. A line of nothing but CRs becomes
    // empty, which the first condition catches before back() and front() are called.
    while (!line.empty() && (line.back() == '\r' || line.front() == '\r')) {
      if (line.back() == '\r') line.pop_back();
      else line.erase(0, 1);
    }
    // The key is the text before the first two dots in a row: "aluop nn......  result" is stored
    // under "aluop nn". Testing for missing dots first also means line[0] is never read from an
    // empty line.
    const size_t dots = line.find("..");
    if (dots == std::string::npos || line[0] == '#') continue;
    lines[line.substr(0, dots)] = line;
  }
  return lines;
}

TEST(CpuPrograms, ExerciserMatchesRealSiliconOutsideTheDeliberateRules) {
  VOK_SKIP_WITHOUT_SHARED();
  std::ifstream in(voktest::SharedPath("cpu-tests/8080EXM-expected.txt"));
  std::ostringstream real;
  real << in.rdbuf();
  const auto silicon = ExerciserLines(real.str());
  const auto ours = ExerciserLines(Expected("8080EXM.out"));
  // The fixed counts make a missing file or a changed line format fail here, instead of leaving
  // the loop with nothing to compare. With equal counts, finding each silicon name in ours also
  // proves that ours has no extra group.
  ASSERT_EQ(silicon.size(), 25u);
  ASSERT_EQ(ours.size(), 25u);
  for (const auto& [name, line] : silicon) {
    ASSERT_TRUE(ours.count(name)) << name;
    // Listed groups must differ, not merely be allowed to. If a flag rule changes and a group
    // starts to match the silicon, its table entry has to go.
    if (DeliberateDifferences.count(name))
      EXPECT_NE(ours.at(name), line) << name << " differs because of: " << DeliberateDifferences.at(name);
    else
      EXPECT_EQ(ours.at(name), line) << name;
  }
}

}  // namespace
