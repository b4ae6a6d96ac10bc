#pragma once
// The pending loads of bundles, bundle assets and built-in resources. Each is
// done a fixed number of frames after it was asked for (EngineConfig::
// asyncAssetFrames), in the engine's asset step, which runs before the frame's
// routines resume; requests due in one frame finish in the order they were
// made. The result is set before the request reports done; a failed load is
// done with a null result (and an error in the log).
#include "platform/engine/AsyncRequest.h"

#include <memory>

namespace zarn::engine {

class Asset;
class AssetBundle;

class AssetBundleCreateRequest final : public AsyncRequest {
public:
  [[nodiscard]] const std::shared_ptr<AssetBundle>& Bundle() const noexcept { return bundle_; }
  void SetBundle(std::shared_ptr<AssetBundle> bundle) noexcept { bundle_ = std::move(bundle); }

private:
  std::shared_ptr<AssetBundle> bundle_;
};

// A bundle asset or a built-in resource.
class AssetRequest final : public AsyncRequest {
public:
  [[nodiscard]] const std::shared_ptr<Asset>& GetAsset() const noexcept { return asset_; }
  void SetAsset(std::shared_ptr<Asset> asset) noexcept { asset_ = std::move(asset); }

private:
  std::shared_ptr<Asset> asset_;
};

}  // namespace zarn::engine
