#pragma once
// Weak handles to scene objects and components. Each object and component
// carries a small shared life flag; a handle keeps the flag (never the target)
// alive, so a handle to something the engine has destroyed reports missing
// instead of dangling. Main thread only, like everything it points to.
#include <memory>
#include <type_traits>

namespace zarn::engine {

namespace detail {

struct Life {
  bool alive = true;
};

// Base of SceneObject and Component: owns the life flag and clears it when the
// target dies.
class Tracked {
public:
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  [[nodiscard]] const std::shared_ptr<Life>& LifeToken() const noexcept { return life_; }

protected:
  Tracked() : life_(std::make_shared<Life>()) {}
  ~Tracked() { life_->alive = false; }

private:
  std::shared_ptr<Life> life_;
};

}  // namespace detail

template <class T>
class Handle {
public:
  Handle() noexcept = default;
  Handle(std::nullptr_t) noexcept {}
  Handle(T* target) : target_(target), life_(target ? target->LifeToken() : nullptr) {}
  Handle(T& target) : Handle(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : target_(other.target_), life_(other.life_) {}

  // The target, or null once it has been destroyed (or for an empty handle).
  [[nodiscard]] T* Get() const noexcept { return life_ && life_->alive ? target_ : nullptr; }
  [[nodiscard]] explicit operator bool() const noexcept { return Get() != nullptr; }
  T* operator->() const noexcept { return Get(); }
  T& operator*() const noexcept { return *Get(); }
  void Reset() noexcept {
    target_ = nullptr;
    life_.reset();
  }

  // Handles are equal when they were made from the same target.
  template <class U>
  [[nodiscard]] bool operator==(const Handle<U>& other) const noexcept {
    return life_ == other.life_;
  }

private:
  template <class U>
  friend class Handle;
  T* target_ = nullptr;
  std::shared_ptr<detail::Life> life_;
};

}  // namespace zarn::engine
