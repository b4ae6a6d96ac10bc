#pragma once
// The network start-up's host in the running client: the scene flow (the
// current scene, loading "MainScene" and "LoginScene" through the scene
// change), the start-up's background music, the repair button of the start-up
// object, the battle type, the open battle room after entering and the return
// to the foreground of the battle flow, the channel's custom events, SDK test
// flag and crash-report user, the scripts' functions through the Lua host,
// the update panel (which ends by starting the scripts) and the version-check
// panel (which ends the run), and the headless
// sign-in that stands in for the sign-in screen once the update is through: with a developer user through
// the developer route, otherwise, when the channel sign-in is on, through the
// channel (ChannelSignIn.h). What leaves the run nothing to go on with (tables
// that do not load, a client older than the gateway allows, a player none of
// whose heroes could be made) is told to the run's fail hook.
#include "net/connection/NetWorkHost.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "ui/TemplatePanel.h"

#include <functional>
#include <memory>
#include <string>

namespace ZarnDaemon {

class CountedHeroInstances;

class ClientNetWorkHost final : public ZarnGamePlay::NetWorkHost {
public:
  using FailHook = std::function<void(const std::string&)>;
  // heroes: the player data store's hero factory, read once the game is entered.
  ClientNetWorkHost(std::string developerUser, bool channelSignIn, FailHook fail = {},
                    std::shared_ptr<const CountedHeroInstances> heroes = {});
  ~ClientNetWorkHost() override;
  ClientNetWorkHost(const ClientNetWorkHost&) = delete;
  ClientNetWorkHost& operator=(const ClientNetWorkHost&) = delete;

  std::string CurrentScene() override;
  void LoadMainScene(std::function<void()> loaded) override;
  void LoadLoginScene() override;
  int CurrentBattleType() override;
  // The scripts, through the Lua host.
  bool IsLuaStartupSuccess() override;
  void CallScript(const std::string& function) override;
  bool CallScriptBool(const std::string& function) override;
  void SetHeroBattleAttributes(const zarn::io::Json& value) override;
  // The open battle room after entering, and the return to the foreground, go
  // to the battle coordinator.
  void CheckLastBattleState(int roomId, bool isRelogin) override;
  void ResumeBattleEnterForeground() override;
  int ResourceVersion() override;
  void PlayBgMusic() override;
  void StopBgMusic() override;
  // The character material presets' templates (once until they are unloaded).
  void LoadMaterialPresets() override;
  // The panels of a sign-out in "LoginScene", through the panel manager.
  void ClearCameraUI() override;
  // CanFixClient = canFixClient, then the button shown or hidden accordingly.
  void ConfigFixClientButton(bool canFixClient) override;
  void ShowUpdatePanel(const std::string& addonList, const std::string& assetsList, const std::string& patchUrl,
                       const std::string& localeVer, const zarn::io::Json& configures,
                       const zarn::io::Json& configureSizes) override;
  // The checking notice while the start-up request is on its way.
  void ShowCheckUpdatePanel() override;
  void CloseCheckUpdatePanel() override;
  void ForgetCheckUpdatePanel() override;
  void ShowVersionCheckPanel(const std::string& updateText, const std::string& updatePicLink,
                             const std::string& clientUrl) override;
  void SendChannelCustomEvent(int customEventCode) override;
  void SetIsSDKTest(bool isSDKTest) override;
  void SetCrashReportUser(int uid) override;

private:
  void Fail(const std::string& why) const;
  // The headless sign-in, once the update has started the scripts.
  void SignInAfterUpdate();

  std::string developerUser_;
  bool channelSignIn_ = false;
  FailHook fail_;
  std::shared_ptr<const CountedHeroInstances> heroes_;
  std::function<void()> mainSceneLoaded_;
  zarn::engine::SceneLoadedToken token_{};
  zarn::engine::Handle<ZarnGameUI::TemplatePanel> checkUpdatePanel_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // held weakly by the update's callbacks
};

}  // namespace ZarnDaemon
