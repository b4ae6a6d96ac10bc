#pragma once
// The scripts' surface of the network connection: NetWorkConnection (its
// values, the start-up, the session, the request queue), RequestData and
// GameServerState, the server regions (GameServerConfig, ServerInfo), the
// avatar form (UserAvatarFormData), the ping indicator and the route chooser.
// A RequestData made by the scripts carries no callback: they
// pass one to Request.
struct lua_State;

void RegisterNetWorkBindings(lua_State* L);
