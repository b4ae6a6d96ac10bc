#pragma once
// The network start-up's host in the running client: the scene flow (the
// current scene, loading "MainScene" and "LoginScene" through the scene
// change), the start-up's background music, the repair button of the start-up
// object, the battle type, the open battle room after entering and the return
// to the foreground of the battle flow, and, with a developer user, the
// headless sign-in that stands in for the update panels and the sign-in
// screen once the start-up is through; the scripts' functions through the Lua
// host.
#include "net/connection/NetWorkHost.h"
#include "platform/engine/SceneManager.h"

#include <functional>
#include <string>

namespace ZarnDaemon {

class ClientNetWorkHost final : public ZarnGamePlay::NetWorkHost {
public:
  explicit ClientNetWorkHost(std::string developerUser);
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
  // The panels of a sign-out in "LoginScene", through the panel manager.
  void ClearCameraUI() override;
  // CanFixClient = canFixClient, then the button shown or hidden accordingly.
  void ConfigFixClientButton(bool canFixClient) override;
  void ShowUpdatePanel(const std::string& addonList, const std::string& assetsList, const std::string& patchUrl,
                       const std::string& localeVer, const zarn::io::Json& configures,
                       const zarn::io::Json& configureSizes) override;
  void ShowVersionCheckPanel(const std::string& updateText, const std::string& updatePicLink,
                             const std::string& clientUrl) override;

private:
  std::string developerUser_;
  std::function<void()> mainSceneLoaded_;
  zarn::engine::SceneLoadedToken token_{};
};

}  // namespace ZarnDaemon
