#pragma once
// A one-shot timer on a NetService's steady clock (heartbeats, time-outs of
// the transport). fire runs on the service's executor.
#include "platform/io/NetService.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zarn::io {

class SteadyTimer {
public:
  explicit SteadyTimer(NetService& service);
  ~SteadyTimer();  // cancels
  SteadyTimer(const SteadyTimer&) = delete;
  SteadyTimer& operator=(const SteadyTimer&) = delete;

  // Replaces a pending start.
  void Start(std::chrono::milliseconds after, std::function<void()> fire);
  // After Cancel (on the executor's thread), the pending fire never runs, even
  // when it has already been handed to the executor.
  void Cancel();

private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zarn::io
