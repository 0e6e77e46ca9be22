/*
 * Runs the machine with watched pages, adding RAM wait states only when RamWaitsOn is set.
 */
#include "uRamWaits.h"
#include "uRunPolicies.h"
#include "uWatchPages.h"

using namespace runpolicy;

void RunWatchedPages(int32_t budget) {
  if (RamWaitsOn != 0) {
    WithRamWaits<WithWatchedPages<RomTrapsAndStops>> watches;
    i8080::Run(watches, budget);
  } else {
    WithWatchedPages<RomTrapsAndStops> watches;
    i8080::Run(watches, budget);
  }
}
