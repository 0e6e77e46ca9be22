// TEMPORARY: stands in for the file formats until they land; deleted then.
#include "core/uHooks.h"
#include "files/uBloadBsave.h"
#include "files/uLoadFromFile.h"
#include "files/uLog.h"
#include "files/uSaveToFile.h"

std::string FileHeader;
// The loader and the three readers answer false, so a caller takes its failure path and gets no
// data.
extern "C" bool LoadFromFile(const char*) { return false; }
bool ReadTapeImage() { return false; }
bool ReadSnapshot() { return false; }
bool ReadDump() { return false; }
void LoadQuickSave() {}

bool TtyLogEnabled = false;
std::string TtyLogPath;
void TtyLogInit() {}
void TtyLogChar(uint8_t) {}
void TtyLogFlush() {}

std::string SavePath;
std::string LastAutoSavePath;
// Nothing goes to disk: both save functions just record the path in SavePath, the later call
// winning, and leave LastAutoSavePath as it was.
void SaveToFile_(const std::string& path, uint8_t, uint8_t) { SavePath = path; }
void SaveSnapshotFile(const std::string& path, uint8_t) { SavePath = path; }
std::string DateTimeFileName() { return "2000-01-01_00-00-00"; }

void InterceptBsave() {}
void InterceptBload() {}
std::string BloadBsaveFileName(const uint8_t[6]) { return {}; }
// With the empty TtyLogChar in the hook, characters sent through it are dropped.
void InstallFileTraps() { CoreHooks.TtyLogChar = TtyLogChar; }

#include "input/uCharSet.h"
extern "C" {
// Identity both ways, so text passes through unconverted.
uint8_t KoiToAnsi(uint8_t code) { return code; }
uint8_t AnsiToKoi(uint8_t ch) { return ch; }
}
