#pragma once
// One connection attempt of the game-server client: the TCP connection, the
// package reader, the codec the handshake fills, and the handshake, heartbeat
// and silence timers. Everything but construction runs on the NetService's
// executor; the client reaches it through NetService::Post.
#include "net/pomelo/EventManager.h"
#include "net/pomelo/PomeloCodec.h"
#include "net/pomelo/PomeloPackage.h"
#include "net/pomelo/PomeloSettings.h"
#include "net/pomelo/Transporter.h"
#include "platform/io/Json.h"
#include "platform/io/SteadyTimer.h"
#include "platform/io/TcpConnection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZarnGamePlay::pomelo {

class PomeloProtocol : public std::enable_shared_from_this<PomeloProtocol> {
public:
  // What the protocol tells its client: a connected connection ended from the
  // far side or by a time-out (kick, close, silence, a refused package), told
  // once its state reads DISCONNECTED; and whether a callback of this attempt
  // may still be delivered.
  struct Owner {
    std::function<void()> ended;
    std::function<bool()> current;
  };

  PomeloProtocol(zarn::io::NetService& service, const PomeloSettings& settings, std::string address, std::uint16_t port,
                 std::shared_ptr<Transporter> transporter, std::shared_ptr<EventManager> events, Owner owner);

  // Executor only, from here on.
  void Connect(zarn::io::Json user, std::function<void(const zarn::io::Json&)> handshakeDone);
  // id 0 sends a notify.
  void Send(std::uint32_t id, const std::string& route, const zarn::io::Json& body);
  // Ends the attempt with the given final state; the handshake callback, if
  // still waiting, gets null. Later calls do nothing.
  void Close(NetWorkState state);

private:
  void OnConnected(const zarn::io::Status& status);
  void OnBytes(const zarn::io::Bytes& bytes);
  bool OnPackage(const PackageView& package);
  void OnHandshake(zarn::io::ByteView body);
  void OnData(zarn::io::ByteView body);
  void FinishHandshake(const zarn::io::Json& reply);
  void Heartbeat();
  void WatchSilence();
  void Ended(const std::string& why);
  void Write(zarn::io::Bytes bytes);

  zarn::io::NetService& service_;
  const PomeloSettings settings_;
  const std::string address_;
  const std::uint16_t port_;
  const std::shared_ptr<Transporter> transporter_;
  const std::shared_ptr<EventManager> events_;
  const Owner owner_;

  std::unique_ptr<zarn::io::TcpConnection> tcp_;
  PackageReader reader_;
  PomeloCodec codec_;
  zarn::io::SteadyTimer handshakeTimer_;
  zarn::io::SteadyTimer heartbeatTimer_;
  zarn::io::SteadyTimer silenceTimer_;
  std::function<void(const zarn::io::Json&)> handshakeDone_;
  bool handshaken_ = false;
  bool closed_ = false;
  std::chrono::milliseconds heartbeat_{0};
  std::chrono::steady_clock::time_point lastReceived_;
};

}  // namespace ZarnGamePlay::pomelo
