// The stop policies of RunCycles (uI8080Fast.h): the ROM traps, the debugger's
// stop addresses, the Real machine's wait states and the watched pages.
#pragma once

#include <cstdint>

#include "uI8080Fast.h"
#include "uRunCycles.h"

namespace runpolicy {

// The ROM traps as a stop policy: IsStop is exactly when CheckPcTraps acts.
struct RomTraps {
  static constexpr bool kCountsTime = true;
  static constexpr bool kAsksStops = true;
  static VOK_INLINE bool IsStop(uint16_t pc) {
    if (static_cast<uint16_t>(pc - TrapBsave) > TrapTtyOut - TrapBsave) return false;
    return pc == TrapTtyOut || (IntrBLBSEnabled && (pc == TrapBsave || pc == TrapBload));
  }
  static bool Stop() {
    CheckPcTraps();
    return false;
  }
};

// The traps and the debugger's stop addresses, from one look at the map: while
// any stop address is set, this costs what the traps' range test costs.
struct RomTrapsAndStops {
  static constexpr bool kCountsTime = true;
  static constexpr bool kAsksStops = true;
  static VOK_INLINE bool IsStop(uint16_t pc) { return StopAddresses[pc] != 0; }
  static bool Stop() {
    // Under SlowPathWanted the single step has asked already.
    if ((StopAddresses[RgPC] & ~StopAtTrap) != 0 && !SlowPathWanted && StopBeforeInstruction &&
        StopBeforeInstruction())
      return true;
    CheckPcTraps();
    return false;
  }
  static bool StopAsked() {
    CheckPcTraps();
    return false;
  }
};

// The same, with the instructions that touch a watched page sent through the
// single step (uWatchPages.h).
template <class Stops> struct WithWatchedPages : Stops {
  static constexpr bool kWatchesPages = true;
};

// The real machine: the same stops, with the RAM's wait states of every
// instruction counted before it runs (so a port access sees them).
template <class Stops> struct WithRamWaits : Stops {
  static constexpr bool kWaits = true;
};

}  // namespace runpolicy

// RunCycles' runs on the Real machine and while memory is watched.
void RunRealMachine(int32_t budget);
void RunWatchedPages(int32_t budget);
