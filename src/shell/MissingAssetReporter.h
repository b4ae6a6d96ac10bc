#pragma once
// What the asset loader needs of the server connection: the report of an asset
// path that no bundle holds, sent as a notify (no reply) on the given route,
// and the build version that goes into it. The start-up connects the game
// server connection and the build constants here; until then nothing is sent.
#include <nlohmann/json.hpp>

#include <string>

namespace AssetBundleManagement {

class MissingAssetReporter {
public:
  virtual ~MissingAssetReporter() = default;
  virtual void Notify(const std::string& route, nlohmann::json body) = 0;
  [[nodiscard]] virtual std::string BuildVersion() const = 0;
};

}  // namespace AssetBundleManagement
