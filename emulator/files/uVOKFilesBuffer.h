// Three numbered byte buffers with cursors, little-endian accessors, whole-file
// transfers and the zero-run packing of the snapshots. Buffer numbers are 1..3.
// Every access at or past FileBufferSize is refused with IoError, never performed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/uFileIo.h"

constexpr uint32_t FileBufferSize = 1000001;
constexpr int FileBufferCount = 3;

// Index 0 of these arrays is unused, so that FileBuffer[n] is buffer n.
extern uint8_t FileBuffer[FileBufferCount + 1][FileBufferSize];
extern uint32_t Position[FileBufferCount + 1];
// After writes: the number of bytes built; after a load: file size - 1.
extern uint32_t DataEnd[FileBufferCount + 1];
extern bool LoadFailed[FileBufferCount + 1];
// Bytes that the last successful BufferLoadFromFile put into the buffer; 0 after
// a reset. The readers check it so that no byte of an earlier file is taken.
extern uint32_t LoadedSize[FileBufferCount + 1];

extern int PackedBuffer;
extern uint16_t ZeroRun;

void BufferReset(int n);
void PackedSelect(int n);

void BufferWriteByte(int n, uint8_t b);
void BufferWriteWord(int n, uint16_t w);
void BufferWriteDWord(int n, uint32_t d);
void BufferWriteText(int n, const std::string& s);
void BufferWriteBytes(int n, const uint8_t* data, uint32_t count);

uint8_t BufferReadByte(int n);
uint16_t BufferReadWord(int n);
uint32_t BufferReadDWord(int n);
void BufferReadBytes(int n, uint8_t* into, uint32_t count);

// True when `count` more bytes of the loaded file lie at the cursor.
bool BufferHasLoaded(int n, uint32_t count);

// Only a regular file is loaded; a pipe or device is refused with IoError.
void BufferLoadFromFile(int n, const std::string& path, PathKind kind = PathKind::UserNamedFile);
// The same for a file already in memory (more than FileBufferSize bytes fail).
void BufferLoadFromBytes(int n, const uint8_t* data, size_t size);
// Writes FileBuffer[n][0 .. Position[n] - 1]; replaces the target only when complete.
void BufferSaveToFile(int n, const std::string& path, PathKind kind = PathKind::UserNamed);
// Appends Position[n] bytes; nothing at all when Position[n] is 0.
void BufferAppendToFile(int n, const std::string& path, PathKind kind = PathKind::UserNamed);

void PackedWriteByte(uint8_t b);
void PackedWriteWord(uint16_t w);
void PackedWriteDWord(uint32_t d);
void PackedFlush();

uint8_t PackedReadByte();
uint16_t PackedReadWord();
uint32_t PackedReadDWord();

// The unpacker bounded by the loaded file: false, with nothing consumed that
// matters, when the next value would need bytes the file did not contain.
bool PackedTryReadByte(uint8_t& b);
bool PackedTryReadWord(uint16_t& w);
