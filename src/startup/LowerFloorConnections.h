#pragma once
// What the lower floors take from the modules above them, connected by the
// start-up object: the timed actions ask whether the player is in the game and
// when the energy last changed; the asset loader reports asset paths that no
// bundle holds; the records read dates in the server's zone; the pool finds
// sounds through the audio records; the disk, picture and text helpers reach
// the connection, the player data and the locale texts. Without a connection
// the answers are "not in the game", no locale of its own and nothing sent.
#include "platform/engine/Handle.h"
#include "shell/MissingAssetReporter.h"
#include "shell/ServerConnectionSeam.h"

namespace ZarnGamePlay {
class TimeManager;
}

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

void ConnectLowerFloors(const zarn::engine::Handle<ZarnGamePlay::TimeManager>& clock, bool lowMemoryDevice);
// Restores every connection above to its doing-nothing default.
void DisconnectLowerFloors();

}  // namespace ZarnDaemon
