/*
 * Resolves a peer, connects a UDP socket to the first endpoint found and then receives in a loop,
 * one datagram per callback. The public methods post to the service's thread, which alone touches
 * the socket and the opened and closed flags. Both flags are set once and stay set, so an object
 * serves for a single Open. Pending operations share ownership of the Impl, and the alive flag
 * drops callbacks once the UdpSocket is destroyed.
 */
#include "platform/io/UdpSocket.h"

#include "platform/engine/Log.h"
#include "platform/io/NetServiceImpl.h"

#include <fmt/core.h>

#include <array>

namespace zarn::io {

struct UdpSocket::Impl : std::enable_shared_from_this<UdpSocket::Impl> {
  Impl(NetService::Impl& service, std::function<void(Bytes)> onReceived)
      : service(service), onReceived(std::move(onReceived)), resolver(service.io), socket(service.io) {}

  NetService::Impl& service;
  std::function<void(Bytes)> onReceived;
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  // Used on the I/O thread only.
  asio::ip::udp::resolver resolver;
  asio::ip::udp::socket socket;
  bool opened = false;
  bool closed = false;
  // Larger than the biggest UDP payload over IPv4 (65507 bytes), so such a datagram fits whole.
  std::array<std::uint8_t, 64 * 1024> buffer{};

  void Report(std::function<void(Status)>& done, Status status) {
    if (done) service.Deliver(alive, [done = std::move(done), status = std::move(status)] { done(status); });
  }

  void Open(std::string host, std::uint16_t port, std::function<void(Status)> done) {
    // Refuses a second Open even when the first one failed, and an Open that comes after Close.
    if (opened || closed) return Report(done, Error{"the socket was already opened", {}});
    opened = true;
    auto what = fmt::format("{}:{}", host, port);
    resolver.async_resolve(host, std::to_string(port),
        [self = shared_from_this(), done = std::move(done), what](const asio::error_code& error,
                                                                    asio::ip::udp::resolver::results_type endpoints) mutable {
          // Close may have run during the look-up; without this test the socket would be opened
          // again after it.
          if (self->closed) return self->Report(done, Error{"closed", {}});
          // Look-up, open and connect all leave their failure in ec, and each step runs only while
          // it is clear, so one report below serves them all.
          asio::error_code ec = error;
          if (!ec && endpoints.empty()) ec = asio::error::host_not_found;
          if (!ec) {
            auto peer = endpoints.begin()->endpoint();
            // The socket takes the protocol of the endpoint, IPv4 or IPv6, or the connect would
            // fail.
            self->socket.open(peer.protocol(), ec);
            if (!ec) self->socket.connect(peer, ec);
          }
          if (ec) return self->Report(done, Error{fmt::format("cannot open UDP to {}: {}", what, ec.message()),
                                                  std::error_code(ec.value(), std::system_category())});
          // Connecting a UDP socket exchanges no packets, so success here does not mean that the
          // peer is listening.
          self->Report(done, {});
          self->Receive();
        });
  }

  void Receive() {
    socket.async_receive(asio::buffer(buffer), [self = shared_from_this()](const asio::error_code& error, std::size_t n) {
      if (self->closed) return;
      // A refused datagram (no one listening yet) is reported by the next
      // receive on Linux; it is not the end of the socket.
      if (error == asio::error::connection_refused) return self->Receive();
      if (error) {
        engine::Log::Warning("UDP receive stopped: {}", error.message());
        return;
      }
      // Copies just the n bytes of this datagram, as the next receive overwrites buffer.
      if (self->onReceived)
        self->service.Deliver(self->alive, [onReceived = self->onReceived, bytes = Bytes(self->buffer.begin(), self->buffer.begin() + n)]() mutable {
          onReceived(std::move(bytes));
        });
      self->Receive();
    });
  }

  void Close() {
    if (closed) return;
    // Set before the cancelling, so that the aborted look-up or receive handler sees it and does
    // not go on.
    closed = true;
    asio::error_code ignored;
    resolver.cancel();
    socket.close(ignored);
  }
};

UdpSocket::UdpSocket(NetService& service, std::function<void(Bytes)> onReceived)
    : impl_(std::make_shared<Impl>(service.Internals(), std::move(onReceived))) {}

UdpSocket::~UdpSocket() {
  // After this a pending done is not called either, while a plain Close during the look-up still
  // reports "closed" to it.
  impl_->alive->store(false);
  Close();
}

void UdpSocket::Open(std::string host, std::uint16_t port, std::function<void(Status)> done) {
  asio::post(impl_->service.io, [impl = impl_, host = std::move(host), port, done = std::move(done)]() mutable {
    impl->Open(std::move(host), port, std::move(done));
  });
}

void UdpSocket::Send(Bytes datagram) {
  // The shared pointer keeps the bytes in place until the send completes. Unlike a TCP stream,
  // datagrams stay whole, so several sends may be pending without a queue.
  asio::post(impl_->service.io, [impl = impl_, datagram = std::make_shared<Bytes>(std::move(datagram))] {
    if (impl->closed || !impl->socket.is_open()) return;
    impl->socket.async_send(asio::buffer(*datagram), [impl, datagram](const asio::error_code&, std::size_t) {});
  });
}

void UdpSocket::Close() {
  asio::post(impl_->service.io, [impl = impl_] { impl->Close(); });
}

}  // namespace zarn::io
