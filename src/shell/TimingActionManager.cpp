/*
 * Gathers frame time into ticks and on each tick runs the scheduled callbacks that are due, then
 * posts the hour-change and energy notifications. Scheduling calls fill _action under actionLock_;
 * the tick moves due items into _currentAction, which it uses without the lock. The server time
 * read at the start of a tick serves the due check, the callbacks and the hourly step, while the
 * energy step reads the clock again.
 */
#include "shell/TimingActionManager.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/ServerConnectionSeam.h"
#include "shell/TimeManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace ZarnGamePlay {

using zarn::engine::Log;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;

// Rounds down for negative times too: -1 gives hour -1, where plain division would give 0, the
// same hour as time 0.
[[nodiscard]] std::int64_t HourNumber(std::int64_t timeStamp) noexcept {
  return timeStamp / kSecondsPerHour - (timeStamp % kSecondsPerHour < 0 ? 1 : 0);
}

// Runs one step of the tick; what it throws is logged and ends only that step.
template <class Step>
void Guarded(const char* what, Step&& step) {
  try {
    step();
  } catch (const std::exception& ex) {
    Log::Error("timed actions: {} failed: {}", what, ex.what());
  } catch (...) {
    Log::Error("timed actions: {} failed", what);
  }
}

}  // namespace

ZARN_COMPONENT(TimingActionManager);

struct TimingActionManager::TimingActionItem {
  std::int64_t Timestamp = 0;  // server Unix seconds at which it is due
  std::int64_t Interval = 0;   // always 0: nothing repeats
  zarn::io::Json data;
  std::function<void(std::int64_t, const zarn::io::Json&)> TimingAction;
};

TimingActionManager::TimingActionManager() {
  _action.reserve(16);
  _currentAction.reserve(16);
}

// Defined where TimingActionItem is complete, because destroying the vectors needs the full type.
TimingActionManager::~TimingActionManager() = default;

void TimingActionManager::Connect(const TimeManager* clock, std::shared_ptr<const ServerConnectionSeam> connection,
                                  SettingReader readSetting) {
  clock_ = clock;
  connection_ = std::move(connection);
  readSetting_ = std::move(readSetting);
}

void TimingActionManager::OnCreated() { FindClock(); }

void TimingActionManager::OnFirstFrame() { FindClock(); }

void TimingActionManager::FindClock() {
  // A clock set through Connect is kept.
  if (!clock_) clock_ = GetComponent<TimeManager>();
}

void TimingActionManager::OnFrame() { Tick(zarn::engine::Time::UnscaledDeltaTime()); }

void TimingActionManager::Tick(float unscaledDeltaTime) {
  // A NaN or infinite step would stay in the sum for good and spoil every later tick.
  if (!std::isfinite(unscaledDeltaTime) || unscaledDeltaTime <= 0) return;
  _deltaTime += unscaledDeltaTime;
  if (_deltaTime < 1.0 || !clock_) return;
  // Drops all whole seconds at once: 3.4 gathered seconds cause one tick, not three, and leave
  // 0.4.
  _deltaTime -= std::floor(_deltaTime);

  _currentTimeStamp = clock_->GetServerTimeStamp();
  RunDueActions();
  Guarded("the hourly event", [this] { PostHourlyEvent(); });
  Guarded("the energy refresh", [this] { PostEnergyRefresh(); });
}

void TimingActionManager::RunDueActions() {
  {
    std::lock_guard lock(actionLock_);
    const auto due = [now = _currentTimeStamp](const TimingActionItem& item) { return item.Timestamp <= now; };
    // Taken from the end of the schedule towards its start.
    for (auto it = _action.rbegin(); it != _action.rend(); ++it) {
      if (due(*it)) _currentAction.push_back(std::move(*it));
    }
    // Moving an item leaves its integer Timestamp unchanged, so the same test finds exactly the
    // items taken above.
    std::erase_if(_action, due);
  }
  // An action may empty the due list (ClearTimingAction), which ends the loop.
  for (std::size_t i = 0; i < _currentAction.size(); ++i) {
    // Moved to a local so that the running function and its data survive a ClearTimingAction
    // called from inside it.
    TimingActionItem item = std::move(_currentAction[i]);
    // Calling an empty std::function would throw, so such an item is dropped quietly.
    if (!item.TimingAction) continue;
    Guarded("an action", [&] { item.TimingAction(_currentTimeStamp, item.data); });
  }
  _currentAction.clear();
}

void TimingActionManager::PostHourlyEvent() {
  // A tick may pass over the whole-hour second, so the event goes out on the
  // first tick of each new hour. The first tick counts as following the second
  // before it.
  const std::int64_t hour = HourNumber(_currentTimeStamp);
  const std::int64_t previous = previousTickHour_.value_or(HourNumber(_currentTimeStamp - 1));
  // Stored before posting, so a post that throws is not repeated on the next tick.
  previousTickHour_ = hour;
  // A jump over several hours gives one event. On a first tick at 7200 the hours are 2 and 1, so
  // it posts; at 7205 both are 2, so it does not.
  if (hour != previous) {
    const ZarnNotification::ScriptArgs empty;  // an empty array, not a missing one
    NotificationCenter::GetInstance().PostNotificationToLUA(Events::LUA_EVENT_HOURLY_AlARM, &empty);
  }
}

void TimingActionManager::PostEnergyRefresh() const {
  if (!connection_ || !readSetting_ || !connection_->IsInGame()) return;
  // Tick has already returned if clock_ is null. An energy time ahead of the server clock counts
  // as zero seconds elapsed.
  const std::int64_t elapsed = std::max<std::int64_t>(clock_->GetServerTimeStamp() - connection_->EnergyCTS(), 0);
  // The fraction is dropped to compare whole seconds: a setting of 299.7 is reached at 299.
  const double interval = std::trunc(readSetting_(energyRegenerationRate));
  if (static_cast<double>(elapsed) >= interval) {
    NotificationCenter::GetInstance().PostNotification(Events::REFRESH_PLAYER_ENERGY);
  }
}

void TimingActionManager::AddTimingActionWithTimeTemp(TimingAction action, std::int64_t timeStamp,
                                                      zarn::io::Json data) {
  std::lock_guard lock(actionLock_);
  // A time already past is accepted and falls due on the next tick.
  _action.push_back({timeStamp, 0, std::move(data), std::move(action)});
}

void TimingActionManager::AddTimingActionWithTimeInterval(const TimingAction& action, int hour,
                                                          const zarn::io::Json& data) {
  if (hour < 1 || hour > 24 || !clock_) return;
  std::lock_guard lock(actionLock_);
  const std::int64_t now = clock_->GetServerTimeStamp();
  // Integer division limits the loop to the same day: 5 gives hours 5, 10, 15 and 20, and 24 gives
  // midnight alone.
  for (int i = 1; i <= 24 / hour; ++i) {
    const std::int64_t t = clock_->GetTimeStampWithPointBaseOnToday(hour * i, 0);
    if (t > now) _action.push_back({t, 0, data, action});
  }
}

// Leaves _action untouched, so items not yet due stay scheduled, and needs no lock.
void TimingActionManager::ClearTimingAction() noexcept { _currentAction.clear(); }

std::size_t TimingActionManager::ScheduledCount() const {
  std::lock_guard lock(actionLock_);
  return _action.size();
}

}  // namespace ZarnGamePlay
