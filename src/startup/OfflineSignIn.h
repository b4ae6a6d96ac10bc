#pragma once
// Stands in for the network start-up without a gateway: takes the login
// scene's hand-over, starts the login scene's music, brings the shipped asset
// mapper into the downloaded bundle folder (the hot update's step),
// initialises the asset loader and, once that is done, loads the tables the
// application ships, starts the scripts, takes the sample player's data that
// the content ships (when it does), counts the player as signed in and
// asks the scene change for "MainScene". The repair's restart runs the same
// steps again. A step that
// fails (a mapper that cannot be copied, tables that cannot be extracted or
// loaded, an asset loader that does not start) is told to the run's fail
// hook, and the player is not signed in.
#include "shell/LoginHandOver.h"

#include <functional>
#include <string>

namespace ZarnDaemon {

class OfflineSignIn : public LoginHandOver {
public:
  using FailHook = std::function<void(const std::string&)>;
  static constexpr const char* kTargetScene = "MainScene";
  // The sample player's data in the content's "Configs" folder.
  static constexpr const char* kPlayerFile = "offline_player.json";

  explicit OfflineSignIn(FailHook fail = {}) : fail_(std::move(fail)) {}

  void ShowSwitchNetworkPanel() override;
  void InitGameAgain() override { ShowSwitchNetworkPanel(); }

  [[nodiscard]] bool SignedIn() const noexcept { return signedIn_; }

  // The hot update's step for the shipped bundles: brings the shipped asset
  // mapper into the downloaded bundle folder and initialises the asset loader;
  // done(ok) when it has finished. A failure is told to fail (when given)
  // first. The network start-up takes it too.
  static void StartAssetLoader(std::function<void(bool)> done, const FailHook& fail = {});

  // The sample player's data for a run without a game server: a JSON object
  // of player data keys, as the enter-game reply has them, each taken into
  // the player data store as a reply's key is (nothing is told to a server),
  // with the player's hero list on the start-up object. False, with the
  // player left as it was, when there is no such file (quietly) or when it
  // holds no JSON object (logged).
  static bool TakePlayerData(const std::string& path);

private:
  void Fail(const std::string& why) const;

  FailHook fail_;
  bool signedIn_ = false;
};

}  // namespace ZarnDaemon
