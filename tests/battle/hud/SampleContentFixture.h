#pragma once
// The built sample content behind a test: the client's start (the shipped
// mapper, the bundles read from the application's folder) with a daemon that
// holds the asset loader and the object pool, and a copy of any template
// through that pool.
#include "ActorWidgetFixture.h"
#include "RecordTables.h"
#include "SourceDir.h"

#include "battle/hud/HudServices.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "shell/AssetLoader.h"
#include "shell/DoOnMainThread.h"
#include "shell/PoolManager.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace sample_content {

using zarn::engine::LogLevel;
using zarn::engine::SceneObject;
using AssetBundleManagement::AssetLoader;

template <class T> bool Has(const SceneObject& object) { return object.GetComponent<T>() != nullptr; }
inline bool Exists(const SceneObject&) { return true; }

// The errors and warnings logged.
inline std::vector<std::string> Complaints(const zarn::engine::LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Error || line.level == LogLevel::Warning) out.push_back(line.text);
  return out;
}

// The format records that the numbers templates name, from the sample table's source.
inline records_test::Json SampleFloatingRows() {
  std::ifstream in(zarn::testing::SourceDir() / "content/tables/battle_floating.json");
  const auto doc = records_test::Json::parse(in);
  return doc["tables"][0]["rows"];
}

class SampleContentTest : public widgets_test::WidgetTest {
protected:
  SampleContentTest() {
    // The client's start: the shipped mapper in the downloaded platform folder,
    // the bundles read from the application's folder.
    const std::filesystem::path shipped = std::filesystem::path(ZARN_CONTENT_DIR) / "AssetBundles/Android";
    const std::filesystem::path downloaded = folder.Path() / "AssetBundles/android";
    std::filesystem::create_directories(downloaded);
    std::filesystem::copy_file(shipped / "main_map", downloaded / "main_map");
    engine.reset();
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = folder.Path().string();
    config.application.streamingAssetsPath = ZARN_CONTENT_DIR;
    engine = std::make_unique<zarn::engine::Engine>(config);
    auto& host = SceneObject::Create("daemon");
    SceneObject::DontDestroyOnLoad(host);
    host.AddComponent<ZarnDaemon::DoOnMainThread>();
    host.AddComponent<AssetLoader>();
    pool = host.AddComponent<ZarnGamePlay::PoolManager>();
    std::optional<bool> initialized;
    AssetLoader::Initialize([&](bool ok) { initialized = ok; });
    AssetLoader::WaitForMerge();
    FramesUntil([&initialized] { return initialized.has_value(); });
    EXPECT_EQ(initialized, true);
    records_test::LoadTables({{"battle_floating", SampleFloatingRows()}});
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }
  ~SampleContentTest() override {
    ZarnGameUI::Hud::SetServices({});
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
    AssetLoader::Reset();
  }

  // Frames until `ready` holds (at most ten).
  template <class Ready> void FramesUntil(Ready ready) {
    for (int i = 0; i < 10 && !ready(); ++i) engine->Frame(0.02);
  }
  // A copy of the template from the pool, once it has loaded.
  SceneObject* Copy(const std::string& path) {
    SceneObject* made = nullptr;
    pool->InstantiateTemplate([&made](SceneObject* copy) { made = copy; }, path, zarn::engine::Vector3::Zero(),
                              zarn::engine::Quaternion::Identity(), nullptr, true);
    FramesUntil([&made] { return made != nullptr; });
    return made;
  }

  ZarnGamePlay::PoolManager* pool = nullptr;
};

}  // namespace sample_content
