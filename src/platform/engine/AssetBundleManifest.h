#pragma once
// The manifest of a bundle set: the asset "assetbundlemanifest" of the manifest
// bundle, a JSON object {"bundles": {"<name>": ["<direct dependency>", ...]}}.
// GetAllDependencies gives every bundle a bundle depends on, directly or not,
// in the manifest's order: the direct dependencies as listed, each followed by
// its own dependencies that are not yet in the list (depth first). A cycle
// ends where it meets a name already listed; the bundle itself is never listed.
#include "platform/engine/Asset.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {

class AssetBundleManifest final : public Asset {
public:
  // The name under which the manifest is stored in its bundle.
  static constexpr std::string_view kAssetName = "assetbundlemanifest";

  AssetBundleManifest(std::string name, std::map<std::string, std::vector<std::string>, std::less<>> bundles)
      : Asset(std::move(name), AssetKind::Manifest), bundles_(std::move(bundles)) {}
  // Null with `error` set when the text is not a manifest.
  [[nodiscard]] static std::shared_ptr<AssetBundleManifest> Parse(std::string name, std::string_view json,
                                                                  std::string& error);

  [[nodiscard]] std::vector<std::string> GetAllAssetBundles() const;
  [[nodiscard]] std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  [[nodiscard]] std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

private:
  void Collect(std::string_view bundle, std::string_view root, std::vector<std::string>& out) const;
  std::map<std::string, std::vector<std::string>, std::less<>> bundles_;
};

}  // namespace zarn::engine
