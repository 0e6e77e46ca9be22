// Snapshot (".VokLVE") and memory dump (".Sav") writers.
#pragma once

#include <cstdint>
#include <string>

#include "io/uFileIo.h"

extern std::string SavePath;
extern std::string LastAutoSavePath;

// kind 1: snapshot, variant 0x01, 0x02, 0x31, 0x32; kind 2: dump, variant 1..4.
// `pathKind` says who named the file (see uFileIo).
void SaveToFile_(const std::string& path, uint8_t kind, uint8_t variant,
                 PathKind pathKind = PathKind::UserNamed);
// A packed (0x31) snapshot; with keepCopy also a time-stamped copy in "AutoSave".
// The copy is a file of the program's own, whoever named `path`.
void SaveSnapshotFile(const std::string& path, uint8_t keepCopy,
                      PathKind pathKind = PathKind::UserNamed);
std::string DateTimeFileName();

// The most copies one second can hold: "...-ss.VokLVE", then "-2" ... "-N".
constexpr int AutoSaveCopiesPerSecond = 1000;

// How many time-stamped copies "AutoSave" keeps; older ones go after each new
// copy (0 keeps all).
extern uint32_t AutoSaveKeep;
// Removes the oldest time-stamped copies in `folder` beyond `keep`; other files stay.
void PruneAutoSaveCopies(const std::string& folder, uint32_t keep);
