// The TTY log collects in buffer 2 and is appended to the file in large pieces.
#include "uLog.h"

#include "core/uProgramFolder.h"
#include "input/uCharSet.h"
#include "uVOKFilesBuffer.h"

bool TtyLogEnabled = false;
std::string TtyLogPath;

namespace {
constexpr int TtyBuffer = 2;
constexpr uint32_t TtyFlushThreshold = 1000000;
}  // namespace

void TtyLogInit() {
  BufferReset(TtyBuffer);
  TtyLogPath = ProgramFolder + "Log/TTY.log";
}

void TtyLogChar(uint8_t c) {
  if (!TtyLogEnabled) return;
  BufferWriteByte(TtyBuffer, KoiToAnsi(c));
  if (Position[TtyBuffer] < TtyFlushThreshold) return;
  try {
    TtyLogFlush();
  } catch (...) {
    // The log cannot be written: it is switched off and its characters dropped,
    // so that the ROM's output routine is not held at the trap on every frame.
    BufferReset(TtyBuffer);
    TtyLogEnabled = false;
    throw;
  }
}

void TtyLogFlush() {
  BufferAppendToFile(TtyBuffer, TtyLogPath, PathKind::ProgramOwn);
  BufferReset(TtyBuffer);
}
