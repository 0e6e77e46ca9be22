// Buffers of the library that a host reads in place: the picture (as the
// window's words and as packed R, G, B), its colour indices, video and main memory. Each call brings its buffer up to date and
// gives its address, which never changes while the library is loaded, so a
// host's view of it never points at freed memory.
#include <cstdint>

#include "core/uHostBoundary.h"
#include "core/uI8080.h"
#include "video/uScreen.h"
#include "video/uScreenViews.h"
#include "vokemu.h"

extern "C" {

const uint32_t* VokScreenPixels(void) {
  if (!HostCallAllowed("VokScreenPixels", false)) return nullptr;
  UpdatePicture();
  return ScreenBitmap;
}

const uint8_t* VokScreenRgb(void) {
  if (!HostCallAllowed("VokScreenRgb", false)) return nullptr;
  UpdateScreenRgb();
  return ScreenRgb;
}

const uint8_t* VokScreenIndices(void) {
  if (!HostCallAllowed("VokScreenIndices", false)) return nullptr;
  UpdateScreenIndices();
  return ScreenIndices;
}

const uint8_t* VokVideoMemory(void) {
  if (!HostCallAllowed("VokVideoMemory", false)) return nullptr;
  return VideoMemory;
}

const uint8_t* VokMainMemory(void) {
  if (!HostCallAllowed("VokMainMemory", false)) return nullptr;
  return MainMemory;
}
}
