// Snapshot (".VokLVE") and memory dump (".Sav") writers.
#pragma once

#include <cstdint>
#include <string>

extern std::string SavePath;
extern std::string LastAutoSavePath;

// kind 1: snapshot, variant 0x01, 0x02, 0x31, 0x32; kind 2: dump, variant 1..4.
void SaveToFile_(const std::string& path, uint8_t kind, uint8_t variant);
// A packed (0x31) snapshot; with keepCopy also a time-stamped copy in "AutoSave".
void SaveSnapshotFile(const std::string& path, uint8_t keepCopy);
std::string DateTimeFileName();
