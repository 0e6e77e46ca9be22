// The picture in the forms a host reads as data (an agent's observation):
// packed R, G, B bytes, and colour indices 0..3 before the palette (what a
// program drew, whatever palette shows it). Each is redrawn from video memory
// on request, only where bytes changed, apart from the window's picture.
#pragma once

#include <cstdint>

#include "uScreen.h"

// Three bytes per pixel, R, G, B, row by row from the top left.
extern uint8_t ScreenRgb[ScreenWidth * ScreenHeight * 3];
// One byte per pixel, 0..3.
extern uint8_t ScreenIndices[ScreenWidth * ScreenHeight];

// Bring each up to date with video memory (and, for the colours, the palette).
void UpdateScreenRgb();
void UpdateScreenIndices();
