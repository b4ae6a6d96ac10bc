#pragma once
// The battle room's message client: JSON objects over the transport of
// AsyncClient.h, one client per room connection (its indices start at 1).
// Shared, so that the scripts hold it by a handle that sees a closed room go.
#include "platform/io/JsonFwd.h"
#include "serverbattle/AsyncClient.h"

#include <functional>
#include <memory>
#include <string>

namespace ZarnServerBattle {

class PomeloUdpClient : public std::enable_shared_from_this<PomeloUdpClient> {
public:
  PomeloUdpClient() = default;
  // Disconnects.
  ~PomeloUdpClient();
  PomeloUdpClient(const PomeloUdpClient&) = delete;
  PomeloUdpClient& operator=(const PomeloUdpClient&) = delete;

  // Makes the transport for host and port and starts it: callback runs before
  // this returns (its first message is index 1); onBody gets each new
  // non-empty message body on the receive thread.
  void InitClient(zarn::io::NetService& service, const std::string& host, int port, const std::function<void()>& callback,
                  AsyncClient::BodyHandler onBody);
  // The same over a wire of the test's own instead of a socket.
  void InitClient(AsyncClient::Wire wire, const std::function<void()>& callback, AsyncClient::BodyHandler onBody);
  // Writes the object as compact JSON text and queues it.
  void send(const zarn::io::Json& message);
  // Repeats the unacknowledged messages; called about once a second.
  void UDPSignalCheck();
  // Once only: closes the transport.
  void disconnect();

  [[nodiscard]] bool disposed() const noexcept { return disposed_; }
  // Null before InitClient.
  [[nodiscard]] AsyncClient* asyncClient() const noexcept { return asyncClient_.get(); }

private:
  std::unique_ptr<AsyncClient> asyncClient_;
  bool disposed_ = false;
};

}  // namespace ZarnServerBattle
