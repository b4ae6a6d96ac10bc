#pragma once
// The settings of the game-server client. The defaults are the game's; tests
// shorten the waits.
#include "net/pomelo/BackgroundTimer.h"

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
  // connection is dropped, and the timer that measures it (empty: the
  // transport's steady clock).
  std::chrono::milliseconds backgroundDisconnect{30000};
  BackgroundTimerFactory backgroundTimer;
  // A package that declares a longer body is refused and the connection
  // closed at once: a corrupt header then ends the connection instead of
  // leaving the client waiting for megabytes that never come. Well above the
  // largest reply of the game (the enter-game reply, a few hundred KB) and
  // well below the largest length a header can declare (16 MiB - 1).
  std::size_t maxPackageBody = std::size_t{4} << 20;
};

}  // namespace ZarnGamePlay
