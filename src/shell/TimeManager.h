#pragma once
// The game server's clock on the device. The server sends its time as Unix
// seconds; the clock advances the last one received by the device time that
// has passed since, measured on the monotonic clock. It also holds the
// server's time-zone offset, so dates, days and hours are those of the
// server's zone whatever the device's zone.
//
// Timestamps are 64-bit throughout; only the script binding narrows where a
// script is handed an int. Dates are limited to the years 1 to 9999; a time
// outside them throws std::out_of_range.
//
// A component of the start-up object. The scheduling of timed actions reads
// the server time from any thread, so the clock's state is locked; everything
// else runs on the main thread.
#include "platform/engine/Component.h"
#include "shell/TimeManagerClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ZarnGamePlay {

class TimeManager : public zarn::engine::Component {
public:
  // Starts the clock on the device's Unix time; it follows the server from
  // its first timestamp on.
  explicit TimeManager(std::shared_ptr<const TimeManagerClock> clock = TimeManagerClock::System());

  // Unix seconds of the system's wall clock.
  [[nodiscard]] static std::int64_t GetLocalTimeStamp();

  // Sets the zone offset (seconds east of UTC) and the origin from which
  // timestamps are turned into dates.
  void SetGmtOffset(int offset);
  void SetServerTimeStamp(std::int64_t ts, bool isEnterGameTs);
  // The last server timestamp plus the whole seconds elapsed since it came
  // (rounded to the nearest, halves to even).
  [[nodiscard]] std::int64_t GetServerTimeStamp() const;

  // The date of a time given in milliseconds from the origin: "yyyy-M-d
  // HH:mm:ss" or "yyyy-M-d".
  [[nodiscard]] std::string FormatTimeStampMilliseconds(std::int64_t milliseconds, bool isFullTime) const;
  // The date of a timestamp in a custom date format (TimeManagerDates::Format).
  [[nodiscard]] std::string FormatTimeStamp(std::int64_t timeStamp, std::string_view format) const;
  // A date text of the server's zone as Unix seconds; nothing (and an error in
  // the log) when the text is not a date.
  [[nodiscard]] std::optional<std::int64_t> DateConvertTimeStamp(std::string_view strDate) const;

  // Fields of the current server date: second 0-59, hour 0-23, day of the
  // week (Sunday 0), day of the month 1-31, month 1-12.
  [[nodiscard]] int GetDayOfSecond() const { return GetDayOfSecondAtTimeStamp(GetServerTimeStamp()); }
  [[nodiscard]] int GetDayOfHour() const { return GetDayOfHourAtTimeStamp(GetServerTimeStamp()); }
  [[nodiscard]] int GetDayOfWeek() const { return GetDayOfWeekAtTimeStamp(GetServerTimeStamp()); }
  [[nodiscard]] int GetDayOfMonth() const { return GetDayOfMonthAtTimeStamp(GetServerTimeStamp()); }
  [[nodiscard]] int GetMonth() const { return GetMonthAtTimeStamp(GetServerTimeStamp()); }
  [[nodiscard]] int GetDayOfSecondAtTimeStamp(std::int64_t timeStamp) const;
  [[nodiscard]] int GetDayOfHourAtTimeStamp(std::int64_t timeStamp) const;
  [[nodiscard]] int GetDayOfWeekAtTimeStamp(std::int64_t timeStamp) const;
  [[nodiscard]] int GetDayOfMonthAtTimeStamp(std::int64_t timeStamp) const;
  [[nodiscard]] int GetMonthAtTimeStamp(std::int64_t timeStamp) const;

  // The current server date as year * 10000 + month * 100 + day.
  [[nodiscard]] int GetFormatDay() const;
  // The timestamp of `hour` o'clock (24 or more is a later day) of the current
  // server day, plus addDay days.
  [[nodiscard]] std::int64_t GetTimeStampWithPointBaseOnToday(int hour, int addDay) const;
  // The timestamp of `hour` o'clock of the server day that holds `stamp`.
  [[nodiscard]] std::int64_t GetTimeStampWithPointBaseOnTimeStamp(int hour, std::int64_t stamp) const;
  // Days of the month (1-12, else std::out_of_range) in the current server year.
  [[nodiscard]] int GetDaysInMonth(int month) const;
  // The wall-clock time of the server's zone at a timestamp.
  [[nodiscard]] std::chrono::local_seconds GetDateTime(std::int64_t timeStamp) const;

  // The server zone's offset from UTC in seconds, read by DateConvertTimeStamp.
  // SetGmtOffset sets it together with the date origin; the scripts may also
  // write it alone. Main thread.
  int GMTOffset = 0;
  // The server timestamp of the enter-game reply. Main thread.
  std::int64_t EnterGameTimeStap = 0;

protected:
  // Starts the clock again on the device's Unix time.
  void OnCreated() override;

private:
  void StartOnDeviceClock();

  std::shared_ptr<const TimeManagerClock> clock_;
  // Seconds from 1970-01-01 00:00:00 to the origin of dates: the zone offset
  // as last set by SetGmtOffset (0, UTC, until then).
  std::atomic<std::int64_t> startOffset_{0};
  mutable std::mutex mutex_;  // guards the two below
  std::int64_t latestServerTimeStamp_ = 0;
  std::chrono::nanoseconds latestSystemTime_{};  // monotonic reading when it came
};

}  // namespace ZarnGamePlay
