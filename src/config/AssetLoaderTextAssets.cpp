/*
 * Fetches a text asset through the asset loader and returns its text, or nullopt without one.
 */
#include "config/AssetLoaderTextAssets.h"

#include "platform/engine/Asset.h"
#include "shell/AssetLoader.h"

std::optional<std::string> AssetLoaderTextAssets::LoadTextAsset(std::string_view path) {
  auto text = AssetBundleManagement::AssetLoader::LoadAsset<zarn::engine::TextAsset>(path);
  if (!text) return std::nullopt;
  return text->Text();
}
