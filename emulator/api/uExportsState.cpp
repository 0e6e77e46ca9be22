// The machine state as bytes for a host: its size, a save into the host's
// buffer and a load from one, with no file in between.
#include <cstdint>
#include <string>

#include "core/uHostBoundary.h"
#include "machine/uMachineState.h"
#include "vokemu.h"

extern "C" {

uint32_t VokStateSize(void) {
  return HostCall("VokStateSize", false, uint32_t{0},
                  [] { return static_cast<uint32_t>(MachineStateSize()); });
}

uint32_t VokSaveState(uint8_t* buffer, uint32_t size) {
  return HostCall("VokSaveState", false, uint32_t{0}, [&] {
    const size_t needed = MachineStateSize();
    if (!buffer || size < needed) {
      HookShowMessage("VokSaveState: the buffer holds " + std::to_string(size) + " bytes; the state needs " +
                          std::to_string(needed),
                      MessageKind::Error);
      return uint32_t{0};
    }
    return static_cast<uint32_t>(SaveMachineState(buffer, size));
  });
}

uint8_t VokLoadState(const uint8_t* buffer, uint32_t size) {
  return HostCall("VokLoadState", false, uint8_t{0}, [&] {
    std::string why;
    if (LoadMachineState(buffer, size, why)) return uint8_t{1};
    // As a loader: refused quietly, the reason kept as the last error.
    SetHostLastError("VokLoadState: " + why);
    return uint8_t{0};
  });
}
}
