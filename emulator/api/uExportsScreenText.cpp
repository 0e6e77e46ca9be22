// The screen as text for a host: the rows the ROM's font drew, with positions.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/uHostBoundary.h"
#include "video/uScreenText.h"
#include "vokemu.h"

extern "C" {

uint32_t VokScreenText(char* buffer, uint32_t size) {
  return HostCall("VokScreenText", false, uint32_t{0}, [&] {
    const std::string text = ScreenTextListing(ReadScreenText());
    if (buffer && size > text.size()) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<uint32_t>(text.size());
  });
}
}
