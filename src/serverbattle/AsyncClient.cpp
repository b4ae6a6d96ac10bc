/*
 * Wraps a shared Core that holds the connection's whole state; the public calls lock it and act on
 * it, while socket callbacks reach it through weak pointers. A sent text goes through Queue, which
 * numbers and encodes it, then Transmit, which hands the datagram from BuildPackage to the wire.
 * Receive runs the other way, collecting bodies under the lock and delivering them after its
 * release. Opened and Receive take the lock themselves and the other Core helpers expect it held;
 * the mutex is not recursive, so mixing the two kinds up would deadlock.
 */
#include "serverbattle/AsyncClient.h"

#include "platform/engine/Log.h"
#include "platform/io/UdpSocket.h"
#include "serverbattle/UdpPackage.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::io::ByteView;
using zarn::io::Bytes;

// Lives apart from AsyncClient so that a callback already running can keep it alive while the
// client is being destroyed.
struct AsyncClient::Core : std::enable_shared_from_this<AsyncClient::Core> {
  Core(Wire wire, BodyHandler onBody) : wire(std::move(wire)), onBody(std::move(onBody)) {}

  mutable std::mutex lock;
  // Guarded by lock.
  UdpNetWorkState state = UdpNetWorkState::CONNECTING;
  std::uint32_t sendMsgIndex = 0;
  std::uint32_t reciveMsgIndex = 0;
  std::uint32_t targetReciveMsgIndex = 0;
  // The encoded own messages not known to be acknowledged, ascending by index.
  std::deque<std::pair<std::uint32_t, Bytes>> sendQueue;
  Wire wire;

  // Set once before any datagram can arrive.
  BodyHandler onBody;
  std::unique_ptr<zarn::io::UdpSocket> socket;
  std::string host;
  int port = 0;
  // Atomic so that the counters can be read without taking the lock.
  std::atomic<std::uint64_t> datagrams{0};
  std::atomic<std::uint64_t> datagramsSent{0};

  // Under lock: drops what the room acknowledged and builds the datagram of
  // the rest, oldest first, as many messages as fit.
  Bytes BuildPackage() {
    const std::uint32_t ack = targetReciveMsgIndex;
    while (!sendQueue.empty() && sendQueue.front().first <= ack) sendQueue.pop_front();
    std::size_t size = kUdpHeaderSize;
    std::size_t count = 0;
    for (const auto& [index, message] : sendQueue) {
      // Stops at the first message that does not fit instead of trying smaller ones behind it,
      // because a receiver that takes only the next index could not use what follows a gap. Of
      // three queued messages of 500 bytes, two go out.
      if (size + message.size() > kMaxDatagramBytes) break;
      size += message.size();
      ++count;
    }
    Bytes out;
    out.reserve(size);
    PutUInt24(out, reciveMsgIndex);
    // The length field counts the messages only, without the header.
    PutUInt24(out, static_cast<std::uint32_t>(size - kUdpHeaderSize));
    for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), sendQueue[i].second.begin(), sendQueue[i].second.end());
    return out;
  }

  // Under lock.
  void Transmit() {
    if (state != UdpNetWorkState::CONNECTED || !wire) return;
    datagramsSent.fetch_add(1, std::memory_order_relaxed);
    // The wire runs with the lock held, so it must not call back into this client on the same
    // thread.
    wire(BuildPackage());
  }

  // Under lock: the connection ends in order because the queue cannot take
  // the message.
  void Overflow(const char* why) {
    Log::Error("battle room: {}; the room connection is closed", why);
    sendQueue.clear();
    CloseLocked();
  }

  void CloseLocked() {
    state = UdpNetWorkState::DISCONNECTED;
    if (socket) socket->Close();
  }

  // Under lock.
  void Queue(std::string_view text) {
    // Acknowledged messages are dropped before the size check below, so that the limit counts only
    // those still waiting.
    if (state != UdpNetWorkState::CONNECTING && state != UdpNetWorkState::CONNECTED) return;
    while (!sendQueue.empty() && sendQueue.front().first <= targetReciveMsgIndex) sendQueue.pop_front();
    if (kUdpHeaderSize + kUdpMessageHeaderSize + text.size() > kMaxDatagramBytes)
      return Overflow("a message of more bytes than a datagram holds was sent");
    if (sendQueue.size() >= kMaxQueuedMessages) return Overflow("too many messages wait for the room's acknowledgement");
    // Indices travel in 24-bit fields and do not wrap around. The checks stand before the
    // increment, so a refused message uses up no index.
    if (sendMsgIndex >= kUdpMaxField) return Overflow("the message indices are used up");
    ++sendMsgIndex;
    sendQueue.emplace_back(sendMsgIndex, EncodeUdpMessage(sendMsgIndex, text));
    Transmit();
  }

  void Opened(const zarn::io::Status& status) {
    std::lock_guard guard(lock);
    // close may have run while the socket was opening; a late result must not revive the
    // connection.
    if (state != UdpNetWorkState::CONNECTING) return;
    if (!status) {
      Log::Error("battle room: {}", status.error().message);
      state = UdpNetWorkState::ERROR;
      return;
    }
    state = UdpNetWorkState::CONNECTED;
    if (!sendQueue.empty()) Transmit();
  }

  void Receive(ByteView datagram) {
    std::vector<Bytes> bodies;
    {
      std::lock_guard guard(lock);
      if (state != UdpNetWorkState::CONNECTED) return;
      // Counted before decoding, so a datagram too short to read still shows that the peer is
      // sending.
      datagrams.fetch_add(1, std::memory_order_relaxed);
      UdpPackageHeader header;
      const UdpDecodeEnd end = DecodeUdpPackage(datagram, header, [&](std::uint32_t index, ByteView body) {
        if (index <= reciveMsgIndex) return true;          // a repeat
        // With reciveMsgIndex at 4, a datagram holding 3, 4, 5 and 6 skips two messages and takes
        // two, ending at 6; one that starts at 6 stops here, as 5 is missing.
        if (index != reciveMsgIndex + 1) return false;     // after a gap: the room's next datagram repeats it
        reciveMsgIndex = index;
        // An empty message advances the index but causes no reply; otherwise two peers would go on
        // acknowledging each other's acknowledgements.
        if (!body.empty()) bodies.emplace_back(body.begin(), body.end());
        return true;
      });
      if (end == UdpDecodeEnd::Short) return;
      if (end == UdpDecodeEnd::Truncated)
        Log::Warning("battle room: a datagram of {} bytes ends inside a message; the rest of it is not read", datagram.size());
      // Only ever raised, because datagrams can arrive out of order and an older one carries a
      // lower acknowledgement.
      if (header.ack > targetReciveMsgIndex) {
        if (header.ack <= sendMsgIndex) targetReciveMsgIndex = header.ack;
        else Log::Warning("battle room: acknowledgement {} of a message never sent (last {})", header.ack, sendMsgIndex);
      }
      // Follows both index updates, so the reply carries the new receive index and leaves out what
      // was just acknowledged. If it overflows the queue the connection closes, yet the bodies
      // collected are still delivered.
      if (!bodies.empty()) Queue({});
    }
    // The lock is released by now, so the handler may call send or close.
    for (Bytes& body : bodies) {
      try {
        if (onBody) onBody(std::move(body));
      } catch (const std::exception& e) {
        Log::Error("battle room: a message handler failed: {}", e.what());
      }
    }
  }
};

AsyncClient::AsyncClient(zarn::io::NetService& service, std::string host, int port, BodyHandler onBody)
    : core_(std::make_shared<Core>(nullptr, std::move(onBody))) {
  core_->host = std::move(host);
  core_->port = port;
  if (port <= 0 || port > 65535) {
    Log::Error("battle room: no port {} for {}", port, core_->host);
    core_->state = UdpNetWorkState::ERROR;
    return;
  }
  // A weak pointer, since Core owns the socket and a shared one in its handler would keep both
  // alive forever.
  core_->socket = std::make_unique<zarn::io::UdpSocket>(service, [weak = std::weak_ptr<Core>(core_)](Bytes datagram) {
    if (auto core = weak.lock()) core->Receive(datagram);
  });
  // The raw pointer suffices: Core owns both the wire and the socket it points to.
  core_->wire = [socket = core_->socket.get()](Bytes datagram) { socket->Send(std::move(datagram)); };
}

AsyncClient::AsyncClient(Wire wire, BodyHandler onBody) : core_(std::make_shared<Core>(std::move(wire), std::move(onBody))) {}

AsyncClient::~AsyncClient() { close(); }

void AsyncClient::start(const std::function<void()>& callback) {
  {
    std::lock_guard guard(core_->lock);
    if (core_->state == UdpNetWorkState::CONNECTING) {
      if (core_->socket) {
        core_->socket->Open(core_->host, static_cast<std::uint16_t>(core_->port),
                            [weak = std::weak_ptr<Core>(core_)](zarn::io::Status status) {
                              if (auto core = weak.lock()) core->Opened(status);
                            });
      } else {
        // Without a socket there is nothing to wait for, so the connection is open at once and
        // queued messages go out.
        core_->state = UdpNetWorkState::CONNECTED;
        if (!core_->sendQueue.empty()) core_->Transmit();
      }
    }
  }
  // Called outside the lock so that it may use the client, for instance to send the first message.
  if (callback) callback();
}

void AsyncClient::send(std::string_view text) {
  std::lock_guard guard(core_->lock);
  core_->Queue(text);
}

void AsyncClient::ReSend() {
  std::lock_guard guard(core_->lock);
  // Receive may have raised the acknowledgement without trimming the queue, in which case
  // BuildPackage empties it and the datagram is a bare header.
  if (!core_->sendQueue.empty()) core_->Transmit();
}

void AsyncClient::close() {
  std::lock_guard guard(core_->lock);
  core_->CloseLocked();
}

void AsyncClient::Receive(ByteView datagram) { core_->Receive(datagram); }

UdpNetWorkState AsyncClient::netWorkState() const {
  std::lock_guard guard(core_->lock);
  return core_->state;
}
std::uint32_t AsyncClient::sendMsgIndex() const {
  std::lock_guard guard(core_->lock);
  return core_->sendMsgIndex;
}
std::uint32_t AsyncClient::reciveMsgIndex() const {
  std::lock_guard guard(core_->lock);
  return core_->reciveMsgIndex;
}
std::uint32_t AsyncClient::targetReciveMsgIndex() const {
  std::lock_guard guard(core_->lock);
  return core_->targetReciveMsgIndex;
}
// May include acknowledged messages that the next Queue or BuildPackage will drop.
std::size_t AsyncClient::QueuedMessages() const {
  std::lock_guard guard(core_->lock);
  return core_->sendQueue.size();
}
std::uint64_t AsyncClient::DatagramsReceived() const noexcept { return core_->datagrams.load(std::memory_order_relaxed); }
std::uint64_t AsyncClient::DatagramsSent() const noexcept { return core_->datagramsSent.load(std::memory_order_relaxed); }

}  // namespace ZarnServerBattle
