// The tests of the front end need one application object for all windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen screen is a desktop's 1920 x 1200 rather than the plugin's
  // 800 x 800, so that every graphic mode fits as it does on a real desktop.
  // Each test program has its own file: many run at once.
  QTemporaryFile config(QDir::tempPath() + "/vokemu-test-screen-XXXXXX.json");
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && config.open()) {
    config.write(R"({"screens":[{"name":"desktop","x":0,"y":0,"width":1920,"height":1200,"logicalDpi":96}]})");
    config.flush();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
  }
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
