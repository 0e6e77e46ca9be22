// The extension block of a snapshot file: after the body that every reader
// knows (memories, ports, registers) a newer writer puts the rest of the
// machine state (timing inside the frame, keys, paste, speaker, tape deck).
// Readers that know nothing of it stop at the body's end, so they load such a
// file as before. The layer above the files (machine/uMachineState) writes and
// reads the block through these hooks; without them a snapshot is written and
// read without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SnapshotExtensionHooks {
  // The block for the machine as it stands.
  void (*Write)(std::vector<uint8_t>& out) = nullptr;
  // Checks a block (false with the reason) and keeps it for Put.
  bool (*Check)(const uint8_t* data, size_t size, std::string& why) = nullptr;
  // Puts the block checked last into the machine, after the body.
  void (*Put)() = nullptr;
};

extern SnapshotExtensionHooks SnapshotStateHooks;

// The block starts with the machine state's own magic.
constexpr char SnapshotExtensionMagic[8] = {'V', 'o', 'k', 'S', 't', 'a', 't', 'e'};
