/*
 * Keeps the file buffers as global arrays and moves bytes between them, their callers and files.
 * Reading and writing share one cursor per buffer, Position; a save sends the bytes before it, so
 * a file just built is saved without rewinding. The packing functions work on the buffer chosen by
 * PackedSelect and share ZeroRun between calls. To pack, select, write, flush, then save; to
 * unpack, select, load, then read.
 */
#include "uVOKFilesBuffer.h"

#include <cstring>
#include <stdexcept>

#include "core/IoError.h"
#include "io/uFileIo.h"

uint8_t FileBuffer[FileBufferCount + 1][FileBufferSize];
uint32_t Position[FileBufferCount + 1];
uint32_t DataEnd[FileBufferCount + 1];
bool LoadFailed[FileBufferCount + 1];
uint32_t LoadedSize[FileBufferCount + 1];
int PackedBuffer = 1;
// While packing, the zeros seen but not yet stored; while unpacking, the zeros still to be handed
// out. One counter serves both, so packing and unpacking cannot be interleaved.
uint16_t ZeroRun = 0;

#if defined(__SANITIZE_ADDRESS__)
#define VOK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOK_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VOK_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

// In sanitizer builds the bytes past a loaded file are poisoned, so that a
// reader that takes a byte of an earlier file is reported at once.
void MarkUnloaded(int n, uint32_t from) {
#ifdef VOK_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(FileBuffer[n] + from, FileBufferSize - from);
#else
  (void)n, (void)from;
#endif
}

void MarkUsable(int n, uint32_t from, uint32_t count) {
#ifdef VOK_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(FileBuffer[n] + from, count);
#else
  (void)n, (void)from, (void)count;
#endif
}

// Returns the number so that it can be checked inside an expression. Buffer 0 is refused although
// the arrays have a slot for it.
int Checked(int n) {
  if (n < 1 || n > FileBufferCount) throw std::out_of_range("no file buffer " + std::to_string(n));
  return n;
}

[[noreturn]] void Overrun(int n) {
  throw IoError("file buffer " + std::to_string(n),
                "access past the end of the buffer (" + std::to_string(FileBufferSize) + " bytes)");
}

}  // namespace

void BufferReset(int n) {
  Checked(n);
  Position[n] = 0;
  DataEnd[n] = 0;
  LoadFailed[n] = false;
  LoadedSize[n] = 0;
  MarkUsable(n, 0, FileBufferSize);
}

// Select before loading, not after: the reset clears LoadedSize, and PackedTryReadByte would then
// find no loaded bytes.
void PackedSelect(int n) {
  ZeroRun = 0;
  PackedBuffer = Checked(n);
  BufferReset(n);
}

void BufferWriteByte(int n, uint8_t b) {
  Checked(n);
  if (Position[n] >= FileBufferSize) Overrun(n);
  MarkUsable(n, Position[n], 1);
  FileBuffer[n][Position[n]++] = b;
  // DataEnd only grows here: with DataEnd 10, a byte rewritten at position 4 moves the cursor to 5
  // and leaves DataEnd at 10.
  if (Position[n] > DataEnd[n]) DataEnd[n] = Position[n];
}

// 0x1234 is stored as 34 12. The bytes are checked one at a time, so at the buffer's last position
// the low byte is already stored when the high one throws.
void BufferWriteWord(int n, uint16_t w) {
  BufferWriteByte(n, static_cast<uint8_t>(w));
  BufferWriteByte(n, static_cast<uint8_t>(w >> 8));
}

void BufferWriteDWord(int n, uint32_t d) {
  for (int shift = 0; shift < 32; shift += 8) BufferWriteByte(n, static_cast<uint8_t>(d >> shift));
}

void BufferWriteText(int n, const std::string& s) {
  BufferWriteBytes(n, reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

void BufferWriteBytes(int n, const uint8_t* data, uint32_t count) {
  Checked(n);
  // Comparing with the space left avoids an overflow in Position + count, and the whole block is
  // refused before a byte of it is copied.
  if (count > FileBufferSize - Position[n]) Overrun(n);
  MarkUsable(n, Position[n], count);
  std::memcpy(FileBuffer[n] + Position[n], data, count);
  Position[n] += count;
  if (Position[n] > DataEnd[n]) DataEnd[n] = Position[n];
}

// The limit here is the buffer's size, not the loaded file's; a caller that must stop at the
// file's end asks BufferHasLoaded first.
uint8_t BufferReadByte(int n) {
  Checked(n);
  if (Position[n] >= FileBufferSize) Overrun(n);
  return FileBuffer[n][Position[n]++];
}

uint16_t BufferReadWord(int n) {
  const uint8_t low = BufferReadByte(n);
  const uint8_t high = BufferReadByte(n);
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t BufferReadDWord(int n) {
  uint32_t d = 0;
  for (int shift = 0; shift < 32; shift += 8) d |= static_cast<uint32_t>(BufferReadByte(n)) << shift;
  return d;
}

void BufferReadBytes(int n, uint8_t* into, uint32_t count) {
  Checked(n);
  if (count > FileBufferSize - Position[n]) Overrun(n);
  std::memcpy(into, FileBuffer[n] + Position[n], count);
  Position[n] += count;
}

bool BufferHasLoaded(int n, uint32_t count) {
  Checked(n);
  // The first test keeps the unsigned subtraction from wrapping. With 10 bytes loaded and the
  // cursor at 8, a count of 2 passes and 3 does not.
  return Position[n] <= LoadedSize[n] && count <= LoadedSize[n] - Position[n];
}

void BufferLoadFromFile(int n, const std::string& path, PathKind kind) {
  Checked(n);
  size_t got = 0;
  bool opened = false;
  MarkUsable(n, 0, FileBufferSize);
  try {
    opened = ReadFilePrefix(path, FileBuffer[n], FileBufferSize, got, nullptr, nullptr, kind);
  } catch (...) {
    LoadedSize[n] = 0;  // the buffer may hold part of this file now
    throw;
  }
  // An empty file counts as a failed load, which also keeps got - 1 below from wrapping.
  if (!opened || got == 0) {
    LoadFailed[n] = true;
    return;
  }
  LoadedSize[n] = static_cast<uint32_t>(got);
  MarkUnloaded(n, LoadedSize[n]);
  DataEnd[n] = static_cast<uint32_t>(got - 1);
  Position[n] = 0;
}

void BufferLoadFromBytes(int n, const uint8_t* data, size_t size) {
  Checked(n);
  MarkUsable(n, 0, FileBufferSize);
  // Data larger than the buffer is refused whole, not cut to fit.
  if (size == 0 || size > FileBufferSize) {
    LoadedSize[n] = 0;
    LoadFailed[n] = true;
    return;
  }
  std::memcpy(FileBuffer[n], data, size);
  LoadFailed[n] = false;
  LoadedSize[n] = static_cast<uint32_t>(size);
  MarkUnloaded(n, LoadedSize[n]);
  DataEnd[n] = static_cast<uint32_t>(size - 1);
  Position[n] = 0;
}

void BufferSaveToFile(int n, const std::string& path, PathKind kind) {
  Checked(n);
  ReplaceFile(path, FileBuffer[n], Position[n], kind);
}

void BufferAppendToFile(int n, const std::string& path, PathKind kind) {
  Checked(n);
  if (Position[n] == 0) return;
  AppendToFile(path, FileBuffer[n], Position[n], kind);
}

// ---- Zero-run packing: 0x00 and a 16-bit count stand for that many zeros.

namespace {
void EmitRun() {
  BufferWriteByte(PackedBuffer, 0);
  BufferWriteWord(PackedBuffer, ZeroRun);
  ZeroRun = 0;
}
}  // namespace

// Zeros are only counted here; the run is stored when another byte ends it. 07 00 00 00 09 becomes
// 07 00 03 00 09, while a single zero grows to 00 01 00.
void PackedWriteByte(uint8_t b) {
  if (b == 0) {
    // The run is stored at its 16-bit limit, before the counter could wrap and lose it: 70,000
    // zeros become runs of 65,535 and 4,465.
    if (++ZeroRun == 0xFFFF) EmitRun();
    return;
  }
  if (ZeroRun > 0) EmitRun();
  BufferWriteByte(PackedBuffer, b);
}

void PackedWriteWord(uint16_t w) {
  PackedWriteByte(static_cast<uint8_t>(w));
  PackedWriteByte(static_cast<uint8_t>(w >> 8));
}

void PackedWriteDWord(uint32_t d) {
  for (int shift = 0; shift < 32; shift += 8) PackedWriteByte(static_cast<uint8_t>(d >> shift));
}

// Needed after the last packed value and before saving, since zeros at the end are still only in
// ZeroRun.
void PackedFlush() {
  if (ZeroRun > 0) EmitRun();
}

// For 00 05 00 the first call returns 0 and leaves ZeroRun at 4, so the next four calls return 0
// without touching the buffer.
uint8_t PackedReadByte() {
  if (ZeroRun > 0) {
    --ZeroRun;
    return 0;
  }
  const uint8_t b = BufferReadByte(PackedBuffer);
  if (b != 0) return b;
  // A count of 0 stands for 65,536 zeros: count - 1 in 16-bit arithmetic.
  ZeroRun = static_cast<uint16_t>(BufferReadWord(PackedBuffer) - 1);
  return 0;
}

uint16_t PackedReadWord() {
  const uint8_t low = PackedReadByte();
  const uint8_t high = PackedReadByte();
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t PackedReadDWord() {
  uint32_t d = 0;
  for (int shift = 0; shift < 32; shift += 8) d |= static_cast<uint32_t>(PackedReadByte()) << shift;
  return d;
}

bool PackedTryReadByte(uint8_t& b) {
  // Inside a run no file bytes are needed. Otherwise one must be left, or three when it is zero,
  // because the count follows it.
  if (ZeroRun == 0) {
    if (!BufferHasLoaded(PackedBuffer, 1)) return false;
    if (FileBuffer[PackedBuffer][Position[PackedBuffer]] == 0 && !BufferHasLoaded(PackedBuffer, 3))
      return false;
  }
  b = PackedReadByte();
  return true;
}

// On false w keeps its old value, but the low byte may already have been consumed.
bool PackedTryReadWord(uint16_t& w) {
  uint8_t low = 0, high = 0;
  if (!PackedTryReadByte(low) || !PackedTryReadByte(high)) return false;
  w = static_cast<uint16_t>(low | (high << 8));
  return true;
}
