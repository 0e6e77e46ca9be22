// The Tape menu of the window and the deck's state beside the menu, and the
// headless tape options as a script uses them.
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/uI8080.h"
#include "core/uTurbo.h"
#include "core/uRunCycles.h"
#include "io/uWavFile.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeWav.h"
#include "ui/uFileCommands.h"
#include "ui/uTapeCommands.h"
#include "ui_test_support.h"

using namespace voktest;
namespace fs = std::filesystem;

namespace {
using TapeWindow = WindowTest;

// Separators are left out, so a test can compare the commands alone, in the order of the menu.
QStringList MenuTexts(QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  return texts;
}

// The Tape menu of the window's menu bar; null when there is none.
QMenu* TapeMenu(TMainFormEmu* form) {
  // The loop runs on after a match, so the last entry called "Tape" would win. Callers assert that
  // the result is not null before they use it.
  QMenu* tape = nullptr;
  for (QAction* a : form->menuBar()->actions())
    if (a->text() == "Tape") tape = a->menu();
  return tape;
}

// Matches the text exactly and gives null when no entry has it. Callers trigger the result
// directly, so the text passed must be the menu's own, dots included.
QAction* Command(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Runs the program to its end as a child process with home as its folder. A crash, a timeout and a
// failed start all give -1, which keeps them apart from the codes 0, 1 and 2 the tests expect.
int RunVokemu(const QStringList& arguments, const std::string& home, std::string* errors = nullptr) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VOKEMU_HOME", QString::fromStdString(home));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(VOKEMU_EXE), arguments);
  // After two minutes the run counts as failed, and the QProcess destructor kills a child still
  // running. The caller's errors string is left untouched on this path.
  if (!process.waitForFinished(120000)) return -1;
  // The text is assigned, not appended, so a string used for several runs holds the last one's
  // output.
  if (errors) *errors = process.readAllStandardError().toStdString();
  // The exit code has a meaning only after a normal exit; a crash is turned into -1.
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
}  // namespace

TEST_F(TapeWindow, TapeMenuInsertsPlaysAndShowsTheDeck) {
  VOK_SKIP_WITHOUT_SHARED();
  StartWindow();
  // The deck is reached through free functions and not through the window, so a tape left by an
  // earlier test in this process is taken out first.
  TapeEject();
  QMenu* tape = TapeMenu(form);
  ASSERT_NE(tape, nullptr);
  // The whole list is compared in order: an entry added, renamed or moved in the menu has to be
  // changed here too.
  EXPECT_EQ(MenuTexts(tape), (QStringList{"Insert tape...", "Play", "Stop", "Rewind", "Record",
                                          "Save recording...", "Eject", "Automatic play and stop", "Fast load",
                                          "Channel of a stereo recording", "Files on the tape"}));
  ASSERT_NE(TapeStatusLabel(), nullptr);
  EXPECT_EQ(TapeStatusLabel()->text(), "");

  // The file dialog is a replaceable function. It is swapped just for the one trigger and put back
  // at once, so later commands and tests meet the usual one.
  const auto dialog = AskTapeFileName;
  AskTapeFileName = [](const QString&) { return QString::fromStdString(SharedPath("software/xdev-demosprt.lvt")); };
  Command(tape, "Insert tape...")->trigger();
  AskTapeFileName = dialog;
  Command(tape, "Play")->trigger();
  EXPECT_EQ(GetTapeState(), TapeState::Playing);
  // The test does not call UpdateTapeStatus, so the command itself has to refresh the label. The
  // time stays at 0:00 because the timers are stopped and no frame is run here.
  EXPECT_EQ(TapeStatusLabel()->text(), QString::fromUtf8("Tape \u25B6 0:00/0:11 "));
  EXPECT_EQ(TapeStatusLabel()->toolTip(), "Tape: xdev-demosprt.lvt  0:00 / 0:11  playing");
  Command(tape, "Stop")->trigger();
  EXPECT_EQ(TapeStatusLabel()->text(), QString::fromUtf8("Tape \u25A0 0:00/0:11 "));

  // A file that is no tape: a message, and the deck keeps its tape.
  ShownMessages.clear();
  EXPECT_FALSE(TapeInsertCommand(Home("missing.wav")));
  // The size is asserted before element 0 is read, so a missing message ends the test and does not
  // index an empty list.
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].contains("missing.wav"));
  EXPECT_EQ(TapeName(), "xdev-demosprt.lvt");
  Command(tape, "Eject")->trigger();
  EXPECT_EQ(TapeStatusLabel()->text(), "");
}

TEST_F(TapeWindow, ARecordingInsertedInTheWindowLoadsThroughTheRom) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  // The image goes the whole way round: bytes to a tape signal, the signal to samples, the samples
  // to a WAV file, the file into the deck, and from there through the ROM into memory, where it is
  // compared with the bytes read here.
  const std::string lvt = ReadBytes(SharedPath("software/xdev-demosprt.lvt"));
  TapeSignal tape;
  std::string error;
  ASSERT_TRUE(AppendTapeImage(lvt, tape, error));
  WriteWavFile(Home("cassette.wav"), TapeSignalToSamples(tape, 22050), 22050);
  StartWindow();
  // SetUp cleared this already, but StartWindow applies the stand-alone options after it, so it is
  // cleared again once the window exists.
  IntrBLBSEnabled = 0;
  ASSERT_TRUE(TapeInsertCommand(Home("cassette.wav")));
  for (int frame = 0; frame < 200; ++frame) form->TimerMainTimer();  // the ROM's start-up
  // The 32 bytes compared at the end are cleared first, so a match cannot come from what the
  // start-up left there.
  std::fill(MainMemory + 0x8000, MainMemory + 0x8020, 0);
  TypeText("BLOAD\"\"\r");
  // No frame runs between the typing and this call, so the machine gets the command and the moving
  // tape from the same frame on.
  TapePlay();
  // The frames as the window's timer runs them: about 15 s of the computer's time.
  for (int frame = 0; frame < 1000 && GetTapeState() == TapeState::Playing; ++frame) form->TimerMainTimer();
  // The first 22 bytes of the image are not part of the comparison; all the rest must equal the 32
  // bytes in memory. The shared file must therefore be 22 + 32 = 54 bytes long, and another file
  // would need other lengths here and in the clearing above.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0x8000), 32), lvt.substr(22));
  // The loop also ends after 1000 frames, so this check tells a tape that ran out from one still
  // playing at the limit.
  EXPECT_EQ(GetTapeState(), TapeState::Stopped) << "played to its end";
  TapeEject();
}

// A recording dropped on the window goes into the deck; the ROM's BLOAD starts
// it, the machine runs flat out while the ROM reads and at its set speed after.
TEST_F(TapeWindow, ADroppedRecordingPlaysWhenTheRomReadsAndLoadsFast) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  const std::string lvt = ReadBytes(SharedPath("software/xdev-demosprt.lvt"));
  TapeSignal tape;
  std::string error;
  ASSERT_TRUE(AppendTapeImage(lvt, tape, error));
  WriteWavFile(Home("dropped.wav"), TapeSignalToSamples(tape, 22050), 22050);
  StartWindow();
  IntrBLBSEnabled = 0;
  for (int frame = 0; frame < 200; ++frame) form->TimerMainTimer();  // the ROM's start-up
  OnFilesDropped(QString::fromStdString(Home("dropped.wav")));
  EXPECT_EQ(TapeName(), "dropped.wav");
  // The drop must leave the deck stopped. This test does not call TapePlay, so the playing seen in
  // the loop has to come from the machine's own read.
  EXPECT_EQ(GetTapeState(), TapeState::Stopped);
  std::fill(MainMemory + 0x8000, MainMemory + 0x8020, 0);
  TypeText("BLOAD\"\"\r");
  // Both conditions pass again before the loop ends, so they are latched tick by tick and checked
  // afterwards.
  bool ranFast = false, played = false;
  // The 3000 ticks are a limit and not a duration: a fast tick may run many frames, and the loop
  // normally leaves through the break.
  for (int tick = 0; tick < 3000; ++tick) {
    form->TimerMainTimer();
    // The status is updated before Turbo is looked at, here on every tick and once more after the
    // loop, where the speed must be back at 0.
    UpdateTapeStatus();
    played = played || GetTapeState() == TapeState::Playing;
    ranFast = ranFast || Turbo != 0;
    // The deck is stopped before the ROM begins to read as well, so without the played flag the
    // loop would leave on its first tick.
    if (played && GetTapeState() == TapeState::Stopped) break;
  }
  EXPECT_TRUE(played);
  EXPECT_TRUE(ranFast);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MainMemory + 0x8000), 32), lvt.substr(22));
  UpdateTapeStatus();
  EXPECT_EQ(Turbo, 0) << "back to the set speed";
  TapeEject();
}

TEST_F(TapeWindow, SaveRecordingWritesTheSoundAndTheImagesAndSaysWhere) {
  VOK_SKIP_WITHOUT_SHARED();
  StartWindow();
  TapeEject();
  QMenu* tape = TapeMenu(form);
  ASSERT_NE(tape, nullptr);
  ShownMessages.clear();
  // AskRecordingFileName is not replaced yet. With an empty deck the command has to give its
  // message before it asks for a name.
  Command(tape, "Save recording...")->trigger();
  ASSERT_EQ(ShownMessages.size(), 1) << "nothing to save without a tape";

  ASSERT_TRUE(TapeInsertCommand(SharedPath("software/xdev-asmtest.lvt")));
  const auto dialog = AskRecordingFileName;
  // The replacement below captures nothing, so the name reaches it through a static. It is
  // assigned in a separate statement because a static's initialiser runs once, while the temporary
  // folder is new for every test.
  static std::string answer;
  answer = Home("saved");
  AskRecordingFileName = [](const QString&) { return QString::fromStdString(answer); };
  ShownMessages.clear();
  Command(tape, "Save recording...")->trigger();
  AskRecordingFileName = dialog;
  EXPECT_TRUE(fs::exists(Home("saved.wav"))) << "the sound file takes the .wav the name lacked";
  // The answer "saved" gives two files, saved.wav with the sound and saved.lvt with the image, and
  // the image must equal the inserted one byte for byte.
  EXPECT_EQ(ReadBytes(Home("saved.lvt")), ReadBytes(SharedPath("software/xdev-asmtest.lvt")));
  ASSERT_EQ(ShownMessages.size(), 1);
  EXPECT_TRUE(ShownMessages[0].contains("saved.lvt")) << ShownMessages[0].toStdString();
}

TEST(HeadlessTape, CsaveRecordedToAWavLoadsBackWithCload) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  // Just the sound file is named on the command line. The image is expected beside it under the
  // same base name, rec.lvt.
  const std::string wav = out / "rec.wav";
  std::string errors;
  // The 700 frames have to cover the ROM's start, the typed line and the whole CSAVE. The doubled
  // backslash hands the program a backslash and an r, which it has to turn into the Enter key
  // itself.
  ASSERT_EQ(RunVokemu({"--headless", "--frames", "700", "--paste", "10 PRINT 2+3\\rCSAVE\"DEMO\"\\r",
                       "--record-tape", QString::fromStdString(wav)},
                      home.path(), &errors),
            0)
      << errors;
  ASSERT_TRUE(fs::exists(out / "rec.lvt")) << errors;
  const std::string lvt = ReadBytes(out / "rec.lvt");
  // The literal is split after \xD3 because a hex escape takes in every hex digit that follows,
  // and the D and E of DEMO are such digits. The sixteen bytes are 9 of signature, 1 of type and 6
  // of name, padded with spaces.
  EXPECT_EQ(lvt.substr(0, 16), std::string("LVOV/2.0/\xD3" "DEMO  "));

  // The recording has to load from the sound and from the image alike, each in a fresh process.
  for (const std::string& tape : {wav, out / "rec.lvt"}) {
    SCOPED_TRACE(tape);
    const std::string tty = out / "tty.txt";
    ASSERT_EQ(RunVokemu({"--headless", "--frames", "900", "--paste", "CLOAD\"DEMO\"\\r", "--tape",
                         QString::fromStdString(tape), "--tty", QString::fromStdString(tty)},
                        home.path(), &errors),
              0)
        << errors;
    const std::string printed = ReadBytes(tty);
    // The rest of the printed text is not fixed by this test, so two fragments are searched for
    // and the whole output is shown on a failure.
    EXPECT_NE(printed.find(":DEMO"), std::string::npos) << printed;
    EXPECT_NE(printed.find("KC:"), std::string::npos) << printed;
  }
  // Here the code just has to differ from 0; the file's name in the error text ties the failure to
  // the missing tape.
  EXPECT_NE(RunVokemu({"--headless", "--tape", QString::fromStdString(out / "none.wav")}, home.path(), &errors), 0);
  EXPECT_NE(errors.find("none.wav"), std::string::npos) << errors;
}

// A stereo capture with another file on each side: --channel picks the side,
// and the ROM loads what a tape of that file alone gives it.
TEST(HeadlessTape, ChannelOptionChoosesTheSideOfAStereoRecording) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  TempDir home, out;
  constexpr int Rate = 44100;
  const std::string left = SharedPath("software/xdev-asmtest.lvt");
  const std::string right = SharedPath("software/xdev-demosprt.lvt");
  // Index 0 is the left side and index 1 the right, the order in which a stereo WAV stores the
  // samples of a frame.
  std::vector<int16_t> sides[2];
  for (int side = 0; side < 2; ++side) {
    TapeSignal tape;
    std::string error;
    ASSERT_TRUE(AppendTapeImage(ReadBytes(side == 0 ? left : right), tape, error)) << error;
    sides[side] = TapeSignalToSamples(tape, Rate);
  }
  const size_t frames = std::max(sides[0].size(), sides[1].size());
  // Sized for the longer side and filled with zeros, so the shorter recording ends in silence.
  // Frame 3, for example, has its left sample at index 6 and its right one at 7.
  std::vector<int16_t> interleaved(2 * frames, 0);
  for (size_t i = 0; i < frames; ++i)
    for (int side = 0; side < 2; ++side)
      if (i < sides[side].size()) interleaved[2 * i + side] = sides[side][i];
  // libsndfile's mono header made stereo: channels, bytes a second, bytes a frame.
  std::string wav = EncodeWav(interleaved.data(), interleaved.size(), Rate);
  // Writes the low n bytes of v, lowest first, as WAV headers need them: 176400 is 0x2B110 and
  // becomes 10 B1 02 00.
  const auto put = [&wav](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) wav[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(22, 2, 2);
  // A frame is two channels of two bytes, 4 bytes in all, so a second takes 44100 * 4 = 176400
  // bytes. The data size in the header needs no change, since EncodeWav was given the count of all
  // samples.
  put(28, Rate * 4, 4);
  put(32, 4, 2);
  WriteBytes(out / "stereo.wav", wav);
  WavSound check;
  std::string error;
  ASSERT_TRUE(ReadWavFile(out / "stereo.wav", check, error)) << error;
  // Shows that the patched header is read as stereo: taken for mono, the same data would be 2 *
  // frames long.
  ASSERT_EQ(check.Left.size(), frames);

  // Runs BLOAD with the given tape options and returns all that was printed. It uses EXPECT
  // because the ASSERT macros return without a value and do not compile in a function that has a
  // result.
  const auto loaded = [&](const QStringList& tapeOptions) {
    const std::string tty = out / "tty.txt";
    std::string errors;
    EXPECT_EQ(RunVokemu(QStringList{"--headless", "--frames", "1500", "--paste", "BLOAD\\r", "--tty",
                                    QString::fromStdString(tty)} + tapeOptions,
                        home.path(), &errors),
              0)
        << errors;
    return ReadBytes(tty);
  };
  const QString stereo = QString::fromStdString(out / "stereo.wav");
  for (const auto& [channel, lvt] : {std::pair{"left", left}, std::pair{"right", right}}) {
    SCOPED_TRACE(channel);
    const std::string alone = loaded({"--tape", QString::fromStdString(lvt)});
    // The reference output has to show a load first; otherwise two runs that both loaded nothing
    // would compare equal.
    EXPECT_NE(alone.find("KC:"), std::string::npos) << alone;
    EXPECT_EQ(loaded({"--channel", channel, "--tape", stereo}), alone);
  }

  std::string errors;
  // An unknown channel name gives 2, unlike the 1 of a refused recording in the next test.
  EXPECT_EQ(RunVokemu({"--channel", "centre"}, home.path(), &errors), 2);
  EXPECT_NE(errors.find("--channel is best, left, right or mix"), std::string::npos) << errors;
}

// A recording beside the program the run loaded never replaces it, and one
// over an earlier run's images replaces them only when forced; every file
// written is named.
TEST(HeadlessTape, ARecordingNeverReplacesTheLoadedProgramAndOthersOnlyWhenForced) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string program = out / "prog.lvt";
  const std::string original = ReadBytes(SharedPath("software/xdev-asmtest.lvt"));
  WriteBytes(program, original);
  const QString wav = QString::fromStdString(out / "prog.wav");
  std::string errors;
  // The refusal has to hold with --force too, so both command lines expect the same code, the same
  // text and the same untouched files.
  for (const QStringList& extra : {QStringList{}, QStringList{"--force"}}) {
    // Recording to prog.wav puts its image at prog.lvt, the very program given as the last
    // argument, and that is the clash under test.
    QStringList args{"--headless", "--frames", "10", "--record-tape", wav};
    args << extra << QString::fromStdString(program);
    EXPECT_EQ(RunVokemu(args, home.path(), &errors), 1) << errors;
    EXPECT_NE(errors.find(program + ": the file this run loaded is never written over"),
              std::string::npos) << errors;
    EXPECT_EQ(ReadBytes(program), original);
    EXPECT_FALSE(fs::exists(out / "prog.wav")) << "refused before the run";
  }

  const std::string rec = out / "rec.wav";
  const QStringList csave{"--headless", "--frames", "700", "--paste", "10 PRINT 2+3\\rCSAVE\"DEMO\"\\r",
                          "--record-tape", QString::fromStdString(rec)};
  // This run saves one file and so writes rec.lvt, not rec-1.lvt. The numbered image would stay
  // behind and pass for a second file of the new recording.
  WriteBytes(out / "rec-1.lvt", "an earlier run's");
  EXPECT_EQ(RunVokemu(csave, home.path(), &errors), 1);
  // (Qt may add a line of its own.)
  EXPECT_NE(errors.find("vokemu: " + out / "rec-1.lvt" + ": the file exists; --force replaces it\n"),
            std::string::npos) << errors;
  // The arguments are copied before --force is added, since csave itself is constant.
  EXPECT_EQ(RunVokemu(QStringList(csave) << "--force", home.path(), &errors), 0) << errors;
  // The three lines must follow one another directly: the sound, the image, then the removal. The
  // / binds before the +, so each path is complete before it joins the text.
  EXPECT_NE(errors.find("vokemu: wrote " + rec + "\nvokemu: wrote " + out / "rec.lvt" +
                        "\nvokemu: removed " + out / "rec-1.lvt" + " (an earlier run's)\n"),
            std::string::npos) << errors;
  EXPECT_EQ(ReadBytes(out / "rec.lvt").substr(0, 16), std::string("LVOV/2.0/\xD3" "DEMO  "));
}

TEST_F(TapeWindow, AnUnsavedRecordingIsNotThrownAwayWithoutAsking) {
  StartWindow();
  TapeEject();
  QMenu* tape = TapeMenu(form);
  ASSERT_NE(tape, nullptr);
  // The replacement functions capture nothing, so the answer and the count are statics. The count
  // is set to 0 by assignment, which also holds when the test is repeated in one process.
  static UnsavedRecordingAnswer answer;
  static int asked;
  asked = 0;
  const auto box = AskUnsavedRecording;
  AskUnsavedRecording = [] {
    ++asked;
    return answer;
  };
  const auto dialog = AskRecordingFileName;
  static std::string saveAs;
  saveAs = Home("kept.wav");
  AskRecordingFileName = [](const QString&) { return QString::fromStdString(saveAs); };

  Command(tape, "Record")->trigger();
  // Twenty frames give the recording some length before the first attempt to throw it away.
  for (int frame = 0; frame < 20; ++frame) form->TimerMainTimer();
  answer = UnsavedRecordingAnswer::Cancel;
  Command(tape, "Eject")->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_NE(GetTapeState(), TapeState::Empty);  // kept
  // AskTapeFileName keeps its usual dialog here, so Cancel has to end the command before a file
  // name is asked for.
  Command(tape, "Insert tape...")->trigger();
  EXPECT_EQ(asked, 2);
  // A sound file opened or dropped goes into the deck as well: it asks too.
  const std::string other = Home("other.wav");
  // 4410 samples at 44100 a second are a tenth of a second of silence, a valid sound file that
  // would replace the recording if it were let in.
  WriteWavFile(other, std::vector<int16_t>(4410, 0), 44100);
  EXPECT_FALSE(LoadWithReport(other));
  EXPECT_EQ(asked, 3);
  EXPECT_NE(GetTapeState(), TapeState::Empty);
  EXPECT_FALSE(form->close());  // closing waits too
  EXPECT_EQ(asked, 4);
  // A refused close must not write the closing snapshot either.
  EXPECT_FALSE(Exists(Home("OnClose.VokLVE")));

  answer = UnsavedRecordingAnswer::Save;  // saved first, then closed
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(Exists(Home("kept.wav")));
  EXPECT_EQ(asked, 5);

  StartWindow();
  // StartWindow deleted the closed window and its menus, so the old pointer is dead and the menu
  // is looked up again.
  tape = TapeMenu(form);
  // No frame runs after this Record, and the question is still expected: the sixth, after eject,
  // insert, load and the two closes.
  Command(tape, "Record")->trigger();
  answer = UnsavedRecordingAnswer::Discard;
  Command(tape, "Eject")->trigger();
  EXPECT_EQ(GetTapeState(), TapeState::Empty);
  Command(tape, "Eject")->trigger();  // nothing left to ask about
  EXPECT_EQ(asked, 6);
  // The one ASSERT of this test comes before the functions are replaced, so no early return can
  // skip putting them back.
  AskUnsavedRecording = box;
  AskRecordingFileName = dialog;
}
