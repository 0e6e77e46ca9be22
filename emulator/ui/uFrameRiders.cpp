#include "uFrameRiders.h"

#include <QTimer>
#include <vector>

namespace {
struct Rider {
  QTimer* timer;
  std::function<void()> work;
};
std::vector<Rider> Riders;
}  // namespace

void RideFrameTimer(QTimer& timer, std::function<void()> work) {
  QObject::connect(&timer, &QTimer::timeout, &timer, work);
  QObject::connect(&timer, &QObject::destroyed, [t = &timer] {
    std::erase_if(Riders, [t](const Rider& r) { return r.timer == t; });
  });
  Riders.push_back({&timer, std::move(work)});
}

void RunDueRiders(int frameIntervalMs) {
  // The work may start or stop riders (or add one): walk by index over the
  // riders there were.
  for (size_t i = 0, n = Riders.size(); i < n && i < Riders.size(); ++i) {
    QTimer* timer = Riders[i].timer;
    if (!timer->isActive() || timer->remainingTime() >= frameIntervalMs) continue;
    if (timer->isSingleShot())
      timer->stop();
    else
      timer->start();  // the countdown from now: the frame tick nearest to it runs it again
    const std::function<void()> work = Riders[i].work;
    work();
  }
}
