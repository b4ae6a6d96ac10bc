#pragma once
// The push routes of the game server. RegisterListener binds every route the
// client knows on the connection's Pomelo client; a route callback runs on the
// receive thread and only queues the handler onto the main thread, so the
// common handler of a push runs before its route handler and pushes are
// handled in arrival order. The handlers write what a push carries into the
// player data store and tell the scripts, the event bus and the server-run
// battle about it.
//
// The two match routes ("onRankMatchEvent", "onChaosMatchEvent") are held
// while a scene change is under way. The first push of a route is held and a
// further one on that route is dropped and logged, so a match result that the
// server repeats during a load ends the battle once. The held pushes are
// released by ExcuteDelayListener (the server-run battle is
// ready) or by OnSceneLoadCompleted when no server-run battle is pending, so a
// push that arrives during a load with no battle behind it is not lost. What
// a new registration (a reconnect) discards is logged.
//
// All members are static; everything but the route callbacks runs on the
// main thread.
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZarnGamePlay {

class PomeloClient;
class PushHost;
class ServerBattleSeam;

class NetWorkEventsListener {
public:
  using HeldList = std::vector<std::pair<std::string, zarn::io::JsonNode>>;

  // The script function called after registering, and the one that receives
  // the pushes of the routes the scripts bound.
  static constexpr const char* kRegisterForLua = "RegisterListenerForLua";
  static constexpr const char* kLuaCallback = "ExcutePomeloListenerCallback";

  NetWorkEventsListener() = delete;

  // The routes bound by RegisterListener, in binding order.
  [[nodiscard]] static const std::vector<std::string>& Routes();

  static void SetHost(std::shared_ptr<PushHost> host);
  static void SetServerBattle(std::shared_ptr<ServerBattleSeam> battle);
  [[nodiscard]] static PushHost& Host();
  [[nodiscard]] static ServerBattleSeam& ServerBattle();

  // Binds every route on the connection's current client (nothing when there
  // is none), or on the given one.
  static void RegisterListener();
  static void RegisterListener(PomeloClient& client);
  static void ExcuteDelayListener();
  // A scene load has completed: releases the held pushes unless a server-run
  // battle is pending (it releases them when it is ready).
  static void OnSceneLoadCompleted();
  // eventName: a JSON array of route names, as text.
  static void RegisteCustomListenerForLua(const std::string& eventName);
  static void RegisteCustomListenerForLua(PomeloClient& client, const std::string& eventName);

  // The held pushes: route -> its held push, routes in the order they were
  // held. As JSON for the scripts: {route: push}.
  [[nodiscard]] static const HeldList& DelayExcuteListeners();
  [[nodiscard]] static zarn::io::Json DelayExcuteListenersJson();
  // Replaces the held pushes: each member is the held push of its route.
  static void SetDelayExcuteListeners(const zarn::io::Json& held);

  // Runs the main-thread action of a push as a route callback queues it (tests
  // and the scripts' own pushes). The handlers store the push's nodes as they
  // are; a value is converted first.
  static void Dispatch(const std::string& route, const zarn::io::JsonNode& message);
  static void Dispatch(const std::string& route, const zarn::io::Json& message);
};

}  // namespace ZarnGamePlay
