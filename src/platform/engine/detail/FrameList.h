#pragma once
// The components that take one frame callback, in creation order, each with
// flags that mirror whether it is activated and whether it left the walk
// (FrameWalk.h). A frame step reads the flags in a row and touches only the
// components it calls, so the many that sit parked (pooled objects, hidden
// panels, widgets with nothing to do) cost next to nothing a frame.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace zarn::engine {
class Component;
}

namespace zarn::engine::detail {

class FrameList {
public:
  [[nodiscard]] std::size_t Size() const noexcept { return components_.size(); }
  [[nodiscard]] Component* At(std::size_t i) const noexcept { return components_[i]; }
  [[nodiscard]] bool Live(std::size_t i) const noexcept { return live_[i] == kActivated; }

  // Appends a component made after all the others.
  void Add(Component* component, std::uint64_t order, bool live) {
    components_.push_back(component);
    orders_.push_back(order);
    live_.push_back(live ? kActivated : 0);
  }
  // Sets the flags of the component of this creation order, if it is here.
  void SetLive(std::uint64_t order, bool live) noexcept { Set(order, kActivated, live); }
  void SetLeft(std::uint64_t order, bool left) noexcept { Set(order, kLeft, left); }
  // Drops the components `dead` picks, keeping the others' order.
  template <class Dead>
  void EraseIf(Dead&& dead) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
      if (dead(components_[i])) continue;
      components_[kept] = components_[i];
      orders_[kept] = orders_[i];
      live_[kept] = live_[i];
      ++kept;
    }
    components_.resize(kept);
    orders_.resize(kept);
    live_.resize(kept);
  }
  void Clear() noexcept {
    components_.clear();
    orders_.clear();
    live_.clear();
  }

private:
  static constexpr std::uint8_t kActivated = 1, kLeft = 2;
  void Set(std::uint64_t order, std::uint8_t flag, bool on) noexcept {
    const auto at = std::lower_bound(orders_.begin(), orders_.end(), order);
    if (at == orders_.end() || *at != order) return;
    std::uint8_t& flags = live_[static_cast<std::size_t>(at - orders_.begin())];
    flags = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
  }

  std::vector<Component*> components_;
  std::vector<std::uint64_t> orders_;  // the components' creation orders, rising
  std::vector<std::uint8_t> live_;
};

}  // namespace zarn::engine::detail
