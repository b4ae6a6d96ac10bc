#pragma once
// The scripts' surface of the network connection: NetWorkConnection (its
// values, the start-up, the session, the request queue), RequestData and
// GameServerState. A RequestData made by the scripts carries no callback: they
// pass one to Request.
struct lua_State;

void RegisterNetWorkBindings(lua_State* L);
