#pragma once
// The one I/O thread of the TCP and UDP transport (standalone Asio). Sockets
// and timers made on a service run their work on its thread and hand every
// callback to the service's executor, which the game points at its main-thread
// queue. Callbacks of an object never run after that object is destroyed (or,
// for a timer, cancelled), provided the executor runs them on the thread that
// destroys it. The service must outlive the sockets and timers made on it.
#include "platform/io/Executor.h"

#include <functional>

#include <memory>

namespace zarn::io {

class NetService {
public:
  explicit NetService(Executor deliver);
  // Stops the thread; sockets still open are closed.
  ~NetService();
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  // Any thread: hands action to the executor from the service's thread, after
  // the socket and timer work posted before it. Code whose state lives on the
  // executor's side uses it to run there.
  void Post(std::function<void()> action);

  struct Impl;
  [[nodiscard]] Impl& Internals() const noexcept { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zarn::io
