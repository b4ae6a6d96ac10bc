#pragma once
// The battle room's transport: numbered JSON text messages over one UDP
// socket, with cumulative acknowledgement and the repeat of every message the
// room has not acknowledged (layout in UdpPackage.h).
//
// Sending. Each message takes the next index (1 for the first of a connection)
// and joins the queue of unacknowledged messages; every datagram sent carries
// the own acknowledgement (the highest index received in order) and the queued
// messages, oldest first, as many as fit one datagram of kMaxDatagramBytes.
// ReSend, which the room client calls once a second, repeats them. More than
// kMaxQueuedMessages waiting, or one message too large for a datagram, closes
// the connection (state DISCONNECTED) with an error in the log: the room has
// not heard from the client for far too long, or the caller sent nonsense.
//
// Receiving. Datagrams are decoded on the receive thread. A message is taken
// only when its index is the next one expected: a repeat is skipped, and a
// message after a gap is left for the room's next datagram, which repeats its
// whole unacknowledged tail, so bodies are handed over in order and none is
// skipped. Each new non-empty body goes to the body handler, on the receive
// thread; when a datagram brought one, an empty acknowledgement message goes
// back at once. An acknowledgement above the highest index sent is refused.
//
// States. Made: CONNECTING (the socket opens in the background; messages sent
// meanwhile wait in the queue). Open: CONNECTED, and the queue goes out. A
// room that cannot be resolved or opened: ERROR. close: DISCONNECTED. Only
// CONNECTING and CONNECTED take messages; in other states they are dropped.
//
// Threads. Every public call may come from any thread; the counters and the
// queue are guarded by one lock, which is never held while the body handler
// runs. The handler may run after close() has returned for a datagram that
// was already being decoded, so it must hold a handle that knows whether its
// owner lives.
#include "platform/io/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zarn::io {
class NetService;
}

namespace ZarnServerBattle {

enum class UdpNetWorkState { CLOSED = 0, CONNECTING = 1, CONNECTED = 2, DISCONNECTED = 3, TIMEOUT = 4, ERROR = 5 };

class AsyncClient {
public:
  using BodyHandler = std::function<void(zarn::io::Bytes)>;
  // Sends one datagram; used instead of a socket by tests that read the bytes.
  using Wire = std::function<void(zarn::io::Bytes)>;

  static constexpr std::size_t kMaxQueuedMessages = 256;
  static constexpr std::size_t kMaxDatagramBytes = 1200;

  // A socket on `service` to host:port (a dotted IPv4 address, or a name whose
  // first IPv4 or IPv6 address is taken); the local port is the system's choice.
  AsyncClient(zarn::io::NetService& service, std::string host, int port, BodyHandler onBody);
  // No socket: datagrams go to `wire`, and Receive takes the peer's.
  AsyncClient(Wire wire, BodyHandler onBody);
  // Closes.
  ~AsyncClient();
  AsyncClient(const AsyncClient&) = delete;
  AsyncClient& operator=(const AsyncClient&) = delete;

  // Only in CONNECTING: starts opening the socket (never waits for it) and
  // runs callback at once on this thread; in other states only runs callback.
  void start(const std::function<void()>& callback);
  // Queues one message body (UTF-8 JSON text) and sends the package.
  void send(std::string_view text);
  // Sends the package again when messages wait for acknowledgement.
  void ReSend();
  void close();
  // A datagram from the room; the socket's receive path calls it.
  void Receive(zarn::io::ByteView datagram);

  [[nodiscard]] UdpNetWorkState netWorkState() const;
  [[nodiscard]] std::uint32_t sendMsgIndex() const;
  [[nodiscard]] std::uint32_t reciveMsgIndex() const;
  [[nodiscard]] std::uint32_t targetReciveMsgIndex() const;
  [[nodiscard]] std::size_t QueuedMessages() const;
  // Datagrams received while connected; the room client watches it for silence.
  [[nodiscard]] std::uint64_t DatagramsReceived() const noexcept;
  // Datagrams handed to the socket.
  [[nodiscard]] std::uint64_t DatagramsSent() const noexcept;

  struct Core;

private:
  std::shared_ptr<Core> core_;
};

}  // namespace ZarnServerBattle
