#pragma once
// The settings of the game-server client. The defaults are the game's; tests
// shorten the waits.
#include <chrono>
#include <cstddef>
#include <string>

namespace ZarnGamePlay {

struct PomeloSettings {
  // "sys" "type" of the handshake: the client type the game server accepts
  // from socket clients.
  std::string clientType = "unity-socket";
  // How long a TCP connect may take before the attempt fails.
  std::chrono::milliseconds connectTimeout{8000};
  // How long a connected server may take to answer the handshake.
  std::chrono::milliseconds handshakeTimeout{8000};
  // How long the application may stay in the background before the
  // connection is dropped.
  std::chrono::milliseconds backgroundDisconnect{30000};
  // A package that declares a longer body is refused and the connection closed.
  std::size_t maxPackageBody = std::size_t{16} << 20;
};

}  // namespace ZarnGamePlay
