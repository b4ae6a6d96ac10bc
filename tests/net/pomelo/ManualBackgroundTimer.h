#pragma once
// A background timer whose time the test moves: Advance(d) fires, on the
// calling thread, every started timer whose wait has passed by then.
#include "net/pomelo/BackgroundTimer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zarn::test {

class ManualBackgroundClock {
public:
  // The settings' timer factory: every timer it makes runs on this clock.
  [[nodiscard]] ZarnGamePlay::BackgroundTimerFactory Factory() {
    return [state = state_](zarn::io::NetService&) -> std::unique_ptr<ZarnGamePlay::BackgroundTimer> {
      auto timer = std::make_unique<Timer>(state);
      state->timers.push_back(timer->pending);
      return timer;
    };
  }

  void Advance(std::chrono::milliseconds by) {
    state_->now += by;
    auto timers = state_->timers;  // a fire may start or cancel others
    for (const auto& weak : timers) {
      auto pending = weak.lock();
      if (!pending || !pending->fire || pending->at > state_->now) continue;
      auto fire = std::exchange(pending->fire, {});
      fire();
    }
  }

  // Timers started and neither fired nor cancelled.
  [[nodiscard]] int Started() const {
    int count = 0;
    for (const auto& weak : state_->timers)
      if (auto pending = weak.lock(); pending && pending->fire) ++count;
    return count;
  }

private:
  struct Pending {
    std::chrono::milliseconds at{0};
    std::function<void()> fire;
  };
  struct State {
    std::chrono::milliseconds now{0};
    std::vector<std::weak_ptr<Pending>> timers;
  };
  class Timer final : public ZarnGamePlay::BackgroundTimer {
  public:
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void Start(std::chrono::milliseconds after, std::function<void()> fire) override {
      pending->at = state_->now + after;
      pending->fire = std::move(fire);
    }
    void Cancel() override { pending->fire = {}; }
    std::shared_ptr<Pending> pending = std::make_shared<Pending>();

  private:
    std::shared_ptr<State> state_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zarn::test
