#pragma once
// Actions run at given server times on a one-second tick. Each tick also tells
// the scripts when a new hour has begun (script event LUA_EVENT_HOURLY_AlARM)
// and, while the player is in the game, tells the energy display when the
// player's energy may have regenerated (REFRESH_PLAYER_ENERGY), until the
// display has moved the player's energy time on.
//
// The tick, in order: the actions that have fallen due are taken from the
// schedule under its lock; they run outside it (so they may schedule more),
// each taken out of the due list before it runs, so an action that throws is
// logged and neither stops the others nor runs again; then the hourly and the
// energy steps, whatever the actions did.
//
// A component of the start-up object, ticked by its frames. The schedule may
// be added to from any thread; everything else runs on the main thread.
// Scheduled actions stay until they fall due; there is no cancellation.
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

class ServerConnectionSeam;
class TimeManager;

class TimingActionManager : public zarn::engine::Component {
public:
  // Called with the tick's server time and the data given when scheduling.
  using TimingAction = std::function<void(std::int64_t, const zarn::io::Json&)>;
  // Reads a global setting by name (throws when there is none).
  using SettingReader = std::function<float(std::string_view)>;

  // The global setting that gives the energy regeneration interval in seconds.
  static constexpr std::string_view energyRegenerationRate = "energyRegenerationRate";

  TimingActionManager();
  ~TimingActionManager();

  // The start-up object connects the tick to the server clock, the server
  // connection (none: never in the game) and the global settings (none: no
  // energy step). The tick does nothing without a clock; until it has one, it
  // looks for a TimeManager beside it on its object when it is created and on
  // its first frame.
  void Connect(const TimeManager* clock, std::shared_ptr<const ServerConnectionSeam> connection,
               SettingReader readSetting);

  // One frame of `unscaledDeltaTime` seconds: gathers time and ticks once a
  // whole second has gathered, keeping the rest for the next tick.
  void Tick(float unscaledDeltaTime);

  // Any thread. Runs the action on the first tick whose server time is at or
  // past timeStamp.
  void AddTimingActionWithTimeTemp(TimingAction action, std::int64_t timeStamp, zarn::io::Json data);
  // Any thread. Schedules the action at those hours of the current server day
  // that are multiples of `hour` (up to the next midnight) and still ahead: 6
  // gives 06:00, 12:00, 18:00 and 24:00. An hour below 1 or above 24 schedules
  // nothing.
  void AddTimingActionWithTimeInterval(const TimingAction& action, int hour, const zarn::io::Json& data);
  // Drops the actions still due in the running tick (called from an action, it
  // drops those that would follow it); outside a tick it does nothing.
  void ClearTimingAction() noexcept;

  // Number of actions waiting to fall due (for tests and tools).
  [[nodiscard]] std::size_t ScheduledCount() const;

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  struct TimingActionItem;

  void FindClock();
  void RunDueActions();
  void PostHourlyEvent();
  void PostEnergyRefresh() const;

  const TimeManager* clock_ = nullptr;
  std::shared_ptr<const ServerConnectionSeam> connection_;
  SettingReader readSetting_;

  mutable std::mutex actionLock_;  // guards _action
  std::vector<TimingActionItem> _action;
  std::vector<TimingActionItem> _currentAction;  // due in the running tick
  double _deltaTime = 0;  // seconds gathered towards the next tick
  std::int64_t _currentTimeStamp = 0;  // server time of the running tick
  std::optional<std::int64_t> previousTickHour_;  // hour number (timestamp / 3600) of the last tick
};

}  // namespace ZarnGamePlay
