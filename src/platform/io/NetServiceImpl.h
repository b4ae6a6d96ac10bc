#pragma once
// The inside of NetService, shared by the socket and timer adaptors' .cpp
// files only (it brings in asio.hpp).
#include "platform/io/NetService.h"

#include <asio.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace zarn::io {

struct NetService::Impl {
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread thread;
  Executor deliver;

  // Hands action to the executor; it runs only while *alive holds.
  void Deliver(const std::shared_ptr<std::atomic<bool>>& alive, std::function<void()> action) const {
    deliver([alive, action = std::move(action)] {
      if (alive->load()) action();
    });
  }
};

}  // namespace zarn::io
