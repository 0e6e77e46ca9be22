// KLEMB: the argument table, the moves of header and body, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "uHeaderMover.h"

namespace {

using namespace tooltest;

// body, header block, the header's length (little-endian) and the magic.
Bytes KlembFile(const Bytes& body, const Bytes& header, const char* magic = "KLEMB") {
  // The trailer is seven bytes: two for the length, five for the magic. A 22-byte header gives 16
  // 00 in hex and then the magic. The length field holds 16 bits, and magic must point to at least
  // five characters.
  Bytes file = body;
  file.insert(file.end(), header.begin(), header.end());
  file.push_back(static_cast<uint8_t>(header.size() & 0xFF));
  file.push_back(static_cast<uint8_t>(header.size() >> 8));
  file.insert(file.end(), magic, magic + 5);
  return file;
}

Bytes Sequence(size_t n, uint8_t first) {
  Bytes b(n);
  // Values wrap past 255 to 0. Sequence(100, 1) gives 1 to 100, all different, so a shifted or
  // missing byte shows up in a comparison.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

Bytes Cat(const Bytes& a, const Bytes& b) {
  Bytes c = a;
  c.insert(c.end(), b.begin(), b.end());
  return c;
}

// The name appears as it was given on the command line. The text is the Russian one the tool
// prints under --original-texts.
std::string NotKlemb(const std::string& name) {
  return "Файл " + name + " не является файлом формата \"KLEMB\"\n";
}

TEST(HeaderMoverMove, HeaderGoesInFrontOfTheBody) {
  const Bytes header = TapeImage(0x8000, 0x8063, 0x8000, {});
  // Signature 9, type 1, name 6 and three words of 2 make 22. The moved file is then 22 + 100
  // bytes, with the seven trailer bytes gone.
  ASSERT_EQ(header.size(), 22u);
  const Bytes body = Sequence(100, 1);
  const auto moved = MoveHeader(KlembFile(body, header));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->size(), 122u);
  EXPECT_EQ(*moved, Cat(header, body));
  EXPECT_EQ(std::string(moved->begin(), moved->begin() + 9), "LVOV/2.0/");
}

TEST(HeaderMoverMove, EdgeLengths) {
  const Bytes body = Sequence(10, 0x40);
  const Bytes header = Sequence(5, 0x90);
  EXPECT_EQ(MoveHeader(KlembFile(body, {})), body) << "length 0: the body alone";
  EXPECT_EQ(MoveHeader(KlembFile({}, header)), header) << "no body: the header alone";
  EXPECT_EQ(MoveHeader(KlembFile({}, {})), Bytes{}) << "only length and magic";
}

TEST(HeaderMoverMove, Refusals) {
  const Bytes header = Sequence(5, 0x90);
  EXPECT_FALSE(MoveHeader(KlembFile({1, 2}, header, "klemb"))) << "magic in lower case";
  EXPECT_FALSE(MoveHeader(Bytes{'K', 'L', 'E', 'M', 'B'})) << "shorter than length and magic";
  EXPECT_FALSE(MoveHeader(Bytes{}));
  Bytes tooLong = KlembFile({1, 2, 3}, header);
  // Counted from the end, five bytes are magic and two are the length, so size - 7 is the length's
  // low byte. Body and header here are 3 + 5 = 8 bytes.
  tooLong[tooLong.size() - 7] = 9;  // claims 9 header bytes, 8 stand in front
  EXPECT_FALSE(MoveHeader(tooLong)) << "length field larger than the bytes before it";
  // A length of 8 takes in the body as well, leaving nothing to move, so the result is the eight
  // bytes in their old order.
  tooLong[tooLong.size() - 7] = 8;
  EXPECT_EQ(MoveHeader(tooLong), Cat(Bytes{1, 2, 3}, header)) << "exactly all bytes as header";
}

TEST(HeaderMoverCommandLine, ArgumentTable) {
  const Bytes input = KlembFile(Sequence(4, 1), Sequence(3, 0x80));
  const Bytes output = Cat(Sequence(3, 0x80), Sequence(4, 1));
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Input;
    const char* Output;
  };
  // With three arguments the second name is not used either: the output goes to the default name.
  const Case cases[] = {
      {"none", {}, "_res.KLEMB", "_res.LVT"},
      {"one", {"a.bin"}, "a.bin", "_res.LVT"},
      {"two", {"a.bin", "b.lvt"}, "a.bin", "b.lvt"},
      {"three", {"a.bin", "b.lvt", "c"}, "a.bin", "_res.LVT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder dir;
    // The input exists only under the name the row expects, so a tool that looked for another name
    // would fail.
    WriteBytes(dir / c.Input, input);
    const ToolRun r = RunTool(KLEMB_PATH, c.Arguments, dir.Path());
    EXPECT_EQ(r.ExitStatus, 0);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, "");
    ASSERT_TRUE(std::filesystem::exists(dir / c.Output));
    EXPECT_EQ(ReadBytes(dir / c.Output), output);
    if (std::string(c.Output) != "b.lvt") {
      EXPECT_FALSE(std::filesystem::exists(dir / "b.lvt"));
    }
  }
}

TEST(HeaderMoverCommandLine, FailuresReportAndExitNonZeroWritingNothing) {
  struct Failure {
    const char* Case;
    std::vector<std::string> Arguments;
    Bytes Input;  // written as "in.bin" when not empty
    std::string Message;
  };
  // The trailer is valid and claims a header of length 0, so only the total size, seven bytes over
  // the area, is left as a ground for refusal.
  Bytes oversized(HeaderMoverAreaSize, 0);
  const Bytes trailer = KlembFile({}, {});
  oversized.insert(oversized.end(), trailer.begin(), trailer.end());
  // In the row with the header longer than the file, FF 00 claims 255 bytes while a single byte
  // stands in front of it.
  const std::vector<Failure> failures = {
      {"no arguments, no _res.KLEMB", {}, {}, "Не указан файл в командной строке.\n"},
      {"missing input", {"nothere.bin"}, {}, "Ошибка открытия файла:  nothere.bin\nIOresult = 2\n"},
      {"a folder as input", {"."}, {}, "Ошибка открытия файла:  .\nIOresult = 21\n"},
      {"lower-case magic", {"in.bin"}, KlembFile({1}, {2}, "klemb"), NotKlemb("in.bin")},
      {"too short", {"in.bin"}, Bytes{'K', 'L', 'E', 'M', 'B'}, NotKlemb("in.bin")},
      {"header longer than the file", {"in.bin"}, Bytes{1, 0xFF, 0, 'K', 'L', 'E', 'M', 'B'}, NotKlemb("in.bin")},
      {"longer than the input area", {"in.bin"}, oversized, NotKlemb("in.bin")},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.Case);
    TempFolder dir;
    if (!f.Input.empty()) WriteBytes(dir / "in.bin", f.Input);
    // No row names an output, so a tool that went on regardless would overwrite this default file.
    // Its old content shows that it was not touched.
    WriteText(dir / "_res.LVT", "keep me");
    std::vector<std::string> arguments = f.Arguments;
    // The expected messages are the Russian ones, although the child's locale is C.UTF-8, so the
    // option has to be passed in each row.
    arguments.insert(arguments.begin(), "--original-texts");
    const ToolRun r = RunTool(KLEMB_PATH, arguments, dir.Path());
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Err, f.Message);
    const Bytes kept = ReadBytes(dir / "_res.LVT");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
  }
}

TEST(HeaderMoverCommandLine, LongNamesAreUsedWhole) {
  TempFolder dir;
  // The folder part is 150 + 1 + 150 = 301 characters, past 255 as a whole, while each component
  // stays below the usual file name limit.
  const std::string folder = std::string(150, 'a') + "/" + std::string(150, 'b');
  std::filesystem::create_directories(dir / folder);
  WriteBytes(dir / (folder + "/in.bin"), KlembFile({1}, {2}));
  const ToolRun r = RunTool(KLEMB_PATH, {folder + "/in.bin", folder + "/out.lvt"}, dir.Path());
  ASSERT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir / (folder + "/out.lvt")), (Bytes{2, 1}));
}

TEST(HeaderMoverCommandLine, UnwritableOutputIsReported) {
  TempFolder dir;
  WriteBytes(dir / "in.bin", KlembFile({1}, {2}));
  // The input is good and only the output's folder is missing, so the failure comes from the
  // writing step.
  const ToolRun r = RunTool(KLEMB_PATH, {"--original-texts", "in.bin", "nofolder/out.lvt"}, dir.Path());
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Err, "Ошибка записи файла:  nofolder/out.lvt\nIOresult = 2\n");
}

}  // namespace
