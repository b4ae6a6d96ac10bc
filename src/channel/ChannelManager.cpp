/*
 * Passes the game's channel calls to the handlers in the static hooks, so callers need not know
 * the adaptor behind them. Init builds the bridge object and the adaptor, which adds its handlers;
 * a forwarder whose hook is empty does nothing and drops the callback it was given. Custom events
 * travel both ways: numbers from scripts are checked and sent to a hook, and
 * SendChannelCustomEventToLua posts a number to the scripts.
 */
#include "channel/ChannelManager.h"

#include "channel/ChannelKorea.h"
#include "channel/TRONDALE.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"

#include <memory>
#include <mutex>
#include <utility>

namespace PellumarChannel {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// Guards creating and freeing the instance, not the manager's fields.
std::mutex& Locker() {
  static std::mutex locker;
  return locker;
}

std::unique_ptr<ChannelManager>& Instance() {
  static std::unique_ptr<ChannelManager> instance;
  return instance;
}

}  // namespace

ChannelManager& ChannelManager::GetInstance() {
  std::lock_guard lock(Locker());
  auto& instance = Instance();
  if (!instance) instance.reset(new ChannelManager());
  return *instance;
}

void ChannelManager::Init(std::function<void()> callBack) {
  if (!isInit_) {
    // isInit_ stays false here, so a later Init can still do the set-up once an engine runs; this
    // call's callback runs anyway.
    if (!zarn::engine::Engine::Current()) {
      Log::Error("channel: no engine runs, so the channel bridge cannot be set up");
    } else {
      // Set before the adaptor runs the callback, so an Init called from inside it only runs its
      // own callback and builds no second bridge object.
      isInit_ = true;
      ChannelLoninMode = SDKLoginMode::SDK_KR;
      SceneObject& object = SceneObject::Create(kBridgeObjectName);
      SceneObject::DontDestroyOnLoad(object);
      // Added before the adaptor, whose Init looks the bridge up through TRONDALE::Instance.
      object.AddComponent<TRONDALE>();
      if (auto* adaptor = object.AddComponent<ChannelKorea>()) {
        // The adaptor runs the callback once it is set up: the first call
        // runs it once, like every later one.
        adaptor->Init(std::move(callBack));
        return;
      }
      Log::Error("channel: the channel adaptor could not be added to \"{}\"", kBridgeObjectName);
    }
  }
  if (callBack) callBack();
}

void ChannelManager::StartLogin(LoginCallback callBack, bool isGuest) { OnChannelSDKLogin.Invoke(std::move(callBack), isGuest); }
void ChannelManager::SwitchAccount(LoginCallback callBack) { OnChannelSDKSwitchAccount.Invoke(std::move(callBack)); }
void ChannelManager::Logout() { OnChannelSDKLogout.Invoke(); }
void ChannelManager::AnalyticsLoginInfo(std::function<void()> callBack) { OnAnalyticsLoginInfo.Invoke(std::move(callBack)); }
void ChannelManager::ToggleFloatingMenu(bool toggleOn) { OnToggleFloatingMenu.Invoke(toggleOn); }
void ChannelManager::OpenFacebookApp() { OnOpenFBApp.Invoke(); }

void ChannelManager::HandleCustomEventFromLua(int code) {
  const auto event = CustomEventCodeOf(code);
  if (!event) {
    Log::Error("channel: {} is no custom event code; not reported", code);
    return;
  }
  OnSendCustomEvent.Invoke(*event);
}

void ChannelManager::EnterSDKFunctionById(int functionId) { OnEnterSDKFunction.Invoke(functionId); }

void ChannelManager::AskAppRating() {
  if (IsAskRatingToggleOn) OnAskRating.Invoke();
}

void ChannelManager::SendChannelCustomEventToLua(int code) {
  ZarnNotification::ScriptArgs args;
  args.elements.emplace_back(zarn::io::Json(code));
  ZarnNotification::NotificationCenter::GetInstance().PostNotificationToLUA(
      ZarnNotification::Events::LUA_CHANNEL_CUSTOM_EVENT, &args);
}

// Ends references got from GetInstance; the next call makes a new manager. The hooks are static
// and survive the instance, so they are cleared too, or the next Init would add its handlers
// beside the old ones.
void ChannelManager::Reset() {
  {
    std::lock_guard lock(Locker());
    Instance().reset();
  }
  OnChannelSDKLogin.Clear();
  OnChannelSDKSwitchAccount.Clear();
  OnChannelSDKLogout.Clear();
  OnAnalyticsLoginInfo.Clear();
  OnToggleFloatingMenu.Clear();
  OnOpenFBApp.Clear();
  OnSendCustomEvent.Clear();
  OnEnterSDKFunction.Clear();
  OnAskRating.Clear();
  if (zarn::engine::Engine::Current()) SceneObject::Destroy(SceneObject::Find(kBridgeObjectName));
}

}  // namespace PellumarChannel
