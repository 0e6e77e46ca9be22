// The computer's KOI-7 character code (Cyrillic at 0x60..0x7E) and Windows-1251.
#pragma once

#include <cstdint>

extern "C" {
uint8_t KoiToAnsi(uint8_t code);
uint8_t AnsiToKoi(uint8_t ch);
}
