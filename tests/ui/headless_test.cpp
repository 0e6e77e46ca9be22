// The program vokemu without a window, run as a script would run it.
#include <filesystem>
#include <fstream>

#include "api/uHeadless.h"
#include "api/uProgramOptions.h"
#include "ui_test_support.h"

using namespace voktest;
namespace fs = std::filesystem;

namespace {

// Most tests here run the vokemu program itself through RunProgram with a temporary home folder,
// then judge the run by its exit code, its error text and the files it was told to write. The
// ProgramOptionsTest cases instead call ParseProgramOptions in this process and look at the filled
// ProgramOptions or the error string. Tests that boot the machine skip without the ROM, and those
// that load shared programs skip without them. Exit codes are asserted before output files are
// read, so a failed run reports its own error text. Q turns the std::string paths into the QString
// arguments that RunProgram takes.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TEST(Headless, PastedProgramRunsAndWhatTheRomPrintedIsWritten) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string tty = out.path() + "/tty.txt", screen = out.path() + "/screen.txt";
  // In the C++ source \\r is a backslash and the letter r, two characters that the program itself
  // turns into the Return key, as a script's shell argument would hold them.
  const ProgramRun run = RunProgram({"--headless", "--frames", "10", "--paste",
                                     "10 PRINT \"NAT\";2+3\\rRUN\\r", "--tty", Q(tty),
                                     "--screen-text", Q(screen)},
                                    home.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string printed = ReadBytes(tty);
  // The search for the answer starts at the echoed RUN, so it can only match what the program
  // printed. BASIC puts a space before a positive number, so "NAT";2+3 gives "NAT 5".
  const size_t at = printed.find("RUN");
  ASSERT_NE(at, std::string::npos) << printed;
  EXPECT_NE(printed.find("NAT 5", at), std::string::npos) << printed;
  // The screen read by the ROM's font: rows "Y X TEXT" on its 6 x 9 grid.
  const std::string text = ReadBytes(screen);
  // The newlines on both sides make this a whole row. The two expected rows fit the grid: 70 - 25
  // = 45 is five rows of 9, and 50 - 32 = 18 is three columns of 6.
  EXPECT_NE(text.find("\n70 32 NAT 5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("25 50 BASIC 2.0  \xD0\x9F\xD0\x9A-01"), std::string::npos) << text;  // ПК in UTF-8
  EXPECT_TRUE(fs::is_empty(home.path()));  // no snapshots, no folders
}

TEST(Headless, PasteFileInUtf8TypesCyrillicLetters) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string text = out.path() + "/program.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program opens it.
  std::ofstream(text, std::ios::binary) << "10 PRINT \"\xD0\x9F\xD0\x9A\"\nRUN\n";  // UTF-8 ПК
  const std::string tty = out.path() + "/tty.txt";
  const ProgramRun run = RunProgram(
      {"--headless", "--frames", "5", "--paste-file", Q(text), "--tty", Q(tty)}, home.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Typed D0 9F D0 9A comes back as D0 BF D0 BA, the lower-case pair. Looking only after RUN
  // leaves out the echo of the typed line. Were RUN missing, the inner find would give npos and
  // the outer one would find nothing either, so the check still fails.
  const std::string printed = ReadBytes(tty);
  // The ROM echoes and prints the letters; the text shows them in UTF-8, lower
  // case as the computer's KOI-7 codes read.
  EXPECT_NE(printed.find("\xD0\xBF\xD0\xBA", printed.find("RUN")), std::string::npos) << printed;
}

TEST(Headless, TtyIsUtf8TextAndTtyRawTheComputersCharacters) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string tty = out.path() + "/tty.txt", raw = out.path() + "/raw.txt";
  // One run writes both files, so the two forms describe the same printed characters. The paste
  // ends in a real newline here, not in an escape, and that must act as Return too.
  const ProgramRun run =
      RunProgram({"--headless", "--frames", "5", "--paste", "PRINT \"\xD0\x9F\"\n", "--tty", Q(tty),
                 "--tty-raw", Q(raw)},
                home.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string text = ReadBytes(tty), bytes = ReadBytes(raw);
  EXPECT_EQ(text.find('\0'), std::string::npos) << "no NUL in the text";
  EXPECT_EQ(bytes[0], '\0') << "the raw bytes keep the start-up text's NUL";
  EXPECT_NE(text.find("\xD0\xBF"), std::string::npos) << text;   // п in UTF-8
  EXPECT_NE(bytes.find("\xEF"), std::string::npos) << bytes;       // п in 1251
  // Qt replaces malformed sequences with U+FFFD while decoding, so text that is not valid UTF-8
  // would not come back byte for byte. c_str() stops at a NUL, which the first check on the text
  // has already ruled out.
  EXPECT_EQ(QString::fromUtf8(text.c_str()).toStdString(), text);  // valid UTF-8
}

TEST(Headless, TheDefaultPasteKeepsEveryKeyTypedWhileAProgramRuns) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string tty = out.path() + "/tty.txt";
  // The loop is still printing its 40 numbers when the next lines are due, so keys sent without
  // waiting for the ROM could be lost. No --paste-variant is given, which leaves the default, 2.
  const ProgramRun run = RunProgram(
      {"--headless", "--frames", "50", "--paste",
       "FOR I=1 TO 40:PRINT I:NEXT\rNEW\r100 PRINT 12345\rLIST\rRUN\r", "--tty", Q(tty)},
      home.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string printed = ReadBytes(tty);
  EXPECT_NE(printed.find(" 40"), std::string::npos) << printed;
  const size_t list = printed.find("LIST");
  ASSERT_NE(list, std::string::npos) << printed;
  EXPECT_NE(printed.find("100 PRINT 12345", list), std::string::npos) << printed;  // listed
  const size_t run_ = printed.find("RUN", list);
  ASSERT_NE(run_, std::string::npos) << printed;
  EXPECT_NE(printed.find(" 12345", run_), std::string::npos) << printed;
  EXPECT_EQ(printed.find("?SN"), std::string::npos) << printed;
}

TEST(Headless, LinesAfterLinesThatPrintArriveWhole) {
  VOK_SKIP_WITHOUT_ROM();
  // Both paste variants must pass the same text. The lines that follow CLS and the direct PRINT
  // are the ones at risk, because the ROM is busy with output when they arrive.
  for (const char* variant : {"1", "2"}) {
    SCOPED_TRACE(variant);
    TempDir home, out;
    const std::string tty = out.path() + "/tty.txt";
    const ProgramRun run = RunProgram(
        {"--headless", "--frames", "50", "--paste-variant", variant, "--paste",
         "CLS\\nPRINT \"AB\"\\n10 PRINT \"AB\"\\n20 PRINT 7\\nRUN\\n", "--tty", Q(tty)},
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string printed = ReadBytes(tty);
    EXPECT_NE(printed.find("10 PRINT \"AB\""), std::string::npos) << printed;
    EXPECT_NE(printed.find("20 PRINT 7"), std::string::npos) << printed;
    // The last RUN is taken because AB and 7 also occur earlier, in the direct PRINT and in the
    // echoed program lines. Only text after it can be the program's own answer.
    const size_t run_ = printed.rfind("RUN");
    ASSERT_NE(run_, std::string::npos) << printed;
    const std::string answer = printed.substr(run_);
    EXPECT_NE(answer.find("AB"), std::string::npos) << printed;
    EXPECT_NE(answer.find(" 7"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("?SN"), std::string::npos) << printed;
  }
}

TEST(Headless, KeyScriptStartsAGameFromItsTitle) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  TempDir home, out;
  const std::string game = SharedPath("software/aerocobra.sav");
  const std::string title = out.path() + "/title.png", played = out.path() + "/played.png";
  // This run without keys is the control. It has the same 200 frames as the second run, so a title
  // that changes with time cannot account for the difference between the pictures.
  ASSERT_EQ(RunProgram({"--headless", "--frames", "200", "--screenshot", Q(title), Q(game)},
                      home.path())
                .exitCode,
            0);
  // Each entry is key@frame+hold: space goes down at frame 10 for 5 frames and again at frame 60
  // for 5 frames.
  const ProgramRun run =
      RunProgram({"--headless", "--frames", "200", "--keys", "space@10+5 space@60+5",
                 "--screenshot", Q(played), Q(game)},
                home.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(ReadBytes(title), ReadBytes(played)) << "the game left its title picture";
}

TEST(Headless, ScreenshotOfAGameIsTheSameEveryRun) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  TempDir home, out;
  const std::string game = SharedPath("software/xdev-demolvov.lvt");
  const std::string first = out.path() + "/a.png", second = out.path() + "/b.png";
  ASSERT_EQ(
      RunProgram({"--headless", "--frames", "150", "--screenshot", Q(first), Q(game)}, home.path())
          .exitCode,
      0);
  ASSERT_EQ(
      RunProgram({"--headless", "--frames", "150", "--screenshot", Q(second), Q(game)}, home.path())
          .exitCode,
      0);
  // Reading the file back also covers a missing or broken PNG: QImage is then null and its size is
  // not 256 x 256.
  const QImage picture(Q(first));
  EXPECT_EQ(picture.size(), QSize(256, 256));
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  // And it is the game's screen, not the one of BASIC after the start.
  const std::string basic = out.path() + "/basic.png";
  // The same number of frames without a file gives the picture to differ from. Without it, a game
  // that never loaded would still give two equal screenshots.
  ASSERT_EQ(
      RunProgram({"--headless", "--frames", "150", "--screenshot", Q(basic)}, home.path()).exitCode,
      0);
  EXPECT_NE(ReadBytes(first), ReadBytes(basic));
}

TEST(Headless, FilesThatCannotBeLoadedEndWithTheMessageAndAFailure) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string missing = out.path() + "/missing.lvt";
  ProgramRun run = RunProgram({"--headless", Q(missing)}, home.path());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errors.find("Cannot load " + missing + ": there is no such file."),
            std::string::npos)
      << run.errors;

  const std::string junk = out.path() + "/junk.lvt";
  std::ofstream(junk) << "not a Lvov file";
  run = RunProgram({"--headless", Q(junk)}, home.path());
  EXPECT_NE(run.exitCode, 0);

  // The count of files alone is refused here, with status 2, so neither name has to exist.
  run = RunProgram({"--headless", "a.lvt", "b.lvt"}, home.path());  // two files: a usage error
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("The emulator opens one file at a time, but 2 were given: \"a.lvt\", "
                            "\"b.lvt\"."),
            std::string::npos)
      << run.errors;

  // A tape image cut short loads what it holds, with a warning.
  VOK_SKIP_WITHOUT_SHARED();
  const std::string cut = out.path() + "/cut.lvt";
  // Only the first 30 bytes of a good tape image are kept. The run must still end with 0, and the
  // warning must start with the path of the cut file.
  WriteBytes(cut, ReadBytes(SharedPath("software/xdev-demosprt.lvt")).substr(0, 30));
  run = RunProgram({"--headless", "--frames", "2", Q(cut)}, home.path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.errors.find(cut + ": the tape image is "), std::string::npos) << run.errors;

  run = RunProgram({"--frames", "3"}, home.path());  // frames without --headless
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(RunProgram({"--version"}, home.path()).exitCode, 0);
}

TEST(ProgramOptionsTest, OptionsAreTakenOutBeforeTheCommandLineRule) {
  ProgramOptions o;
  std::string error;
  // Both spellings of a value are accepted, --frames=7 and --tty t.txt, and a file name between
  // options ends up in Rest.
  ASSERT_TRUE(
      ParseProgramOptions({"--headless", "--frames=7", "game.lvt", "--tty", "t.txt"}, o, error));
  EXPECT_TRUE(o.Headless);
  EXPECT_EQ(o.Frames, 7);
  EXPECT_EQ(o.Tty, "t.txt");
  EXPECT_EQ(o.Rest, std::vector<std::string>{"game.lvt"});

  // After -- everything is a file name, even with leading dashes. The same o is used for all the
  // parses: Rest must hold only this name and no longer game.lvt, so a parse has to start from
  // fresh values.
  ASSERT_TRUE(ParseProgramOptions({"--", "--odd-name.lvt"}, o, error));
  EXPECT_EQ(o.Rest, std::vector<std::string>{"--odd-name.lvt"});

  // The refusals that follow cover a missing value, a negative number, digits followed by a
  // letter, an unknown option, an output option without --headless, and two sources of pasted text
  // at once.
  EXPECT_FALSE(ParseProgramOptions({"--headless", "--frames"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--headless", "--frames", "-1"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--headless", "--frames", "12x"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--colour"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--screenshot", "a.png"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--headless", "--paste", "x", "--paste-file", "y"}, o, error));
  // The debug adapter's launch request names the program: --dap stands alone.
  ASSERT_TRUE(ParseProgramOptions({"--dap"}, o, error));
  EXPECT_TRUE(o.Dap);
  EXPECT_FALSE(ParseProgramOptions({"--dap", "game.asm"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--dap", "--headless"}, o, error));
  // So does the MCP server, whose tools load the programs.
  ASSERT_TRUE(ParseProgramOptions({"--mcp"}, o, error));
  EXPECT_TRUE(o.Mcp);
  EXPECT_FALSE(ParseProgramOptions({"--mcp", "game.lvt"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--mcp", "--dap"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--mcp", "--frames", "5"}, o, error));

  // The window takes the tape channel too.
  ASSERT_TRUE(ParseProgramOptions({"--channel", "right", "game.wav"}, o, error));
  EXPECT_FALSE(o.Headless);
  EXPECT_EQ(o.Channel, TapeChannel::Right);
  EXPECT_FALSE(ParseProgramOptions({"--headless", "--channel"}, o, error));

  // Traced through: backslash r becomes a carriage return, a real newline becomes one as well, a
  // doubled backslash becomes a single one, and the pair \r\n at the end gives one carriage
  // return, not two.
  EXPECT_EQ(HeadlessPasteText("10 PRINT 5\\rRUN\nA\\\\B\r\n"), "10 PRINT 5\rRUN\rA\\B\r");
  EXPECT_EQ(HeadlessPasteText("CLS\\nRUN\\n"), "CLS\rRUN\r");

  ASSERT_TRUE(ParseProgramOptions({"--headless", "--paste", "x"}, o, error));
  EXPECT_EQ(o.PasteVariant, 2);  // the variant that waits for the ROM unless asked
  // Entries are separated by spaces and the hold may be left out, as in A@3. Frame 0 and a hold of
  // 1 are valid, while a hold of 0 is among the refused scripts below.
  ASSERT_TRUE(ParseProgramOptions({"--headless", "--paste-variant", "1", "--keys",
                                   "space@100+5 left@200+50 A@3 f12@0+1 enter@7"},
                                  o, error))
      << error;
  EXPECT_EQ(o.PasteVariant, 1);
  // Frames and holds past the bound would overflow when added.
  for (const char* bad : {"space", "space@", "space@x", "space@5+0", "space@5+", "nokey@5",
                          "space@-1", "a@9223372036854775807+5", "a@1000000001",
                          "a@1+1000000001", "a@1000000000+9223372036854775807"}) {
    // 9223372036854775807 is the largest signed 64-bit number, so adding a hold of 5 to it would
    // overflow. 1000000001 is refused both as a frame and as a hold.
    EXPECT_FALSE(ParseProgramOptions({"--headless", "--keys", bad}, o, error)) << bad;
  }
  EXPECT_FALSE(ParseProgramOptions({"--headless", "--paste-variant", "3"}, o, error));
  EXPECT_FALSE(ParseProgramOptions({"--keys", "a@1"}, o, error));  // needs --headless
}

TEST(Headless, AKeyScriptPastItsBoundIsAUsageError) {
  TempDir home;
  const ProgramRun run =
      RunProgram({"--headless", "--frames", "1", "--keys", "a@9223372036854775807+5"}, home.path());
  // No ROM is asked for, since the bad script must be refused as a usage error whether or not a
  // machine could start. The message has to quote the entry as it was given.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("a@9223372036854775807+5"), std::string::npos) << run.errors;
}

TEST(ProgramOptionsTest, ShortFormsQtOptionsAndTheReasonsOfUsageErrors) {
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(ParseProgramOptions({"-hV"}, o, error)) << error;
  EXPECT_TRUE(o.Help && o.Version);
  // Qt's options go to the window, whatever their place; the file stays the file.
  ASSERT_TRUE(ParseProgramOptions({"-platform", "offscreen", "game.lvt", "-style=fusion", "-reverse"},
                                  o, error))
      << error;
  // -platform takes the next word as its value, -style=fusion carries its own and -reverse has
  // none, so "offscreen" must not be mistaken for a file. The extra parentheses keep the commas
  // inside the braces from splitting the macro's arguments.
  EXPECT_EQ(o.QtArgs, (std::vector<std::string>{"-platform", "offscreen", "-style=fusion", "-reverse"}));
  EXPECT_EQ(o.Rest, std::vector<std::string>{"game.lvt"});
  ASSERT_TRUE(ParseProgramOptions({"--", "-platform", "-h"}, o, error));
  EXPECT_TRUE(o.QtArgs.empty());
  EXPECT_EQ(o.Rest, (std::vector<std::string>{"-platform", "-h"}));
  // The parse of -hV above set Help in this same object, so false shows both that -h after -- is a
  // file name and that the old value was reset.
  EXPECT_FALSE(o.Help);

  const struct {
    std::vector<std::string> args;
    const char* reason;
  } bad[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--bogus=3"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"--headless", "--frames"}, "option '--frames' requires an argument"},
      {{"--headless=1"}, "option '--headless' doesn't allow an argument"},
      {{"--headless", "--paste"}, "option '--paste' requires an argument"},
      {{"--headless", "--re"}, "option '--re' is ambiguous"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(ParseProgramOptions(c.args, o, error)) << c.reason;
    // The whole text is compared, so a reason must replace the previous one in error and not be
    // added to it. For --bogus=3 the reason names the option without its value.
    EXPECT_EQ(error, c.reason);
  }
}

TEST(Headless, ShortOptionsAnswerAndUsageErrorsAreOneLineAndStatusTwo) {
  TempDir home;
  EXPECT_EQ(RunProgram({"-h"}, home.path()).exitCode, 0);  // no more a file name
  EXPECT_EQ(RunProgram({"-V"}, home.path()).exitCode, 0);
  for (const QStringList& args : {QStringList{"--bogus"}, QStringList{"--headless", "-x", "game.lvt"}}) {
    const ProgramRun run = RunProgram(args, home.path());
    EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_NE(run.errors.find("vokemu: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("\nTry 'vokemu --help' for more information.\n"), std::string::npos)
        << run.errors;
    // Exactly two line ends: one for the reason and one for the hint to try --help. A full usage
    // text printed here would fail the check.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;
  }
  EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST(Headless, TypedTextArrivesWholeAndNamesWhatHasNoKey) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  const std::string tty = out.path() + "/tty.txt";
  // Typed as a person types from the start: the keys wait for the ROM to boot
  // and to read each one; the 40-character line wraps.
  const ProgramRun run = RunProgram(
      {"--headless", "--frames", "20", "--type",
       "10 PRINT \"NAT\";2+3\\r20 REM \xD0\x96\xD0\xA3\xD0\x9A{ ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\\rRUN\\rLIST\\r",
       "--tty", Q(tty)},
      home.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("{"), std::string::npos) << run.errors;  // named, the rest typed
  const std::string printed = ReadBytes(tty);
  EXPECT_NE(printed.find("NAT 5"), std::string::npos) << printed;
  // The typed capitals D0 96 D0 A3 D0 9A are expected back in lower case, with the brace gone. The
  // line is matched in one piece, so its wrap on the screen must not put a break into the text
  // file.
  EXPECT_NE(printed.find("20 REM \xD0\xB6\xD1\x83\xD0\xBA ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"),
            std::string::npos)
      << printed;
}
