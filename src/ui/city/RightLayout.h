#pragma once
// The main city's right bar: the chat and main buttons, the network signal
// (from the gateway ping, every 5 s) and the battery level (every 60 s), and
// the registration of its red point with the scripts' IGB events while it
// is active.
//
// Scene fields: "NetworkSignal" (a sprite), "Electric" (a progress bar),
// "RedPoint" (as paths from the bar's object) and "IGBId".
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "render/CameraTypes.h"

#include <any>
#include <string>

namespace zarn::ui {
class UIProgressBar;
class UISprite;
}  // namespace zarn::ui
namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGameUI {

class RightLayout : public zarn::engine::Component {
public:
  static constexpr const char* WIFI_1 = "wifi1";
  static constexpr const char* WIFI_2 = "wifi2";
  static constexpr const char* WIFI_3 = "wifi3";
  static constexpr int kGoodPingBelow = 60;     // milliseconds
  static constexpr int kFairPingBelow = 150;
  static constexpr const char* kChatPanel = "ChatPanel";

  zarn::engine::Handle<zarn::ui::UISprite> NetworkSignal;
  zarn::engine::Handle<zarn::ui::UIProgressBar> Electric;
  ZarnRender::TransformRef RedPoint;
  int IGBId = 0;

  // The sprite for a gateway ping in milliseconds (a failed ping is negative).
  [[nodiscard]] static const char* SignalSpriteFor(int pingMilliseconds) noexcept;
  // The bar's value for a battery level (an unknown level, −1, shows as full).
  [[nodiscard]] static float BatteryBarValue(float level) noexcept;

  void OnChat();
  void OnMain();
  void RefreshNetworkSignal();
  void RefreshElectric();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

private:
  void OnLogOutGame(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void UnloadIGB() const;

  float _wifiRefreshTime = 5.0f;
  float _electricRefreshTime = 60.0f;
  float _wifiTimer = 1.0f;
  float _electricTimer = 1.0f;
  bool listening_ = false;
  std::string signalPath_, electricPath_, redPointPath_;
};

}  // namespace ZarnGameUI
