/*
 * Picks the wait-state run's stop policy: the plain trap test while no stop address is set.
 */
#include "uRamWaits.h"
#include "uRunPolicies.h"

using namespace runpolicy;

void RunRealMachine(int32_t budget) {
  if (StopAddressCount == 0) {
    WithRamWaits<RomTraps> traps;
    i8080::Run(traps, budget);
  } else {
    WithRamWaits<RomTrapsAndStops> stops;
    i8080::Run(stops, budget);
  }
}
