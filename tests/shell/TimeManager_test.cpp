/*
 * Checks server time, calendar fields, date formats and date texts of a TimeManager whose device
 * clocks are moved by hand. The fixture hands one fake clock to the manager and keeps a pointer to
 * it, so a test sets the server time or zone offset, moves the fake and compares exact numbers
 * without waiting. Two tests at the end do without the fixture: one changes the process-wide zone
 * and locale and has to put both back, the other reads the real system clock.
 */
#include "shell/TimeManager.h"

#include "TimeManagerClockFake.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using ZarnGamePlay::TimeManager;
using zarn::test::TimeManagerClockFake;

namespace {

// This is 19787 whole days of 86400 s, so adding hours * 3600 to it gives that UTC time of day
// directly.
constexpr std::int64_t k2024_03_05 = 1'709'596'800;  // 2024-03-05 00:00:00 UTC, a Tuesday

struct TimeManagerTest : testing::Test {
  // Must stay declared before `clock`: members are initialized in this order and `clock` is built
  // from this pointer.
  std::shared_ptr<TimeManagerClockFake> device = std::make_shared<TimeManagerClockFake>();
  TimeManager clock{device};
};

}  // namespace

TEST_F(TimeManagerTest, StartsOnTheDeviceClockUntilTheServerSpeaks) {
  EXPECT_EQ(clock.GetServerTimeStamp(), 1'700'000'000);
  device->AdvanceSeconds(5);
  EXPECT_EQ(clock.GetServerTimeStamp(), 1'700'000'005);
}

TEST_F(TimeManagerTest, ElapsedSecondsRoundToTheNearestWithHalvesToEven) {
  struct Case {
    double elapsed;
    std::int64_t added;
  };
  // The halves tell the rounding rule apart: rounding halves up would add 1 for 0.5 and 3 for 2.5,
  // and cutting off would add 1 for 1.5.
  const Case cases[] = {{0.4, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {3.6, 4}};
  for (const auto& c : cases) {
    // Setting the time again restarts the elapsed count, so the cases do not add up although the
    // fake clock keeps running forward.
    clock.SetServerTimeStamp(1000, false);
    device->AdvanceSeconds(c.elapsed);
    EXPECT_EQ(clock.GetServerTimeStamp(), 1000 + c.added) << c.elapsed << " s";
  }
}

TEST_F(TimeManagerTest, ChangingTheDeviceClockDoesNotMoveServerTime) {
  clock.SetServerTimeStamp(k2024_03_05, false);
  device->AdvanceSeconds(10);
  // The two jumps leave the wall clock 42 hours ahead of the time that passed, yet only the 10 +
  // 10 s of monotonic time may count.
  device->JumpWallClock(std::chrono::hours{-30});
  device->AdvanceSeconds(10);
  device->JumpWallClock(std::chrono::hours{+72});
  EXPECT_EQ(clock.GetServerTimeStamp(), k2024_03_05 + 20);
}

TEST_F(TimeManagerTest, TheEnterGameTimestampIsKeptApart) {
  // The flag `true` also stores the stamp as the enter-game time; the next call, with `false`,
  // replaces the server time alone.
  clock.SetServerTimeStamp(500, true);
  clock.SetServerTimeStamp(900, false);
  EXPECT_EQ(clock.EnterGameTimeStap, 500);
  EXPECT_EQ(clock.GetServerTimeStamp(), 900);
}

TEST_F(TimeManagerTest, TimestampsPastTheSigned32BitRangeWork) {
  // 2^31 is one more than the largest signed 32-bit value, so a stamp narrowed to 32 bits anywhere
  // on the way would turn negative.
  constexpr std::int64_t k2038 = std::int64_t{1} << 31;  // 2038-01-19 03:14:08 UTC
  clock.SetServerTimeStamp(k2038 + 5, false);
  device->AdvanceSeconds(10);
  EXPECT_EQ(clock.GetServerTimeStamp(), k2038 + 15);
  EXPECT_EQ(clock.FormatTimeStamp(k2038, "yyyy-MM-dd HH:mm:ss"), "2038-01-19 03:14:08");
  EXPECT_EQ(clock.FormatTimeStampMilliseconds(k2038 * 1000, true), "2038-1-19 03:14:08");
  // Hour 0 of the day that holds the stamp: taking 03:14:08 off it leaves that day's midnight.
  EXPECT_EQ(clock.GetTimeStampWithPointBaseOnTimeStamp(0, k2038), k2038 - 3 * 3600 - 14 * 60 - 8);
  EXPECT_EQ(clock.DateConvertTimeStamp("2106-02-07 06:28:16"), std::int64_t{1} << 32);
}

TEST_F(TimeManagerTest, MillisecondFormatsFromTheOrigin) {
  struct Case {
    int offset;
    std::int64_t milliseconds;
    bool full;
    const char* expected;
  };
  // Milliseconds round down, not toward zero: -500 ms belongs to second -1 and so to the day
  // before the origin, and the 999 ms are dropped. The offset is added before the date is split,
  // which is why -18000 moves 0 back to 1969.
  const Case cases[] = {
      {0, 1000, false, "1970-1-1"},
      {0, 86'400'000, true, "1970-1-2 00:00:00"},
      {0, -500, true, "1969-12-31 23:59:59"},
      {0, 1'709'596'800'999, true, "2024-3-5 00:00:00"},
      {28800, 0, true, "1970-1-1 08:00:00"},
      {-18000, 0, false, "1969-12-31"},
  };
  for (const auto& c : cases) {
    clock.SetGmtOffset(c.offset);
    EXPECT_EQ(clock.FormatTimeStampMilliseconds(c.milliseconds, c.full), c.expected) << c.milliseconds;
  }
}

TEST_F(TimeManagerTest, DatesAreThoseOfTheServersZone) {
  clock.SetGmtOffset(28800);
  EXPECT_EQ(clock.GetDayOfHourAtTimeStamp(0), 8);
  // Stamp 0 reads 08:00 at +8, so midnight of its day lies 8 * 3600 = 28800 s earlier.
  EXPECT_EQ(clock.GetTimeStampWithPointBaseOnTimeStamp(0, 0), -28800);
  EXPECT_EQ(clock.GetDayOfWeekAtTimeStamp(0), 4);  // Thursday
  // 2024-03-05 20:00 UTC is already Wednesday the 6th at +8.
  const std::int64_t evening = k2024_03_05 + 20 * 3600 + 59;
  EXPECT_EQ(clock.GetDayOfMonthAtTimeStamp(evening), 6);
  EXPECT_EQ(clock.GetDayOfWeekAtTimeStamp(evening), 3);
  EXPECT_EQ(clock.GetDayOfHourAtTimeStamp(evening), 4);
  // This is the second within the minute: 04:00:59 gives 59, not the 14459 s passed since
  // midnight.
  EXPECT_EQ(clock.GetDayOfSecondAtTimeStamp(evening), 59);
  EXPECT_EQ(clock.GetMonthAtTimeStamp(evening), 3);

  clock.SetServerTimeStamp(evening, false);
  EXPECT_EQ(clock.GetFormatDay(), 20240306);
  EXPECT_EQ(clock.GetDayOfMonth(), 6);
  EXPECT_EQ(clock.GetTimeStampWithPointBaseOnToday(0, 0), k2024_03_05 + 16 * 3600);  // 00:00 of the 6th at +8
  // The second argument counts days: hour 24 plus one day is 48 hours after today's midnight in
  // the server's zone.
  EXPECT_EQ(clock.GetTimeStampWithPointBaseOnToday(24, 1), k2024_03_05 + (16 + 48) * 3600);
  // The result is shifted by the offset, so it holds the zone's wall time and its count is not a
  // Unix time.
  EXPECT_EQ(clock.GetDateTime(evening).time_since_epoch().count(), evening + 28800);
}

TEST_F(TimeManagerTest, DaysInMonthOfTheCurrentServerYear) {
  clock.SetServerTimeStamp(k2024_03_05, false);
  EXPECT_EQ(clock.GetDaysInMonth(2), 29);
  EXPECT_EQ(clock.GetDaysInMonth(4), 30);
  // The 366 days back cross 29 February 2024 and land on 2023-03-05, a year whose February has 28
  // days.
  clock.SetServerTimeStamp(k2024_03_05 - 366 * 86400, false);
  EXPECT_EQ(clock.GetDaysInMonth(2), 28);
  EXPECT_THROW((void)clock.GetDaysInMonth(13), std::out_of_range);
  EXPECT_THROW((void)clock.GetDaysInMonth(0), std::out_of_range);
}

TEST_F(TimeManagerTest, CustomAndStandardFormats) {
  // 2024-03-05 13:07:09 at the server's zone (+8).
  clock.SetGmtOffset(28800);
  const std::int64_t ts = k2024_03_05 + 5 * 3600 + 7 * 60 + 9;
  struct Case {
    const char* format;
    const char* expected;
  };
  // "%d" makes a lone letter a custom field, where "d" alone is the short date. "FFF" drops
  // trailing zeros and, with nothing left, the dot before it. "u" only appends a Z to the zone's
  // time, while "U" really converts to UTC, 05:07:09.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2024-03-05 13:07:09"},
      {"yyyy-M-d H:m:s", "2024-3-5 13:7:9"},
      {"yy/M/d h:mm tt", "24/3/5 1:07 PM"},
      {"hh t", "01 P"},
      {"yyyyy y", "02024 24"},
      {"dddd, MMMM d", "Tuesday, March 5"},
      {"ddd dd MMM", "Tue 05 Mar"},
      {"HH'h'mm\"m\"", "13h07m"},
      {"'it''s' HH", "its 13"},  // two quoted texts, not an escaped quote
      {"\\d\\a\\y d", "day 5"},
      {"%d", "5"},
      {"%M/%d", "3/5"},
      {"ss.fff|ss.FFF|FF", "09.000|09|"},
      {"z zz zzz K", "+8 +08 +08:00 "},
      {"g", "03/05/2024 13:07"},  // a single letter is a standard format
      {"d", "03/05/2024"},
      {"D", "Tuesday, 05 March 2024"},
      {"T", "13:07:09"},
      {"s", "2024-03-05T13:07:09"},
      {"u", "2024-03-05 13:07:09Z"},
      {"U", "Tuesday, 05 March 2024 05:07:09"},
      {"", "03/05/2024 13:07:09"},
      {"Y", "2024 March"},
      {"mm:ss 'left'", "07:09 left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clock.FormatTimeStamp(ts, c.format), c.expected) << '"' << c.format << '"';
  }
}

TEST_F(TimeManagerTest, NegativeZoneOffsetsInFormats) {
  // At -19800 s midnight UTC reads 18:30 of the day before. The sign is written once, ahead of the
  // hours, and "zz" and "z" leave out the half hour.
  clock.SetGmtOffset(-5 * 3600 - 30 * 60);
  EXPECT_EQ(clock.FormatTimeStamp(k2024_03_05, "yyyy-MM-dd HH:mm zzz|zz|z"), "2024-03-04 18:30 -05:30|-05|-5");
}

TEST_F(TimeManagerTest, MalformedFormatsAndDatesOutsideTheCalendarThrow) {
  for (const char* format : {"'open", "HH\\", "%", "H%", "ffffffff", "x", "q"}) {
    EXPECT_THROW((void)clock.FormatTimeStamp(0, format), std::invalid_argument) << '"' << format << '"';
  }
  // The first two stamps lie one second past either end of the calendar; the last checks of this
  // test show that the ends themselves still format.
  for (std::int64_t ts : {std::int64_t{253'402'300'800}, std::int64_t{-62'135'596'801}, std::int64_t{1} << 62,
                          INT64_MIN, INT64_MAX}) {
    EXPECT_THROW((void)clock.FormatTimeStamp(ts, "yyyy"), std::out_of_range) << ts;
    EXPECT_THROW((void)clock.GetDayOfHourAtTimeStamp(ts), std::out_of_range) << ts;
  }
  EXPECT_THROW((void)clock.FormatTimeStampMilliseconds(INT64_MIN, true), std::out_of_range);
  EXPECT_EQ(clock.FormatTimeStamp(253'402'300'799, "yyyy-MM-dd HH:mm:ss"), "9999-12-31 23:59:59");
  EXPECT_EQ(clock.FormatTimeStamp(-62'135'596'800, "yyyy-MM-dd"), "0001-01-01");
}

TEST_F(TimeManagerTest, DateTextsAreReadAsTimesOfTheServersZone) {
  struct Case {
    const char* text;
    int offset;
    std::optional<std::int64_t> expected;
  };
  // A text's time has the offset taken off: 08:30 at 28800 is 00:30 UTC, hence + 1800. The text
  // one second before the origin yields -1, so a failure needs an empty optional and not a special
  // number.
  const Case cases[] = {
      {"2024-03-05", 0, k2024_03_05},
      {"2024-3-5", 28800, k2024_03_05 - 28800},
      {"2024/03/05 08:30", 28800, k2024_03_05 + 1800},
      {"  2024-03-05 23:59:59  ", 0, k2024_03_05 + 86399},
      {"2024-03-05T01:02:03.250", 0, k2024_03_05 + 3723},
      {"2024-02-29 00:00:00", 0, k2024_03_05 - 5 * 86400},
      {"1969-12-31 23:59:59", 0, -1},
      {"2023-02-29", 0, std::nullopt},
      {"2024-13-01", 0, std::nullopt},
      {"2024-03-05 24:00", 0, std::nullopt},
      {"2024-03-05 10:60", 0, std::nullopt},
      {"2024-03-05 10", 0, std::nullopt},
      {"2024-03/05", 0, std::nullopt},
      {"2024-03-05 10:00 tomorrow", 0, std::nullopt},
      {"0000-01-01", 0, std::nullopt},
      {"March 5, 2024", 0, std::nullopt},
      {"", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    clock.GMTOffset = c.offset;
    // A new capture for each case keeps the error of one text from counting for the next.
    zarn::engine::LogCapture log;
    EXPECT_EQ(clock.DateConvertTimeStamp(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(log.Contains(zarn::engine::LogLevel::Error, "is not a date"), !c.expected.has_value()) << c.text;
  }
}

TEST_F(TimeManagerTest, AZoneOffsetWrittenAloneMovesDateTextsButNotFormats) {
  clock.GMTOffset = 3600;  // as the scripts may write it, without SetGmtOffset
  // The text reader uses the field as written, so 01:00 less 3600 s is 0; the formats still use
  // the offset given through SetGmtOffset.
  EXPECT_EQ(clock.DateConvertTimeStamp("1970-01-01 01:00"), 0);
  EXPECT_EQ(clock.FormatTimeStamp(0, "HH:mm"), "00:00");
}

TEST(TimeManagerZones, ResultsDoNotDependOnTheMachinesZoneOrLocale) {
  const char* oldTz = std::getenv("TZ");
  // Both old values are copied, because later setenv and setlocale calls may overwrite the storage
  // behind the returned pointers.
  const std::string savedTz = oldTz ? oldTz : "";
  const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
  // At this zone the test stamp would read 13:00 on 4 March, so any use of the machine's zone
  // shows up in the results.
  setenv("TZ", "XYZ+11", 1);  // eleven hours west, no matter the zone files
  tzset();
  std::setlocale(LC_ALL, "C.UTF-8");

  auto device = std::make_shared<TimeManagerClockFake>();
  TimeManager clock(device);
  clock.SetGmtOffset(28800);
  EXPECT_EQ(clock.FormatTimeStamp(k2024_03_05, "yyyy-MM-dd HH:mm dddd zzz"), "2024-03-05 08:00 Tuesday +08:00");
  EXPECT_EQ(clock.DateConvertTimeStamp("2024-03-05 08:00"), k2024_03_05);
  EXPECT_EQ(clock.GetDayOfHourAtTimeStamp(k2024_03_05), 8);

  // The pointer, not the copied text, decides here: a TZ set to an empty text differs from an
  // unset one.
  if (oldTz) setenv("TZ", savedTz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  std::setlocale(LC_ALL, savedLocale.c_str());
}

TEST(TimeManagerLocal, LocalTimestampIsTheSystemsUnixTime) {
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  const auto local = TimeManager::GetLocalTimeStamp();
  EXPECT_GE(local, before);
  // Two seconds of slack cover a second turning over between the two readings and a slow machine.
  EXPECT_LE(local, before + 2);
}
