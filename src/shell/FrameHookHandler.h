#pragma once
// A callable of no arguments for the per-frame hook. One that fits in a few
// words (a weak handle to its owner and a pointer, say) is kept inside the
// object, so subscribing it allocates nothing; a larger one goes to the heap.
// Move-only: the hook moves its handlers and never copies them.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace ZarnDaemon {

class FrameHookHandler {
public:
  static constexpr std::size_t kInlineSize = 4 * sizeof(void*);

  FrameHookHandler() noexcept = default;
  FrameHookHandler(std::nullptr_t) noexcept {}
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, FrameHookHandler> && std::is_invocable_r_v<void, D&>>>
  FrameHookHandler(F&& f) {  // NOLINT(google-explicit-constructor): lambdas convert as into std::function
    if constexpr (kInline<D>) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
      ops_ = &kInlineOps<D>;
    } else {
      *reinterpret_cast<D**>(storage_) = new D(std::forward<F>(f));
      ops_ = &kHeapOps<D>;
    }
  }
  FrameHookHandler(FrameHookHandler&& other) noexcept : ops_(other.ops_) {
    if (ops_) ops_->move(other.storage_, storage_);
    other.ops_ = nullptr;
  }
  FrameHookHandler& operator=(FrameHookHandler&& other) noexcept {
    if (this != &other) {
      Reset();
      ops_ = other.ops_;
      if (ops_) ops_->move(other.storage_, storage_);
      other.ops_ = nullptr;
    }
    return *this;
  }
  FrameHookHandler(const FrameHookHandler&) = delete;
  FrameHookHandler& operator=(const FrameHookHandler&) = delete;
  ~FrameHookHandler() { Reset(); }

  [[nodiscard]] explicit operator bool() const noexcept { return ops_ != nullptr; }
  void operator()() { ops_->call(storage_); }

private:
  struct Ops {
    void (*call)(void* storage);
    void (*move)(void* from, void* to) noexcept;  // leaves `from` empty of its callable
    void (*destroy)(void* storage) noexcept;
  };
  template <class D>
  static constexpr bool kInline = sizeof(D) <= kInlineSize && alignof(D) <= alignof(std::max_align_t) &&
                                  std::is_nothrow_move_constructible_v<D>;
  template <class D>
  static constexpr Ops kInlineOps{
      [](void* s) { (*std::launder(static_cast<D*>(s)))(); },
      [](void* from, void* to) noexcept {
        D* source = std::launder(static_cast<D*>(from));
        ::new (to) D(std::move(*source));
        source->~D();
      },
      [](void* s) noexcept { std::launder(static_cast<D*>(s))->~D(); }};
  template <class D>
  static constexpr Ops kHeapOps{[](void* s) { (**static_cast<D**>(s))(); },
                                [](void* from, void* to) noexcept { *static_cast<D**>(to) = *static_cast<D**>(from); },
                                [](void* s) noexcept { delete *static_cast<D**>(s); }};

  void Reset() noexcept {
    if (ops_) ops_->destroy(storage_);
    ops_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char storage_[kInlineSize];
  const Ops* ops_ = nullptr;
};

}  // namespace ZarnDaemon
