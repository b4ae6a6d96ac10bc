#pragma once
// An event of the downloader and the extractor: a list of handlers that any
// thread may add to or remove from while another thread raises the event.
//
// The list is immutable: adding or removing stores a new list (compare and
// exchange, retried when another thread changed it meanwhile), and a raise
// calls the list it loaded, so it allocates nothing and takes no lock. A
// handler removed while a raise is under way on another thread may still be
// finishing that one call; a handler therefore keeps alive (or checks the life
// of) what it touches, as every callback of a background thread does.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
    const Entry entry{next_.fetch_add(1, std::memory_order_relaxed), std::move(handler)};
    Change([&](List& list) { list.push_back(entry); });  // a copy: a retried change adds it again
    return entry.token;
  }
  // Removing a token twice, or 0, changes nothing.
  void Remove(Token token) {
    if (token == 0) return;
    Change([&](List& list) { std::erase_if(list, [&](const Entry& e) { return e.token == token; }); });
  }
  void Clear() { list_.store(nullptr); }
  [[nodiscard]] bool Empty() const { return list_.load() == nullptr; }

  // Calls the handlers in the order they were added.
  void Raise(Args... args) const {
    const auto list = list_.load();
    if (!list) return;
    for (const auto& entry : *list) entry.handler(args...);
  }

private:
  struct Entry {
    Token token;
    Handler handler;
  };
  using List = std::vector<Entry>;

  template <class Edit>
  void Change(Edit edit) {
    auto seen = list_.load();
    for (;;) {
      auto changed = seen ? std::make_shared<List>(*seen) : std::make_shared<List>();
      edit(*changed);
      std::shared_ptr<const List> next = changed->empty() ? nullptr : std::move(changed);
      if (list_.compare_exchange_weak(seen, next)) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> list_;
  std::atomic<Token> next_{1};
};

}  // namespace ZarnAux
