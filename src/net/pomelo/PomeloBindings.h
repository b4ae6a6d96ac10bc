#pragma once
// The game-server client for the scripts: ZarnGamePlay.PomeloClient (made
// with New by the given factory, which the start-up points at its network
// service and settings), its transport ZarnGamePlay.Transporter and the
// enumeration ZarnGamePlay.NetWorkState.
#include <functional>
#include <memory>

struct lua_State;

namespace ZarnGamePlay {

class PomeloClient;
using PomeloClientFactory = std::function<std::shared_ptr<PomeloClient>()>;

void RegisterPomeloBindings(lua_State* L, PomeloClientFactory factory);

}  // namespace ZarnGamePlay
