#pragma once
// The one door through which the game and its scripts reach the publishing
// channel of the build: sign-in, sign-out, account switch, the community
// widget, the store rating and the attribution events. Callers only ever call
// the manager; each call goes to whatever handlers the channel's adaptor
// registered into its hook, and does nothing while there are none.
//
// Init builds the adaptor once, on a persistent scene object "TRONDALE" that
// also carries the publisher bridge, and runs its callback once per call (the
// first call's callback runs when the adaptor is set up). Main thread, but
// for the hooks' registration (see ChannelHook.h); the instance is created
// under a lock.
#include "channel/ChannelEnums.h"
#include "channel/ChannelHook.h"

#include <functional>
#include <string>

namespace PellumarChannel {

class ChannelManager {
public:
  // A sign-in's or account switch's answer: (id_token, state), both empty
  // when the sign-in failed.
  using LoginCallback = std::function<void(const std::string& idToken, const std::string& state)>;

  class ChannelSDKLoginDelegate final : public ChannelHook<LoginCallback, bool> {};
  class ChannelSDKSwitchAccountDelegate final : public ChannelHook<LoginCallback> {};
  class ChannelSDKLogoutDelegate final : public ChannelHook<> {};
  class ChannelSDKAnalyticsLoginInfo final : public ChannelHook<std::function<void()>> {};
  class ChannelSDKToggleFloatingMenu final : public ChannelHook<bool> {};
  class ChannelSDKOpenFBApp final : public ChannelHook<> {};
  class ChannelSDKCustomEvent final : public ChannelHook<CustomEventCode> {};
  class ChannelSDKFunctionEntrance final : public ChannelHook<int> {};
  class ChannelSDKAskRating final : public ChannelHook<> {};

  static inline ChannelSDKLoginDelegate OnChannelSDKLogin;
  static inline ChannelSDKSwitchAccountDelegate OnChannelSDKSwitchAccount;
  static inline ChannelSDKLogoutDelegate OnChannelSDKLogout;
  static inline ChannelSDKAnalyticsLoginInfo OnAnalyticsLoginInfo;
  static inline ChannelSDKToggleFloatingMenu OnToggleFloatingMenu;
  static inline ChannelSDKOpenFBApp OnOpenFBApp;
  static inline ChannelSDKCustomEvent OnSendCustomEvent;
  static inline ChannelSDKFunctionEntrance OnEnterSDKFunction;
  static inline ChannelSDKAskRating OnAskRating;

  static constexpr const char* kBridgeObjectName = "TRONDALE";

  [[nodiscard]] static ChannelManager& GetInstance();

  // Copied from the start-up reply's "isSDKTest" by the connection.
  bool IsSDKTest = false;
  SDKLoginMode ChannelLoninMode = SDKLoginMode::Pellumar;
  // Cleared by the player data store when the server switches the rating off.
  bool IsAskRatingToggleOn = true;
  [[nodiscard]] bool IsInit() const noexcept { return isInit_; }

  void Init(std::function<void()> callBack);

  void StartLogin(LoginCallback callBack, bool isGuest);
  void SwitchAccount(LoginCallback callBack);
  void Logout();
  void AnalyticsLoginInfo(std::function<void()> callBack);
  void ToggleFloatingMenu(bool toggleOn);
  void OpenFacebookApp();
  // A code the scripts decided to report; one that is no CustomEventCode is
  // refused (logged).
  void HandleCustomEventFromLua(int code);
  void EnterSDKFunctionById(int functionId);
  // Only while IsAskRatingToggleOn.
  void AskAppRating();
  // Script event 134 with the code as its one argument: the scripts decide
  // whether to report it (HandleCustomEventFromLua).
  void SendChannelCustomEventToLua(int code);

  // A fresh manager with empty hooks and no bridge object (tests).
  static void Reset();

private:
  ChannelManager() = default;
  bool isInit_ = false;
};

}  // namespace PellumarChannel
