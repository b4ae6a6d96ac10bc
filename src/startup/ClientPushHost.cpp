/*
 * Answers the push handlers' questions about the running client and passes their script calls on
 * to Lua. From construction to destruction an instance keeps a handler on CLOSE_LOADING_PANEL,
 * which has the listener release its held pushes. The scene and battle managers are looked up anew
 * on each call, so either may be absent.
 */
#include "startup/ClientPushHost.h"

#include "battle/flow/BattleManager.h"
#include "net/push/NetWorkEventsListener.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/script/ScriptJson.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"
#include "shell/ScriptEventSink.h"
#include "ui/HostBindLua.h"

#include <string>

namespace ZarnDaemon {

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

// Sums the pushes over all routes, since one route can hold several: routes holding 2 and 3 give
// 5.
std::size_t HeldCount() {
  std::size_t held = 0;
  for (const auto& [route, pushes] : ZarnGamePlay::NetWorkEventsListener::DelayExcuteListeners()) held += pushes.Size();
  return held;
}

// A scene load has completed: the held pushes go unless a battle waits.
void OnCloseLoadingPanel(const std::any*, ZarnNotification::ZarnEventArgs*) {
  const std::size_t held = HeldCount();
  ZarnGamePlay::NetWorkEventsListener::OnSceneLoadCompleted();
  const std::size_t left = HeldCount();
  // The counts are unsigned, so the subtraction runs only when fewer are left than before. With 5
  // held and 2 left it traces 3; with nothing released it stays silent.
  if (held > left) SceneFlowSeams::TraceStep("push: " + std::to_string(held - left) + " held released after the scene load");
}

}  // namespace

ClientPushHost::ClientPushHost() {
  NotificationCenter::GetInstance().AddEventHandler(Events::CLOSE_LOADING_PANEL, EventHandler::Bind<&OnCloseLoadingPanel>());
}

ClientPushHost::~ClientPushHost() {
  // Binds the same function as the constructor, so that the removal names the handler added there.
  NotificationCenter::GetInstance().RemoveEventHandler(Events::CLOSE_LOADING_PANEL, EventHandler::Bind<&OnCloseLoadingPanel>());
}

float ClientPushHost::SceneLoadProgress() {
  const auto* scenes = AsyncLoadSceneManager::Instance.Get();
  return scenes ? scenes->CurrentProgress : 0.0F;
}

void ClientPushHost::ResetTeamInfo() {
  if (auto* battle = ZarnGamePlay::BattleManager::Instance.Get()) battle->ResetTeamInfo();
}

void ClientPushHost::CallScript(const std::string& function, const ZarnNotification::ScriptArgs* args) {
  auto& host = ZarnGameUI::HostBindLua::GetInstance();
  // Any other function, or a callback without arguments, is called by its name alone, and
  // arguments given with it are dropped.
  if (function != ZarnGamePlay::NetWorkEventsListener::kLuaCallback || !args) {
    host.CallByName(function);
    return;
  }
  // The route's name and the message, as the push handler made them.
  const auto* route = args->elements.size() == 2 ? std::get_if<zarn::io::Json>(&args->elements[0]) : nullptr;
  const auto* message = route ? std::get_if<zarn::io::Json>(&args->elements[1]) : nullptr;
  // A non-null message implies a non-null route, so the route can be dereferenced here.
  if (!message || !route->is_string()) {
    zarn::engine::Log::Error("push: {} takes a route name and a message", function);
    return;
  }
  host.Call(ZarnGameUI::LuaSlot::ExcutePomeloListenerCallbackFunc, route->get<std::string>(), *message);
}

}  // namespace ZarnDaemon
