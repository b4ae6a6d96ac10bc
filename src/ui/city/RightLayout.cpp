/*
 * Keeps the bar's signal sprite and battery bar current and tells the scripts when its IGB entry
 * begins and ends. Deserialize stores paths, OnCreated turns them into handles, and the first
 * frame fills both displays before OnFrame takes over with two timers. The scripts get the init
 * event at each activation and the unload event at logout and at destruction, both carrying IGBId.
 */
#include "ui/city/RightLayout.h"

#include "channel/DeviceStatusMonitor.h"
#include "platform/device/DeviceInfo.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/ObjectArray.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "ui/UIManager.h"

#include <nlohmann/json.hpp>

namespace ZarnGameUI {

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ScriptArgs;

ZARN_COMPONENT(RightLayout);

// Each limit belongs to the weaker class: 59 gives wifi1, 60 and 149 give wifi2, 150 gives wifi3.
// A negative ping is sorted out first, or it would pass as the fastest.
const char* RightLayout::SignalSpriteFor(int pingMilliseconds) noexcept {
  if (pingMilliseconds < 0 || pingMilliseconds >= kFairPingBelow) return WIFI_3;
  return pingMilliseconds < kGoodPingBelow ? WIFI_1 : WIFI_2;
}

float RightLayout::BatteryBarValue(float level) noexcept {
  if (level < 0.0f) return 1.0f;
  return level > 1.0f ? 1.0f : level;
}

void RightLayout::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "RightLayout");
  f.Read("NetworkSignal", signalPath_);
  f.Read("Electric", electricPath_);
  f.Read("RedPoint", redPointPath_);
  f.Read("IGBId", IGBId);
}

// A path that is empty or finds nothing leaves its handle empty, and the refresh methods then do
// nothing.
void RightLayout::OnCreated() {
  zarn::engine::SceneObject& self = Object();
  if (zarn::engine::SceneObject* signal = signalPath_.empty() ? nullptr : zarn::ui::ResolvePath(self, signalPath_))
    NetworkSignal = signal->GetComponent<zarn::ui::UISprite>();
  if (zarn::engine::SceneObject* electric = electricPath_.empty() ? nullptr : zarn::ui::ResolvePath(self, electricPath_))
    Electric = electric->GetComponent<zarn::ui::UIProgressBar>();
  if (zarn::engine::SceneObject* red = redPointPath_.empty() ? nullptr : zarn::ui::ResolvePath(self, redPointPath_))
    RedPoint = ZarnRender::TransformRef(&red->GetTransform());
}

void RightLayout::OnActivated() {
  ScriptArgs args;
  args.elements.emplace_back(std::in_place_index<0>, zarn::io::Json(IGBId));
  // Without a red point the scripts still get a second argument, one that wraps a null object.
  args.elements.emplace_back(std::in_place_index<1>, std::any(zarn::script::Any(RedPoint ? &RedPoint->Object() : nullptr)));
  NotificationCenter& bus = NotificationCenter::GetInstance();
  bus.PostNotificationToLUA(Events::LUA_EVENT_IGB_INIT, &args);
  // Activation can happen many times, but the handler stays registered until OnDestroyed, so the
  // flag prevents a second registration.
  if (listening_) return;
  bus.AddEventHandler(Events::LOG_OUT_GAME, EventHandler::Bind<&RightLayout::OnLogOutGame>(this));
  listening_ = true;
}

void RightLayout::OnFirstFrame() {
  RefreshNetworkSignal();
  RefreshElectric();
}

void RightLayout::OnFrame() {
  const float dt = zarn::engine::Time::DeltaTime();
  // The timers start at 1, so the first timed refreshes come about 4 and 59 seconds after the
  // start. The test precedes the addition: with frames of 0.5 seconds the timer reaches 5 in the
  // eighth frame and the ninth refreshes. Time beyond the limit is dropped, not carried over.
  if (_wifiTimer >= _wifiRefreshTime) {
    RefreshNetworkSignal();
    _wifiTimer = 0.0f;
  }
  _wifiTimer += dt;
  if (_electricTimer >= _electricRefreshTime) {
    RefreshElectric();
    _electricTimer = 0.0f;
  }
  _electricTimer += dt;
}

void RightLayout::OnDestroyed() {
  // Posted even when no handler was registered, and again if a logout has already posted it for
  // the same id.
  UnloadIGB();
  if (!listening_) return;
  NotificationCenter::GetInstance().RemoveEventHandler(Events::LOG_OUT_GAME, EventHandler::Bind<&RightLayout::OnLogOutGame>(this));
  listening_ = false;
}

void RightLayout::OnLogOutGame(const std::any*, ZarnNotification::ZarnEventArgs*) { UnloadIGB(); }

void RightLayout::UnloadIGB() const {
  ScriptArgs args;
  args.elements.emplace_back(std::in_place_index<0>, zarn::io::Json(IGBId));
  NotificationCenter::GetInstance().PostNotificationToLUA(Events::LUA_EVENT_IGB_UNLOAD, &args);
}

void RightLayout::RefreshNetworkSignal() {
  zarn::ui::UISprite* signal = NetworkSignal.Get();
  if (!signal) return;
  const auto* monitor = ZarnAux::DeviceStatusMonitor::Instance();
  // Without a monitor the ping counts as failed, and −1 gives wifi3.
  signal->spriteName = SignalSpriteFor(monitor ? monitor->PingValue : -1);
}

void RightLayout::RefreshElectric() {
  if (zarn::ui::UIProgressBar* bar = Electric.Get()) bar->SetValue(BatteryBarValue(zarn::device::DeviceInfo::Facts().batteryLevel));
}

void RightLayout::OnChat() {
  UIManager::ShowTipPanel(kChatPanel, {PanelParam(std::int64_t{1}), PanelParam(std::int64_t{2})});
}

void RightLayout::OnMain() {
  // The close request goes out before the event, so whatever the scripts open in answer comes
  // after it.
  UIManager::CloseUIPanel(true, false);
  const ScriptArgs none;
  NotificationCenter::GetInstance().PostNotificationToLUA(Events::LUA_EVENT_ONCLICK_HERDER_MAIN, &none);
}

}  // namespace ZarnGameUI
