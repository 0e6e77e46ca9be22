// The frame driver's paste: a text typed over many frames (as the web page
// types it) reaches BASIC whatever its line ends, a frame of the paste runs
// nothing but the paste, a state taken in the middle goes on to the same
// machine, and a text too long is refused before anything runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"
#include "machine/uFrameDriver.h"
#include "machine/uMachineState.h"
#include "video/uScreenText.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

// Ten characters a frame, as a page's time slice might allow.
bool TenAFrame(void* user) { return ++*static_cast<int*>(user) <= 10; }

FrameOutputs Frame(const std::string* paste = nullptr) {
  int typed = 0;
  FrameInputs inputs;
  inputs.Paste = paste;
  inputs.PasteMore = TenAFrame;
  inputs.PasteUser = &typed;
  FrameOutputs outputs;
  StepFrame(inputs, outputs);
  return outputs;
}

// The paste typed to its end, then BASIC given time to answer.
void FinishPaste() {
  for (int f = 0; f < 2000 && Frame().Pasting; ++f) {
  }
  ASSERT_FALSE(ActivePaste.Active);
  for (int f = 0; f < 50; ++f) Frame();
}

bool ScreenShows(const std::string& text) {
  for (const ScreenTextLine& line : ReadScreenText())
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

void Boot() {
  BootMachine();
  ClearKeyQueue();
  ReleaseAllKeys();
  ActivePaste = PasteSession{};
}

TEST(FrameDriverPaste, TypesTheTextIntoBasicWhateverItsLineEnds) {
  VOK_SKIP_WITHOUT_ROM();
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"LF", "A=6\nPRINT A*7\n"},
      {"CR", "A=6\rPRINT A*7\r"},
      {"CR LF", "A=6\r\nPRINT A*7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    const uint64_t frames = FrameCounter;
    const FrameOutputs first = Frame(&c.text);
    EXPECT_TRUE(first.Pasted);
    EXPECT_TRUE(first.Pasting);
    EXPECT_EQ(first.PastedCount, 10u);  // CR LF is one Enter: the same count for each
    EXPECT_EQ(ActivePaste.Text.size(), 14u);
    EXPECT_EQ(FrameCounter, frames);  // a paste frame is not a frame of the machine
    FinishPaste();
    EXPECT_TRUE(ScreenShows("42"));
  }
}

TEST(FrameDriverPaste, AStateTakenInTheMiddleGoesOnToTheSameMachine) {
  VOK_SKIP_WITHOUT_ROM();
  Boot();
  const std::string text = "10 FOR I=1 TO 3\n20 PRINT I*11\n30 NEXT\nRUN\n";
  Frame(&text);
  Frame();
  ASSERT_TRUE(ActivePaste.Active);
  std::vector<uint8_t> middle;
  SaveMachineState(middle);
  FinishPaste();
  std::vector<uint8_t> end;
  SaveMachineState(end);
  EXPECT_TRUE(ScreenShows("33"));

  std::string why;
  ASSERT_TRUE(LoadMachineState(middle.data(), middle.size(), why)) << why;
  ASSERT_TRUE(ActivePaste.Active);
  FinishPaste();
  std::vector<uint8_t> again;
  SaveMachineState(again);
  EXPECT_TRUE(again == end);
}

TEST(FrameDriverPaste, ATextTooLongIsRefusedBeforeAnythingRuns) {
  VOK_SKIP_WITHOUT_ROM();
  Boot();
  const std::string text(PasteMaxLength + 1, 'A');
  const uint64_t instructions = InstrCounter, frames = FrameCounter;
  const FrameOutputs out = Frame(&text);
  EXPECT_TRUE(out.PasteRefused);
  EXPECT_FALSE(out.Pasting);
  EXPECT_FALSE(ActivePaste.Active);
  EXPECT_EQ(InstrCounter, instructions);
  EXPECT_EQ(FrameCounter, frames);
}

}  // namespace
