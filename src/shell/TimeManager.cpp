/*
 * Derives the server's time from a pair of values, the last server timestamp and the monotonic
 * reading taken with it, and converts between timestamps and dates of the server's zone. The pair
 * is written and read under one mutex. Date fields come from GetDateTime, which shifts by
 * startOffset_ and checks the range, and then from Split. GMTOffset is a separate value that goes
 * to the formatter and into DateConvertTimeStamp.
 */
#include "shell/TimeManager.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "shell/TimeManagerDates.h"

#include <stdexcept>

namespace ZarnGamePlay {

using namespace std::chrono;

namespace {

std::int64_t UnixSeconds(system_clock::time_point t) { return duration_cast<seconds>(t.time_since_epoch()).count(); }

struct DayAndTime {
  year_month_day date;
  weekday dayOfWeek;
  hh_mm_ss<seconds> time;
};

// Far outside the years 1 to 9999, close enough to 0 that no sum overflows.
constexpr std::int64_t kWildSeconds = std::int64_t{1} << 45;

// The wall-clock time at `offset` seconds from an origin `origin` seconds after
// 1970-01-01 00:00:00, checked to lie within the years 1 to 9999.
local_seconds WallClockAt(std::int64_t origin, std::int64_t offset) {
  // Tested before the sum, which could overflow for an offset near the 64-bit limits.
  if (offset < -kWildSeconds || offset > kWildSeconds) {
    throw std::out_of_range("the date lies outside the years 1 to 9999");
  }
  const local_seconds t{seconds{origin + offset}};
  TimeManagerDates::CheckRange(t);
  return t;
}

DayAndTime Split(local_seconds t) {
  // Rounds down rather than towards zero, so one second before 1970 is 23:59:59 of the day before
  // and the time of day is never negative.
  const auto day = floor<days>(t);
  return {year_month_day{day}, weekday{day}, hh_mm_ss<seconds>{t - day}};
}

}  // namespace

ZARN_COMPONENT(TimeManager);

TimeManager::TimeManager(std::shared_ptr<const TimeManagerClock> clock)
    : clock_(clock ? std::move(clock) : TimeManagerClock::System()) {
  StartOnDeviceClock();
}

void TimeManager::OnCreated() { StartOnDeviceClock(); }

void TimeManager::StartOnDeviceClock() {
  std::lock_guard lock(mutex_);
  latestSystemTime_ = clock_->Monotonic();
  latestServerTimeStamp_ = UnixSeconds(clock_->WallClock());
}

// Being static, it reads the system clock directly and not the clock given to the constructor.
std::int64_t TimeManager::GetLocalTimeStamp() { return UnixSeconds(system_clock::now()); }

void TimeManager::SetGmtOffset(int offset) {
  GMTOffset = offset;
  startOffset_ = offset;
}

void TimeManager::SetServerTimeStamp(std::int64_t ts, bool isEnterGameTs) {
  {
    std::lock_guard lock(mutex_);
    // Both values change under one lock; otherwise a reader on another thread could add the time
    // elapsed since the old timestamp to the new one.
    latestServerTimeStamp_ = ts;
    latestSystemTime_ = clock_->Monotonic();
  }
  if (isEnterGameTs) EnterGameTimeStap = ts;
}

std::int64_t TimeManager::GetServerTimeStamp() const {
  // With a timestamp of 1000, 2.5 seconds later gives 1002 and 3.5 seconds later gives 1004.
  std::lock_guard lock(mutex_);
  // std::chrono::round sends halves to the even neighbour.
  return latestServerTimeStamp_ + round<seconds>(clock_->Monotonic() - latestSystemTime_).count();
}

local_seconds TimeManager::GetDateTime(std::int64_t timeStamp) const {
  return WallClockAt(startOffset_.load(), timeStamp);
}

std::string TimeManager::FormatTimeStampMilliseconds(std::int64_t milliseconds, bool isFullTime) const {
  // Whole seconds from the origin (the earlier one for a negative time), then
  // the milliseconds within that second.
  const bool before = milliseconds % 1000 < 0;
  // Division truncates towards zero, so a negative remainder is moved up by a second: -1 ms
  // becomes second -1 and 999 ms.
  const std::int64_t wholeSeconds = milliseconds / 1000 - (before ? 1 : 0);
  const std::int64_t rest = milliseconds % 1000 + (before ? 1000 : 0);
  const TimeManagerDates::LocalMilliseconds t =
      WallClockAt(startOffset_.load(), wholeSeconds) + std::chrono::milliseconds{rest};
  return TimeManagerDates::Format(t, isFullTime ? "yyyy-M-d HH:mm:ss" : "yyyy-M-d", GMTOffset);
}

std::string TimeManager::FormatTimeStamp(std::int64_t timeStamp, std::string_view format) const {
  return TimeManagerDates::Format(GetDateTime(timeStamp), format, GMTOffset);
}

std::optional<std::int64_t> TimeManager::DateConvertTimeStamp(std::string_view strDate) const {
  const auto wallClock = TimeManagerDates::Parse(strDate);
  if (!wallClock) {
    zarn::engine::Log::Error("DateConvertTimeStamp: \"{}\" is not a date", strDate);
    return std::nullopt;
  }
  // With an offset of 3600, "01:00:00" on 1970-01-01 gives 0. This undoes GetDateTime only while
  // GMTOffset equals startOffset_.
  return wallClock->time_since_epoch().count() - GMTOffset;
}

int TimeManager::GetDayOfSecondAtTimeStamp(std::int64_t timeStamp) const {
  // The seconds within the minute, not those since midnight.
  return static_cast<int>(Split(GetDateTime(timeStamp)).time.seconds().count());
}

int TimeManager::GetDayOfHourAtTimeStamp(std::int64_t timeStamp) const {
  return static_cast<int>(Split(GetDateTime(timeStamp)).time.hours().count());
}

int TimeManager::GetDayOfWeekAtTimeStamp(std::int64_t timeStamp) const {
  return static_cast<int>(Split(GetDateTime(timeStamp)).dayOfWeek.c_encoding());
}

int TimeManager::GetDayOfMonthAtTimeStamp(std::int64_t timeStamp) const {
  return static_cast<int>(static_cast<unsigned>(Split(GetDateTime(timeStamp)).date.day()));
}

int TimeManager::GetMonthAtTimeStamp(std::int64_t timeStamp) const {
  return static_cast<int>(static_cast<unsigned>(Split(GetDateTime(timeStamp)).date.month()));
}

int TimeManager::GetFormatDay() const {
  const auto date = Split(GetDateTime(GetServerTimeStamp())).date;
  // 5 March 2024 gives 20240305, so later dates compare greater.
  return static_cast<int>(date.year()) * 10000 + static_cast<int>(static_cast<unsigned>(date.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(date.day()));
}

std::int64_t TimeManager::GetTimeStampWithPointBaseOnToday(int hour, int addDay) const {
  // A day can be a fixed 86400 seconds because the zone is one constant offset. The count is
  // widened first so that the product does not overflow an int.
  return GetTimeStampWithPointBaseOnTimeStamp(hour, GetServerTimeStamp()) + std::int64_t{addDay} * 86400;
}

std::int64_t TimeManager::GetTimeStampWithPointBaseOnTimeStamp(int hour, std::int64_t stamp) const {
  const std::int64_t origin = startOffset_.load();
  // The day is cut in the server's zone, then shifted back. With origin 3600, stamp 84600 is 00:30
  // on 2 January; hour 5 gives 104400 local and returns 100800.
  const local_seconds point = floor<days>(WallClockAt(origin, stamp)) + hours{hour};
  return point.time_since_epoch().count() - origin;
}

int TimeManager::GetDaysInMonth(int month) const {
  // Checked before the cast to unsigned, which would turn a negative month into a large number.
  if (month < 1 || month > 12) throw std::out_of_range("GetDaysInMonth: month " + std::to_string(month));
  const auto year = Split(GetDateTime(GetServerTimeStamp())).date.year();
  // The year matters only for February, which has 28 or 29 days.
  const year_month_day_last last{year, month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

}  // namespace ZarnGamePlay
