// The server clock and the timed actions for the scripts, reached through
// Daemon.TimeManager and Daemon.TimingActionManager.
//
// Timestamps are 64-bit in C++. Where the scripts are handed an int (the
// local and server timestamps, the points of a day, EnterGameTimeStap), the
// value is checked to fit 32 bits and a script error is raised when it does
// not, rather than handing over a number the scripts would take for another
// time. Timestamps the scripts pass in, and the long results, stay 64-bit.
#include "shell/bindings/BindingAreas.h"

#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/ScriptJson.h"
#include "shell/TimeManager.h"
#include "shell/TimingActionManager.h"

#include <fmt/core.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace ShellBindings {

using ZarnGamePlay::TimeManager;
using ZarnGamePlay::TimingActionManager;
using zarn::script::Class;

namespace {

[[nodiscard]] int Narrow(std::int64_t timestamp) {
  if (timestamp < std::numeric_limits<int>::min() || timestamp > std::numeric_limits<int>::max()) {
    throw std::overflow_error(fmt::format("timestamp {} does not fit a 32-bit int", timestamp));
  }
  return static_cast<int>(timestamp);
}

// A wall-clock time as the scripts read it: { Year, Month, Day, Hour, Minute,
// Second, DayOfWeek } (Sunday 0).
[[nodiscard]] std::map<std::string, int> DateTimeFields(std::chrono::local_seconds t) {
  using namespace std::chrono;
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{t - day};
  return {{"Year", static_cast<int>(date.year())},
          {"Month", static_cast<int>(static_cast<unsigned>(date.month()))},
          {"Day", static_cast<int>(static_cast<unsigned>(date.day()))},
          {"Hour", static_cast<int>(time.hours().count())},
          {"Minute", static_cast<int>(time.minutes().count())},
          {"Second", static_cast<int>(time.seconds().count())},
          {"DayOfWeek", static_cast<int>(weekday{day}.c_encoding())}};
}

void RegisterTimeManager(lua_State* L) {
  Class<TimeManager>(L, "ZarnGamePlay", "TimeManager")
      .StaticMethod("GetLocalTimeStamp", [] { return Narrow(TimeManager::GetLocalTimeStamp()); })
      .Method("SetGmtOffset", &TimeManager::SetGmtOffset)
      .Method("SetServerTimeStamp", &TimeManager::SetServerTimeStamp)
      .Method("GetServerTimeStamp", [](const TimeManager& t) { return Narrow(t.GetServerTimeStamp()); })
      // (milliseconds, isFullTime) or (seconds, custom format)
      .Method("FormatTimeStamp", &TimeManager::FormatTimeStampMilliseconds, &TimeManager::FormatTimeStamp)
      .Method("DateConvertTimeStamp", &TimeManager::DateConvertTimeStamp)  // nil for a text that is no date
      .Method("GetDayOfSecond", &TimeManager::GetDayOfSecond)
      .Method("GetDayOfHour", &TimeManager::GetDayOfHour)
      .Method("GetDayOfWeek", &TimeManager::GetDayOfWeek)
      .Method("GetDayOfMonth", &TimeManager::GetDayOfMonth)
      .Method("GetMonth", &TimeManager::GetMonth)
      .Method("GetDayOfSecondAtTimeStamp", &TimeManager::GetDayOfSecondAtTimeStamp)
      .Method("GetDayOfHourAtTimeStamp", &TimeManager::GetDayOfHourAtTimeStamp)
      .Method("GetDayOfWeekAtTimeStamp", &TimeManager::GetDayOfWeekAtTimeStamp)
      .Method("GetDayOfMonthAtTimeStamp", &TimeManager::GetDayOfMonthAtTimeStamp)
      .Method("GetMonthAtTimeStamp", &TimeManager::GetMonthAtTimeStamp)
      .Method("GetFormatDay", &TimeManager::GetFormatDay)
      .Method("GetTimeStampWithPointBaseOnToday",
              [](const TimeManager& t, int hour, int addDay) { return Narrow(t.GetTimeStampWithPointBaseOnToday(hour, addDay)); })
      .Method("GetTimeStampWithPointBaseOnTimeStamp",
              [](const TimeManager& t, int hour, std::int64_t stamp) {
                return Narrow(t.GetTimeStampWithPointBaseOnTimeStamp(hour, stamp));
              })
      .Method("GetDaysInMonth", &TimeManager::GetDaysInMonth)
      .Method("GetDateTime", [](const TimeManager& t, std::int64_t stamp) { return DateTimeFields(t.GetDateTime(stamp)); })
      .Property("GMTOffset", &TimeManager::GMTOffset)
      .Property("EnterGameTimeStap", [](const TimeManager& t) { return Narrow(t.EnterGameTimeStap); },
                [](TimeManager& t, int stamp) { t.EnterGameTimeStap = stamp; });
}

void RegisterTimingActionManager(lua_State* L) {
  using Action = TimingActionManager::TimingAction;
  Class<TimingActionManager>(L, "ZarnGamePlay", "TimingActionManager")
      // The action is called with (the tick's server time, data).
      .Method("AddTimingActionWithTimeTemp", &TimingActionManager::AddTimingActionWithTimeTemp)
      .Method("AddTimingActionWithTimeInterval", &TimingActionManager::AddTimingActionWithTimeInterval)
      // The scripts pass the arguments of AddTimingActionWithTimeTemp; none of them is used.
      .Method("ClearTimingAction", &TimingActionManager::ClearTimingAction,
              [](TimingActionManager& m, const Action&, std::optional<std::int64_t>, const zarn::io::Json&) {
                m.ClearTimingAction();
              });
}

}  // namespace

void RegisterTime(lua_State* L) {
  RegisterTimeManager(L);
  RegisterTimingActionManager(L);
}

}  // namespace ShellBindings
