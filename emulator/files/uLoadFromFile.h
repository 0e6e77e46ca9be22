// The single entry through which any file is put into the machine; the format
// is recognised by the magic text at the file's start, never by its extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "texts/uTextCatalogue.h"
#include "io/uFileIo.h"

extern std::string FileHeader;  // the first 15 bytes of the file being loaded
// Why the last snapshot's extension block was refused (empty: it was not).
extern std::string RefusedStateReason;

// The export: false for any failure, whose reason is kept as the host's last error.
extern "C" bool LoadFromFile(const char* path);
// The program's own: an input/output failure rises as IoError to its caller.
// `kind` is ProgramOwn for the program's own snapshots (no link is followed).
bool LoadFromFileOrThrow(const char* path, PathKind kind = PathKind::UserNamedFile);
// Files put into the machine so far (each also counts in MachineReplacedCount).
extern uint32_t FilesLoadedCount;
// What the last load took with a warning (a tape image shorter than its
// header says), Windows-1251; empty when it was whole. The caller shows it
// with the file's name.
extern std::string LoadWarning;
// Why the last text image (the type SAVE writes) was refused (a Reason... text);
// TextId::Count when it went in.
extern TextId TextImageRefusal;
inline bool LoadFromFile(const std::string& path, PathKind kind = PathKind::UserNamedFile) {
  return LoadFromFileOrThrow(path.c_str(), kind);
}
// The same for a file's bytes already in memory (an assembled program's tape image).
bool LoadFromBytes(const uint8_t* data, size_t size);
bool ReadTapeImage();
bool ReadSnapshot();
bool ReadDump();
void LoadQuickSave();
