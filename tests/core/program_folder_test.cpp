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
}  // namespace
