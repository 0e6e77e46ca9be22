// Periodic work of the window (settings applied, the status line, the tape's
// counter) that need not wake the program on its own. Each such timer rides
// the frame timer: at a frame tick less than one frame before it falls due,
// its work is done then and its countdown starts again, so its own timeout
// comes only when no frame tick does (the frame timer stopped, or slower than
// the rider). An idle window then wakes once a frame, not at every rider too.
#pragma once

#include <functional>

class QTimer;

// Connects the timer's timeout to the work and lets frame ticks run it.
// The timer keeps its interval and is started and stopped as before.
void RideFrameTimer(QTimer& timer, std::function<void()> work);
// Called by each frame tick of a frame timer of the given interval.
void RunDueRiders(int frameIntervalMs);
