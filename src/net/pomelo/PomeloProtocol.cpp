/*
 * Carries a connection attempt from the TCP connect through the handshake to the exchange of
 * messages. Received bytes go through OnBytes into the package reader, and OnPackage hands what it
 * finds to OnHandshake or OnData, which use the codec, the waiting callbacks and the event
 * handlers. Two flags steer it: handshaken_ opens the way for data in both directions, and
 * closed_, set once in Close, makes late timers, packages and sends do nothing. Ended is the way
 * out for an end that the owner must hear of; Close alone tells the transporter and a waiting
 * handshake callback.
 */
#include "net/pomelo/PomeloProtocol.h"

#include "platform/engine/Log.h"
#include "platform/io/FastJson.h"
#include "platform/io/JsonLoose.h"

#include <fmt/core.h>

#include <algorithm>

namespace ZarnGamePlay::pomelo {

using zarn::engine::Log;
using zarn::io::ByteView;
using zarn::io::Bytes;
using zarn::io::Json;
using zarn::io::Status;

namespace {

constexpr const char* kHandshakeVersion = "0.3.0";
constexpr int kHandshakeOk = 200;

}  // namespace

PomeloProtocol::PomeloProtocol(zarn::io::NetService& service, const PomeloSettings& settings, std::string address,
                               std::uint16_t port, std::shared_ptr<Transporter> transporter,
                               std::shared_ptr<EventManager> events, Owner owner)
    : service_(service),
      settings_(settings),
      address_(std::move(address)),
      port_(port),
      transporter_(std::move(transporter)),
      events_(std::move(events)),
      owner_(std::move(owner)),
      reader_(settings.maxPackageBody),
      handshakeTimer_(service),
      heartbeatTimer_(service),
      silenceTimer_(service) {}

// A second call, or one after Close, opens nothing: it answers its own callback with null and
// leaves the first call's callback waiting. The handlers hold weak pointers because this object
// owns tcp_; strong ones would form a cycle and keep both alive.
void PomeloProtocol::Connect(Json user, std::function<void(const Json&)> handshakeDone) {
  if (closed_ || tcp_) {
    if (handshakeDone && owner_.current()) handshakeDone(nullptr);
    return;
  }
  handshakeDone_ = std::move(handshakeDone);
  std::weak_ptr<PomeloProtocol> weak = weak_from_this();
  tcp_ = std::make_unique<zarn::io::TcpConnection>(
      service_, zarn::io::TcpConnection::Handlers{
                    [weak](Bytes bytes) {
                      if (auto self = weak.lock()) self->OnBytes(bytes);
                    },
                    [weak](std::string reason) {
                      if (auto self = weak.lock()) self->Ended("connection closed: " + reason);
                    }});
  // The handshake goes out as soon as the connection stands.
  Json handshake = {{"sys", {{"version", kHandshakeVersion}, {"type", settings_.clientType}}}, {"user", std::move(user)}};
  // A user value that is no object, such as null, goes out as {}.
  if (!handshake["user"].is_object()) handshake["user"] = Json::object();
  std::string text = zarn::io::DumpJson(handshake);
  tcp_->Send(EncodePackage(PackageType::Handshake, zarn::io::AsBytes(text)));
  tcp_->Connect(address_, port_, settings_.connectTimeout, [weak](Status status) {
    if (auto self = weak.lock()) self->OnConnected(status);
  });
}

// CONNECTED means that TCP stands, not that the handshake is done, so Send still refuses in this
// state. A failed connect goes to Close and not to Ended, so owner_.ended is not called; the
// handshake callback gets null.
void PomeloProtocol::OnConnected(const Status& status) {
  if (closed_) return;
  if (!status) {
    Log::Error("game server: {}", status.error().message);
    return Close(NetWorkState::ERROR);
  }
  transporter_->SetState(NetWorkState::CONNECTED);
  std::weak_ptr<PomeloProtocol> weak = weak_from_this();
  // Started here and not in Connect, so the two waits follow each other: with the default settings
  // 8 s for the connect, then another 8 s for the reply.
  handshakeTimer_.Start(settings_.handshakeTimeout, [weak] {
    auto self = weak.lock();
    if (!self || self->closed_ || self->handshaken_) return;
    Log::Error("game server {}:{} gave no handshake reply within {} ms", self->address_, self->port_,
               self->settings_.handshakeTimeout.count());
    self->Close(NetWorkState::TIMEOUT);
  });
}

void PomeloProtocol::OnBytes(const Bytes& bytes) {
  if (closed_) return;
  // Stamped before the bytes are read, because a handshake reply among them starts WatchSilence.
  // With lastReceived_ still at the clock's epoch, the silence would look far longer than the
  // window and end the connection at once.
  lastReceived_ = std::chrono::steady_clock::now();
  auto self = shared_from_this();  // a kick may end the client while its packages are read
  const std::uint64_t dataBefore = reader_.DataBodyBytes();
  Status status = reader_.Feed(bytes, [this](const PackageView& package) { return OnPackage(package); });
  // The difference of the reader's running total before and after Feed is what this chunk added to
  // data bodies, unfinished ones included. It is counted even when Feed fails.
  transporter_->AddDataBytesReceived(static_cast<std::size_t>(reader_.DataBodyBytes() - dataBefore));
  if (!status && !closed_) Ended(status.error().message);
}

// Returns false once the attempt is closed. The check at the top also keeps packages that follow a
// kick in the same chunk from being handled.
bool PomeloProtocol::OnPackage(const PackageView& package) {
  if (closed_) return false;
  switch (package.type) {
    case PackageType::Handshake: OnHandshake(package.body); break;
    case PackageType::Data: OnData(package.body); break;
    case PackageType::Kick: {
      // The reason is parsed for the log alone; a body that is not JSON is logged as it came.
      auto reason = zarn::io::ParseJsonFast(zarn::io::AsText(package.body));
      Log::Message("game server kicked this client: {}",
                   reason ? zarn::io::DumpJson(*reason) : std::string(zarn::io::AsText(package.body)));
      Ended("kicked");
      return false;
    }
    case PackageType::Heartbeat:     // arrival is all that counts
    case PackageType::HandshakeAck:  // only clients send it
      break;
  }
  return !closed_;
}

// A repeated reply is ignored once one was accepted, so the codec and the timers are set up a
// single time. A reply that is not JSON, has no usable code or has a code other than 200 closes
// the attempt with ERROR.
void PomeloProtocol::OnHandshake(ByteView body) {
  if (handshaken_) return;
  std::string error;
  auto reply = zarn::io::ParseJsonFast(zarn::io::AsText(body), &error);
  // Servers of other makes send the numbers as text or floats too.
  auto code = reply ? zarn::io::JsonMemberLooseAs<int>(*reply, "code") : std::nullopt;
  if (!code || *code != kHandshakeOk) {
    Log::Error("game server refused the handshake: {}",
               reply ? zarn::io::DumpJson(*reply) : "reply is not JSON: " + error);
    return Close(NetWorkState::ERROR);
  }
  const Json* sys = zarn::io::JsonMember(*reply, "sys");
  if (sys) {
    // The codec must be configured before FinishHandshake, because the callback may send a request
    // at once.
    codec_.Configure(*sys);
    // No "heartbeat", or 0: the server wants no heartbeats.
    if (auto seconds = zarn::io::JsonMemberLooseAs<double>(*sys, "heartbeat"); seconds && *seconds > 0)
      heartbeat_ = std::chrono::milliseconds(static_cast<std::int64_t>(std::min(*seconds, 86400.0) * 1000));
  }
  handshakeTimer_.Cancel();
  // Written before the callback runs, so that the acknowledgement goes ahead of the first request.
  Write(EncodePackage(PackageType::HandshakeAck));
  handshaken_ = true;
  if (heartbeat_.count() > 0) {
    // The first heartbeat leaves one interval after the handshake; Heartbeat then starts the timer
    // anew after each one it sends.
    heartbeatTimer_.Start(heartbeat_, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->Heartbeat();
    });
    WatchSilence();
  }
  FinishHandshake(*reply);
}

// The callback is moved out and the member cleared before the call, so it runs at most once even
// if it closes the connection itself. If the attempt is no longer current, it is dropped without a
// call.
void PomeloProtocol::FinishHandshake(const Json& reply) {
  auto done = std::move(handshakeDone_);
  handshakeDone_ = nullptr;
  if (done && owner_.current()) done(reply);
}

void PomeloProtocol::Heartbeat() {
  if (closed_) return;
  Write(EncodePackage(PackageType::Heartbeat));
  heartbeatTimer_.Start(heartbeat_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->Heartbeat();
  });
}

// Re-armed for the rest of the window after each check, so the end comes at
// twice the interval after the last byte, whatever the traffic was.
void PomeloProtocol::WatchSilence() {
  // With a heartbeat of 3000 ms the window is 6000 ms; if the last byte came 2000 ms ago, the next
  // check is due in 4001 ms.
  const auto window = 2 * heartbeat_;
  const auto quiet = std::chrono::steady_clock::now() - lastReceived_;
  if (quiet >= window) {
    Ended(fmt::format("game server silent for {} ms", std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count()));
    return;
  }
  // The cast cuts off fractions of a millisecond; the extra one keeps the timer from firing just
  // short of the window.
  silenceTimer_.Start(std::chrono::duration_cast<std::chrono::milliseconds>(window - quiet) + std::chrono::milliseconds(1),
                      [weak = weak_from_this()] {
                        if (auto self = weak.lock(); self && !self->closed_) self->WatchSilence();
                      });
}

// A message that cannot be read, matched or decoded is logged and dropped while the connection
// stays open, unlike a refused package, which ends it in OnBytes.
void PomeloProtocol::OnData(ByteView body) {
  if (!handshaken_) {
    Log::Warning("game server sent data before the handshake; dropped");
    return;
  }
  auto message = DecodeMessage(body);
  if (!message) {
    Log::Error("game server: {}", message.error().message);
    return;
  }
  if (message->type == MessageType::Response) {
    // A response has no route: the request it answers says how to read it.
    auto pending = events_->TakeCallBack(message->id);
    if (!pending) {
      Log::Warning("game server answered request {}, which is not waiting; dropped", message->id);
      return;
    }
    auto decoded = codec_.DecodeBody(pending->route, message->body);
    if (!decoded) {
      Log::Error("game server reply to {}: {}", pending->route, decoded.error().message);
      return;
    }
    if (pending->callback && owner_.current()) pending->callback(*decoded);
    return;
  }
  if (message->type != MessageType::Push) {
    Log::Warning("game server sent a message of type {}; dropped", static_cast<int>(message->type));
    return;
  }
  std::string route;
  // A compressed route is a number that the codec's dictionary, filled by the handshake, turns
  // back into text. The schema and the event handlers are both looked up by that text.
  if (message->route.compressed) {
    auto text = codec_.RouteOfCode(message->route.code);
    if (!text) {
      Log::Error("game server pushed on route code {}, which the dictionary lacks; dropped", message->route.code);
      return;
    }
    route = *text;
  } else {
    route = message->route.text;
  }
  auto decoded = codec_.DecodeBody(route, message->body);
  if (!decoded) {
    Log::Error("game server push {}: {}", route, decoded.error().message);
    return;
  }
  if (owner_.current()) events_->InvokeOnEvent(route, *decoded);
}

void PomeloProtocol::Send(std::uint32_t id, const std::string& route, const Json& body) {
  // A refused request also takes its waiting callback out of events_, without calling it, since no
  // answer will come for that id. A notify, id 0, has none.
  auto refuse = [&](const std::string& why) {
    Log::Error("game server {} {} not sent: {}", id ? "request" : "notify", route, why);
    if (id) (void)events_->TakeCallBack(id);
  };
  if (closed_ || !handshaken_) return refuse(closed_ ? "the connection is closed" : "the handshake is not done");
  Bytes bytes;
  if (auto status = codec_.AppendRequest(bytes, id, route, body); !status) return refuse(status.error().message);
  Write(std::move(bytes));
}

void PomeloProtocol::Write(Bytes bytes) {
  if (tcp_ && !closed_) tcp_->Send(std::move(bytes));
}

void PomeloProtocol::Ended(const std::string& why) {
  if (closed_) return;
  Log::Message("game server {}:{}: {}", address_, port_, why);
  // The state changes first, so that whoever hears of the end from the client
  // (the scripts, on the main thread) already reads DISCONNECTED. The client
  // then disposes of itself; a stale attempt only closes.
  const bool connected = transporter_->netWorkState() == NetWorkState::CONNECTED;
  // This call overwrites the state, which is why connected was read above it.
  Close(NetWorkState::DISCONNECTED);
  if (connected && owner_.ended) owner_.ended();
}

// closed_ is set first because the state handlers and the handshake callback run inside this call
// and may come back to Close. The state changes before the callback gets its null, so the callback
// already reads the final state.
void PomeloProtocol::Close(NetWorkState state) {
  if (closed_) return;
  closed_ = true;
  handshakeTimer_.Cancel();
  heartbeatTimer_.Cancel();
  silenceTimer_.Cancel();
  // Shut down but not destroyed: Close may be running inside one of this connection's own
  // handlers.
  if (tcp_) tcp_->Shutdown();
  transporter_->SetState(state);
  if (handshakeDone_) FinishHandshake(nullptr);
}

}  // namespace ZarnGamePlay::pomelo
