#pragma once
// The JSON tables that ship inside the asset bundles, read through the asset
// loader: "Config/<name>" is the text asset of that asset path. The start-up
// installs it with JsonLoader::GetInstance().SetTextAssetSource once the asset
// loader is initialised.
#include "config/ConfigTextAssetSource.h"

class AssetLoaderTextAssets final : public ConfigTextAssetSource {
public:
  [[nodiscard]] std::optional<std::string> LoadTextAsset(std::string_view path) override;
};
