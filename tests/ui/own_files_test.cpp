// The files the window keeps (Settings.ini with the settings, slot names, the
// recent list and the gamepad's keys; the slots and their thumbnails; a
// screenshot): every step of every save failing in turn, and links, pipes and
// devices planted where they live.
#include <QRect>
#include <QSettings>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "io/uFileIo.h"
#include "ui/uGamepad.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uPlayerFiles.h"
#include "ui/uPlayerSettings.h"
#include "ui/uSaveSlots.h"
#include "ui/uSettingsFile.h"
#include "ui/uSoundOutput.h"
#include "ui_test_support.h"

using namespace voktest;
namespace fs = std::filesystem;

namespace {
using OwnFiles = WindowTest;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Values of every kind the settings hold, with the texts that need Qt's quoting
// and escapes.
const std::pair<const char*, QVariant> SettingValues[] = {
    {"Window/ModeWidth", 768},
    {"Window/Sound", false},
    {"Window/Resume", true},
    {"Window/Geometry", QRect(-10, 20, 300, 400)},
    {"HostKeys/Pause", QString("Ctrl+,")},
    {"HostKeys/Turbo", QString()},
    {"Slots/Name1", QString("  spaces around  ")},
    {"Slots/Name2", QString("quote \" back\\slash; semicolon = equals")},
    {"Slots/Name3", QString::fromUtf8("Кіт у чоботях \xF0\x9F\x90\x88")},
    {"Slots/Name4", QString("@at the start")},
    {"Slots/Name5", QString("tab\there, new\nline, \x01" "A after a control")},
    {"Recent/Files", QStringList{"/home/a, b/c.lvt", QString::fromUtf8("/дім/е.sav"), " x "}},
    {"Recent/One", QStringList{"/only/one"}},
    {"Recent/None", QStringList{}},
};

// What a reader of the settings makes of a value, compared as the readers do.
bool SameValue(const QVariant& got, const QVariant& want) {
  switch (want.typeId()) {
    case QMetaType::QStringList: return got.toStringList() == want.toStringList();
    case QMetaType::QRect: return got.toRect() == want.toRect();
    case QMetaType::Bool: return got.toBool() == want.toBool();
    case QMetaType::Int: return got.toInt() == want.toInt();
    default: return got.toString() == want.toString();
  }
}
}  // namespace

// The program's own writer and Qt's reader agree on every value, and the other
// way round: files written by earlier versions (through QSettings) still read.
TEST(SettingsFileForm, QSettingsReadsWhatItWritesAndTheOtherWayRound) {
  TempDir dir;
  SettingsFile ours;
  for (const auto& [key, value] : SettingValues) ours.setValue(key, value);
  const QByteArray text = ours.Text();
  WriteBytes(dir / "ours.ini", text.toStdString());
  const QSettings qt(Q(dir / "ours.ini"), QSettings::IniFormat);
  for (const auto& [key, value] : SettingValues)
    EXPECT_TRUE(SameValue(qt.value(key), value)) << key << " read by Qt as " << qt.value(key).toString().toStdString()
                                                 << "\n" << text.toStdString();
  {
    QSettings written(Q(dir / "qt.ini"), QSettings::IniFormat);
    for (const auto& [key, value] : SettingValues) written.setValue(key, value);
  }
  const SettingsFile read = SettingsFile::Parse(QByteArray::fromStdString(ReadBytes(dir / "qt.ini")));
  for (const auto& [key, value] : SettingValues)
    EXPECT_TRUE(SameValue(read.value(key), value)) << key << " read as " << read.value(key).toString().toStdString()
                                                   << "\n" << ReadBytes(dir / "qt.ini");
  // What the program does not know is kept as it was written.
  SettingsFile kept = SettingsFile::Parse("[Other]\nBlob=@Variant(\\0\\0\\0\\x7f)\n[Window]\nSound=true\n");
  kept.setValue("Window/Sound", false);
  EXPECT_TRUE(kept.Text().contains("Blob=@Variant(\\0\\0\\0\\x7f)")) << kept.Text().toStdString();
}

namespace {
// Fails the nth call of one of the writers' system calls with one error.
enum class Call { Open, Write, Fsync, Linkat, Rename };
struct Fault {
  Call call = Call::Open;
  int nth = 0, error = 0, seen = 0;
  bool fired = false;
  bool Now(Call c) {
    if (c != call || ++seen != nth) return false;
    fired = true;
    errno = error;
    return true;
  }
} Armed;

void ArmFault() {
  const FileIoCalls real = RealFileIoCalls();
  static FileIoCalls realCalls;
  realCalls = real;
  FileIoSystem.open = [](const char* p, int f, unsigned m) { return Armed.Now(Call::Open) ? -1 : realCalls.open(p, f, m); };
  FileIoSystem.write = [](int fd, const void* d, size_t n) -> long {
    return Armed.Now(Call::Write) ? -1 : realCalls.write(fd, d, n);
  };
  FileIoSystem.fsync = [](int fd) { return Armed.Now(Call::Fsync) ? -1 : realCalls.fsync(fd); };
  FileIoSystem.linkat = [](int a, const char* b, int c, const char* d, int e) {
    return Armed.Now(Call::Linkat) ? -1 : realCalls.linkat(a, b, c, d, e);
  };
  FileIoSystem.rename = [](const char* a, const char* b) { return Armed.Now(Call::Rename) ? -1 : realCalls.rename(a, b); };
}

struct Writer {
  const char* name;
  bool settings;  // writes Settings.ini
  std::function<void(TMainFormEmu*)> save;
};

const std::string OldSettings = "[Test]\nMarker=old\n[Slots]\nName1=old name\n";
}  // namespace

// Each step of each save fails in turn, with EIO and with ENOSPC: the old file
// stays whole (or, where only the folder's sync failed, the new one stands),
// the failure is said, and no temporary file is left. A slot is one unit: a
// failed picture takes the old picture away and says so.
TEST_F(OwnFiles, EveryStepOfEverySaveFailingKeepsTheOldFileAndSaysSo) {
  StartWindow();
  SetPause(1);
  const Writer writers[] = {
      {"settings", true, [](TMainFormEmu* f) { SavePlayerSettings(f); }},
      {"slot name", true, [](TMainFormEmu*) { RenameSlot(1, "new name"); }},
      {"recent list", true, [](TMainFormEmu*) { RememberRecentFile("/somewhere/game.lvt"); }},
      {"gamepad keys", true, [](TMainFormEmu*) { SavePadBindings(); }},
      {"sound setting", true, [](TMainFormEmu*) { SaveSoundSetting(); }},
      {"slot", false, [](TMainFormEmu*) { SaveSlot(1); }},
      {"screenshot", false,
       [this](TMainFormEmu* f) {
         QString error;
         if (!SaveScreenshot(f, Q(Home("shot.png")), false, error)) ShowUserMessage(error, MessageKind::Error);
       }},
  };
  fs::create_directories(Home("Slots"));
  for (const Writer& w : writers)
    for (const Call call : {Call::Open, Call::Write, Call::Fsync, Call::Linkat, Call::Rename})
      for (const int error : {EIO, ENOSPC})
        for (int nth = 1; nth < 20; ++nth) {
          WriteBytes(Home("Settings.ini"), OldSettings);
          WriteBytes(Home("Slots/Slot1.VokLVE"), "old snapshot");
          WriteBytes(Home("Slots/Slot1.png"), "old picture");
          WriteBytes(Home("shot.png"), "old screenshot");
          ShownMessages.clear();
          Armed = Fault{call, nth, error};
          ArmFault();
          WithErrorReport([&] { w.save(form); });
          FileIoSystem = RealFileIoCalls();
          if (!Armed.fired) {
            // Every save goes through each step of the writer.
            EXPECT_GT(nth, 1) << w.name << " never made call " << static_cast<int>(call);
            break;
          }
          const std::string what = std::string(w.name) + " failing call " + std::to_string(static_cast<int>(call)) +
                                   " #" + std::to_string(nth) + " with " + std::strerror(error);
          const std::string settings = ReadBytes(Home("Settings.ini"));
          const std::string snapshot = ReadBytes(Home("Slots/Slot1.VokLVE"));
          const bool pictureLeft = fs::exists(fs::symlink_status(Home("Slots/Slot1.png")));
          const std::string picture = pictureLeft ? ReadBytes(Home("Slots/Slot1.png")) : "";
          const std::string shot = ReadBytes(Home("shot.png"));
          // The settings: the old file, or a new one that kept what it did not change.
          EXPECT_TRUE(settings == OldSettings || settings.find("Marker=old") != std::string::npos) << what;
          EXPECT_TRUE(shot == "old screenshot" || shot.substr(1, 3) == "PNG") << what;
          const bool newSnapshot = snapshot.rfind("VokLVEmu", 0) == 0;
          EXPECT_TRUE(newSnapshot || snapshot == "old snapshot") << what;
          if (newSnapshot)
            EXPECT_TRUE(!pictureLeft || picture.substr(1, 3) == "PNG") << what << ": a stale picture";
          else
            EXPECT_EQ(picture, "old picture") << what;
          // A failed naming of the unnamed file falls back to a named one and
          // the save succeeds; every other failure is said.
          if (call == Call::Linkat) {
            EXPECT_TRUE(ShownMessages.isEmpty()) << what << ": " << ShownMessages.join("|").toStdString();
          } else {
            ASSERT_FALSE(ShownMessages.isEmpty()) << what;
            const bool onlyUnconfirmed = ShownMessages.join("|").contains("not confirmed on disk");
            if (!onlyUnconfirmed && w.settings) {
              EXPECT_EQ(settings, OldSettings) << what;
            }
          }
          for (const std::string& folder : {Home(""), Home("Slots")})
            for (const std::string& name : FolderNames(folder))
              EXPECT_NE(name.rfind(TempFilePrefix, 0), 0u) << what << ": " << name << " left";
        }
}

// A link (to a file outside, or to a device), a pipe or a folder planted in
// the place of Settings.ini or a slot's files: the start does not wait on it
// and uses the defaults, each save refuses it with a message naming it, and
// nothing outside the program's folder is touched.
TEST_F(OwnFiles, PlantedLinksPipesAndDevicesAreRefusedNeverFollowed) {
  TempDir outside;
  enum class Plant { LinkOutside, LinkToDevice, Pipe, Device, Folder };
  for (const char* place : {"Settings.ini", "Slots/Slot1.png", "Slots/Slot1.VokLVE"})
    for (const Plant plant : {Plant::LinkOutside, Plant::LinkToDevice, Plant::Pipe, Plant::Device, Plant::Folder}) {
      const std::string what = std::string(place) + " as planted thing " + std::to_string(static_cast<int>(plant));
      WriteBytes(outside / "victim", "untouched");
      fs::remove_all(Home("Slots"));
      fs::remove_all(Home("Settings.ini"));
      fs::create_directories(Home("Slots"));
      const std::string path = Home(place);
      switch (plant) {
        case Plant::LinkOutside: ASSERT_EQ(symlink((outside / "victim").c_str(), path.c_str()), 0); break;
        case Plant::LinkToDevice: ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); break;
        case Plant::Pipe: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
        case Plant::Folder: fs::create_directories(path); break;
        case Plant::Device:
          // A node of /dev/zero's numbers; only root may make one.
          if (mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0) continue;
          break;
      }
      ShownMessages.clear();
      StartWindow();  // reads the settings and the slots' names: never waits on a pipe
      SetPause(1);
      ReadSlotInfo(1);  // the thumbnail too
      WithErrorReport([this] { SavePlayerSettings(form); });
      WithErrorReport([] { SaveSlot(1); });
      CloseWindow();
      EXPECT_EQ(ReadBytes(outside / "victim"), "untouched") << what;
      EXPECT_FALSE(ShownMessages.isEmpty()) << what;
      EXPECT_TRUE(ShownMessages.join("|").contains(Q(path))) << what << ": " << ShownMessages.join("|").toStdString();
      struct stat st {};
      if (std::string(place) == "Slots/Slot1.png" && plant != Plant::Folder) {
        // The picture's failure takes the old thumbnail's name away: the link
        // or pipe itself, never what a link names.
        EXPECT_NE(lstat(path.c_str(), &st), 0) << what;
        EXPECT_TRUE(ShownMessages.join("|").contains("The old picture was removed")) << what;
      } else {
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << what;
        const bool same = plant == Plant::Pipe     ? S_ISFIFO(st.st_mode)
                          : plant == Plant::Device ? S_ISCHR(st.st_mode)
                          : plant == Plant::Folder ? S_ISDIR(st.st_mode)
                                                   : S_ISLNK(st.st_mode);
        EXPECT_TRUE(same) << what << ": replaced";
      }
    }
}
