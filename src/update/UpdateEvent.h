#pragma once
// An event of the downloader and the extractor: a list of handlers that any
// thread may add to or remove from while another thread raises the event.
//
// The list is immutable: adding or removing stores a new list, and a raise
// calls the list it took (a shared pointer copied under a short lock), so it
// allocates nothing and holds no lock while handlers run; a handler may add or
// remove handlers. A handler removed while a raise is under way on another
// thread may still be finishing that one call; a handler therefore keeps alive
// (or checks the life of) what it touches, as every callback of a background
// thread does.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ZarnAux {

template <class... Args>
class UpdateEvent {
public:
  using Handler = std::function<void(Args...)>;
  // Names one added handler for its removal; 0 is never given out.
  using Token = std::uint64_t;

  Token Add(Handler handler) {
    if (!handler) return 0;
    const Token token = next_.fetch_add(1, std::memory_order_relaxed);
    Change([&](List& list) { list.push_back({token, std::move(handler)}); });
    return token;
  }
  // Removing a token twice, or 0, changes nothing.
  void Remove(Token token) {
    if (token == 0) return;
    Change([&](List& list) { std::erase_if(list, [&](const Entry& e) { return e.token == token; }); });
  }
  void Clear() {
    std::lock_guard guard(lock_);
    list_.reset();
  }
  [[nodiscard]] bool Empty() const { return Load() == nullptr; }

  // Calls the handlers in the order they were added.
  void Raise(Args... args) const {
    const auto list = Load();
    if (!list) return;
    for (const auto& entry : *list) entry.handler(args...);
  }

private:
  struct Entry {
    Token token;
    Handler handler;
  };
  using List = std::vector<Entry>;

  [[nodiscard]] std::shared_ptr<const List> Load() const {
    std::lock_guard guard(lock_);
    return list_;
  }

  template <class Edit>
  void Change(Edit edit) {
    std::lock_guard guard(lock_);
    auto changed = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
    edit(*changed);
    list_ = changed->empty() ? nullptr : std::move(changed);
  }

  mutable std::mutex lock_;  // guards list_ (not the handlers' calls)
  std::shared_ptr<const List> list_;
  std::atomic<Token> next_{1};
};

}  // namespace ZarnAux
