// What the fuzz targets share: the input as a file that leaves nothing behind,
// a private program folder removed at exit, and the booted machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A file for the inputs, unlinked at once: `InputPath()` names it through the
// process's descriptor, so even a crashed run leaves no file in /dev/shm.
const std::string& InputPath();
void WriteInput(const uint8_t* data, size_t size);

// A fresh program folder (with BloadBsave/, Log/, AutoSave/), set as
// ProgramFolder and removed with its contents when the process exits.
const std::string& UseTempProgramFolder();

// The machine after the ROM's start-up, computed once; Restore puts it back.
void BootOnce();
void RestoreBooted();

// Syncs that cost a disk's time and prove nothing here are skipped.
void SkipSyncs();

}  // namespace fuzz
