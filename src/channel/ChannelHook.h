#pragma once
// One hook of the channel manager: the handlers a call invokes, in the order
// they were added. Adding and removing a handler are each a compare-and-swap
// loop on the hook's list (the new list replaces the old one only if the hook
// still holds the list read), so handlers can be registered from any thread;
// a call reads the list once and invokes that list, so a handler added or
// removed meanwhile counts from the next call.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace PellumarChannel {

// The common base of every hook type (the script binding recognises them by it).
struct ChannelHookTag {};

template <class... Args> class ChannelHook : public ChannelHookTag {
public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  ChannelHook() = default;
  ChannelHook(const ChannelHook&) = delete;
  ChannelHook& operator=(const ChannelHook&) = delete;

  // The handler's id, for Remove; 0, and nothing added, for an empty handler.
  Id Add(Handler handler) {
    if (!handler) return 0;
    const Id id = nextId_.fetch_add(1, std::memory_order_relaxed);
    Update([&](const List& old) {
      auto list = std::make_shared<List>(old);
      list->push_back({id, handler});
      return list;
    });
    return id;
  }
  // False when no handler of the hook has that id.
  bool Remove(Id id) {
    bool found = false;
    Update([&](const List& old) {
      auto list = std::make_shared<List>();
      found = false;
      for (const auto& entry : old) {
        if (entry.id == id) found = true;
        else list->push_back(entry);
      }
      return list;
    });
    return found;
  }
  // The hook holds this one handler from now on (none for an empty one): a
  // write of the hook field.
  void Replace(Handler handler) {
    auto list = std::make_shared<List>();
    if (handler) list->push_back({nextId_.fetch_add(1, std::memory_order_relaxed), std::move(handler)});
    list_.store(std::move(list));
  }
  void Clear() { Replace(nullptr); }

  [[nodiscard]] std::size_t Count() const {
    const auto list = list_.load();
    return list ? list->size() : 0;
  }
  [[nodiscard]] bool Empty() const { return Count() == 0; }

  // Invokes every handler with the arguments; false when there was none.
  bool Invoke(Args... args) const {
    const auto list = list_.load();
    if (!list || list->empty()) return false;
    for (const auto& entry : *list) entry.handler(args...);
    return true;
  }

private:
  struct Entry {
    Id id;
    Handler handler;
  };
  using List = std::vector<Entry>;

  template <class Change> void Update(Change change) {
    static const List kEmpty;
    std::shared_ptr<const List> seen = list_.load();
    std::shared_ptr<const List> next = change(seen ? *seen : kEmpty);
    while (!list_.compare_exchange_weak(seen, next)) next = change(seen ? *seen : kEmpty);
  }

  std::atomic<std::shared_ptr<const List>> list_;
  static inline std::atomic<Id> nextId_{1};
};

}  // namespace PellumarChannel
