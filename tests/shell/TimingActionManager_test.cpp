/*
 * Feeds frames to a TimingActionManager and checks what its one-second ticks do: run the due
 * actions, post the hourly event and ask for an energy refresh. The fixture moves the fake device
 * clock and then ticks the manager, which takes its time from a TimeManager on that clock. Results
 * come back through the notification bus, the script event sink and the list of notes the actions
 * write. The bus outlives a single test, so it is reset before and after each. The last test
 * leaves the fixture and lets engine frames drive the components.
 */
#include "shell/TimingActionManager.h"

#include "ScriptEventSinkRecorder.h"
#include "TimeManagerClockFake.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/Events.h"
#include "shell/ServerConnectionSeam.h"
#include "shell/TimeManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using ZarnGamePlay::ServerConnectionSeam;
using ZarnGamePlay::TimeManager;
using ZarnGamePlay::TimingActionManager;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;
using zarn::io::Json;
using zarn::test::ScriptEventSinkRecorder;
using zarn::test::TimeManagerClockFake;

namespace {

// 1234 s into the day, so the next full hour is 2366 s ahead and short runs do not reach it.
constexpr std::int64_t kStart = 1'709'596'800 + 1234;  // 2024-03-05 00:20:34 UTC

// Tests write these fields between ticks; `energyCTS` is the server time from which the
// regeneration interval is measured.
struct Connection final : ServerConnectionSeam {
  bool inGame = false;
  std::int64_t energyCTS = 0;
  [[nodiscard]] bool IsInGame() const override { return inGame; }
  [[nodiscard]] std::int64_t EnergyCTS() const override { return energyCTS; }
};

// Counts the refresh events and checks that each arrives without an argument object.
struct EnergyListener {
  int refreshes = 0;
  void On(const std::any*, ZarnNotification::ZarnEventArgs* e) {
    EXPECT_EQ(e, nullptr);
    ++refreshes;
  }
};

struct TimingActionManagerTest : testing::Test {
  void SetUp() override {
    zarn::test::ResetBus();
    sink = ScriptEventSinkRecorder::Install();
    // Each hourly event notes the server time of the tick that posted it.
    sink->onCall = [this](const ScriptEventSinkRecorder::Call& call) {
      if (call.eventID == Events::LUA_EVENT_HOURLY_AlARM) {
        ASSERT_TRUE(call.param.has_value()) << "the hourly event carries an empty array";
        EXPECT_TRUE(call.param->elements.empty());
        hourly.push_back(clock.GetServerTimeStamp());
      }
    };
    NotificationCenter::GetInstance().AddEventHandler(Events::REFRESH_PLAYER_ENERGY,
                                                      EventHandler::Bind<&EnergyListener::On>(energy));
    clock.SetServerTimeStamp(kStart, false);
    // The reader looks at `rate` when it is called, so a test can change the setting between
    // ticks. An empty `rate` throws, which plays the part of a setting that does not exist.
    timing.Connect(&clock, connection, [this](std::string_view name) {
      EXPECT_EQ(name, "energyRegenerationRate");
      if (!rate) throw std::out_of_range("no global setting \"energyRegenerationRate\"");
      return *rate;
    });
  }
  void TearDown() override { zarn::test::ResetBus(); }

  // Frames of exactly `dt` seconds until `seconds` have passed.
  void Run(double seconds, double dt = 0.25) {
    // The small margin absorbs rounding: 0.3 added three times is slightly below 0.9, and without
    // the margin Run(0.9, 0.3) would play a fourth frame.
    for (double t = 0; t < seconds - 1e-9; t += dt) Frame(dt);
  }
  void Frame(double dt) {
    // The clock moves first, so the tick reads the time at the end of its frame; the tick after
    // the first full second sees kStart + 1.
    device->AdvanceSeconds(dt);
    timing.Tick(static_cast<float>(dt));
  }
  // An action that notes its name and tick time.
  TimingActionManager::TimingAction Note(std::string name) {
    // A note is the name, the tick's time relative to kStart and any data, for example
    // first@2:{"k":1}.
    return [this, name](std::int64_t now, const Json& data) {
      ran.push_back(name + "@" + std::to_string(now - kStart) + (data.is_null() ? "" : ":" + data.dump()));
    };
  }

  // The manager's clock is built from `device`, so `device` has to be declared first.
  std::shared_ptr<TimeManagerClockFake> device = std::make_shared<TimeManagerClockFake>();
  TimeManager clock{device};
  std::shared_ptr<Connection> connection = std::make_shared<Connection>();
  std::optional<float> rate = 300.0f;
  TimingActionManager timing;
  std::shared_ptr<ScriptEventSinkRecorder> sink;
  std::shared_ptr<EnergyListener> energy = std::make_shared<EnergyListener>();
  std::vector<std::int64_t> hourly;
  std::vector<std::string> ran;
};

}  // namespace

TEST_F(TimingActionManagerTest, ExactlyOneHourlyEventPerHourOverAHundredHoursOfJitteredFrames) {
  // A fixed seed gives the same frame lengths on every run, so a failure can be repeated.
  std::mt19937 random(20240305);
  std::uniform_real_distribution<double> frameRate(20.0, 30.0);
  // Starting at 00:20:34, the run crosses 01:00 after 2366 s and the hundredth full hour 99 hours
  // later, all well before the end.
  const double total = 100 * 3600.0 + 0.5;
  bool jumped = false;
  for (double t = 0; t < total;) {
    const double dt = 1.0 / frameRate(random);
    Frame(dt);
    t += dt;
    if (!jumped && t > 50 * 3600.0) {  // the user sets the device's clock back
      // Hours follow server time, so setting the wall clock back must neither repeat an hourly
      // event nor delay one.
      device->JumpWallClock(std::chrono::hours{-3});
      jumped = true;
    }
  }
  ASSERT_EQ(hourly.size(), 100u);
  // Integer division cuts the start down to 00:00, and the added hour makes this 01:00:00.
  const std::int64_t firstHour = (kStart / 3600 + 1) * 3600;
  for (std::size_t i = 0; i < hourly.size(); ++i) {
    // Each event comes on the first tick of its hour, within the tick's second.
    EXPECT_GE(hourly[i], firstHour + static_cast<std::int64_t>(i) * 3600) << i;
    EXPECT_LE(hourly[i], firstHour + static_cast<std::int64_t>(i) * 3600 + 1) << i;
  }
  EXPECT_NEAR(static_cast<double>(clock.GetServerTimeStamp() - kStart), total, 1.0);
}

TEST_F(TimingActionManagerTest, TicksFallOncePerSecondAndKeepTheRestOfTheGatheredTime) {
  timing.AddTimingActionWithTimeTemp(Note("a"), kStart, nullptr);
  Run(0.9, 0.3);
  EXPECT_TRUE(ran.empty());
  Frame(0.3);  // 1.2 s gathered: the tick runs and keeps 0.2 s
  EXPECT_EQ(ran, std::vector<std::string>{"a@1"});
  timing.AddTimingActionWithTimeTemp(Note("b"), kStart, nullptr);
  Run(0.6, 0.3);  // 0.8 s gathered
  EXPECT_EQ(ran.size(), 1u);
  // With the 0.2 s kept, this frame brings the sum to 1.1 s and a tick. Had the rest been dropped,
  // only 0.9 s would have gathered and nothing would run.
  Frame(0.3);
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(TimingActionManagerTest, DueActionsRunInReverseOrderOfSchedulingWithTheTicksTime) {
  timing.AddTimingActionWithTimeTemp(Note("first"), kStart + 2, Json{{"k", 1}});
  timing.AddTimingActionWithTimeTemp(Note("second"), kStart + 2, nullptr);
  // Already overdue when added, it runs on the first tick and is handed that tick's time, 1, not
  // its own due time of -100.
  timing.AddTimingActionWithTimeTemp(Note("past"), kStart - 100, nullptr);
  timing.AddTimingActionWithTimeTemp(Note("later"), kStart + 10, nullptr);
  Run(1.0);
  EXPECT_EQ(ran, std::vector<std::string>{"past@1"});
  Run(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"past@1", "second@2", R"(first@2:{"k":1})"}));
  EXPECT_EQ(timing.ScheduledCount(), 1u);
}

TEST_F(TimingActionManagerTest, AThrowingActionRunsOnceAndTheTickGoesOn) {
  // The tick that crosses the hour runs a throwing action; the others of that
  // tick, the hourly event and the energy refresh still happen.
  const std::int64_t hour = (kStart / 3600 + 1) * 3600;
  // One second before the hour, so the first tick lands exactly on it and has actions, hourly
  // event and refresh to handle together.
  clock.SetServerTimeStamp(hour - 1, false);
  connection->inGame = true;
  // At least 1000 s have passed at each tick, more than the interval of 300, so all five ticks of
  // the run post a refresh.
  connection->energyCTS = hour - 1000;
  int throws = 0;
  timing.AddTimingActionWithTimeTemp(Note("after"), hour, nullptr);
  // Added between the other two, it also runs between them: in reverse order "before" comes first,
  // and "after" shows that the tick went on past the exception.
  timing.AddTimingActionWithTimeTemp([&](std::int64_t, const Json&) {
    ++throws;
    throw std::runtime_error("bad action");
  }, hour, nullptr);
  timing.AddTimingActionWithTimeTemp(Note("before"), hour, nullptr);
  LogCapture log;
  // The run goes on for four more ticks, in which an action left in the list after throwing would
  // throw again.
  Run(5.0);
  EXPECT_EQ(throws, 1);
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran.front().substr(0, 7), "before@");
  EXPECT_EQ(ran.back().substr(0, 6), "after@");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad action"));
  EXPECT_EQ(hourly.size(), 1u);
  EXPECT_EQ(energy->refreshes, 5);
}

TEST_F(TimingActionManagerTest, ActionsMayScheduleMoreAndClearTheRestOfTheirTick) {
  timing.AddTimingActionWithTimeTemp(Note("dropped"), kStart, nullptr);
  timing.AddTimingActionWithTimeTemp([this](std::int64_t now, const Json&) {
    ran.push_back("clearer");
    // The tick works backwards, so "dropped" has not run yet and is removed here. The action added
    // afterwards stays, but waits for the next tick although it is already due.
    timing.ClearTimingAction();
    timing.AddTimingActionWithTimeTemp(Note("scheduled"), now, nullptr);
  }, kStart, nullptr);
  Run(1.0);
  EXPECT_EQ(ran, std::vector<std::string>{"clearer"});
  Run(1.0);
  EXPECT_EQ(ran, (std::vector<std::string>{"clearer", "scheduled@2"}));
  timing.ClearTimingAction();  // outside a tick: nothing to drop
  EXPECT_EQ(timing.ScheduledCount(), 0u);
}

TEST_F(TimingActionManagerTest, IntervalSchedulingTakesTheHoursStillAheadToday) {
  struct Case {
    int hour;
    int secondsIntoDay;  // server time of day (UTC, offset 0) when scheduling
    std::vector<int> dueHours;
  };
  // Due hours are the multiples of the interval up to 24 that are still ahead: every 6 h at 13:00
  // leaves 18 and 24, and every 7 h stops at 21 because 28 is past the day. Intervals of 0, 25 and
  // -3 schedule nothing.
  const Case cases[] = {
      {6, 13 * 3600, {18, 24}},
      {24, 60, {24}},
      {5, 0, {5, 10, 15, 20}},
      {7, 1800, {7, 14, 21}},
      {1, 23 * 3600 + 10, {24}},
      {0, 0, {}},
      {25, 0, {}},
      {-3, 0, {}},
  };
  for (const auto& c : cases) {
    // A new manager for each case starts with no actions and no gathered time from the case
    // before.
    TimingActionManager fresh;
    fresh.Connect(&clock, nullptr, nullptr);
    const std::int64_t midnight = 1'709'596'800;
    clock.SetServerTimeStamp(midnight + c.secondsIntoDay, false);
    std::vector<std::int64_t> due;
    fresh.AddTimingActionWithTimeInterval([&](std::int64_t now, const Json&) { due.push_back(now); }, c.hour, nullptr);
    EXPECT_EQ(fresh.ScheduledCount(), c.dueHours.size()) << "every " << c.hour << " h";
    // Each runs on the first tick at or past its hour.
    for (int h : c.dueHours) {
      // The server time is set straight to the due hour, and one frame of a full second then makes
      // the tick fall at once.
      clock.SetServerTimeStamp(midnight + h * 3600, false);
      fresh.Tick(1.0f);
    }
    std::vector<std::int64_t> expected;
    for (int h : c.dueHours) expected.push_back(midnight + h * 3600);
    EXPECT_EQ(due, expected) << "every " << c.hour << " h";
  }
}

TEST_F(TimingActionManagerTest, TheEnergyRefreshIsPostedWhileRegenerationIsDue) {
  struct Case {
    bool inGame;
    std::int64_t sinceChange;  // seconds since the last energy change, at the tick
    std::optional<float> rate;
    bool posted;
  };
  // In the -50 case the elapsed time counts as 0, which meets an interval of 0; taken as -50 it
  // would not post.
  const Case cases[] = {
      {true, 300, 300.9f, true},  // the interval is truncated to 300
      {true, 299, 300.0f, false},
      {true, -50, 0.0f, true},  // a change in the future counts as none elapsed
      {false, 10'000, 300.0f, false},
      {true, 10'000, std::nullopt, false},  // no such setting: logged, nothing posted
  };
  for (const auto& c : cases) {
    energy->refreshes = 0;
    connection->inGame = c.inGame;
    rate = c.rate;
    clock.SetServerTimeStamp(kStart, false);
    // For 299 this is kStart - 298, which the tick at kStart + 1 finds 299 s old, one short of the
    // interval.
    connection->energyCTS = kStart + 1 - c.sinceChange;  // the tick falls 1 s on
    LogCapture log;
    // Four frames of 0.25 s add up to exactly one tick and leave no gathered time for the next
    // case.
    Run(1.0);
    EXPECT_EQ(energy->refreshes, c.posted ? 1 : 0) << c.sinceChange;
    EXPECT_EQ(log.Contains(LogLevel::Error, "energyRegenerationRate"), c.inGame && !c.rate.has_value());
  }
}

TEST_F(TimingActionManagerTest, ActionsScheduledFromOtherThreadsRunOnceEach) {
  constexpr int kThreads = 4, kEach = 250;
  std::atomic<int> runs{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while the threads are already running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // The due times are spread over kStart to kStart + 2, so adding goes on while ticks are
        // taking actions out.
        timing.AddTimingActionWithTimeTemp([&runs](std::int64_t, const Json&) { ++runs; }, kStart + (t + i) % 3, nullptr);
      }
    });
  }
  while (runs < kThreads * kEach && device->Monotonic() < std::chrono::hours{1001}) Frame(0.5);
  // Only after the join is every action known to be scheduled; the five further ticks then run
  // those the loop above did not reach. That loop is also bounded by an hour of fake time, so a
  // lost action fails the test and does not hang it.
  for (auto& thread : threads) thread.join();
  Run(5.0);
  EXPECT_EQ(runs, kThreads * kEach);
  EXPECT_EQ(timing.ScheduledCount(), 0u);
}

TEST(TimingActionManagerComponent, TheStartUpObjectsFramesDriveTheTick) {
  zarn::test::ResetBus();
  zarn::engine::Engine engine;
  auto& daemon = zarn::engine::SceneObject::Create("daemon");
  auto* clock = daemon.AddComponent<TimeManager>();
  auto* timing = daemon.AddComponent<TimingActionManager>();
  int runs = 0;
  // Due from the start, so only the gathered frame time holds it back: 0.6 s is too little, 1.2 s
  // brings the tick.
  timing->AddTimingActionWithTimeTemp([&](std::int64_t, const Json&) { ++runs; }, clock->GetServerTimeStamp(), nullptr);
  engine.Frame(0.6);
  EXPECT_EQ(runs, 0);
  engine.Frame(0.6);  // a second of frames has gathered
  EXPECT_EQ(runs, 1);
  engine.Frame(5.0);
  EXPECT_EQ(runs, 1);
}
