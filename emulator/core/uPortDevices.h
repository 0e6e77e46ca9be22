// Devices on port C of the first interface chip (cell 0xC2) beside the
// speaker: the cassette deck plays into bit 4 and records bit 0. A device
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
