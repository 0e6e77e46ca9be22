// The whole machine state in one byte layout: what a save slot, the rewind,
// the library's VokSaveState and the web page keep, so that a machine put back
// runs on exactly as the original would, frame for frame and sound sample for
// sound sample.
//
// What it holds: the registers and PC, both memories, the ports, the flag
// masks, the prefetched instruction bytes and the last instruction's cycles,
// the instruction counter, the loader words and status words; the cycle
// accumulator, the completed budgets (CycleBase), the frame counter and the
// paced steps' frame mark, the frame rate and budget, the Real machine's RAM
// waits and their carried tenths, the BLOAD/BSAVE interception switch, the
// count of ROM character outputs; the key matrix, the keys the keyboard
// module holds (with their modifiers), the key queue; the paste's alphabet,
// counters and an active paste's text and place; the speaker's level and the
// level changes not yet turned into sound; the tape deck's position and state
// (the tape itself is not in it, see uTapeDeck.h).
//
// The layout (little-endian): "VokState", a 16-bit version, 16 bits of zero,
// the 32-bit size of the whole; then sections of a 4-byte tag, a 32-bit length
// and the payload. A reader takes the version it knows and skips the tags it
// does not; a section shorter or longer than its fields, a value the machine
// cannot take, or a state cut short is refused with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t MachineStateVersion = 1;

// The bytes a state of the machine as it stands needs.
size_t MachineStateSize();

// Writes the state into `buffer`; returns the bytes written, or 0 with nothing
// written when `size` is smaller than MachineStateSize().
size_t SaveMachineState(uint8_t* buffer, size_t size);
void SaveMachineState(std::vector<uint8_t>& out);

// Puts a state back. A buffer that is not a whole state of a known version
// is refused: false, `why` says what, and the machine is unchanged.
bool LoadMachineState(const uint8_t* buffer, size_t size, std::string& why);

// The snapshot file's extension block: the state without what a snapshot's
// body holds already (the memories, the ports and the registers).
void SaveMachineStateExtension(std::vector<uint8_t>& out);
// Checks an extension block (refused as LoadMachineState refuses a state) and
// keeps it to put back with PutCheckedMachineStateExtension once the body is in.
bool CheckMachineStateExtension(const uint8_t* buffer, size_t size, std::string& why);
void PutCheckedMachineStateExtension();

// Tells the snapshot files to carry the extension block: the file readers and
// writers reach this layer only through the hooks it installs. Anything that
// links the core has it installed before main (the library object is always
// linked in); calling it again does no harm.
void InstallMachineStateHooks();
