/*
 * Keeps the state handlers under ids counted up from 1 and calls them on a change of state.
 */
#include "net/pomelo/Transporter.h"

#include <algorithm>

namespace ZarnGamePlay {

int Transporter::AddStateHandler(StateHandler handler) {
  std::lock_guard guard(lock_);
  handlers_.emplace_back(nextId_, std::move(handler));
  return nextId_++;
}

void Transporter::RemoveStateHandler(int id) {
  std::lock_guard guard(lock_);
  std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

void Transporter::SetState(NetWorkState state) {
  if (state_.exchange(state) == state) return;
  // Handlers run from a copy, outside the lock, so they may add or remove handlers without a
  // deadlock.
  std::vector<std::pair<int, StateHandler>> handlers;
  {
    std::lock_guard guard(lock_);
    handlers = handlers_;
  }
  for (const auto& [id, handler] : handlers)
    if (handler) handler(state);
}

}  // namespace ZarnGamePlay
