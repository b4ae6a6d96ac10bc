#pragma once
// What lower floors need of the game-server connection, answered by the live
// connection once there is one: the timed actions ask whether the player is in
// the game and when the energy last changed; the asset loader reports asset
// paths that no bundle holds. Without a connection the answers are "not in the
// game" and nothing is sent.
#include "shell/MissingAssetReporter.h"
#include "shell/ServerConnectionSeam.h"

namespace ZarnDaemon {

class LiveServerConnection final : public ZarnGamePlay::ServerConnectionSeam {
public:
  [[nodiscard]] bool IsInGame() const override;
  [[nodiscard]] std::int64_t EnergyCTS() const override;
};

class ConnectionMissingAssetReporter final : public AssetBundleManagement::MissingAssetReporter {
public:
  void Notify(const std::string& route, nlohmann::json body) override;
  [[nodiscard]] std::string BuildVersion() const override;
};

}  // namespace ZarnDaemon
