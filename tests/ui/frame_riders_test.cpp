// Periodic window work riding the frame timer: done at the frame tick nearest
// before it falls due, by its own timer when no frame tick comes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ui/uFrameRiders.h"

TEST(FrameRiders, RunAtTheFrameTickBeforeTheyFallDueAndCountDownAgain) {
  QTimer rider;
  rider.setInterval(10000);
  int runs = 0;
  RideFrameTimer(rider, [&] { ++runs; });
  RunDueRiders(20);
  EXPECT_EQ(runs, 0) << "a stopped rider does nothing";

  rider.start();
  RunDueRiders(20);
  EXPECT_EQ(runs, 0) << "ten seconds before its time a 20 ms frame does not run it";
  RunDueRiders(20000);  // a frame longer than what is left of the countdown (a coarse timer may be 5 % late)
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(rider.isActive());
  RunDueRiders(20);
  EXPECT_EQ(runs, 1);

  // Run by a frame 400 ms before its time, its own timeout is put off by a
  // whole interval from then.
  QTimer soon;
  soon.setTimerType(Qt::PreciseTimer);
  soon.setInterval(1000);
  int soonRuns = 0;
  RideFrameTimer(soon, [&] { ++soonRuns; });
  soon.start();
  QTest::qWait(600);
  const int ownRuns = soonRuns;  // none unless the wait overslept
  RunDueRiders(900);
  EXPECT_EQ(soonRuns, ownRuns + 1);
  EXPECT_GT(soon.remainingTime(), 800);

  QTimer once;
  once.setSingleShot(true);
  once.setInterval(10000);
  int onceRuns = 0;
  RideFrameTimer(once, [&] { ++onceRuns; });
  once.start();
  RunDueRiders(20000);
  RunDueRiders(20000);
  EXPECT_EQ(onceRuns, 1) << "a single shot runs once";
  EXPECT_FALSE(once.isActive());
  EXPECT_EQ(runs, 3) << "the two long frames ran the first rider too";
}

TEST(FrameRiders, RunOnTheirOwnWithoutFrameTicksAndLeaveWhenDestroyed) {
  int runs = 0;
  auto rider = std::make_unique<QTimer>();
  rider->setInterval(30);
  RideFrameTimer(*rider, [&] { ++runs; });
  rider->start();
  QElapsedTimer clock;
  clock.start();
  while (runs < 2 && clock.elapsed() < 10000) QTest::qWait(10);
  EXPECT_GE(runs, 2) << "no frame ticks: its own timeout does the work";

  // The work may stop its own timer, and a destroyed rider is gone from the list.
  QTimer stopper;
  stopper.setInterval(10000);
  int stopperRuns = 0;
  RideFrameTimer(stopper, [&] {
    ++stopperRuns;
    stopper.stop();
    rider.reset();
  });
  stopper.start();
  RunDueRiders(20000);
  EXPECT_EQ(stopperRuns, 1);
  EXPECT_FALSE(stopper.isActive());
  runs = 0;
  RunDueRiders(20000);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(stopperRuns, 1);
}
