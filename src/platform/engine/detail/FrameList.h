#pragma once
// The components that take one frame callback, in creation order, each with
// flags that mirror whether it is activated and whether it left the walk
// (FrameWalk.h), and a bit per component that is set when the walk calls it
// (activated and not left). A frame step finds the next component to call
// from the bits, 64 at a time, and touches only the components it calls, so
// the many that sit parked (pooled objects, hidden panels, widgets and lists
// with nothing to do) cost nothing a frame.
#include <algorithm>
#include <bit>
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
  // The bits of the components the walk calls, 64 a word: bit i % 64 of word
  // i / 64 stands for At(i). The words grow as components are added.
  [[nodiscard]] std::size_t Words() const noexcept { return callable_.size(); }
  [[nodiscard]] std::uint64_t Word(std::size_t word) const noexcept { return callable_[word]; }
  // How many bits are set: the components the walk calls.
  [[nodiscard]] std::size_t Callable() const noexcept { return callableCount_; }
  // Appends a component made after all the others.
  void Add(Component* component, std::uint64_t order, bool live) {
    components_.push_back(component);
    orders_.push_back(order);
    live_.push_back(live ? kActivated : 0);
    if (callable_.size() * 64 < components_.size()) callable_.push_back(0);
    SetBit(components_.size() - 1, live);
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
    callable_.assign((kept + 63) / 64, 0);
    callableCount_ = 0;
    for (std::size_t i = 0; i < kept; ++i) SetBit(i, live_[i] == kActivated);
  }
  void Clear() noexcept {
    components_.clear();
    orders_.clear();
    live_.clear();
    callable_.clear();
    callableCount_ = 0;
  }

private:
  static constexpr std::uint8_t kActivated = 1, kLeft = 2;
  void Set(std::uint64_t order, std::uint8_t flag, bool on) noexcept {
    const auto at = std::lower_bound(orders_.begin(), orders_.end(), order);
    if (at == orders_.end() || *at != order) return;
    const auto i = static_cast<std::size_t>(at - orders_.begin());
    std::uint8_t& flags = live_[i];
    flags = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
    SetBit(i, flags == kActivated);
  }
  void SetBit(std::size_t i, bool on) noexcept {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    std::uint64_t& word = callable_[i / 64];
    if (((word & bit) != 0) == on) return;
    word ^= bit;
    callableCount_ = on ? callableCount_ + 1 : callableCount_ - 1;
  }

  std::vector<Component*> components_;
  std::vector<std::uint64_t> orders_;  // the components' creation orders, rising
  std::vector<std::uint8_t> live_;
  std::vector<std::uint64_t> callable_;  // bit i % 64 of word i / 64: live_[i] == kActivated
  std::size_t callableCount_ = 0;        // the bits set in callable_
};

}  // namespace zarn::engine::detail
