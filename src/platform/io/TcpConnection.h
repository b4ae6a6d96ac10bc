#pragma once
// A TCP client connection on a NetService: connect with a time-out, then
// receive continuously and send in order. TCP_NODELAY is set, since the game's
// messages are small and latency matters more than packing.
#include "platform/io/Bytes.h"
#include "platform/io/NetService.h"
#include "platform/io/Result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zarn::io {

class TcpConnection {
public:
  struct Handlers {
    std::function<void(Bytes)> onReceived;               // each chunk as it arrives
    std::function<void(std::string reason)> onClosed;    // once, after a successful connect
  };

  TcpConnection(NetService& service, Handlers handlers);
  // Closes the connection; no callback runs afterwards.
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // done reports the outcome; a connection that is not made within timeout is
  // abandoned with a "timed out" error. Connect once per object.
  void Connect(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
               std::function<void(Status)> done);
  // Queued before the connect completes, bytes are sent once connected.
  void Send(Bytes bytes);
  // Shuts both directions down and closes; onClosed follows.
  void Shutdown();

private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zarn::io
