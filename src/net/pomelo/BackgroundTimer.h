#pragma once
// The timer of the game-server client's background disconnect. The client's
// default runs on its transport's steady clock; a test gives a timer whose
// time it moves itself.
#include <chrono>
#include <functional>
#include <memory>

namespace zarn::io {
class NetService;
}

namespace ZarnGamePlay {

class BackgroundTimer {
public:
  virtual ~BackgroundTimer() = default;
  // Replaces a pending start: fire runs once, after `after`, unless cancelled.
  virtual void Start(std::chrono::milliseconds after, std::function<void()> fire) = 0;
  // The pending fire, if any, never runs.
  virtual void Cancel() = 0;
};

// Makes the timer of one client, on that client's service.
using BackgroundTimerFactory = std::function<std::unique_ptr<BackgroundTimer>(zarn::io::NetService&)>;

}  // namespace ZarnGamePlay
