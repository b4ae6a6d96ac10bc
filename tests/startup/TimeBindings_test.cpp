/*
 * Checks the clock and the timed actions as scripts reach them through the Daemon registry. The
 * fixture puts its own TimeManager, running on a fake device clock, and a TimingActionManager into
 * the registry, and sets server time to a fixed moment. Each test then runs Lua against those
 * objects and reads the results back from Lua globals or from the C++ objects.
 */
#include "../shell/TimeManagerClockFake.h"
#include "AllBindingsTest.h"
#include "shell/TimeManager.h"
#include "shell/TimingActionManager.h"
#include "startup/Daemon.h"

#include <cstdint>
#include <memory>

using ZarnDaemon::Daemon;
using ZarnGamePlay::TimeManager;
using ZarnGamePlay::TimingActionManager;

namespace {

constexpr std::int64_t k2024_03_05 = 1'709'596'800;  // 2024-03-05 00:00:00 UTC, a Tuesday

struct TimeBindingsTest : zarn::test::AllBindingsTest {
  TimeBindingsTest() {
    // Clears the registry before the fixture's own managers are entered.
    Daemon::ResetRegistry();
    Daemon::TimeManager = &clock;
    Daemon::TimingActionManager = &actions;
    actions.Connect(&clock, nullptr, {});
    clock.SetServerTimeStamp(k2024_03_05, false);
  }
  // The registry holds plain pointers to members of this fixture, so it is cleared before those
  // members are destroyed.
  ~TimeBindingsTest() override { Daemon::ResetRegistry(); }

  // The order of these members matters: the clock is built from the device, so the device must
  // come first.
  std::shared_ptr<zarn::test::TimeManagerClockFake> device = std::make_shared<zarn::test::TimeManagerClockFake>();
  TimeManager clock{device};
  TimingActionManager actions;
};

}  // namespace

TEST_F(TimeBindingsTest, TimestampsHandedOverAsIntsMustFitThirtyTwoBits) {
  Run(R"(
    local t = ZarnDaemon.Daemon.TimeManager
    t:SetGmtOffset(28800)
    now = t:GetServerTimeStamp()
    pointOfEpochDay = t:GetTimeStampWithPointBaseOnTimeStamp(0, 0)
    late = t:DateConvertTimeStamp("2100-01-01 08:00:00")  -- a long: not narrowed
    t:SetServerTimeStamp(2147483647 + 10, true)
  )");
  EXPECT_EQ(Global<std::int64_t>("now"), k2024_03_05);
  // With an offset of 28800 seconds (eight hours), local midnight of the epoch day lies 28800
  // seconds before the epoch.
  EXPECT_EQ(Global<int>("pointOfEpochDay"), -28800);
  // 08:00 at eight hours ahead is midnight UTC, 4,102,444,800 seconds, which is beyond the 32-bit
  // limit of 2,147,483,647.
  EXPECT_EQ(Global<std::int64_t>("late"), 4'102'444'800);
  EXPECT_EQ(clock.GetServerTimeStamp(), std::int64_t{2147483647} + 10);  // kept whole in C++
  for (const char* read : {"return ZarnDaemon.Daemon.TimeManager:GetServerTimeStamp()",
                           "return ZarnDaemon.Daemon.TimeManager.EnterGameTimeStap",
                           "return ZarnDaemon.Daemon.TimeManager:GetTimeStampWithPointBaseOnToday(0, 1)"}) {
    EXPECT_NE(ErrorOf(read).find("does not fit a 32-bit int"), std::string::npos) << read;
  }
}

TEST_F(TimeBindingsTest, ScriptsReadDatesOfTheServerZone) {
  Run(R"(
    local t = ZarnDaemon.Daemon.TimeManager
    t.GMTOffset = 0
    short = t:FormatTimeStamp(86400000, false)   -- milliseconds
    custom = t:FormatTimeStamp(86400, "yyyy/MM/dd")  -- seconds
    local d = t:GetDateTime(86400 + 3661)
    date = d.Year * 10000 + d.Month * 100 + d.Day
    clock = d.Hour * 10000 + d.Minute * 100 + d.Second
    weekday = d.DayOfWeek
    notADate = t:DateConvertTimeStamp("soon") == nil
  )");
  // 86,400,000 milliseconds are one day; the short form does not pad month and day with zeros.
  EXPECT_EQ(Global<std::string>("short"), "1970-1-2");
  EXPECT_EQ(Global<std::string>("custom"), "1970/01/02");
  EXPECT_EQ(Global<int>("date"), 19700102);
  // 3661 seconds past midnight is 01:01:01, so 1 * 10000 + 1 * 100 + 1 gives 10101.
  EXPECT_EQ(Global<int>("clock"), 10101);
  EXPECT_EQ(Global<int>("weekday"), 5);  // a Friday
  EXPECT_TRUE(Global<bool>("notADate"));
}

TEST_F(TimeBindingsTest, AScriptActionRunsOnItsTickWithItsData) {
  Run(R"(
    local m = ZarnDaemon.Daemon.TimingActionManager
    -- Actions due in one tick run latest scheduled first.
    m:AddTimingActionWithTimeTemp(function() dropped = true end, 0, nil)
    m:AddTimingActionWithTimeTemp(function(ts, data)
      got = ts .. ":" .. data.name
      m:ClearTimingAction(nil, 0, nil)  -- drops the actions still due in this tick
    end, 0, { name = "first" })
    m:AddTimingActionWithTimeTemp(function() later = true end, 2 * 10^9, nil)
  )");
  actions.Tick(1.0f);
  EXPECT_EQ(Global<std::string>("got"), std::to_string(k2024_03_05) + ":first");
  Run("wasDropped = dropped == true");
  EXPECT_FALSE(Global<bool>("wasDropped"));
  // Only the action at 2,000,000,000 is left, as that time is still ahead of the clock's
  // 1,709,596,800.
  EXPECT_EQ(actions.ScheduledCount(), 1u);
}
