#pragma once
// Weak handles to scene objects and components. Each object and component
// holds a slot of the life table while it lives; the slot's generation moves
// on when it dies. A handle keeps its target's address, slot and generation,
// so a handle to something the engine has destroyed reports missing instead
// of dangling. Main thread only, like everything it points to.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zarn::engine {

template <class T>
class Handle;

namespace detail {

// The generations of every slot side by side: checking a handle reads four
// bytes of one array instead of a block of its own per object, and copying a
// handle counts nothing. A slot is handed out again only after its object
// died (its generation moved on), last freed first. Slot 0 is never handed
// out.
class LifeTable {
public:
  constexpr LifeTable() noexcept = default;
  LifeTable(const LifeTable&) = delete;
  LifeTable& operator=(const LifeTable&) = delete;
  ~LifeTable();
  [[nodiscard]] std::uint32_t Take();
  void Release(std::uint32_t slot) noexcept;
  [[nodiscard]] std::uint32_t Generation(std::uint32_t slot) const noexcept { return generations_[slot]; }
  // Slots handed out and not released.
  [[nodiscard]] std::size_t Live() const noexcept { return size_ - 1 - freeCount_; }

private:
  std::uint32_t* generations_ = nullptr;
  std::uint32_t* free_ = nullptr;
  std::uint32_t size_ = 1;  // slot 0 stays unused
  std::uint32_t capacity_ = 0;
  std::uint32_t freeCount_ = 0;
};

// The process's table is never destroyed, so objects destroyed while the
// process exits still find it.
union LifeTableStorage {
  constexpr LifeTableStorage() noexcept : table() {}
  ~LifeTableStorage() {}
  LifeTable table;
};
extern constinit LifeTableStorage gLifeTableStorage;
[[nodiscard]] inline LifeTable& Lives() noexcept { return gLifeTableStorage.table; }

// Base of SceneObject and Component: holds the life slot and releases it when
// the target dies.
class Tracked {
public:
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  // A value no other object has had or will have (while its slot's
  // generations last): a key for "this very object" that outlives it.
  [[nodiscard]] std::uint64_t Identity() const noexcept {
    return std::uint64_t{Lives().Generation(slot_)} << 32 | slot_;
  }

protected:
  Tracked() : slot_(Lives().Take()) {}
  ~Tracked() { Lives().Release(slot_); }

private:
  template <class T>
  friend class engine::Handle;
  std::uint32_t slot_;
};

}  // namespace detail

template <class T>
class Handle {
public:
  Handle() noexcept = default;
  Handle(std::nullptr_t) noexcept {}
  Handle(T* target) noexcept : target_(target) {
    if (!target) return;
    const detail::Tracked& tracked = *target;
    slot_ = tracked.slot_;
    generation_ = detail::Lives().Generation(slot_);
  }
  Handle(T& target) noexcept : Handle(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) noexcept : target_(other.target_), slot_(other.slot_), generation_(other.generation_) {}

  // The target, or null once it has been destroyed (or for an empty handle).
  [[nodiscard]] T* Get() const noexcept {
    return target_ && detail::Lives().Generation(slot_) == generation_ ? target_ : nullptr;
  }
  [[nodiscard]] explicit operator bool() const noexcept { return Get() != nullptr; }
  T* operator->() const noexcept { return Get(); }
  T& operator*() const noexcept { return *Get(); }
  void Reset() noexcept { *this = Handle(); }

  // Handles are equal when they were made from the same target.
  template <class U>
  [[nodiscard]] bool operator==(const Handle<U>& other) const noexcept {
    return slot_ == other.slot_ && generation_ == other.generation_;
  }

private:
  template <class U>
  friend class Handle;
  T* target_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace zarn::engine
