#pragma once
// Stands in for the network start-up without a gateway: takes the login
// scene's hand-over, starts the login scene's music, brings the shipped asset
// mapper into the downloaded bundle folder (the hot update's step),
// initialises the asset loader and, once that is done, loads the tables the
// application ships, starts the scripts, counts the player as signed in and
// asks the scene change for "MainScene". The repair's restart runs the same steps again.
#include "shell/LoginHandOver.h"

#include <functional>
#include <string>

namespace ZarnDaemon {

class OfflineSignIn : public LoginHandOver {
public:
  static constexpr const char* kTargetScene = "MainScene";

  void ShowSwitchNetworkPanel() override;
  void InitGameAgain() override { ShowSwitchNetworkPanel(); }

  [[nodiscard]] bool SignedIn() const noexcept { return signedIn_; }

  // The hot update's step for the shipped bundles: brings the shipped asset
  // mapper into the downloaded bundle folder and initialises the asset loader;
  // done(ok) when it has finished. The network start-up takes it too.
  static void StartAssetLoader(std::function<void(bool)> done);

private:
  bool signedIn_ = false;
};

}  // namespace ZarnDaemon
