/*
 * Builds every changed handler list as a fresh copy that sheds handlers whose receiver is gone, so
 * a list a reader already holds stays unaltered. The static list swaps the result in; a failed
 * swap refreshes seen, and the next round recomputes from it.
 */
#include "shell/EventHandler.h"

#include <algorithm>

namespace ZarnNotification {

namespace {

std::shared_ptr<HandlerList> LiveCopy(const HandlerListPtr& list, std::size_t extra) {
  auto copy = std::make_shared<HandlerList>();
  if (list) {
    copy->reserve(list->size() + extra);
    for (const auto& h : *list) {
      if (h.IsAlive()) copy->push_back(h);
    }
  }
  return copy;
}

}  // namespace

HandlerListPtr WithHandler(const HandlerListPtr& list, const EventHandler& handler) {
  if (handler.IsEmpty()) return list;
  auto copy = LiveCopy(list, 1);
  copy->push_back(handler);
  return copy;
}

HandlerListPtr WithoutHandler(const HandlerListPtr& list, const EventHandler& handler) {
  auto copy = LiveCopy(list, 0);
  auto last = std::find(copy->rbegin(), copy->rend(), handler);
  // The base of the next reverse position is the forward iterator to the found element: removing A
  // from [A, B, A] erases index 2.
  if (last != copy->rend()) copy->erase(std::next(last).base());
  if (copy->empty()) return nullptr;
  return copy;
}

void StaticHandlerList::Add(const EventHandler& handler) {
  auto seen = list_.load();
  while (!list_.compare_exchange_weak(seen, WithHandler(seen, handler))) {
  }
}

void StaticHandlerList::Remove(const EventHandler& handler) {
  auto seen = list_.load();
  while (!list_.compare_exchange_weak(seen, WithoutHandler(seen, handler))) {
  }
}

}  // namespace ZarnNotification
