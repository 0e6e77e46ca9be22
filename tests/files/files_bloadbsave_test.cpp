// BSAVE and BLOAD through a folder: the real ROM's tape routines are entered at
// their trap addresses with the guest cells set, as BASIC would enter them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/IoError.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "files/uBloadBsave.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

constexpr uint16_t Caller = 0x7000;  // JMP 7000h: where the routine returns to

// Stores the low byte first, as the 8080 does. The sum a + 1 is an int and does not wrap to 0, so
// a must stay below 0xFFFF.
void SetWord(uint16_t a, uint16_t w) {
  MainMemory[a] = static_cast<uint8_t>(w);
  MainMemory[a + 1] = static_cast<uint8_t>(w >> 8);
}
uint16_t WordAt(uint16_t a) { return static_cast<uint16_t>(MainMemory[a] | (MainMemory[a + 1] << 8)); }

// Gives each case its own program folder and a booted machine with the file traps installed and
// switched on. A case then sets the guest's cells, enters a routine through EnterRoutine, and
// either runs cycles or calls CheckPcTraps to look at the trap by itself.
class TapeInterception : public testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = ProgramFolder;
    // The file name is built by plain concatenation with "BloadBsave/", so the folder has to end
    // in a slash.
    ProgramFolder = dir_.path() + "/";
    mkdir((dir_ / "BloadBsave").c_str(), 0755);
    BootMachine();
    CycleBase = 0;  // every case at the same emulated time, whatever ran before
    InstallFileTraps();
    CoreHooks.TtyLogChar = nullptr;
    IntrBLBSEnabled = 1;
  }
  void TearDown() override {
    IntrBLBSEnabled = 0;
    // TearDown runs before the members are destroyed, so the global stops naming the temporary
    // folder before dir_ goes away.
    ProgramFolder = savedFolder_;
  }

  // The routine is called from Caller with the tape name "AB".
  void EnterRoutine(uint16_t entry) {
    // A tape name is always six bytes here, padded with spaces. The padding shows up in the file
    // name as the 20s.
    const uint8_t name[6] = {'A', 'B', ' ', ' ', ' ', ' '};
    for (int i = 0; i < 6; ++i) MainMemory[0xBE8C + i] = name[i];
    // 0xC3 is JMP, and its target is its own address. Once the routine returns, the guest spins
    // here for the rest of the budget, so RgPC still equals Caller when RunCycles ends.
    MainMemory[Caller] = 0xC3;
    SetWord(Caller + 1, Caller);
    // Does what a CALL would have done: the return address lies at the stack pointer, so the
    // routine's RET goes to Caller.
    RgSP = 0xAF00;
    SetWord(0xAF00, Caller);
    RgPC = entry;
  }

  // The end address is inclusive: 0x8000 to 0x80FF saves 256 bytes. Since the routine really runs,
  // the ROM's return path is exercised along with the file write.
  void Bsave(uint16_t start, uint16_t end, uint16_t run) {
    SetWord(0xBEA4, start);
    SetWord(0xBEA6, end);
    // This word covers 0xBEA8 and 0xBEA9, and the next line overwrites the second. What stays is
    // 0xAD at 0xBEA8, which would turn up in the file if the run address were read one byte too
    // early.
    SetWord(0xBEA8, 0x0BAD);  // the byte before the run address cell
    SetWord(0xBEA9, run);
    EnterRoutine(TrapBsave);
    RunCycles(100000);
  }

  // Two hex digits for each name byte: 'A' is 41, 'B' is 42 and the four spaces are 20 each.
  std::string SavedFile() { return ReadBytes(dir_ / "BloadBsave/414220202020.lvt"); }

  TempDir dir_;
  std::string savedFolder_;
};

}  // namespace

TEST_F(TapeInterception, BsaveWritesATapeImageNamedByTheHexOfTheName) {
  VOK_SKIP_WITHOUT_ROM();
  for (int i = 0; i < 256; ++i) MainMemory[0x8000 + i] = static_cast<uint8_t>(i ^ 0x3C);
  Bsave(0x8000, 0x80FF, 0x8123);
  EXPECT_EQ(RgPC, Caller) << "the ROM went on and returned to its caller";
  const std::string file = SavedFile();
  // The header is 9 bytes of magic, 1 type byte, 6 of name and three 2-byte addresses, 22 in all.
  ASSERT_EQ(file.size(), 22u + 256u);
  // The literal is split after \xD0 because A and B are hex digits and would be read as part of
  // the escape. The explicit length keeps the zero bytes, at which a plain C string would end.
  EXPECT_EQ(file.substr(0, 22), std::string("LVOV/2.0/\xD0" "AB    \x00\x80\xFF\x80\x23\x81", 22));
  EXPECT_EQ(file.compare(22, 256, reinterpret_cast<const char*>(MainMemory + 0x8000), 256), 0);
}

TEST_F(TapeInterception, BloadReadsItBackAtItsAddressesOrAtAnOffset) {
  VOK_SKIP_WITHOUT_ROM();
  for (int i = 0; i < 256; ++i) MainMemory[0x8000 + i] = static_cast<uint8_t>(i * 3 + 1);
  const std::string program(reinterpret_cast<const char*>(MainMemory + 0x8000), 256);
  Bsave(0x8000, 0x80FF, 0x8010);

  // A fresh boot between save and load, so the bytes compared below must come from the file and
  // not from what the test had put in memory.
  BootMachine();
  SetWord(0xBEAB, 0);
  EnterRoutine(TrapBload);
  RunCycles(100000);
  EXPECT_EQ(RgPC, Caller);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0x8000), 256), program);
  // The name found in the file goes to 0xBE92, apart from the requested name that EnterRoutine
  // puts at 0xBE8C.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0xBE92), 6), "AB    ");
  EXPECT_EQ(WordAt(0xBEA4), 0x8000);
  EXPECT_EQ(WordAt(0xBEA6), 0x80FF);
  EXPECT_EQ(WordAt(0xBEA9), 0x8010);

  BootMachine();
  // The offset is added to the load address only: 0x8000 + 0x1000 = 0x9000. The start and end
  // cells checked below still hold the addresses from the header.
  SetWord(0xBEAB, 0x1000);
  EnterRoutine(TrapBload);
  RunCycles(100000);
  EXPECT_EQ(RgPC, Caller);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0x9000), 256), program);
  EXPECT_EQ(MainMemory[0x8000], 0) << "nothing at the saved addresses";
  EXPECT_EQ(WordAt(0xBEA4), 0x8000);
  EXPECT_EQ(WordAt(0xBEA6), 0x80FF);
}

TEST_F(TapeInterception, FailedBloadTakesTheRomsErrorPathAndChangesNoCell) {
  VOK_SKIP_WITHOUT_ROM();
  // The header-only image has a range of 0x8000 to 0x7FFF, which is empty. The two after it carry
  // one data byte, 0x99, for 0x8000, so a wrongly accepted file would show in the memory check.
  const struct {
    const char* what;
    std::string file;  // empty: no file at all
  } cases[] = {
      {"missing file", ""},
      {"header only", std::string("LVOV/2.0/\xD0" "AB    \x00\x80\xFF\x7F\x00\x80", 22)},
      {"not machine code", std::string("LVOV/2.0/\xD3" "AB    \x00\x80\x00\x80\x00\x80\x99", 23)},
      {"another magic", std::string("LVOV/2.1/\xD0" "AB    \x00\x80\x00\x80\x00\x80\x99", 23)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BootMachine();
    ::remove((dir_ / "BloadBsave/414220202020.lvt").c_str());
    if (!c.file.empty()) WriteBytes(dir_ / "BloadBsave/414220202020.lvt", c.file);
    SetWord(0xBEAB, 0);
    EnterRoutine(TrapBload);
    // These 27 bytes, 0xBE92 to 0xBEAC, hold the found name, the start, end and run addresses and
    // the offset. They are copied after EnterRoutine so that only changes made by the trap count.
    const std::string cells(reinterpret_cast<const char*>(MainMemory + 0xBE92), 0xBEAD - 0xBE92);
    const std::vector<uint8_t> screen(VideoMemory, VideoMemory + VideoMemorySize);
    // Checks the trap without a cycle budget, so the PC can be seen exactly at the error exit
    // before the guest runs on from there.
    CheckPcTraps();
    EXPECT_EQ(RgPC, 0xE52F);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0xBE92), cells.size()), cells);
    EXPECT_TRUE(std::vector<uint8_t>(VideoMemory, VideoMemory + VideoMemorySize) != screen)
        << "the ROM printed its error";
    EXPECT_EQ(MainMemory[0x8000], 0);
    StartRecordingOutput();
    RunFrames(20);
    EXPECT_NE(RecordedOutput().find("GO"), std::string::npos) << "BASIC is back at its prompt";
    StopRecordingOutput();
  }
}

// The range 0x8000 to 0x800F asks for 16 bytes and the file holds 3. The header is accepted first,
// so its cells and the bytes that exist are stored before the shortage is found; this failure,
// unlike a bad header, does change the guest.
TEST_F(TapeInterception, BloadOfTooFewDataBytesStoresThemAndFails) {
  WriteBytes(dir_ / "BloadBsave/414220202020.lvt",
             std::string("LVOV/2.0/\xD0" "SHORT!\x00\x80\x0F\x80\x00\x80\x11\x22\x33", 25));
  SetWord(0xBEAB, 0);
  EnterRoutine(TrapBload);
  CheckPcTraps();
  EXPECT_EQ(RgPC, 0xE52F);
  EXPECT_EQ(MainMemory[0x8000], 0x11);
  EXPECT_EQ(MainMemory[0x8002], 0x33);
  EXPECT_EQ(MainMemory[0x8003], 0x00);
  EXPECT_EQ(WordAt(0xBEA6), 0x800F) << "the header cells are already updated";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0xBE92), 6), "SHORT!");
}

// An end one below the start means zero bytes, so the save leaves just the 22-byte header. The
// load treats a file without data as a failure.
TEST_F(TapeInterception, EmptyRangeSavesTheHeaderOnlyWhichCannotBeLoaded) {
  Bsave(0x8000, 0x7FFF, 0x8000);
  EXPECT_EQ(SavedFile().size(), 22u);
  BootMachine();
  EnterRoutine(TrapBload);
  CheckPcTraps();
  EXPECT_EQ(RgPC, 0xE52F);
}

// Every byte becomes two uppercase hex digits, so '.' is 2E, '/' is 2F and a zero byte is 00. The
// result is always 12 digits long and cannot contain a separator.
TEST_F(TapeInterception, FileNameIsHexOnlySoNoNameLeavesTheFolder) {
  const uint8_t dots[6] = {'.', '.', '/', '.', '.', '/'};
  EXPECT_EQ(BloadBsaveFileName(dots), ProgramFolder + "BloadBsave/2E2E2F2E2E2F.lvt");
  const uint8_t control[6] = {0x00, 0xFF, 0x0A, 0x20, 0x7F, 0x80};
  EXPECT_EQ(BloadBsaveFileName(control), ProgramFolder + "BloadBsave/00FF0A207F80.lvt");
}

// Kept at namespace scope because CaptureMessage is a plain function with no other place to put
// the text. Each case clears it first.
std::vector<std::string> ShownMessages;
void CaptureMessage(const std::string& text, MessageKind) { ShownMessages.push_back(text); }

// A trap whose file fails lets the frame run to its end, moves the guest on
// through the ROM's error exit, and is reported once, after the frame.
TEST_F(TapeInterception, AFailedTrapFileIsReportedAfterTheFrameWhichRunsToItsEnd) {
  // The spoil step runs after the boot and before the routine is entered, with the temporary
  // folder's path as its argument.
  struct Case {
    const char* what;
    uint16_t trap;
    void (*spoil)(const std::string& dir);
  };
  const Case cases[] = {
      {"BSAVE with its folder gone", TrapBsave,
       [](const std::string& dir) { ASSERT_EQ(rmdir((dir + "/BloadBsave").c_str()), 0); }},
      {"BLOAD through a planted link", TrapBload,
       [](const std::string& dir) {
         // A complete image that would put 0x11 at 0x8000. If the link were followed, the 0x55
         // stored there below would be gone.
         WriteBytes(dir + "/outside.lvt", std::string("LVOV/2.0/\xD0" "AB    \x00\x80\x00\x80\x00\x80\x11", 23));
         ASSERT_EQ(symlink((dir + "/outside.lvt").c_str(), (dir + "/BloadBsave/414220202020.lvt").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    // The BSAVE case removes the folder, so it is made again for the next one. On the first pass
    // it already exists and the failing mkdir changes nothing.
    mkdir((dir_ / "BloadBsave").c_str(), 0755);
    BootMachine();
    c.spoil(dir_.path());
    ShownMessages.clear();
    CoreHooks.ShowMessage = CaptureMessage;
    MainMemory[0x8000] = 0x55;
    SetWord(0xBEA4, 0x8000);
    SetWord(0xBEA6, 0x8001);
    SetWord(0xBEAB, 0);
    EnterRoutine(c.trap);
    const uint64_t before = EmulatedCycles();
    EXPECT_NO_THROW(RunCycles(100000)) << c.what;
    EXPECT_GE(EmulatedCycles() - before, 100000u) << c.what << ": the whole budget ran";
    EXPECT_TRUE(ShownMessages.empty()) << c.what << ": nothing is shown inside the frame";
    // The failure was only noted during the frame; this call passes it to the ShowMessage hook.
    ShowDeferredMessages();
    ASSERT_EQ(ShownMessages.size(), 1u) << c.what;
    EXPECT_NE(ShownMessages[0].find("BloadBsave/414220202020.lvt"), std::string::npos) << ShownMessages[0];
    // A guest still sitting at the trap would fail again in these frames and add a second message.
    RunFrames(10);
    ShowDeferredMessages();
    EXPECT_EQ(ShownMessages.size(), 1u) << c.what << ": the guest is not held at the trap";
    EXPECT_EQ(MainMemory[0x8000], 0x55) << c.what << ": nothing outside the folder was loaded";
    CoreHooks.ShowMessage = nullptr;
  }
}

TEST_F(TapeInterception, SwitchedOffTheTrapsLeaveTheRomAlone) {
  // SetUp has installed the traps, so the switch alone must keep them from acting. An unchanged PC
  // after CheckPcTraps shows that neither was taken.
  IntrBLBSEnabled = 0;
  EnterRoutine(TrapBsave);
  CheckPcTraps();
  EXPECT_EQ(RgPC, TrapBsave);
  RgPC = TrapBload;
  CheckPcTraps();
  EXPECT_EQ(RgPC, TrapBload);
  EXPECT_FALSE(Exists(dir_ / "BloadBsave/414220202020.lvt"));
}

TEST_F(TapeInterception, BasicCommandsSaveToAndLoadFromTheFolder) {
  VOK_SKIP_WITHOUT_ROM();
  // 33 bytes, since the command below saves 32768 to 32800, which is 0x8000 to 0x8020 with both
  // ends included.
  for (int i = 0; i <= 32; ++i) MainMemory[0x8000 + i] = static_cast<uint8_t>(0xA0 + i);
  const std::string program(reinterpret_cast<const char*>(MainMemory + 0x8000), 33);
  TypeText("BSAVE\"AB\",32768,32800\r");
  RunFrames(20);
  const std::string file = SavedFile();
  ASSERT_EQ(file.size(), 22u + 33u);
  // Only the first 20 bytes are compared. The last two header bytes are the run address, which
  // this command does not give.
  EXPECT_EQ(file.substr(0, 20), std::string("LVOV/2.0/\xD0" "AB    \x00\x80\x20\x80", 20));
  EXPECT_EQ(file.substr(22), program);

  BootMachine();
  StartRecordingOutput();
  TypeText("BLOAD\"AB\"\r");
  RunFrames(20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0x8000), 33), program);
  EXPECT_NE(RecordedOutput().find("GO"), std::string::npos);
  EXPECT_EQ(RecordedOutput().find("ERROR"), std::string::npos) << RecordedOutput();

  BootMachine();
  StartRecordingOutput();
  // No file has this name, so the load has to fail, and BASIC must still come back to its prompt.
  TypeText("BLOAD\"XY\"\r");
  RunFrames(20);
  EXPECT_EQ(MainMemory[0x8000], 0);
  EXPECT_NE(RecordedOutput().find("GO"), std::string::npos) << "back at the prompt";
  StopRecordingOutput();
}

TEST_F(TapeInterception, AGuestJumpingIntoTheEntriesCostsABoundedWorkPerFrame) {
  // LXI SP,9000h; JMP BSAVE entry: every return the ROM takes from this stack
  // comes back here, and the resume never reaches where it would stop.
  const uint8_t program[] = {0x31, 0x00, 0x90, 0xC3, TrapBsave & 0xFF, TrapBsave >> 8};
  std::copy(std::begin(program), std::end(program), MainMemory + 0x8000);
  // Fills the stack area on both sides of 0x9000 with the word 0x8000, so a return address popped
  // there leads back to the start of the program.
  for (int a = 0x8F00; a < 0xA000; a += 2) {
    MainMemory[a] = 0x00;
    MainMemory[a + 1] = 0x80;
  }
  SetWord(0xBEA4, 0x8000);
  SetWord(0xBEA6, 0x8005);
  RgPC = 0x8000;
  uint64_t mostInstructions = 0;
  int mostHits = 0, mostTries = 0;
  // About 20 frames in small steps, each looked at before its frame is over.
  for (int step = 0; step < 20 * 69; ++step) {
    // 1,000 cycles at a time, 69 steps to a frame. The counters belong to the current frame, so
    // one look at the end of a longer run would miss the highest values.
    RunCycles(1000);
    const InterceptionWork& work = InterceptionWorkThisFrame();
    mostInstructions = std::max(mostInstructions, work.ResumeInstructions);
    mostHits = std::max(mostHits, work.Hits);
    mostTries = std::max(mostTries, work.Hits + work.Declined);
  }
  // Without this the limits below could pass just because the guest seldom reached the entry.
  // Declined tries are counted too, as they show that the limit was at work.
  EXPECT_GT(mostTries, 4) << "the guest hits the entry more often than a frame allows";
  EXPECT_LE(mostHits, 4) << "few interceptions (and file writes) a frame";
  EXPECT_LE(mostInstructions, 2'000'000u) << "a frame's resumes are bounded";
}
