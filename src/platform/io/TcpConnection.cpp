/*
 * Carries one TCP connection through the states Idle, Connecting, Open and Closed, never back. The
 * public methods only post to the service's thread, where the Impl does the work, so its socket,
 * queue and state need no lock. Connect resolves, connects and then starts the receive loop and
 * the write queue; Close and Failed lead to Closed. Each pending operation holds a shared pointer
 * to the Impl, which therefore outlives the TcpConnection, while the alive flag keeps callbacks
 * from running after its destruction.
 */
#include "platform/io/TcpConnection.h"

#include "platform/io/NetServiceImpl.h"

#include <fmt/core.h>

#include <array>
#include <deque>

namespace zarn::io {

struct TcpConnection::Impl : std::enable_shared_from_this<TcpConnection::Impl> {
  enum class State { Idle, Connecting, Open, Closed };

  Impl(NetService::Impl& service, Handlers handlers)
      : service(service), handlers(std::move(handlers)), resolver(service.io), socket(service.io), timer(service.io) {}

  NetService::Impl& service;
  Handlers handlers;
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  // Everything below is used on the I/O thread only.
  asio::ip::tcp::resolver resolver;
  asio::ip::tcp::socket socket;
  asio::steady_timer timer;
  State state = State::Idle;
  // Set by the connect timer so that Failed can tell a time-out from other aborted operations.
  bool timedOut = false;
  // Byte blocks in sending order; the front one is being written while writing is true.
  std::deque<Bytes> outgoing;
  bool writing = false;
  std::array<std::uint8_t, 64 * 1024> buffer{};

  template <class F>
  void Deliver(F action) {
    service.Deliver(alive, std::move(action));
  }

  // Takes done by reference and moves it out, so it is spent after this call; an empty done is
  // skipped.
  void Finish(std::function<void(Status)>& done, Status status) {
    if (done) Deliver([done = std::move(done), status = std::move(status)] { done(status); });
  }

  void Close(std::string reason) {
    if (state == State::Closed) return;
    bool wasOpen = state == State::Open;
    // Set before the operations are cancelled: their handlers run later, find Closed and do not
    // report the end a second time.
    state = State::Closed;
    asio::error_code ignored;
    resolver.cancel();
    timer.cancel();
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    outgoing.clear();
    // onClosed is only for connections that were open. When Close interrupts a connect, the
    // pending resolve or connect handler reports through done instead.
    if (wasOpen && handlers.onClosed)
      Deliver([onClosed = handlers.onClosed, reason = std::move(reason)] { onClosed(reason); });
  }

  void Connect(std::string host, std::uint16_t port, std::chrono::milliseconds timeout, std::function<void(Status)> done) {
    // Closed does not lead back to Idle, so a new attempt after a failure needs a new object.
    if (state != State::Idle) {
      Finish(done, Error{"connect was already called on this connection", {}});
      return;
    }
    state = State::Connecting;
    timer.expires_after(timeout);
    timer.async_wait([self = shared_from_this()](const asio::error_code& error) {
      // The wait also ends when the timer is cancelled on success or by Close; neither is a
      // time-out.
      if (error || self->state != State::Connecting) return;
      // The state stays Connecting here. Cancelling the resolver and closing the socket abort the
      // pending step, whose handler then calls Failed.
      self->timedOut = true;
      asio::error_code ignored;
      self->resolver.cancel();
      self->socket.close(ignored);
    });
    auto what = fmt::format("{}:{}", host, port);
    resolver.async_resolve(host, std::to_string(port),
        [self = shared_from_this(), done = std::move(done), what](const asio::error_code& error, asio::ip::tcp::resolver::results_type endpoints) mutable {
          if (self->state != State::Connecting) return self->Finish(done, Error{"connection closed", {}});
          if (error) return self->Failed(done, what, error);
          // Tries the resolved endpoints in turn until one accepts; the one timer covers the
          // look-up and all attempts together.
          asio::async_connect(self->socket, endpoints,
              [self, done = std::move(done), what](const asio::error_code& error, const asio::ip::tcp::endpoint&) mutable {
                // A connect may have succeeded just before Close ran, so the state is checked even
                // without an error.
                if (error || self->state != State::Connecting) return self->Failed(done, what, error);
                self->timer.cancel();
                asio::error_code ignored;
                self->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
                // Must come before Write, which does nothing unless the state is Open. done is
                // also handed over before any received bytes or onClosed can be.
                self->state = State::Open;
                self->Finish(done, {});
                self->Receive();
                self->Write();
              });
        });
  }

  void Failed(std::function<void(Status)>& done, const std::string& what, const asio::error_code& error) {
    // The time-out is tested first, because the aborted operation's own error would only say that
    // it was cancelled.
    std::string reason = timedOut ? "timed out" : state == State::Closed ? "closed" : error.message();
    timer.cancel();
    asio::error_code ignored;
    socket.close(ignored);
    if (state == State::Connecting) state = State::Closed;
    Finish(done, Error{fmt::format("cannot connect to {}: {}", what, reason),
                       timedOut ? std::make_error_code(std::errc::timed_out) : std::error_code(error.value(), std::system_category())});
  }

  void Receive() {
    socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](const asio::error_code& error, std::size_t n) {
      // Close aborts this read too; the state test keeps that abort from being taken for a failure
      // of the peer.
      if (self->state != State::Open) return;
      if (error) return self->Close(error == asio::error::eof ? "closed by the peer" : error.message());
      // The bytes are copied out, since the next read reuses buffer before the executor may have
      // run the handler.
      if (self->handlers.onReceived)
        self->Deliver([onReceived = self->handlers.onReceived, bytes = Bytes(self->buffer.begin(), self->buffer.begin() + n)]() mutable {
          onReceived(std::move(bytes));
        });
      self->Receive();
    });
  }

  // Keeps one async_write going at a time, because a write may take several partial sends and two
  // at once could mix their bytes. With three blocks queued before the connect, the first call
  // after opening writes block one, and each completion removes its block and starts the next.
  void Write() {
    if (writing || state != State::Open || outgoing.empty()) return;
    writing = true;
    asio::async_write(socket, asio::buffer(outgoing.front()), [self = shared_from_this()](const asio::error_code& error, std::size_t) {
      self->writing = false;
      if (self->state != State::Open) return;
      if (error) return self->Close(error.message());
      self->outgoing.pop_front();
      self->Write();
    });
  }
};

TcpConnection::TcpConnection(NetService& service, Handlers handlers)
    : impl_(std::make_shared<Impl>(service.Internals(), std::move(handlers))) {}

TcpConnection::~TcpConnection() {
  // Cleared at once on the caller's thread, so that callbacks already queued at the executor are
  // dropped; the closing itself follows on the I/O thread.
  impl_->alive->store(false);
  asio::post(impl_->service.io, [impl = impl_] { impl->Close("closed"); });
}

void TcpConnection::Connect(std::string host, std::uint16_t port, std::chrono::milliseconds timeout,
                            std::function<void(Status)> done) {
  asio::post(impl_->service.io, [impl = impl_, host = std::move(host), port, timeout, done = std::move(done)]() mutable {
    impl->Connect(std::move(host), port, timeout, std::move(done));
  });
}

void TcpConnection::Send(Bytes bytes) {
  asio::post(impl_->service.io, [impl = impl_, bytes = std::move(bytes)]() mutable {
    // In Idle or Connecting the bytes are queued and Write returns at once; after Closed they are
    // dropped.
    if (impl->state == Impl::State::Closed) return;
    impl->outgoing.push_back(std::move(bytes));
    impl->Write();
  });
}

void TcpConnection::Shutdown() {
  asio::post(impl_->service.io, [impl = impl_] { impl->Close("shut down by this side"); });
}

}  // namespace zarn::io
