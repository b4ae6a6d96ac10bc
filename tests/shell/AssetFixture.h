#pragma once
// A fixture for the bundle tests: an engine whose shipped and downloaded
// bundle folders lie in a temporary folder, one persistent object with the
// main-thread queue, the pool and the asset loader, and writers of bundles and
// of the manifest. Asynchronous engine loads take one frame.
#include "../platform/engine/BundleFiles.h"
#include "../platform/io/TestSupport.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "shell/ABManager.h"
#include "shell/AssetLoader.h"
#include "shell/DoOnMainThread.h"
#include "shell/PoolManager.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zarn::test {

class AssetFixture : public ::testing::Test {
protected:
  using ABManager = AssetBundleManagement::ABManager;
  using AssetLoader = AssetBundleManagement::AssetLoader;
  using Mode = AssetBundleManagement::AssetUnloadMode;

  AssetFixture() {
    engine::EngineConfig config;
    config.application.persistentDataPath = (folder / "persistent").string();
    config.application.streamingAssetsPath = (folder / "streaming").string();
    config.resourcesFolder = (folder / "resources").string();  // empty unless a test writes into it
    engine = std::make_unique<engine::Engine>(config);
    auto& host = engine::SceneObject::Create("daemon");
    engine::SceneObject::DontDestroyOnLoad(host);
    host.AddComponent<ZarnDaemon::DoOnMainThread>();
    pool = host.AddComponent<ZarnGamePlay::PoolManager>();
    loader = host.AddComponent<AssetLoader>();
    ABManager::ConfigAssetBundlePath();
  }
  ~AssetFixture() override {
    AssetLoader::Reset();
    ZarnDaemon::DoOnMainThread::ClearThread();
  }

  std::filesystem::path ShippedFolder() const { return folder / "streaming/AssetBundles/Android/AssetBundles"; }
  std::filesystem::path PlatformFolder() const { return folder / "persistent/AssetBundles/android"; }
  std::filesystem::path DownloadedFolder() const { return PlatformFolder() / "AssetBundles"; }

  // A shipped bundle whose entries are "assets/aboriginalresources/<name>/<asset>" = asset.
  void Shipped(const std::string& bundle, const std::vector<std::string>& assets) {
    engine::testing::BundleEntries entries;
    for (const auto& asset : assets) entries.emplace_back(Entry(bundle, asset), asset);
    engine::testing::WriteBundle(ShippedFolder() / bundle, entries);
  }
  static std::string Entry(const std::string& bundle, const std::string& asset) {
    return "assets/aboriginalresources/" + bundle + "/" + asset;
  }
  static std::string Path(const std::string& bundle, const std::string& asset) { return bundle + "/" + asset; }
  // Maps "<bundle>/<asset>" to its bundle.
  void Map(const std::string& bundle, const std::vector<std::string>& assets) {
    for (const auto& asset : assets)
      AssetLoader::BundleAssetMapper["Assets/ABOriginalResources/" + Path(bundle, asset)] = bundle;
  }
  // Writes the manifest bundle ({"bundle": [direct dependencies]}) and loads it.
  void Manifest(const nlohmann::json& bundles) {
    engine::testing::WriteBundle(ShippedFolder() / "assetbundlemanifest",
                                 {{"assetbundlemanifest", nlohmann::json{{"bundles", bundles}}.dump()}});
    bool done = false, ok = false;
    ABManager::Initialize([&](bool success) { done = true, ok = success; });
    for (int i = 0; i < 10 && !done; ++i) Frames(1);
    ASSERT_TRUE(done && ok);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(0.02);
  }
  static int Count(const std::string& bundle) {
    auto* record = ABManager::GetLoadedAssetBundle(bundle);
    return record ? record->ReferencedCount : -1;
  }
  static bool Open(const std::string& bundle) {
    auto* record = ABManager::GetLoadedAssetBundle(bundle);
    return record && record->IsLoaded;
  }

  io::testing::TempFolder folder;
  std::unique_ptr<engine::Engine> engine;
  ZarnGamePlay::PoolManager* pool = nullptr;
  AssetLoader* loader = nullptr;
};

}  // namespace zarn::test
