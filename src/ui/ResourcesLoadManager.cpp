/*
 * Keeps a counted cache of the UI atlases, keyed by name. The first request loads the asset and
 * later ones raise the count; each removal lowers it, and the last one drops the entry and asks
 * for unused assets to be unloaded. Each successful GetAtlasByName therefore needs one
 * RemoveAtlasByName.
 */
#include "ui/ResourcesLoadManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/ui/UIAtlas.h"
#include "shell/AssetLoader.h"

namespace ZarnGameUI {

using zarn::engine::Log;

const std::map<std::string, std::string, std::less<>>& ResourcesLoadManager::AtlasUrls() {
  static const std::map<std::string, std::string, std::less<>> urls = {
      {"BuffIcon", "Atlas/BuffIcon/BuffIcon.png"},
      {"BattleUIAtlas", "Atlas/BattleUI/BattleUIAtlas.png"},
      {"BorderBox", "Atlas/BorderBox/BorderBox.png"},
  };
  return urls;
}

ResourcesLoadManager::ResourcesLoadManager()
    : load([](const std::string& path) { return AssetBundleManagement::AssetLoader::LoadAsset(path); }),
      unloadUnusedAssets([] { zarn::engine::Resources::UnloadUnusedAssets(); }) {}

ResourcesLoadManager& ResourcesLoadManager::GetInstance() {
  static std::mutex locker;
  static std::unique_ptr<ResourcesLoadManager> instance;
  // The lock spans both the check and the creation, so callers arriving together get the same
  // instance.
  const std::lock_guard<std::mutex> lock(locker);
  if (!instance) instance.reset(new ResourcesLoadManager());
  return *instance;
}

std::shared_ptr<zarn::ui::UIAtlas> ResourcesLoadManager::GetAtlasByName(const std::string& atlasName) {
  if (auto it = _loadedAtlas.find(atlasName); it != _loadedAtlas.end()) {
    ++it->second.LoadedCount;
    return it->second.LoadedAtlas;
  }
  const auto url = AtlasUrls().find(atlasName);
  if (url == AtlasUrls().end()) {
    Log::Error("atlas \"{}\" is not one of the UI atlases", atlasName);
    return nullptr;
  }
  // An empty loader counts as a failed load. The entry is made only after success, so a failure
  // leaves nothing cached and the next request tries again.
  std::shared_ptr<zarn::engine::Asset> asset = load ? load(url->second) : nullptr;
  if (!asset) {
    Log::Error("atlas \"{}\" did not load from \"{}\"", atlasName, url->second);
    return nullptr;
  }
  AtlasData& data = _loadedAtlas[atlasName];
  data.LoadedCount = 1;
  data.LoadedAtlas = std::make_shared<zarn::ui::UIAtlas>(atlasName);
  data.asset = std::move(asset);
  return data.LoadedAtlas;
}

void ResourcesLoadManager::RemoveAtlasByName(const std::string& atlasName) {
  auto it = _loadedAtlas.find(atlasName);
  if (it == _loadedAtlas.end()) return;
  // After two requests the count is 2: the first removal leaves 1 and returns here, the second
  // reaches 0 and erases the entry.
  if (--it->second.LoadedCount > 0) return;
  _loadedAtlas.erase(it);
  if (unloadUnusedAssets) unloadUnusedAssets();
}

void ResourcesLoadManager::RemoveAllAtlas() {
  // Drops the entries whatever their counts; an atlas a caller still holds lives on through its
  // shared pointer.
  _loadedAtlas.clear();
  if (unloadUnusedAssets) unloadUnusedAssets();
}

}  // namespace ZarnGameUI
