// The run settings and the stored flag bytes of the state block. The machine
// state itself (memories, ports, registers, masks) is reached under the
// emulator core's own names, which the linker script places in the block.
#pragma once

#include <cstdint>

extern uint8_t KosFlagBytes[256];  // the low byte of every flag table entry
extern int32_t KosSpeed;           // cycles in a block, at least
extern int32_t KosGraphicMode;     // 0: 256x256, 1: 512x512, 2: 768x512
extern int32_t KosSliderType;      // 0..3, how blocks are paced
extern int32_t KosDelay;           // hundredths of a second, slider types 1 and 2
