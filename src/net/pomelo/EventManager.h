#pragma once
// The callbacks of one connection: request callbacks by request id (with the
// route each request went to, since a response carries no route of its own),
// push handlers by route, and one common push handler. Any thread may add;
// the transport takes and calls. Handlers are called outside the lock, so a
// handler may add more.
#include "platform/io/JsonNode.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ZarnGamePlay {

class EventManager {
public:
  // Bodies come as the player data store's nodes, so that a handler keeps or
  // stores them as they are.
  using Callback = std::function<void(const zarn::io::JsonNode&)>;

  struct Pending {
    std::string route;
    Callback callback;
  };

  void AddCallBack(std::uint32_t id, std::string route, Callback callback);
  [[nodiscard]] std::optional<Pending> TakeCallBack(std::uint32_t id);

  void AddOnEvent(std::string route, Callback handler);
  void SetCommonHandler(Callback handler);
  // Logs the route, then calls the common handler and the route's handlers in
  // the order they were added; a route without handlers is dropped, the common
  // handler included. False when it was dropped.
  bool InvokeOnEvent(std::string_view route, const zarn::io::JsonNode& body);

  // Forgets every callback and handler; later additions are ignored.
  void Dispose();

private:
  mutable std::mutex lock_;
  bool disposed_ = false;
  std::map<std::uint32_t, Pending> callbacks_;
  std::unordered_map<std::string, std::vector<Callback>> pushHandlers_;
  Callback common_;
};

}  // namespace ZarnGamePlay
