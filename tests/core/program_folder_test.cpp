// Where the emulator keeps its files: the choice between $VOKEMU_HOME, the
// executable's own folder and the user's data folder.
#include <gtest/gtest.h>

#include "core/uProgramFolder.h"

namespace {
struct FolderCase {
  const char* vokemuHome;
  const char* xdgDataHome;
  const char* home;
  bool writable;
  bool installed;
  const char* expected;
};

TEST(ProgramFolder, FollowsTheRuleForEveryKindOfCopy) {
  const FolderCase cases[] = {
      // VOKEMU_HOME wins everywhere, with the slash added.
      {"/data/lvov", "/x", "/home/u", false, true, "/data/lvov/"},
      {"/data/lvov/", nullptr, nullptr, true, false, "/data/lvov/"},
      // A build folder or portable copy keeps its files beside the program.
      {nullptr, "/x", "/home/u", true, false, "/opt/vok/bin/"},
      {"", "/x", "/home/u", true, false, "/opt/vok/bin/"},
      // An installed copy, writable or not, uses the user's data folder.
      {nullptr, "/x", "/home/u", false, true, "/x/vokemu/"},
      {nullptr, "/x", "/home/u", true, true, "/x/vokemu/"},
      {nullptr, "/x/", "/home/u", false, false, "/x/vokemu/"},
      {nullptr, nullptr, "/home/u", false, true, "/home/u/.local/share/vokemu/"},
      {nullptr, "", "/home/u", false, true, "/home/u/.local/share/vokemu/"},
      // A relative XDG_DATA_HOME is not valid and is ignored.
      {nullptr, "rel/data", "/home/u", false, true, "/home/u/.local/share/vokemu/"},
      // Without any home the program's folder is all there is.
      {nullptr, nullptr, nullptr, false, true, "/opt/vok/bin/"},
  };
  for (const FolderCase& c : cases) {
    EXPECT_EQ(ChooseProgramFolder("/opt/vok/bin/", c.vokemuHome, c.xdgDataHome, c.home, c.writable,
                                  c.installed),
              c.expected)
        << (c.vokemuHome ? c.vokemuHome : "-") << " " << (c.xdgDataHome ? c.xdgDataHome : "-")
        << " writable=" << c.writable << " installed=" << c.installed;
  }
}
TEST(SettingsFolder, InstalledCopiesUseTheConfigFolderOthersTheProgramFolder) {
  const struct {
    bool perUser;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
  } cases[] = {
      {true, "/cfg", "/home/u", "/cfg/vokemu/"},
      {true, "/cfg/", nullptr, "/cfg/vokemu/"},
      {true, nullptr, "/home/u", "/home/u/.config/vokemu/"},
      {true, "", "/home/u/", "/home/u/.config/vokemu/"},
      {true, "rel/cfg", "/home/u", "/home/u/.config/vokemu/"},  // relative: ignored
      {true, nullptr, nullptr, "/data/vokemu/"},
      // A portable copy, a build folder and $VOKEMU_HOME keep it with their files.
      {false, "/cfg", "/home/u", "/data/vokemu/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseSettingsFolder("/data/vokemu", c.perUser, c.xdgConfigHome, c.home), c.expected)
        << c.perUser << " " << (c.xdgConfigHome ? c.xdgConfigHome : "-") << " "
        << (c.home ? c.home : "-");
  }
}
}  // namespace
