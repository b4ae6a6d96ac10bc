#pragma once
// What the network start-up and the game-server session ask of the parts above
// this module: the scene flow (which scene is shown, loading "MainScene"), the
// battle type, the scripts, the update panels and the channel bridge. The
// start-up library installs an implementation (NetWorkConnection::SetHost);
// until then this base does what a client without those parts would: it
// reports "LoginScene", loads no scene but reports it loaded, and logs the
// panels (the connection's own default also reports, once, that the seam is
// not connected). The steps that only later parts can take (the music, the
// material presets, the battle's return to the foreground, the panels of a
// sign-out) log once, the first time they are asked for, that nothing took
// them. Every call comes on the main thread.
#include "platform/io/Json.h"

#include <functional>
#include <set>
#include <string>

namespace ZarnGamePlay {

class NetWorkHost {
public:
  virtual ~NetWorkHost() = default;

  // The scene being shown (the scene flow's current scene).
  [[nodiscard]] virtual std::string CurrentScene() { return "LoginScene"; }
  // Closes every panel, loads "MainScene", makes it the current scene and
  // then calls loaded.
  virtual void LoadMainScene(std::function<void()> loaded) { loaded(); }
  // Changes scene to "LoginScene" after a sign-out outside it.
  virtual void LoadLoginScene() {}
  // The battle type in progress (0 none, 1 PVE, 2 MPVE, 3 PVP, 4 RPVP, 5 PLOT).
  [[nodiscard]] virtual int CurrentBattleType() { return 0; }
  // The device's unique identifier.
  [[nodiscard]] virtual std::string DeviceUniqueIdentifier() { return "headless-device"; }
  // The resource version of the installed assets.
  [[nodiscard]] virtual int ResourceVersion() { return 0; }
  // Whether the device has network reachability.
  [[nodiscard]] virtual bool IsReachable() { return true; }

  // The scripts: whether they have started, and calls by name.
  [[nodiscard]] virtual bool IsLuaStartupSuccess() { return false; }
  virtual void CallScript(const std::string& function) {}
  [[nodiscard]] virtual bool CallScriptBool(const std::string& function) { return false; }

  // The update panels of the hot update.
  virtual void ShowCheckUpdatePanel() {}
  virtual void CloseCheckUpdatePanel() {}
  // The update-check panel was destroyed with the other panels (the region
  // choice clears them): forget it without closing it.
  virtual void ForgetCheckUpdatePanel() {}
  virtual void ShowUpdatePanel(const std::string& addonList, const std::string& assetsList,
                               const std::string& patchUrl, const std::string& localeVer,
                               const zarn::io::Json& configures, const zarn::io::Json& configureSizes) {}
  virtual void ShowVersionCheckPanel(const std::string& updateText, const std::string& updatePicLink,
                                     const std::string& clientUrl) {}
  // The repair button of the start-up object.
  virtual void ConfigFixClientButton(bool canFixClient) {}

  // Battle flow: the room the player is still in after entering, the hero
  // battle attributes of a reply.
  virtual void CheckLastBattleState(int roomId, bool isRelogin) {}
  virtual void SetHeroBattleAttributes(const zarn::io::Json& value) {}
  // Channel bridge: a custom event for the scripts, the SDK test flag, the
  // user id for the crash reports.
  virtual void SendChannelCustomEvent(int customEventCode) {}
  virtual void SetIsSDKTest(bool isSDKTest) {}
  virtual void SetCrashReportUser(int uid) {}

  // The background music of the current context, and stopping it.
  virtual void PlayBgMusic() { Unfilled("PlayBgMusic"); }
  virtual void StopBgMusic() { Unfilled("StopBgMusic"); }
  // Loads the character material presets (once; later calls do nothing).
  virtual void LoadMaterialPresets() { Unfilled("LoadMaterialPresets"); }
  // A server-run battle catches up after the application came back.
  virtual void ResumeBattleEnterForeground() { Unfilled("ResumeBattleEnterForeground"); }
  // Closes or hides every panel (a sign-out in "LoginScene").
  virtual void ClearCameraUI() { Unfilled("ClearCameraUI"); }

protected:
  // Logs, the first time only, that nothing above took the step.
  void Unfilled(const char* step);

private:
  std::set<std::string> unfilled_;
};

}  // namespace ZarnGamePlay
