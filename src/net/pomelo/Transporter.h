#pragma once
// The transport of one connection attempt, as the session and the scripts see
// it: its state and the event raised on every change of it. The event runs on
// the thread that made the change (the transport's executor, or the caller of
// initClient for the first state). Any thread may read the state and add or
// remove handlers.
#include "net/pomelo/NetWorkState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ZarnGamePlay {

class Transporter {
public:
  using StateHandler = std::function<void(NetWorkState)>;

  [[nodiscard]] NetWorkState netWorkState() const noexcept { return state_.load(); }

  // NetWorkStateChangedEvent: Add gives the id by which Remove finds the handler.
  int AddStateHandler(StateHandler handler);
  void RemoveStateHandler(int id);

  // Sets the state and raises the event when it changed.
  void SetState(NetWorkState state);

  // Grows while the body of a data package (a reply or a push) arrives, also
  // before it is complete: a watchdog that sees it grow knows the connection
  // is delivering, however slowly. Heartbeats do not move it.
  [[nodiscard]] std::uint64_t DataBytesReceived() const noexcept { return dataBytes_.load(std::memory_order_relaxed); }
  void AddDataBytesReceived(std::size_t count) noexcept { dataBytes_.fetch_add(count, std::memory_order_relaxed); }

private:
  std::atomic<NetWorkState> state_{NetWorkState::CLOSED};
  std::atomic<std::uint64_t> dataBytes_{0};
  std::mutex lock_;
  std::vector<std::pair<int, StateHandler>> handlers_;
  int nextId_ = 1;
};

}  // namespace ZarnGamePlay
