// The program vokemu runs --headless without Qt, and its files are the ones the
// window library's renderer, Qt's image writer and Qt's text conversion give
// for the same machine: the shared programs run both ways, compared byte for byte.
#include <QBuffer>
#include <QImage>
#include <QProcess>

#include <string>

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "files/uLoadFromFile.h"
#include "input/uCharSet.h"
#include "sound/uSoundRecording.h"
#include "ui/uCp1251.h"
#include "ui_test_support.h"
#include "video/uScreen.h"

using namespace voktest;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct Files {
  std::string png, tty, wav;
};

std::string Printed;

// The same run in this process: the machine from reset with the file loaded,
// `frames` frames, then the picture through the window's renderer and Qt's PNG
// writer, the printed text through Qt's conversion, the sound recorded alongside.
Files RunInProcess(const std::string& file, int frames, const std::string& folder) {
  const CoreHookTable saved = CoreHooks;
  CoreHooks = CoreHookTable{};
  Printed.clear();
  CoreHooks.TtyLogChar = [](uint8_t c) { Printed.push_back(static_cast<char>(KoiToAnsi(c))); };
  RunMode = 1;
  IntrBLBSEnabled = 0;
  FramesPerSecond = 50;
  FreqPerFrame = 68500;
  ApplyFreqPerFrame();
  ResetAndStartRom();
  EXPECT_TRUE(LoadFromFile(file)) << file;
  SoundRecording recording;
  StartSoundRecording(recording, folder + "/in-process.wav");
  for (int i = 0; i < frames; ++i) {
    RunCycles(CyclesPerFrame);
    ++FrameCounter;
    RecordSoundFrame(recording);
  }
  Files out;
  LastPalette = static_cast<uint8_t>(~Ports[0xC1]);
  UpdatePicture();
  const QImage picture(reinterpret_cast<const uchar*>(ScreenBitmap), ScreenWidth, ScreenHeight,
                       ScreenWidth * 4, QImage::Format_RGBX8888);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(picture.save(&buffer, "PNG"));
  out.png = png.toStdString();
  std::string text;
  for (char c : Printed)
    if (c != '\0') text.push_back(c);
  out.tty = FromCp1251(text).toUtf8().toStdString();
  FinishSoundRecording(recording);
  out.wav = ReadBytes(folder + "/in-process.wav");
  CoreHooks = saved;
  return out;
}

}  // namespace

TEST(HeadlessWithoutQt, FilesEqualTheWindowLibrarysForTheSharedPrograms) {
  VOK_SKIP_WITHOUT_ROM();
  VOK_SKIP_WITHOUT_SHARED();
  const struct {
    const char* file;
    int frames;
  } programs[] = {
      {"aerocobra.sav", 120},     {"xdev-demolvov.lvt", 200}, {"xdev-demosprt.lvt", 150},
      {"xdev-lvov4.lvt", 100},    {"xdev-asmtest.lvt", 60},   {"bload-ready.sav", 10},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.file);
    TempDir home, out;
    const std::string file = SharedPath(std::string("software/") + p.file);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOKEMU_HOME", Q(home.path()));
    env.insert("LD_DEBUG", "files");  // the loader names every library it opens
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VOKEMU_EXE),
                  {"--headless", "--frames", QString::number(p.frames), "--screenshot",
                   Q(out.path() + "/a.png"), "--tty", Q(out.path() + "/a.txt"), "--wav",
                   Q(out.path() + "/a.wav"), Q(file)});
    ASSERT_TRUE(process.waitForFinished(120000));
    const std::string loaded = process.readAllStandardError().toStdString();
    ASSERT_EQ(process.exitCode(), 0) << loaded;
    EXPECT_EQ(loaded.find("libQt"), std::string::npos) << "a headless run loaded Qt";
    EXPECT_NE(loaded.find("libpng"), std::string::npos);  // the loader's report is there

    const Files reference = RunInProcess(file, p.frames, out.path());
    EXPECT_TRUE(ReadBytes(out.path() + "/a.png") == reference.png) << "the picture differs";
    EXPECT_EQ(ReadBytes(out.path() + "/a.txt"), reference.tty);
    EXPECT_TRUE(ReadBytes(out.path() + "/a.wav") == reference.wav) << "the sound differs";
  }
}
