// Devices on the machine's ports, wired through functions with a user pointer,
// so that the core calls nothing above it. Port C of the first interface chip
// (cell 0xC2): the cassette deck plays into bit 4 and records bit 0. A device
// wires itself by setting the functions while it wants the port and clearing
// them when it no longer does, so a port access with nothing wired costs one
// test, as it did before the devices lived above the core.
#pragma once

#include <cstdint>

struct PortCDevice {
  // Port C as the processor reads it, given the latched value; pc is the
  // address of the reading instruction.
  uint8_t (*Read)(void* user, uint8_t portC, uint16_t pc) = nullptr;
  // A value written to port C (a mode word's zeros too).
  void (*Written)(void* user, uint8_t portC) = nullptr;
  void* ReadUser = nullptr;
  void* WrittenUser = nullptr;
};

extern PortCDevice PortC;

// The speaker on ports C1 (its gate) and C2 (bit 0, its line): told after
// every write that may move its line, a mode word's included.
struct SpeakerPortDevice {
  void (*Written)(void* user) = nullptr;
  void* User = nullptr;
};
extern SpeakerPortDevice SpeakerPort;

// The keyboard on ports D1 (port 0, the main lines) and D2 (port 1, the extra
// lines): asked for every read, with the program counter as the machine
// stored it last. Nothing wired reads as no key down.
struct KeyboardPortDevice {
  uint8_t (*Read)(void* user, int port, uint16_t pc) = nullptr;
  void* User = nullptr;
};
extern KeyboardPortDevice KeyboardPort;
