#pragma once
// The client end of the game-server connection: one TCP connection speaking
// the Pomelo protocol (handshake and acknowledgement, heartbeats, data and
// kick packages; requests, notifies, responses and pushes with the route
// dictionary and protobuf bodies the handshake negotiates).
//
// Use, as the session does:
//   auto client = std::make_shared<PomeloClient>(service, settings, battleRoom);
//   client->initClient(host, port, [&] {
//     if (client->GetTransporter()->netWorkState() == NetWorkState::CONNECTING)
//       client->connect([](const Json& reply) { /* null: failed */ });
//   });
//   client->request("connector.entryHandler.enter", body, [](const JsonNode& reply) { ... });
//   client->on("onChat", [](const JsonNode& push) { ... });
//
// Replies and pushes come as the player data store's nodes (see
// PomeloCodec), shared with every handler of the same push: read and change
// them on the main thread only.
//
// Threads. The client's work runs on the executor of its NetService; the game
// gives it a service whose executor runs actions at once on the I/O thread,
// so bodies are parsed there and handshake callbacks, replies, pushes and
// state events arrive on that thread (callers queue them to the main thread).
// The public calls may be made from any thread, except construction and
// destruction, which add and remove handlers of the event bus and belong to
// the main thread.
//
// Attempts. Each initClient starts a new attempt with its own transport,
// protocol state and callbacks, and disposes of the previous one whatever its
// state. Callbacks of an older attempt, a late handshake included, are never
// delivered. Destroying the client disposes of its attempt.
//
// Time limits. A TCP connect that has not completed within the connect time-out
// fails (state ERROR); a server that accepts the connection but does not
// answer the handshake within the handshake time-out is given up (state
// TIMEOUT); a handshake reply whose code is not 200 is a failed handshake
// (state ERROR). All three call the handshake callback with null. Once
// connected, a heartbeat goes out every interval the server gave, also while
// other traffic flows (the server counts only heartbeats), and twice the
// interval without a byte from the server ends the connection.
//
// The game's addition: after the background-disconnect time in the background
// ("game_enter_background" without "game_enter_foreground" since) the
// connection is dropped with disconnect(), on the background timer's thread
// (the transport's executor unless the settings give another timer).
#include "net/pomelo/BattleRoomSeam.h"
#include "net/pomelo/NetWorkState.h"
#include "net/pomelo/PomeloSettings.h"
#include "net/pomelo/Transporter.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zarn::io {
class NetService;
}

namespace ZarnGamePlay {

class PomeloClient : public std::enable_shared_from_this<PomeloClient> {
public:
  using JsonCallback = std::function<void(const zarn::io::Json&)>;
  using BodyCallback = std::function<void(const zarn::io::JsonNode&)>;

  // Main thread: adds the background and foreground handlers to the event bus.
  explicit PomeloClient(zarn::io::NetService& service, PomeloSettings settings = {},
                        std::shared_ptr<BattleRoomSeam> battleRoom = nullptr);
  // Main thread: disposes of the attempt and removes the bus handlers.
  ~PomeloClient();
  PomeloClient(const PomeloClient&) = delete;
  PomeloClient& operator=(const PomeloClient&) = delete;

  // Makes a new attempt for host and port and calls done at once on this
  // thread (done may be empty). A dotted IPv4 address is used as it is; any
  // other host is looked up now, and its first IPv4 or IPv6 address is taken.
  // The state is then CONNECTING, or ERROR when the look-up failed.
  void initClient(const std::string& host, int port, const std::function<void()>& done = {});

  // Connects and shakes hands; handshakeDone gets the server's handshake
  // reply once it was acknowledged, or null when the attempt failed.
  void connect();
  void connect(const zarn::io::Json& user);
  void connect(JsonCallback handshakeDone);
  void connect(const zarn::io::Json& user, JsonCallback handshakeDone);

  // Sends a request with the next request id; onReply gets the response body.
  void request(const std::string& route, const zarn::io::Json& msg, BodyCallback onReply);
  void request(const std::string& route, BodyCallback onReply);
  void notify(const std::string& route, const zarn::io::Json& msg);
  void on(const std::string& route, BodyCallback handler);
  void onCommon(BodyCallback handler);

  // Only while the transport is CONNECTED: removes the bus handlers, has the
  // main thread close the battle room and post script event 137, and disposes
  // of the client. In any other state it does nothing.
  void disconnect();
  // Closes the attempt (and with it the transport) and the callbacks; later
  // calls do nothing.
  void Dispose();

  // The transport of the current attempt; null before the first initClient.
  [[nodiscard]] std::shared_ptr<Transporter> GetTransporter() const;
  [[nodiscard]] bool IsDisposed() const noexcept;
  // The id the next request gets.
  [[nodiscard]] std::uint32_t NextRequestId() const noexcept;

  struct Impl;

private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace ZarnGamePlay
