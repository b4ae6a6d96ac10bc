#pragma once
// Resources packed inside the application: the files of the resources folder
// (EngineConfig::resourcesFolder), found by their path below it without the
// extension ("UI/loading" finds "UI/loading.png"; the first match in name order
// when several extensions share a path). Their kinds follow Asset.h. Paths
// that could reach outside the folder are refused. Main thread only.
#include "platform/engine/AssetRequests.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {

class Asset;

class Resources {
public:
  // Null when there is no such resource (or it cannot be read, logged).
  [[nodiscard]] static std::shared_ptr<Asset> Load(std::string_view path);
  // Done on a later frame, with a null asset when there is none.
  [[nodiscard]] static std::shared_ptr<AssetRequest> LoadAsync(std::string_view path);

  // Memory housekeeping. Assets here are shared and go with their last user,
  // and there is no collector, so these only record that they were asked:
  // "UnloadUnusedAssets" (release the assets nothing references) and
  // "CollectGarbage" (a full collection that waits for pending finalisers).
  static void UnloadUnusedAssets();
  static void CollectGarbage();
  // What was asked since the engine started, oldest first.
  [[nodiscard]] static const std::vector<std::string>& HousekeepingRequests();
};

}  // namespace zarn::engine
