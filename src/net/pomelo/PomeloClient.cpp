/*
 * Runs the game-server client as a series of attempts held in a shared Impl. Init resolves the
 * host, swaps in a new event manager, protocol and transporter under the lock and retires the old
 * ones; Connect and Send copy the current attempt and post the protocol's work to the service.
 * Disconnect queues the main-thread clean-up and then disposes of the client, after which Init
 * refuses to start another attempt.
 */
#include "net/pomelo/PomeloClient.h"

#include "net/pomelo/EventManager.h"
#include "net/pomelo/PomeloProtocol.h"
#include "platform/engine/Log.h"
#include "platform/io/NetService.h"
#include "platform/io/SteadyTimer.h"
#include "shell/DoOnMainThread.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <mutex>
#include <optional>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::Json;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

// A dotted IPv4 address as it is; any other host through the resolver, its
// first IPv4 or IPv6 address. Nothing when the host cannot be resolved.
std::optional<std::string> ResolveHost(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return host;
  addrinfo hints{};
  // Naming one socket type keeps the resolver from listing an address once per protocol. The
  // family stays zero, which is AF_UNSPEC, so both IPv4 and IPv6 entries come back.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  std::optional<std::string> address;
  for (addrinfo* entry = found; entry && !address; entry = entry->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    if (entry->ai_family == AF_INET &&
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr, text, sizeof text))
      address = text;
    else if (entry->ai_family == AF_INET6 &&
             inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr, text, sizeof text))
      address = text;
  }
  // The address was copied into a string, so nothing points into the list any more.
  freeaddrinfo(found);
  return address;
}

// The background timer on the service's steady clock.
class SteadyBackgroundTimer final : public BackgroundTimer {
public:
  explicit SteadyBackgroundTimer(zarn::io::NetService& service) : timer_(service) {}
  void Start(std::chrono::milliseconds after, std::function<void()> fire) override {
    timer_.Start(after, std::move(fire));
  }
  void Cancel() override { timer_.Cancel(); }

private:
  zarn::io::SteadyTimer timer_;
};

}  // namespace

// Held by shared_ptr so that the timer's callback, the owner callbacks and the queued main-thread
// action can each keep a weak reference and skip their work on Impl once it is gone.
struct PomeloClient::Impl : std::enable_shared_from_this<PomeloClient::Impl> {
  Impl(zarn::io::NetService& service, PomeloSettings settings, std::shared_ptr<BattleRoomSeam> battleRoom)
      : service(service), settings(std::move(settings)), battleRoom(std::move(battleRoom)) {}

  // Held by reference, so the service must outlive Impl.
  zarn::io::NetService& service;
  const PomeloSettings settings;
  const std::shared_ptr<BattleRoomSeam> battleRoom;

  std::atomic<bool> disposed{false};
  // Starts at 1 because Send takes id 0 to mean a notify.
  std::atomic<std::uint32_t> reqId{1};
  // Raised by each new attempt and by Dispose. Owner callbacks compare it with the number they
  // captured: the first attempt holds 1, a second initClient makes this 2, and the first attempt's
  // end then no longer reaches Disconnect.
  std::atomic<std::uint64_t> generation{0};

  // The current attempt; guarded by lock.
  mutable std::mutex lock;
  std::shared_ptr<EventManager> eventManager;
  std::shared_ptr<pomelo::PomeloProtocol> protocol;
  std::shared_ptr<Transporter> transporter;
  std::atomic<bool> disconnecting{false};  // of the current attempt

  std::unique_ptr<BackgroundTimer> _disConnectTimer;  // main thread only
  bool busHandlersOn = false;                         // main thread only

  struct Attempt {
    std::shared_ptr<EventManager> events;
    std::shared_ptr<pomelo::PomeloProtocol> protocol;
  };
  // Reads both pointers under one lock, so a caller cannot pair the callbacks of one attempt with
  // the protocol of another, and its copies stay alive when Init or Dispose swaps them out.
  Attempt Current() const {
    std::lock_guard guard(lock);
    return {eventManager, protocol};
  }

  // ---- The event bus (main thread) ----
  void OnEnterBackground(const std::any*, ZarnNotification::ZarnEventArgs*) {
    if (disposed) return;
    if (!_disConnectTimer)
      _disConnectTimer = settings.backgroundTimer ? settings.backgroundTimer(service)
                                                  : std::make_unique<SteadyBackgroundTimer>(service);
    if (!_disConnectTimer) return;
    // The reference is weak because Impl owns the timer; a strong one in the timer's callback
    // would keep both alive in a cycle.
    _disConnectTimer->Start(settings.backgroundDisconnect, [weak = weak_from_this()] {
      // On the timer's thread (the transport's executor by default).
      if (auto self = weak.lock()) {
        Log::Message("game server connection dropped after {} ms in the background", self->settings.backgroundDisconnect.count());
        self->Disconnect();
      }
    });
  }
  void OnEnterForeground(const std::any*, ZarnNotification::ZarnEventArgs*) {
    if (_disConnectTimer) _disConnectTimer->Cancel();
  }
  // Needs shared_from_this, which works only once a shared_ptr owns Impl. PomeloClient's
  // constructor therefore calls this after make_shared, not Impl's own constructor.
  void AddBusHandlers() {
    auto self = shared_from_this();
    auto& bus = NotificationCenter::GetInstance();
    bus.AddEventHandler(Events::GAME_ENTER_BACKGROUND, EventHandler::Bind<&Impl::OnEnterBackground>(self));
    bus.AddEventHandler(Events::GAME_ENTER_FOREGROUND, EventHandler::Bind<&Impl::OnEnterForeground>(self));
    busHandlersOn = true;
  }
  void RemoveBusHandlers() {
    // Both the action queued by Disconnect and the client's destructor come here; whichever is
    // second finds the flag down and leaves.
    if (!busHandlersOn) return;
    busHandlersOn = false;
    auto self = shared_from_this();
    auto& bus = NotificationCenter::GetInstance();
    // These bindings are built anew from the same methods and object as in AddBusHandlers, so the
    // two lists must be kept matching.
    bus.RemoveEventHandler(Events::GAME_ENTER_BACKGROUND, EventHandler::Bind<&Impl::OnEnterBackground>(self));
    bus.RemoveEventHandler(Events::GAME_ENTER_FOREGROUND, EventHandler::Bind<&Impl::OnEnterForeground>(self));
    // With the foreground handler gone, a countdown already running would otherwise go on to fire.
    if (_disConnectTimer) _disConnectTimer->Cancel();
  }

  // ---- Attempts ----
  void Init(const std::string& host, int port) {
    if (disposed) {
      Log::Error("initClient on a disposed game-server client");
      return;
    }
    auto events = std::make_shared<EventManager>();
    auto transport = std::make_shared<Transporter>();
    const std::uint64_t mine = ++generation;
    std::weak_ptr<Impl> weak = weak_from_this();
    // The first callback ends the client when this attempt ends, the second tells whether the
    // attempt still counts. Both hold Impl weakly, since Impl owns the protocol that receives
    // them.
    pomelo::PomeloProtocol::Owner owner{
        [weak, mine] {
          if (auto self = weak.lock(); self && self->generation == mine) self->Disconnect(true);
        },
        [weak, mine] {
          auto self = weak.lock();
          return self && !self->disposed && self->generation == mine;
        }};
    // The look-up can block the calling thread, so it is done before the lock is taken.
    auto address = ResolveHost(host);
    std::shared_ptr<pomelo::PomeloProtocol> fresh;
    // The cast to 16 bits would turn port 70000 into 4464. A port outside 1 to 65535 leaves fresh
    // empty instead and ends in ERROR, as a failed look-up does.
    if (address && port > 0 && port <= 0xFFFF)
      fresh = std::make_shared<pomelo::PomeloProtocol>(service, settings, *address, static_cast<std::uint16_t>(port),
                                                       transport, events, std::move(owner));
    Attempt old;
    {
      std::lock_guard guard(lock);
      old = {std::move(eventManager), std::move(protocol)};
      eventManager = events;
      protocol = fresh;
      transporter = transport;
      disconnecting = false;
    }
    // Done after the lock is released, because dropping callbacks also destroys what they
    // captured, and a destructor that called GetTransporter would wait on the same mutex.
    Retire(old);
    if (fresh) {
      transport->SetState(NetWorkState::CONNECTING);
    } else {
      Log::Error("game server {}:{} cannot be resolved", host, port);
      transport->SetState(NetWorkState::ERROR);
    }
  }

  // Disposes of an attempt whatever its state.
  void Retire(const Attempt& attempt) {
    if (attempt.events) attempt.events->Dispose();
    // Close is posted so that it runs on the service's executor like the protocol's other work.
    // The captured pointer keeps the protocol alive until then, though Impl has let go of it.
    if (attempt.protocol) service.Post([protocol = attempt.protocol] { protocol->Close(NetWorkState::DISCONNECTED); });
  }

  void Connect(Json user, JsonCallback handshakeDone) {
    auto attempt = Current();
    if (disposed || !attempt.protocol) {
      Log::Error("connect without a usable attempt: call initClient first");
      // The null reply is posted, not called here, so the caller gets it through the service and
      // not from inside its own connect call.
      if (handshakeDone) service.Post([done = std::move(handshakeDone)] { done(nullptr); });
      return;
    }
    service.Post([protocol = attempt.protocol, user = std::move(user), done = std::move(handshakeDone)]() mutable {
      protocol->Connect(std::move(user), std::move(done));
    });
  }

  void Send(std::uint32_t id, const std::string& route, const Json& body, BodyCallback onReply) {
    auto attempt = Current();
    if (disposed || !attempt.protocol) {
      Log::Error("game server {} not sent: the client is not connected", route);
      return;
    }
    // Filed before the post, because the executor may run the send at once on another thread and
    // the reply needs its callback in place. A notify has id 0 and files nothing.
    if (id) attempt.events->AddCallBack(id, route, std::move(onReply));
    service.Post([protocol = attempt.protocol, id, route, body] { protocol->Send(id, route, body); });
  }

  // Acts on a connected client only; an end from the far side comes once the
  // attempt's state already reads DISCONNECTED.
  void Disconnect(bool farSide = false) {
    std::shared_ptr<Transporter> transport;
    {
      std::lock_guard guard(lock);
      transport = transporter;
    }
    if (disposed || !transport || (!farSide && transport->netWorkState() != NetWorkState::CONNECTED)) return;
    // The background timer and a caller of disconnect may both pass the state check; only the
    // first to set the flag goes on, so the script event is posted once for the attempt.
    if (disconnecting.exchange(true)) return;
    // The bus, the battle room and the scripts belong to the main thread.
    ZarnDaemon::DoOnMainThread::EnqueueToMainThread([weak = weak_from_this(), battleRoom = battleRoom] {
      if (auto self = weak.lock()) self->RemoveBusHandlers();
      if (battleRoom) battleRoom->DisConnect();
      ZarnNotification::ScriptArgs none;
      NotificationCenter::GetInstance().PostNotificationToLUA(Events::LUA_EVENT_SOCKET_DISCONNECTED, &none);
    });
    Dispose();
  }

  void Dispose() {
    if (disposed.exchange(true)) return;
    Attempt old;
    {
      std::lock_guard guard(lock);
      // The transporter is left in place, so GetTransporter still gives the last attempt's state
      // after disposal.
      old = {std::move(eventManager), std::move(protocol)};
    }
    // Raised before the attempt is retired, so an end reported while it closes finds its number
    // out of date and is ignored.
    ++generation;
    Retire(old);
  }
};

PomeloClient::PomeloClient(zarn::io::NetService& service, PomeloSettings settings, std::shared_ptr<BattleRoomSeam> battleRoom)
    : impl_(std::make_shared<Impl>(service, std::move(settings), std::move(battleRoom))) {
  impl_->AddBusHandlers();
}

PomeloClient::~PomeloClient() {
  impl_->Dispose();
  impl_->RemoveBusHandlers();
}

void PomeloClient::initClient(const std::string& host, int port, const std::function<void()>& done) {
  impl_->Init(host, port);
  if (done) done();
}

void PomeloClient::connect() { impl_->Connect(Json::object(), nullptr); }
void PomeloClient::connect(const Json& user) { impl_->Connect(user, nullptr); }
void PomeloClient::connect(JsonCallback handshakeDone) { impl_->Connect(Json::object(), std::move(handshakeDone)); }
void PomeloClient::connect(const Json& user, JsonCallback handshakeDone) { impl_->Connect(user, std::move(handshakeDone)); }

void PomeloClient::request(const std::string& route, const Json& msg, BodyCallback onReply) {
  // The post-increment gives the first request id 1, after which NextRequestId reads 2. The id is
  // used up even when Send turns the request away.
  impl_->Send(impl_->reqId++, route, msg, std::move(onReply));
}
void PomeloClient::request(const std::string& route, BodyCallback onReply) {
  request(route, Json::object(), std::move(onReply));
}
void PomeloClient::notify(const std::string& route, const Json& msg) { impl_->Send(0, route, msg, nullptr); }

void PomeloClient::on(const std::string& route, BodyCallback handler) {
  // Handlers belong to the current attempt: before the first initClient this does nothing, and
  // after another initClient they must be added again.
  if (auto events = impl_->Current().events) events->AddOnEvent(route, std::move(handler));
}
void PomeloClient::onCommon(BodyCallback handler) {
  if (auto events = impl_->Current().events) events->SetCommonHandler(std::move(handler));
}

void PomeloClient::disconnect() { impl_->Disconnect(); }
void PomeloClient::Dispose() { impl_->Dispose(); }

std::shared_ptr<Transporter> PomeloClient::GetTransporter() const {
  std::lock_guard guard(impl_->lock);
  return impl_->transporter;
}
bool PomeloClient::IsDisposed() const noexcept { return impl_->disposed; }
std::uint32_t PomeloClient::NextRequestId() const noexcept { return impl_->reqId; }

}  // namespace ZarnGamePlay
