/*
 * Turns the manifest's JSON into a sorted map from bundle name to direct dependencies, and answers
 * dependency questions from it. Parse() checks every level before building the asset, so a bad
 * manifest gives no partial result.
 */
#include "platform/engine/AssetBundleManifest.h"

#include <algorithm>

namespace zarn::engine {

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string name, std::string_view json,
                                                                std::string& error) {
  auto doc = nlohmann::json::parse(json, nullptr, false);
  // The order matters: a parse failure yields a discarded value instead of throwing, and the key
  // must be known to exist before doc["bundles"] reads it.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_object()) {
    error = "a manifest is a JSON object with a \"bundles\" object";
    return nullptr;
  }
  std::map<std::string, std::vector<std::string>, std::less<>> bundles;
  for (const auto& [bundle, deps] : doc["bundles"].items()) {
    if (!deps.is_array()) {
      error = "the dependencies of '" + bundle + "' are not a list";
      return nullptr;
    }
    // Creates the entry even for an empty list, so a bundle without dependencies is still named by
    // GetAllAssetBundles().
    auto& list = bundles[bundle];
    for (const auto& dep : deps) {
      if (!dep.is_string()) {
        error = "a dependency of '" + bundle + "' is not a name";
        return nullptr;
      }
      list.push_back(dep.get<std::string>());
    }
  }
  return std::make_shared<AssetBundleManifest>(std::move(name), std::move(bundles));
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const auto& entry : bundles_) out.push_back(entry.first);
  return out;
}

// An unknown bundle and one without dependencies both give an empty list.
std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
  auto it = bundles_.find(bundle);
  return it == bundles_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  Collect(bundle, bundle, out);
  return out;
}

void AssetBundleManifest::Collect(std::string_view bundle, std::string_view root, std::vector<std::string>& out) const {
  auto it = bundles_.find(bundle);
  if (it == bundles_.end()) return;
  for (const auto& dep : it->second) {
    if (dep == root || std::find(out.begin(), out.end(), dep) != out.end()) continue;
    // Listed before descending, which is what stops cycles. With a: [b, c] and b: [c, a],
    // collecting a adds b, then c through b, skips a as the root, and skips the second c, giving
    // [b, c].
    out.push_back(dep);
    Collect(dep, root, out);
  }
}

}  // namespace zarn::engine
