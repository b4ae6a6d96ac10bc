#pragma once
// The state of the game-server transport, as the session and the scripts see it.
namespace ZarnGamePlay {

enum class NetWorkState { CLOSED = 0, CONNECTING = 1, CONNECTED = 2, DISCONNECTED = 3, TIMEOUT = 4, ERROR = 5 };

}  // namespace ZarnGamePlay
