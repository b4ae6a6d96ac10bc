#pragma once
// Handlers of the named-event bus and the handler lists in which it keeps them.
//
// A handler is bound to a receiver and one of its methods. Two handlers are
// equal when receiver and method are the same, so a listener removes its
// registration by presenting a newly made handler for the same pair.
//
// The receiver is held weakly (a scene component through its engine handle,
// another object through a weak_ptr): once it is gone its handler is skipped by
// every post and dropped at the next change of its list. A listener destroyed
// without removing its handlers is therefore never called afterwards. A handler
// of a free function lives as long as the process.
//
// Handler lists are immutable: adding or removing makes a new list, so a list
// taken by a post stays as it was for that whole post, whatever its handlers
// add or remove meanwhile, and a post copies nothing.
#include "platform/engine/Handle.h"

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

namespace ZarnNotification {

class ZarnEventArgs;

class EventHandler {
public:
  // (sender, args). Every post of the host passes no sender (null); args may
  // be null too.
  using Function = std::function<void(const std::any* sender, ZarnEventArgs* e)>;

  // The identity by which equal registrations are found.
  struct Key {
    const void* receiver = nullptr;
    const void* method = nullptr;
    friend bool operator==(const Key&, const Key&) = default;
  };

  // The absent handler: adding it adds nothing.
  EventHandler() = default;
  // A handler with a caller-chosen identity that is called while `life` lives
  // (the script binding makes its handlers from script functions this way).
  EventHandler(Key key, std::weak_ptr<const void> life, Function fn)
      : key_(key), life_(std::move(life)), fn_(std::move(fn)) {}
  // The same for a handler that lives as long as the process.
  EventHandler(Key key, Function fn) : key_(key), fn_(std::move(fn)) {}

  // `Method` of a scene component (or another engine object), called while
  // the engine has not destroyed it. A virtual method calls the override.
  template <auto Method, class T>
    requires std::is_base_of_v<zarn::engine::detail::Tracked, T>
  [[nodiscard]] static EventHandler Bind(T* receiver) {
    EventHandler h({receiver, MethodId<Method>()}, Call<Method>(receiver));
    h.life_ = EngineLife(receiver);
    return h;
  }
  // `Method` of a receiver owned by a shared_ptr, which the handler does not
  // keep alive.
  template <auto Method, class T>
  [[nodiscard]] static EventHandler Bind(const std::shared_ptr<T>& receiver) {
    return EventHandler({receiver.get(), MethodId<Method>()}, std::weak_ptr<const void>(receiver),
                        Call<Method>(receiver.get()));
  }
  // A free function.
  template <auto Free>
  [[nodiscard]] static EventHandler Bind() {
    return EventHandler({nullptr, MethodId<Free>()}, [](const std::any* s, ZarnEventArgs* e) { Free(s, e); });
  }

  // Calls the handler unless its receiver is gone; false when it is gone. A
  // receiver owned by a shared_ptr is kept alive for the length of the call.
  bool Invoke(const std::any* sender, ZarnEventArgs* e) const {
    if (const auto* weak = std::get_if<std::weak_ptr<const void>>(&life_)) {
      auto alive = weak->lock();
      if (!alive) return false;
      fn_(sender, e);
      return true;
    }
    if (!IsAlive()) return false;
    fn_(sender, e);
    return true;
  }

  [[nodiscard]] bool IsAlive() const noexcept {
    if (const auto* weak = std::get_if<std::weak_ptr<const void>>(&life_)) return !weak->expired();
    if (const auto* engine = std::get_if<EngineLife>(&life_)) return static_cast<bool>(*engine);
    return true;
  }
  [[nodiscard]] bool IsEmpty() const noexcept { return !fn_; }
  [[nodiscard]] const Key& GetKey() const noexcept { return key_; }
  friend bool operator==(const EventHandler& a, const EventHandler& b) noexcept { return a.key_ == b.key_; }

private:
  // One distinct address per method: the method's part of the identity.
  template <auto M>
  struct MethodTag {
    static inline char id = 0;  // only its address is used
  };
  template <auto M>
  [[nodiscard]] static const void* MethodId() noexcept {
    return &MethodTag<M>::id;
  }
  template <auto Method, class T>
  [[nodiscard]] static Function Call(T* receiver) {
    return [receiver](const std::any* s, ZarnEventArgs* e) { (receiver->*Method)(s, e); };
  }

  using EngineLife = zarn::engine::Handle<const zarn::engine::detail::Tracked>;
  Key key_;
  std::variant<std::monostate, std::weak_ptr<const void>, EngineLife> life_;
  Function fn_;
};

// An immutable handler list; null is the empty entry.
using HandlerList = std::vector<EventHandler>;
using HandlerListPtr = std::shared_ptr<const HandlerList>;

// A new list with `handler` appended (the same list for the absent handler).
// Handlers whose receiver is gone are left out.
[[nodiscard]] HandlerListPtr WithHandler(const HandlerListPtr& list, const EventHandler& handler);
// A new list without the last handler equal to `handler`, leaving out those
// whose receiver is gone; null when nothing is left.
[[nodiscard]] HandlerListPtr WithoutHandler(const HandlerListPtr& list, const EventHandler& handler);

// A handler list that any thread may change: each change computes the new list
// from the one it read and stores it by compare-and-exchange, retrying when
// another thread changed it meanwhile.
class StaticHandlerList {
public:
  void Add(const EventHandler& handler);
  void Remove(const EventHandler& handler);
  [[nodiscard]] HandlerListPtr Load() const { return list_.load(); }

private:
  std::atomic<HandlerListPtr> list_;
};

}  // namespace ZarnNotification
