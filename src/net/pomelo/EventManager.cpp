/*
 * Keeps one connection's reply callbacks and push handlers behind a single mutex. A reply callback
 * is filed under its request id and moved out when taken, so it is handed over once, while push
 * handlers stay and are copied out for each push. Dispose raises a flag under that mutex and
 * additions check it there, so nothing is filed after the clearing.
 */
#include "net/pomelo/EventManager.h"

#include "platform/engine/Log.h"

namespace ZarnGamePlay {

void EventManager::AddCallBack(std::uint32_t id, std::string route, Callback callback) {
  std::lock_guard guard(lock_);
  if (!disposed_) callbacks_[id] = {std::move(route), std::move(callback)};
}

std::optional<EventManager::Pending> EventManager::TakeCallBack(std::uint32_t id) {
  std::lock_guard guard(lock_);
  auto it = callbacks_.find(id);
  if (it == callbacks_.end()) return std::nullopt;
  Pending pending = std::move(it->second);
  callbacks_.erase(it);
  return pending;
}

void EventManager::AddOnEvent(std::string route, Callback handler) {
  std::lock_guard guard(lock_);
  if (!disposed_ && handler) pushHandlers_[std::move(route)].push_back(std::move(handler));
}

void EventManager::SetCommonHandler(Callback handler) {
  std::lock_guard guard(lock_);
  if (!disposed_) common_ = std::move(handler);
}

bool EventManager::InvokeOnEvent(std::string_view route, const zarn::io::JsonNode& body) {
  std::vector<Callback> handlers;
  Callback common;
  {
    std::lock_guard guard(lock_);
    auto it = pushHandlers_.find(std::string(route));
    if (it == pushHandlers_.end() || it->second.empty()) return false;
    // The loop below runs over this copy, so a handler that adds another for the same route cannot
    // disturb it; the new one first hears the next push.
    handlers = it->second;
    common = common_;
  }
  zarn::engine::Log::Message("push {}", route);
  if (common) common(body);
  for (const auto& handler : handlers) handler(body);
  return true;
}

void EventManager::Dispose() {
  std::lock_guard guard(lock_);
  disposed_ = true;
  callbacks_.clear();
  pushHandlers_.clear();
  common_ = nullptr;
}

}  // namespace ZarnGamePlay
