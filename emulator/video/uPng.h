// The screenshot file: ScreenBitmap as a PNG of 8-bit RGB, written the way the
// window's image writer has always written it (the same chunks, the same
// compression), so a picture is the same file whichever program made it.
#pragma once

#include <cstdint>
#include <string>

// The PNG bytes of a 256 x 256 picture in ScreenBitmap's layout (R, G, B, X in
// memory). Throws std::runtime_error when the encoder fails.
std::string EncodeScreenPng(const uint32_t* picture);
