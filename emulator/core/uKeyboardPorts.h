// What IN reads from the two keyboard ports. Shared with the KolibriOS
// program, whose machine must read the keyboard exactly as this one does.
#pragma once

#include <cstdint>

#include "uI8080.h"

// Port D1: every main line driven low in 0xD0 is read; a pressed key reads 0.
inline uint8_t ReadMainKeyboardPort() {
  const uint8_t select = Ports[0xD0];
  uint8_t pressed = 0;
  for (int i = 0; i < 8; ++i)
    if ((select & (1 << i)) == 0) pressed |= KeyboardLines[i];
  return static_cast<uint8_t>(~pressed);
}

// Port D2: the extra lines in the high nibble, the latched output bits echoed low.
inline uint8_t ReadExtraKeyboardPort() {
  const uint8_t select = Ports[0xD2];
  uint8_t pressed = 0;
  for (int i = 0; i < 4; ++i)
    if ((select & (1 << i)) == 0) pressed |= KeyboardLines[8 + i];
  return static_cast<uint8_t>((select & 0x0F) | ((~pressed & 0x0F) << 4));
}
