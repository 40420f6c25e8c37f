/*
 * Checks two timer implementations behind scheduler(): one whose time moves only when a test
 * advances it, and one that runs on the Qt event loop. In both, after() just registers a callback
 * and returns a handle; the callback waits for the clock or the loop, even with no delay.
 */
#include "gui/toolkit/scheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <string>
#include <vector>

#include "gui/toolkit/manual_scheduler.h"

namespace vemu {
namespace {

TEST(ManualSchedulerTest, RunsWhatFallsDueInTimeOrder) {
  ManualScheduler clock;
  std::vector<std::string> ran;
  clock.after(1500, [&] { ran.push_back("1500"); });
  clock.after(500, [&] { ran.push_back("500a"); });
  clock.after(500, [&] { ran.push_back("500b"); });
  // A negative delay counts as due at once, so next_due_in() gives 0, yet the callback still waits
  // for advance().
  clock.after(-20, [&] { ran.push_back("now"); });
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(clock.next_due_in(), 0);

  // At 499 the callbacks for 500 are still waiting. One more millisecond reaches their time
  // exactly, and the two run in the order they were added.
  clock.advance(499);
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
  clock.advance(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "500a", "500b"}));
  EXPECT_EQ(clock.next_due_in(), 1000);
  clock.advance(2000);
  EXPECT_EQ(ran.back(), "1500");
  EXPECT_EQ(clock.now(), 2500);
  EXPECT_EQ(clock.pending(), 0u);
  EXPECT_EQ(clock.next_due_in(), std::nullopt);
}

TEST(ManualSchedulerTest, CallbacksScheduledDuringAdvanceCountFromTheirOwnTime) {
  ManualScheduler clock;
  std::vector<std::int64_t> ticks;
  // A clock that re-arms itself every 1000 ms, as the session clocks do.
  std::function<void()> tick = [&] {
    ticks.push_back(clock.now());
    clock.after(1000, tick);
  };
  clock.after(1000, tick);
  // now() shows each callback its own due time, not the end of the advance. The tick at 3000
  // re-arms for 4000, which is 500 away when the clock stops at 3500.
  clock.advance(3500);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 2000, 3000}));
  EXPECT_EQ(clock.next_due_in(), 500);
  // The tick re-arms itself without end, so the limit is what stops run_all. Its two runs fall at
  // 4000 and 5000.
  EXPECT_EQ(clock.run_all(2), 2);
  EXPECT_EQ(ticks.back(), 5000);
}

TEST(ManualSchedulerTest, CancelledCallbacksNeverRun) {
  ManualScheduler clock;
  int runs = 0;
  const TimerHandle first = clock.after(100, [&] { ++runs; });
  const TimerHandle second = clock.after(200, [&] { ++runs; });
  // A callback may cancel another one that is due later in the same advance.
  clock.after(150, [&] { clock.cancel(second); });
  EXPECT_TRUE(clock.is_pending(first));
  clock.cancel(first);
  // Cancelling a handle twice, or one that was not handed out, has no effect.
  clock.cancel(first);
  clock.cancel(9999);
  EXPECT_FALSE(clock.is_pending(first));
  clock.advance(1000);
  EXPECT_EQ(runs, 0);
  EXPECT_NE(first, second);
}

TEST(QtSchedulerTest, RunsFromTheEventLoopAndHonoursCancel) {
  QtScheduler timers;
  std::vector<int> ran;
  timers.after(0, [&] { ran.push_back(0); });
  const TimerHandle cancelled = timers.after(5, [&] { ran.push_back(5); });
  timers.after(20, [&] { ran.push_back(20); });
  EXPECT_TRUE(ran.empty()) << "nothing runs inside after()";
  timers.cancel(cancelled);
  // A cancelled callback leaves the count immediately: three were added, two remain.
  EXPECT_EQ(timers.pending(), 2u);
  QTRY_COMPARE_WITH_TIMEOUT(ran.size(), size_t{2}, 2000);
  // The extra wait gives the cancelled callback time to show up if it had survived.
  QTest::qWait(30);
  EXPECT_EQ(ran, (std::vector<int>{0, 20}));
  EXPECT_EQ(timers.pending(), 0u);
  timers.cancel(cancelled);
}

TEST(QtSchedulerTest, DestroyingTheSchedulerDropsPendingCallbacks) {
  // The counter lives outside the scheduler's block, so a stray callback would still have a valid
  // variable to increase.
  int runs = 0;
  {
    QtScheduler timers;
    timers.after(0, [&] { ++runs; });
  }
  QTest::qWait(10);
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 0);
}

TEST(SchedulerAccessTest, ScopedInstallationRestoresProduction) {
  Scheduler& production = scheduler();
  EXPECT_NE(dynamic_cast<QtScheduler*>(&production), nullptr);
  {
    ManualScheduler manual;
    ScopedScheduler install(manual);
    EXPECT_EQ(&scheduler(), &manual);
  }
  EXPECT_EQ(&scheduler(), &production);
}

}  // namespace
}  // namespace vemu
