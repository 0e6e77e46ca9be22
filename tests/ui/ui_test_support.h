// A main window on the offscreen platform with a temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "ui/uMainFormEmu.h"
#include "vok_test_support.h"

namespace voktest {

// Messages the window would have shown in a message box, and their kinds.
extern QStringList ShownMessages;
extern std::vector<MessageKind> ShownKinds;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the main window as the stand-alone start does (or with the hosted
  // defaults), with its timers stopped so that the test drives every tick.
  TMainFormEmu* StartWindow(bool standAlone = true, std::vector<std::string> arguments = {});
  void CloseWindow();  // closes and destroys it, as the user's close does
  std::string Home(const std::string& name) const { return home / name; }

  TempDir home;
  TMainFormEmu* form = nullptr;
};

// Runs the window's frames until every key typed has reached the ROM (it
// reads the keyboard once it has started: the first time up to its start).
void RunUntilKeysPass(TMainFormEmu* form, int maxFrames = 400);

// Lets pending window events run (paint, resize, deferred handlers).
void ProcessEvents();

// The Windows-1251 text of the running title, as the window shows it.
QString RunningTitle();

// The program vokemu run to its end in the program folder home, with the
// offscreen platform left for it to choose; exitCode is -1 when it crashed or
// did not finish within two minutes.
struct ProgramRun {
  int exitCode = -1;
  std::string errors;
};
// The program's locale is LANG=`locale` alone (English unless said otherwise).
ProgramRun RunProgram(const QStringList& arguments, const std::string& home,
                      const char* locale = "C.UTF-8");

}  // namespace voktest
